/*
 * Answers macOS-style accessibility requests on an X11 desktop for applications, their windows,
 * close buttons and browser tabs. An element is only a 64-bit handle whose value tells its kind,
 * so it is resolved afresh on every call and may have stopped resolving since it was given out.
 * Application and window facts are taken at once from the tracker, and changes go to the window
 * actions; tab lists, titles and actions go through tabs_, which answers later on the main loop.
 * The asynchronous calls pick out those tab cases and hand the rest to their synchronous
 * counterparts, posting the result. tabObjects_ and windowReads_ grow with tab reads and are
 * pruned when the windows change.
 */
#include "Platform/DesktopAccessibility.hpp"

namespace korvane {

DesktopAccessibility::DesktopAccessibility(Scheduler& loop, X11Applications* applications)
    : loop_(loop), applications_(applications), tabs_(std::make_unique<AtSpiTabs>(loop)) {
    // Without applications there is nothing to observe, and the calls answer apiDisabled. The
    // other methods that use applications_ rely on their callers having tested it for null.
    if (applications_ != nullptr) {
        windowsChanged_ = applications_->tracker().observe([this](const X11WindowTracker::Event& event) {
            if (event.change == X11WindowTracker::Change::windows) {
                forgetClosedWindows();
            }
        });
    }
}

// Pairs the asker's interest with one kept per window, which the first read of a window creates.
// Reads of the same window get the same entry, so that one withdrawal on its closing covers those
// still queued.
AtSpiTabs::Interest DesktopAccessibility::readInterest(AXReadInterest asker, std::uint32_t window) {
    return {std::move(asker), windowReads_[window]};
}

// Drops what is kept for windows the tracker no longer knows, so neither map grows with windows
// long closed.
void DesktopAccessibility::forgetClosedWindows() {
    const X11WindowTracker& tracker = applications_->tracker();
    std::erase_if(windowReads_, [&](const auto& entry) {
        if (tracker.window(entry.first) != nullptr) {
            return false;
        }
        // Withdrawn before the entry goes: queued reads hold their own copy of the interest, and
        // erasing the entry alone would not tell them that the window has closed.
        entry.second.withdraw();
        return true;
    });
    // From here on a handle of such a tab no longer resolves in tabOf, and calls on it end in
    // invalidUIElement.
    std::erase_if(tabObjects_,
                  [&](const auto& entry) { return tracker.window(entry.second.window) == nullptr; });
}

// Keeps the tracker's front-to-back order, on which the choice of the focused window and of the
// application's title depends.
std::vector<const WindowFacts*> DesktopAccessibility::windowsOf(std::int32_t pid) const {
    std::vector<const WindowFacts*> windows;
    for (const auto* window : applications_->tracker().frontToBack()) {
        if (window->pid == pid) {
            windows.push_back(window);
        }
    }
    return windows;
}

// The upper 32 bits must equal `kind` exactly and the lower 32 are the window's id: windowKind |
// 0x3A00007 resolves to window 0x3A00007, but asked for as closeButtonKind it gives null. Null
// also when the tracker no longer has the window.
const WindowFacts* DesktopAccessibility::windowOf(AXUIElement element, std::uint64_t kind) const {
    if ((element.handle & ~0xFFFFFFFFULL) != kind) {
        return nullptr;
    }
    return applications_->tracker().window(static_cast<std::uint32_t>(element.handle & 0xFFFFFFFFULL));
}

// A tab has its kind in the top byte alone, which leaves the lower 56 bits to a counter, so the
// window is found through the map and not in the handle. The pointer leads into tabObjects_ and
// must not be kept past a call that may erase entries, such as tabElements.
const DesktopAccessibility::Tab* DesktopAccessibility::tabOf(AXUIElement element) const {
    if ((element.handle & (0xFFULL << 56)) != tabKind) {
        return nullptr;
    }
    const auto it = tabObjects_.find(element.handle);
    return it != tabObjects_.end() ? &it->second : nullptr;
}

// Turns a fresh tab list into elements while a tab listed before keeps its handle, so elements the
// caller already holds stay good. With A and B known as tabs 1 and 2 and nextTab_ at 3, the list
// B, C gives tabs 2 and 3; the handle of A resolves no more.
AXValueArray DesktopAccessibility::tabElements(std::uint32_t window,
                                               const std::vector<AtSpiTabs::Object>& listed) {
    std::map<AtSpiTabs::Object, std::uint64_t> known;
    // The window's entries are all taken out first and only the listed ones put back below, which
    // is how closed tabs disappear. Entries of other windows stay. The iterator advances by itself
    // only when nothing was erased.
    for (auto it = tabObjects_.begin(); it != tabObjects_.end();) {
        if (it->second.window == window) {
            known[it->second.object] = it->first;
            it = tabObjects_.erase(it);
        } else {
            ++it;
        }
    }
    AXValueArray elements;
    for (const AtSpiTabs::Object& object : listed) {
        const auto found = known.find(object);
        const std::uint64_t handle = found != known.end() ? found->second : tabKind | nextTab_++;
        tabObjects_[handle] = Tab{window, object};
        elements.emplace_back(AXUIElement{handle});
    }
    return elements;
}

void DesktopAccessibility::copyAttributeValueAsync(AXUIElement element, const std::string& attribute,
                                                   AttributeCompletion completion, AXReadInterest interest) {
    // Both lookups are skipped without applications, so the request falls through to the
    // synchronous call, which answers apiDisabled.
    const Tab* tab = applications_ != nullptr ? tabOf(element) : nullptr;
    const WindowFacts* window = applications_ != nullptr ? windowOf(element, windowKind) : nullptr;
    if (tab != nullptr && attribute == "AXTitle") {
        // The callback uses nothing of this object, so it needs no guard. A missing name becomes
        // invalidUIElement whatever the cause: the tab is gone, the browser was too slow, or the
        // read was withdrawn.
        tabs_->name(
            tab->object,
            [completion = std::move(completion)](std::optional<std::string> name) {
                if (name) {
                    completion(AXErrorCode::success, *name);
                } else {
                    completion(AXErrorCode::invalidUIElement, {});
                }
            },
            readInterest(std::move(interest), tab->window));
        return;
    }
    if (window != nullptr && attribute == "AXTabs") {
        // The answer comes later and updates tabObjects_, so it is guarded and receives this
        // object as `self`. It captures the window's id and not the pointer, as the window may
        // have closed by then.
        tabs_->tabs(tabWindow(*window),
                    lifetime_.guard([completion = std::move(completion),
                                     id = window->id](DesktopAccessibility& self,
                                                      std::optional<std::vector<AtSpiTabs::Object>> listed) {
                        if (!listed) {
                            // No answer leaves tabObjects_ as it was, so a browser that was merely
                            // slow does not cost the caller its tab handles. An empty list, in
                            // contrast, is a success and drops them.
                            completion(AXErrorCode::noValue, {});
                            return;
                        }
                        completion(AXErrorCode::success, self.tabElements(id, *listed));
                    }),
                    readInterest(std::move(interest), window->id));
        return;
    }
    AXValue value;
    const AXError error = copyAttributeValue(element, attribute, value);
    // The value is worked out now but delivered through the loop, so the completion does not run
    // inside this call, just as with the tab reads.
    loop_.post(
        [completion = std::move(completion), error, value = std::move(value)] { completion(error, value); });
}

void DesktopAccessibility::performActionAsync(AXUIElement element, const std::string& action,
                                              std::function<void(AXError)> completion) {
    const Tab* tab = applications_ != nullptr ? tabOf(element) : nullptr;
    // Anything but a known tab is acted on at once; only the report of the result is posted.
    if (tab == nullptr) {
        const AXError error = performAction(element, action);
        loop_.post([completion = std::move(completion), error] { completion(error); });
        return;
    }
    const WindowFacts* window = applications_->tracker().window(tab->window);
    // A vanished window is reported ahead of an unsupported action: AXRaise on a tab gives
    // actionUnsupported while its window is there, and invalidUIElement once it is gone.
    if (window == nullptr || (action != "AXPress" && action != "AXClose")) {
        const AXError error =
            window == nullptr ? AXErrorCode::invalidUIElement : AXErrorCode::actionUnsupported;
        loop_.post([completion = std::move(completion), error] { completion(error); });
        return;
    }
    // An action the browser was asked for and did not answer in time is told as the platform tells
    // an application that does not answer: cannotComplete.
    auto done = [completion = std::move(completion)](AtSpiTabs::Outcome outcome) {
        switch (outcome) {
        case AtSpiTabs::Outcome::done:
            return completion(AXErrorCode::success);
        case AtSpiTabs::Outcome::gone:
            return completion(AXErrorCode::invalidUIElement);
        case AtSpiTabs::Outcome::failed:
            return completion(AXErrorCode::failure);
        case AtSpiTabs::Outcome::unconfirmed:
            return completion(AXErrorCode::cannotComplete);
        }
    };
    if (action == "AXPress") {
        tabs_->select(tabWindow(*window), tab->object, std::move(done));
    } else {
        // The check above leaves only AXClose for this branch. An action newly let through there
        // needs a branch of its own, or it would close the tab.
        tabs_->close(tabWindow(*window), tab->object, std::move(done));
    }
}

// A process without windows is not an error in itself: its role is still answered and AXWindows is
// an empty array, while the focused window and the title give noValue.
AXError DesktopAccessibility::applicationAttribute(std::int32_t pid, const std::string& attribute,
                                                   AXValue& value) const {
    const auto windows = windowsOf(pid);
    if (attribute == "AXRole") {
        value = "AXApplication";
    } else if (attribute == "AXWindows") {
        AXValueArray elements;
        for (const auto* window : windows) {
            elements.emplace_back(windowElement(window->id));
        }
        value = std::move(elements);
    } else if (attribute == "AXFocusedWindow" || attribute == "AXMainWindow") {
        // The active window when it is this application's, else the one it last had in front.
        const std::uint32_t active = applications_->tracker().activeWindow();
        // The first window not hidden is a fallback that the active one replaces. With A hidden,
        // then B and C, and C active, B is chosen first and then C; if another application is
        // active, B stays. All hidden and none active gives noValue.
        const WindowFacts* chosen = nullptr;
        for (const auto* window : windows) {
            if (window->id == active) {
                chosen = window;
                break;
            }
            if (chosen == nullptr && !window->hidden) {
                chosen = window;
            }
        }
        if (chosen == nullptr) {
            return AXErrorCode::noValue;
        }
        value = windowElement(chosen->id);
    } else if (attribute == "AXTitle") {
        if (windows.empty()) {
            return AXErrorCode::noValue;
        }
        // The application's name is taken from its frontmost window, which exists after the check
        // above.
        value = applications_->ownerName(*windows.front());
    } else {
        return AXErrorCode::attributeUnsupported;
    }
    return AXErrorCode::success;
}

AXError DesktopAccessibility::windowAttribute(const WindowFacts& window, const std::string& attribute,
                                              AXValue& value) const {
    const bool isActive = applications_->tracker().activeWindow() == window.id;
    if (attribute == "AXRole") {
        value = "AXWindow";
    } else if (attribute == "AXSubrole") {
        value = window.type == WindowFacts::Type::dialog ? "AXDialog" : "AXStandardWindow";
    } else if (attribute == "AXTitle") {
        value = window.title;
    } else if (attribute == "AXPosition") {
        value = window.frame.origin;
    } else if (attribute == "AXSize") {
        value = window.frame.size;
    } else if (attribute == "AXMinimized") {
        value = window.hidden;
    } else if (attribute == "AXMain" || attribute == "AXFocused") {
        value = isActive;
    } else if (attribute == "AXFullScreen") {
        value = window.fullScreen;
    } else if (attribute == "AXCloseButton") {
        // The button's element carries the window's id under another kind, so it needs no record
        // of its own and stops resolving together with the window.
        value = closeButtonElement(window.id);
    } else if (attribute == "AXTabs") {
        // Read from the browser, so only through the asynchronous call.
        return AXErrorCode::cannotComplete;
    } else {
        return AXErrorCode::attributeUnsupported;
    }
    return AXErrorCode::success;
}

AXError DesktopAccessibility::copyAttributeValue(AXUIElement element, const std::string& attribute,
                                                 AXValue& value) const {
    if (applications_ == nullptr) {
        return AXErrorCode::apiDisabled;
    }
    if (element.handle == 0) {
        return AXErrorCode::invalidUIElement;
    }
    // Handles from 1 to 0xFFFFFFFF are process ids, so 4242 is the application with pid 4242. The
    // other kinds have bits above these, which is why this range is split off before they are
    // tried.
    if (element.handle <= 0xFFFFFFFFULL) {
        return applicationAttribute(static_cast<std::int32_t>(element.handle), attribute, value);
    }
    if (const auto* window = windowOf(element, windowKind)) {
        return windowAttribute(*window, attribute, value);
    }
    if (tabOf(element) != nullptr) {
        if (attribute != "AXRole") {
            // Read from the browser, so only through the asynchronous call.
            return AXErrorCode::cannotComplete;
        }
        value = "AXRadioButton";
        return AXErrorCode::success;
    }
    if (windowOf(element, closeButtonKind) != nullptr) {
        if (attribute == "AXRole") {
            value = "AXButton";
        } else if (attribute == "AXSubrole") {
            value = "AXCloseButton";
        } else {
            return AXErrorCode::attributeUnsupported;
        }
        return AXErrorCode::success;
    }
    // Handles whose window or tab has gone end up here too, as the lookups above gave null for
    // them.
    return AXErrorCode::invalidUIElement;
}

// Only windows can be changed; an application, tab or close button gives invalidUIElement. A value
// of the wrong type gives illegalArgument before any action is requested.
AXError DesktopAccessibility::setAttributeValue(AXUIElement element, const std::string& attribute,
                                                const AXValue& value) {
    if (applications_ == nullptr) {
        return AXErrorCode::apiDisabled;
    }
    const auto* window = windowOf(element, windowKind);
    if (window == nullptr) {
        return AXErrorCode::invalidUIElement;
    }
    X11WindowActions& actions = applications_->actions();
    const std::uint32_t id = window->id;
    // Position and size are set through one moveResize, so the half not being set is filled from
    // the tracker's present frame: moving an 800x600 window at (100, 50) to (0, 0) asks for
    // 800x600 at (0, 0).
    const Rect frame = window->frame;
    bool carriedOut = false;
    if (attribute == "AXMinimized") {
        const auto* minimized = value.get<bool>();
        if (minimized == nullptr) {
            return AXErrorCode::illegalArgument;
        }
        // Restoring is done by activating, so setting false also brings the window to the front,
        // even one that was not minimized.
        carriedOut = *minimized ? actions.minimize(id) : actions.activate(id);
    } else if (attribute == "AXMain" || attribute == "AXFocused") {
        const auto* flag = value.get<bool>();
        if (flag == nullptr || !*flag) {
            return AXErrorCode::illegalArgument; // a window cannot be told to stop being in front
        }
        carriedOut = actions.activate(id);
    } else if (attribute == "AXPosition") {
        const auto* origin = value.get<Point>();
        if (origin == nullptr) {
            return AXErrorCode::illegalArgument;
        }
        carriedOut = actions.moveResize(id, Rect(*origin, frame.size));
    } else if (attribute == "AXSize") {
        const auto* size = value.get<Size>();
        // Both sides must be above zero: 800x0 is refused here and does not reach the window
        // manager.
        if (size == nullptr || !(size->width > 0 && size->height > 0)) {
            return AXErrorCode::illegalArgument;
        }
        carriedOut = actions.moveResize(id, Rect(frame.origin, *size));
    } else {
        return AXErrorCode::attributeUnsupported;
    }
    return carriedOut ? AXErrorCode::success : AXErrorCode::cannotComplete;
}

// Closing a window can be asked for in two ways, AXClose on the window or AXPress on its close
// button, and both lead to the same close request.
AXError DesktopAccessibility::performAction(AXUIElement element, const std::string& action) {
    if (applications_ == nullptr) {
        return AXErrorCode::apiDisabled;
    }
    bool carriedOut = false;
    if (const auto* window = windowOf(element, windowKind)) {
        X11WindowActions& actions = applications_->actions();
        if (action == "AXRaise") {
            carriedOut = actions.raise(window->id);
        } else if (action == "AXClose") {
            carriedOut = actions.close(window->id);
        } else if (action == "AXMinimize") {
            carriedOut = actions.minimize(window->id);
        } else {
            return AXErrorCode::actionUnsupported;
        }
    } else if (const auto* owner = windowOf(element, closeButtonKind)) {
        if (action != "AXPress") {
            return AXErrorCode::actionUnsupported;
        }
        carriedOut = applications_->actions().close(owner->id);
    } else if (tabOf(element) != nullptr) {
        // Carried out by the browser, so only through the asynchronous call.
        return AXErrorCode::cannotComplete;
    } else {
        return AXErrorCode::invalidUIElement;
    }
    // False from the window actions becomes cannotComplete, which keeps a valid request that was
    // not carried out apart from an unsupported action or a stale element.
    return carriedOut ? AXErrorCode::success : AXErrorCode::cannotComplete;
}

} // namespace korvane
