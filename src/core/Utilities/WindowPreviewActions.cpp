/*
 * Finds the Accessibility element behind a listed window or browser tab and acts on it. Window
 * actions run the lookup and the action within the call. Tab actions get their element through
 * withTabElement() and act in a callback, so they carry copies of the window and the tab's index.
 * Failures are not thrown: window functions return false or nullopt, while tab failures end in
 * reportTabFailure().
 */
#include "Utilities/WindowPreviewActions.hpp"

#include "Foundation/Logger.hpp"
#include "Platform/Platform.hpp"
#include "Services/BrowserTabEnumerator.hpp"

#include <cmath>
#include <limits>

namespace korvane {
namespace {

// Asked of the current platform at each use, so no reference is kept between calls.
Accessibility& accessibility() {
    return Platform::current().accessibility();
}

} // namespace

// The action text completes the log sentence, so it is a bare verb phrase: "close tab" gives
// "Cannot close tab: …".
bool WindowPreviewActions::isTrusted(const char* actionText) {
    if (accessibility().isProcessTrusted()) {
        return true;
    }
    Logger::preview().error("Cannot %{public}s: Accessibility permission not granted.", actionText);
    return false;
}

// An unanswered request and a value that is not a string both give an empty title, which
// axElement() never takes for a match.
std::string WindowPreviewActions::axTitle(AXUIElement element) {
    AXValue value;
    if (accessibility().copyAttributeValue(element, "AXTitle", value) != AXErrorCode::success) {
        return {};
    }
    const auto* title = value.get<std::string>();
    return title != nullptr ? *title : std::string();
}

// Position and size are read separately. A part that fails or has another type keeps the Rect's
// default, so the result may be half filled.
Rect WindowPreviewActions::axBounds(AXUIElement element) {
    Rect bounds;
    AXValue position;
    if (accessibility().copyAttributeValue(element, "AXPosition", position) == AXErrorCode::success) {
        if (const auto* point = position.get<Point>()) {
            bounds.origin = *point;
        }
    }
    AXValue size;
    if (accessibility().copyAttributeValue(element, "AXSize", size) == AXErrorCode::success) {
        if (const auto* extent = size.get<Size>()) {
            bounds.size = *extent;
        }
    }
    return bounds;
}

// Only the centres count, not the sizes: centres at (100, 100) and (103, 104) are 5 apart.
double WindowPreviewActions::boundsDistance(const Rect& a, const Rect& b) {
    return std::hypot(a.midX() - b.midX(), a.midY() - b.midY());
}

// Matches in three stages: equal title, sole window, nearest centre. Once the application has
// listed its windows some element is returned, even if neither title nor position fits exactly.
std::optional<AXUIElement> WindowPreviewActions::axElement(const SystemWindow& window) {
    Accessibility& ax = accessibility();
    AXValue value;
    if (ax.copyAttributeValue(ax.createApplication(window.ownerPID), "AXWindows", value) !=
        AXErrorCode::success) {
        return std::nullopt;
    }
    const auto* list = value.get<AXValueArray>();
    if (list == nullptr || list->empty()) {
        return std::nullopt;
    }
    std::vector<AXUIElement> windows;
    for (const AXValue& item : *list) {
        const auto* element = item.get<AXUIElement>();
        if (element == nullptr) {
            // One entry that is not an element discards the whole list rather than matching
            // against part of it.
            return std::nullopt;
        }
        windows.push_back(*element);
    }
    // An empty title would equal the empty string axTitle() gives for an unreadable one, so
    // untitled windows skip this stage.
    if (!window.title.empty()) {
        for (const AXUIElement element : windows) {
            if (axTitle(element) == window.title) {
                return element;
            }
        }
    }
    // With a single candidate the distance could not change the answer, so its bounds are not
    // requested.
    if (windows.size() == 1) {
        return windows.front();
    }
    // Untitled, or titled differently: the window whose centre lies nearest; ties keep the first.
    AXUIElement nearest = windows.front();
    // Infinity lets the first finite distance win. With distances 50, 12 and 12 the second window
    // is chosen, because the third is not strictly smaller.
    double best = std::numeric_limits<double>::infinity();
    for (const AXUIElement element : windows) {
        // Neither rectangle is converted, so both must use the same coordinate space for the
        // distance to mean anything.
        const double distance = boundsDistance(axBounds(element), window.frame);
        if (distance < best) {
            best = distance;
            nearest = element;
        }
    }
    return nearest;
}

std::optional<AXUIElement> WindowPreviewActions::axWindow(const SystemWindow& window) {
    return axElement(window);
}

// Does nothing when no running application has the window's process identifier, for example after
// its owner has quit.
void WindowPreviewActions::activateOwner(const SystemWindow& window) {
    Workspace& workspace = Platform::current().workspace();
    for (const RunningApplication& app : workspace.runningApplications()) {
        if (app.processIdentifier == window.ownerPID) {
            workspace.activate(app);
            return;
        }
    }
}

bool WindowPreviewActions::focusWindow(const SystemWindow& window) {
    bool raised = false;
    if (isTrusted("raise window")) {
        if (const auto element = axWindow(window)) {
            accessibility().performAction(*element, "AXRaise");
            accessibility().setAttributeValue(*element, "AXMain", true);
            raised = true;
        }
    }
    // Comes after the raise, so the wanted window is already asked to the front when its
    // application comes forward. It also runs when no element was found.
    activateOwner(window);
    return raised;
}

// Separates a vanished tab, an unanswered request and a refusal, since only the last is known not
// to have happened. The action's noun serves the unconfirmed message and its past form the
// refusal.
void WindowPreviewActions::reportTabFailure(const SystemWindow& window, std::int64_t index,
                                            const TabAction& action, AXError error) {
    if (error == AXErrorCode::invalidUIElement) {
        Logger::preview().notice("Tab %ld of window %u is gone or no longer in that window: left alone.",
                                 static_cast<long>(index), window.windowID);
        return;
    }
    if (error == AXErrorCode::cannotComplete) {
        // The browser was asked and fell silent: it may have carried the action out, or may yet.
        Logger::preview().notice("The %{public}s of tab %ld of window %u could not be confirmed: the browser "
                                 "did not answer in time.",
                                 action.noun, static_cast<long>(index), window.windowID);
        return;
    }
    Logger::preview().notice(
        "Tab %ld of window %u was not %{public}s: the browser did not carry it out (error %d).",
        static_cast<long>(index), window.windowID, action.done, static_cast<int>(error));
}

// May run `act` before returning, when the entry has its own element, or hand it to the
// enumerator. Without an element the entry must have a tab index, which is dereferenced unchecked;
// focus() and close() return early for entries lacking one.
void WindowPreviewActions::withTabElement(const PreviewItem& item,
                                          std::function<void(std::optional<AXUIElement>)> act) {
    if (item.tabElement) {
        act(*item.tabElement);
        return;
    }
    BrowserTabEnumerator::axTabElement(item.window, *item.tabIndex, std::move(act));
}

void WindowPreviewActions::focusTab(const SystemWindow& window, std::int64_t index, AXUIElement tab) {
    if (!isTrusted("focus tab")) {
        return;
    }
    // The window and index are captured by value because the answer may arrive after the caller's
    // references have ended.
    accessibility().performActionAsync(tab, "AXPress", [window, index](AXError error) {
        if (error == AXErrorCode::invalidUIElement) {
            Logger::preview().notice(
                "Tab %ld of window %u is gone or no longer in that window: its window comes forward.",
                static_cast<long>(index), window.windowID);
        } else if (error != AXErrorCode::success) {
            reportTabFailure(window, index, {"selection", "selected"}, error);
        }
        // The tab's window, not only its browser: activating the browser brings forward whichever
        // of its windows was last in front, which may be one covering the tab's.
        focusWindow(window);
    });
}

void WindowPreviewActions::focus(const PreviewItem& item) {
    if (!item.tabIndex) {
        focusWindow(item.window);
        return;
    }
    // Copies just the window and index, so the callback does not depend on the entry outliving
    // this call.
    withTabElement(item, [window = item.window, index = *item.tabIndex](std::optional<AXUIElement> tab) {
        if (!tab) {
            focusWindow(window);
            return;
        }
        focusTab(window, index, *tab);
    });
}

void WindowPreviewActions::close(const PreviewItem& item) {
    if (!item.tabIndex) {
        closeWindow(item.window);
        return;
    }
    withTabElement(item, [window = item.window, index = *item.tabIndex](std::optional<AXUIElement> tab) {
        if (!tab) {
            // No request was sent here, so the missing element is reported with the code that
            // selects the "gone" message.
            reportTabFailure(window, index, {"close", "closed"}, AXErrorCode::invalidUIElement);
            return;
        }
        if (!isTrusted("close tab")) {
            return;
        }
        accessibility().performActionAsync(*tab, "AXClose", [window, index](AXError error) {
            if (error != AXErrorCode::success) {
                reportTabFailure(window, index, {"close", "closed"}, error);
            }
        });
    });
}

// False covers a missing permission, a window without an element and an action that did not
// succeed; only the first is logged here.
bool WindowPreviewActions::performOnWindow(const SystemWindow& window, const char* actionText,
                                           const char* action) {
    if (!isTrusted(actionText)) {
        return false;
    }
    const auto element = axWindow(window);
    // The element is tested first, so an empty optional is never dereferenced.
    return element && accessibility().performAction(*element, action) == AXErrorCode::success;
}

bool WindowPreviewActions::closeWindow(const SystemWindow& window) {
    return performOnWindow(window, "close window", "AXClose");
}

bool WindowPreviewActions::minimizeWindow(const SystemWindow& window) {
    return performOnWindow(window, "minimize window", "AXMinimize");
}

} // namespace korvane
