/*
 * Turns key presses into the opening, stepping and closing of one overlay panel. Events from the
 * global and the local monitor both end in handleKeyDown, which decides by whether the panel is
 * visible. The panel's view closes it through a callback into dismiss. Those callbacks hold only a
 * weak pointer to self_, so one that runs after the controller is gone does nothing.
 */
#include "Views/WindowPreview/AltTabOverlayController.hpp"

#include "Foundation/Logger.hpp"
#include "Services/Analytics.hpp"
#include "Views/WindowPreview/AltTabOverlayView.hpp"

namespace korvane {
namespace {

// Handlers must capture this weak form: a strong copy of self_ would keep the cell alive past the
// controller, and the raw pointer in it would then dangle.
std::weak_ptr<AltTabOverlayController*> weakly(const std::shared_ptr<AltTabOverlayController*>& self) {
    return self;
}

} // namespace

AltTabOverlayController::AltTabOverlayController(Accessibility& accessibility, EventMonitors& monitors,
                                                 const Screens& screens,
                                                 ScreenCapturePermissionMonitor& screenCapture,
                                                 AltTabOverlayPanelFactory& panels,
                                                 AltTabWindowSource& windows)
    : accessibility_(accessibility)
    , monitors_(monitors)
    , screens_(screens)
    , screenCapture_(screenCapture)
    , panels_(panels)
    , windows_(windows) {}

AltTabOverlayController::~AltTabOverlayController() {
    stop();
}

bool AltTabOverlayController::start() {
    // Removing the old monitors first lets start be called again, for instance after the
    // permission changes, without handling each press twice.
    stop();
    if (accessibility_.isProcessTrusted()) {
        // Only the switcher's own chords are watched: the monitor never sees other typing. Option
        // decides; Shift, Command and Control held as well neither block nor change the switcher,
        // so every combination of them is watched.
        std::vector<MonitoredKey> keys{{tabKeyCode, EventModifierFlag::option}};
        for (const std::uint64_t extra :
             {EventModifierFlag::shift, EventModifierFlag::command, EventModifierFlag::control}) {
            // The count is taken before the loop because the loop appends to the same list. Each
            // modifier doubles it, from 1 to 2, 4 and 8 chords: Option alone, then with Shift,
            // then both of those with Command, then all four with Control.
            const std::size_t count = keys.size();
            for (std::size_t i = 0; i < count; ++i) {
                keys.push_back({tabKeyCode, keys[i].modifierFlags | extra});
            }
        }
        globalMonitor_ =
            monitors_.addGlobalMonitor(keys, [weak = weakly(self_)](const MonitoredEvent& event) {
                if (const auto self = weak.lock()) {
                    (void)(*self)->handleKeyDown(event); // a global monitor cannot consume
                }
            });
        if (!globalMonitor_) {
            Logger::preview().error(
                "AppKit refused the AltTab global key monitor despite Accessibility trust; "
                "Alt+Tab is inactive.");
        }
    } else {
        Logger::preview().error(
            "AltTab global key monitor not installed: Accessibility permission not granted.");
    }
    // A global monitor does not see events sent to this application itself, so the local one
    // covers those. It needs no Accessibility trust and is installed either way.
    localMonitor_ = monitors_.addLocalMonitor(
        eventMask(EventType::keyDown),
        [weak = weakly(self_)](const MonitoredEvent& event) -> std::optional<MonitoredEvent> {
            const auto self = weak.lock();
            if (self && (*self)->handleKeyDown(event)) {
                // Returning nothing consumes the key press; returning the event passes it on to
                // the application.
                return std::nullopt;
            }
            return event;
        });
    if (globalMonitor_) {
        Logger::preview().info("AltTab monitor started.");
    }
    return globalMonitor_.has_value();
}

void AltTabOverlayController::stop() {
    // Clearing each token after removal makes a second stop, such as the destructor's, do nothing.
    if (globalMonitor_) {
        monitors_.removeMonitor(*globalMonitor_);
        globalMonitor_.reset();
    }
    if (localMonitor_) {
        monitors_.removeMonitor(*localMonitor_);
        localMonitor_.reset();
    }
}

bool AltTabOverlayController::handleKeyDown(const MonitoredEvent& event) {
    const std::uint64_t flags = event.modifierFlags;
    const std::uint16_t keyCode = event.keyCode;
    const bool optionTab = (flags & EventModifierFlag::option) != 0 && keyCode == tabKeyCode;
    // This case must come before the opening one, or a further press would present again instead
    // of moving the selection.
    if (optionTab && isVisible()) {
        if (const auto view = panel_->rootView()) {
            view->selectNext((flags & EventModifierFlag::shift) != 0);
        }
        return true;
    }
    if (optionTab) {
        present();
        Analytics::trackSoon(Analytics::Event::altTabOpened);
        return true;
    }
    // Escape is claimed only while the overlay shows; otherwise it goes on to whoever had the
    // focus.
    if (isVisible() && keyCode == escapeKeyCode) {
        dismiss();
        return true;
    }
    return false;
}

void AltTabOverlayController::requestScreenCaptureAccessIfNeeded() {
    if (!hasRequestedScreenCapture_ && !*screenCapture_.isGranted) {
        // One request per controller: later openings do not ask again, even if access is still not
        // granted.
        hasRequestedScreenCapture_ = true;
        screenCapture_.requestAccess();
    }
}

void AltTabOverlayController::present() {
    requestScreenCaptureAccessIfNeeded();
    // A panel that exists but is not visible is brought back with its view, so its window list and
    // selection are kept.
    if (panel_) {
        panel_->orderFrontRegardless();
        return;
    }
    std::optional<Screen> screen = screens_.mainScreen();
    if (!screen) {
        const auto all = screens_.screens();
        if (all.empty()) {
            // No display to cover: nothing can be shown, and the next press tries again.
            Logger::preview().error("AltTab overlay not presented: no screen is connected.");
            return;
        }
        screen = all.front();
    }
    auto view = std::make_shared<AltTabOverlayView>(windows_, [weak = weakly(self_)] {
        if (const auto self = weak.lock()) {
            (*self)->dismiss();
        }
    });
    panel_ = panels_.makePanel(screen->frame, std::move(view));
    panel_->makeKeyAndOrderFront();
    Logger::preview().info("AltTab overlay presented.");
}

void AltTabOverlayController::dismiss() {
    // The member is emptied before the panel is taken down, so a dismiss arriving during orderOut
    // or close finds no panel and does not close it twice.
    if (const auto panel = std::move(panel_)) {
        panel_.reset();
        panel->orderOut();
        panel->close();
    }
    Logger::preview().info("AltTab overlay dismissed.");
}

} // namespace korvane
