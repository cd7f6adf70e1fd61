#include "Views/PopoverDismissal.hpp"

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

void PopoverDismissal::shown(const Rect& frame) {
    frame_ = frame;
    if (local_ == 0) {
        local_ = monitors_.addLocalMonitor(buttonEvents | eventMask(EventType::keyDown),
                                           [this](const MonitoredEvent& event) { return localEvent(event); });
    }
    if (!global_) {
        // Refused, the popover still closes at a click in korvane's own windows and at Escape.
        global_ = monitors_.addGlobalMouseMonitor(
            buttonEvents, [this](const MonitoredEvent& event) { globalEvent(event); });
    }
}

void PopoverDismissal::hidden() {
    frame_.reset();
    pressedOutside_ = false;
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

bool PopoverDismissal::isOutside(const MonitoredEvent& event) const {
    return frame_ && !frame_->contains(event.locationInScreen);
}

std::optional<MonitoredEvent> PopoverDismissal::localEvent(const MonitoredEvent& event) {
    if (event.type == EventType::leftMouseUp || event.type == EventType::rightMouseUp) {
        if (swallowsRelease_) {
            swallowsRelease_ = false;
            if (!frame_) {
                stopWatching();
            }
            return std::nullopt;
        }
        return event;
    }
    if (!frame_ || menuOpen_) {
        return event;
    }
    if (event.type == EventType::keyDown) {
        if (event.keyCode != escapeKeyCode) {
            return event;
        }
        dismiss();
        return std::nullopt;
    }
    if (isPress(event.type) && isOutside(event)) {
        swallowsRelease_ = true;
        dismiss();
        return std::nullopt;
    }
    return event;
}

void PopoverDismissal::globalEvent(const MonitoredEvent& event) {
    if (!frame_ || menuOpen_) {
        return;
    }
    if (isPress(event.type)) {
        pressedOutside_ = isOutside(event);
        dragged_ = false;
        return;
    }
    const bool click = pressedOutside_ && !dragged_ && isOutside(event);
    pressedOutside_ = false;
    if (click) {
        dismiss();
    }
}

void PopoverDismissal::dismiss() {
    if (!frame_) {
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
    if (local_ != 0 && !swallowsRelease_) {
        monitors_.removeMonitor(local_);
        local_ = 0;
    }
}

} // namespace korvane
