/*
 * Holds the status item, popover and windows as plain state and records events as they change. The
 * item exists exactly while `action_` is set. Recording calls `onEvent` on the spot, so a test's
 * handler runs inside these methods.
 */
#include "SimShellHost.hpp"

namespace korvane {

bool SimShellHost::createStatusItem(const std::string& description, std::function<void()> action) {
    if (!statusBarAvailable) {
        return false;
    }
    accessibilityDescription = description;
    action_ = std::make_shared<std::function<void()>>(std::move(action));
    record("status item shown");
    return true;
}

void SimShellHost::removeStatusItem() {
    action_.reset();
    record("status item removed");
}

void SimShellHost::startStatusBar() {
    // Set before notifying, so a handler that responds by creating the status item succeeds.
    statusBarAvailable = true;
    statusBarAppearances_.notify();
}

void SimShellHost::showMenuBarPopover(std::shared_ptr<MenuBarView> view) {
    popover_ = std::move(view);
    popoverShown_ = true;
    record("popover shown");
}

void SimShellHost::closeMenuBarPopover() {
    if (popoverShown_) {
        // Recorded while the popover still counts as shown; closing one that is already closed
        // records nothing.
        record("popover closed");
    }
    popover_.reset();
    popoverShown_ = false;
}

void SimShellHost::openSettingsWindow(std::shared_ptr<SettingsView> view) {
    settingsVisible_ = true;
    // Must come before the move below, which empties `view`; the view may not be null.
    lastSettingsSection_ = view->selection();
    settings_ = std::move(view);
    ++settingsWindowsOpened_;
    record("settings window opened");
}

void SimShellHost::openOnboardingWindow(std::shared_ptr<OnboardingView> view) {
    onboarding_ = std::move(view);
    record("onboarding window opened");
}

void SimShellHost::closeOnboardingWindow() {
    onboarding_.reset();
    record("onboarding window closed");
}

void SimShellHost::clickStatusItem() {
    if (action_) {
        // A copy: the click may remove the item.
        const auto action = action_;
        (*action)();
    }
}

} // namespace korvane
