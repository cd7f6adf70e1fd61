#include "Views/PopoverDismissal.hpp"

#include <utility>

namespace korvane {
namespace {

bool isPress(EventType type) {
    return type == EventType::leftMouseDown || type == EventType::rightMouseDown;
}

constexpr EventTypeMask buttonEvents =
    eventMask(EventType::leftMouseDown) | eventMask(EventType::leftMouseUp) |
    eventMask(EventType::rightMouseDown) | eventMask(EventType::rightMouseUp);

} // namespace

PopoverDismissal::PopoverDismissal(EventMonitors& monitors, std::function<void()> dismiss)
    : monitors_(monitors), dismiss_(std::move(dismiss)) {}

PopoverDismissal::~PopoverDismissal() {
    swallowsRelease_ = false;
    stopWatching();
}

void PopoverDismissal::shown(std::uint64_t windowNumber) {
    window_ = windowNumber;
    if (local_ == 0) {
        local_ = monitors_.addLocalMonitor(buttonEvents | eventMask(EventType::keyDown),
                                           [this](const MonitoredEvent& event) { return localEvent(event); });
    }
    if (!global_) {
        // Refused, the popover still closes at a click in korvane's own windows and at Escape.
        global_ = monitors_.addGlobalMouseMonitor(
            buttonEvents, [this](const MonitoredEvent& event) { globalEvent(event); });
    }
    if (!activation_) {
        // Refused, another window made active closes the popover only by the click that made it so.
        activation_ = monitors_.addActivationLossMonitor([this](bool byPress) { activationLost(byPress); });
    }
}

void PopoverDismissal::hidden() {
    window_.reset();
    pressedOutside_ = false;
    pressClaimed_ = false;
    claimToCome_ = false;
    dragged_ = false;
    menuOpen_ = false;
    stopWatching();
}

void PopoverDismissal::setMenuOpen(bool open) {
    menuOpen_ = open;
    // A click that began before the menu opened is the menu's too.
    pressedOutside_ = false;
}

void PopoverDismissal::dragEntered() {
    dragged_ = true;
}

void PopoverDismissal::anchorHidden() {
    dismiss();
}

std::optional<MonitoredEvent> PopoverDismissal::localEvent(const MonitoredEvent& event) {
    if (event.type == EventType::leftMouseUp || event.type == EventType::rightMouseUp) {
        if (swallowsRelease_) {
            swallowsRelease_ = false;
            if (!window_) {
                stopWatching();
            }
            return std::nullopt;
        }
        return event;
    }
    if (!window_ || menuOpen_) {
        return event;
    }
    if (event.type == EventType::keyDown) {
        if (event.keyCode != escapeKeyCode) {
            return event;
        }
        dismiss();
        return std::nullopt;
    }
    if (!isPress(event.type)) {
        return event;
    }
    if (event.windowNumber == *window_) {
        // Not when the global monitors have seen this press first, going to the popover.
        pressClaimed_ = !std::exchange(claimToCome_, false);
        return event;
    }
    // A right press goes on to open that window's menu, as it does with no popover.
    const bool goesOn = event.type == EventType::rightMouseDown;
    swallowsRelease_ = !goesOn;
    dismiss();
    return goesOn ? std::optional<MonitoredEvent>(event) : std::nullopt;
}

void PopoverDismissal::globalEvent(const MonitoredEvent& event) {
    if (!window_ || menuOpen_) {
        return;
    }
    if (isPress(event.type)) {
        // Claimed by the popover's window, or seen going to one of korvane's windows, which is
        // still to get it: a press in the popover keeps it open, one in another window of
        // korvane's closes it when that window gets it.
        const bool claimed = std::exchange(pressClaimed_, false);
        claimToCome_ = !claimed && event.windowNumber == *window_;
        pressedOutside_ = !claimed && event.windowNumber == 0;
        return;
    }
    const bool click = pressedOutside_ && !dragged_;
    pressedOutside_ = false;
    dragged_ = false;
    if (click) {
        dismiss();
    }
}

void PopoverDismissal::activationLost(bool byPress) {
    if (!window_ || menuOpen_ || byPress || pressedOutside_) {
        return;
    }
    dismiss();
}

void PopoverDismissal::dismiss() {
    if (!window_) {
        return;
    }
    hidden();
    dismiss_();
}

void PopoverDismissal::stopWatching() {
    if (global_) {
        monitors_.removeMonitor(*global_);
        global_.reset();
    }
    if (activation_) {
        monitors_.removeMonitor(*activation_);
        activation_.reset();
    }
    if (local_ != 0 && !swallowsRelease_) {
        monitors_.removeMonitor(local_);
        local_ = 0;
    }
}

} // namespace korvane
