#pragma once

#include "Foundation/SubscriberList.hpp"
#include "Platform/ShellHost.hpp"
#include "SimPreviewPanelWindow.hpp"
#include "Views/SettingsView.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The shell's windows and status item in memory. Tests place the item's button, click it, close
// windows as a user would, and read `events` for the order of what was put on screen.
class SimShellHost : public ShellHost {
public:
    bool createStatusItem(const std::string& accessibilityDescription, std::function<void()> action) override;
    void removeStatusItem() override;
    Cancellable onStatusBarAppeared(std::function<void()> handler) override {
        return statusBarAppearances_.add(std::move(handler));
    }
    std::optional<Rect> statusItemButtonFrame() const override {
        return hasStatusItem() ? buttonFrame : std::nullopt;
    }
    std::optional<Screen> statusItemScreen() const override {
        return hasStatusItem() ? buttonScreen : std::nullopt;
    }

    void showMenuBarPopover(std::shared_ptr<MenuBarView> view) override;
    bool isMenuBarPopoverShown() const override { return popoverShown_; }
    void closeMenuBarPopover() override;

    void openSettingsWindow(std::shared_ptr<SettingsView> view) override;
    bool isSettingsWindowVisible() const override { return settingsVisible_; }
    void bringSettingsWindowToFront() override { record("settings to front"); }

    void openOnboardingWindow(std::shared_ptr<OnboardingView> view) override;
    void closeOnboardingWindow() override;

    void activateIgnoringOtherApps() override { record("activate"); }
    SimPreviewPanelWindow& previewPanelWindow() override { return previewPanel; }

    // The desktop's side: a tray starts, so there is a status bar from now on.
    void startStatusBar();

    // The user's side.
    void clickStatusItem();
    void closeSettingsWindowByUser() { settingsVisible_ = false; }

    bool hasStatusItem() const { return action_ != nullptr; }
    MenuBarView* popover() const { return popover_.get(); }
    OnboardingView* onboarding() const { return onboarding_.get(); }
    std::optional<SettingsView::Section> lastSettingsSection() const { return lastSettingsSection_; }
    // The root view of the last settings window opened.
    SettingsView* settings() const { return settings_.get(); }
    int settingsWindowsOpened() const { return settingsWindowsOpened_; }

    // False: the desktop has no status bar (no tray).
    bool statusBarAvailable = true;
    std::optional<Rect> buttonFrame = Rect{1800, 1055, 22, 22};
    std::optional<Screen> buttonScreen;
    std::string accessibilityDescription;
    std::vector<std::string> events;
    // Told of each event as it happens, for tests that place it among other facilities' doings.
    std::function<void(const std::string&)> onEvent;
    SimPreviewPanelWindow previewPanel;

private:
    void record(std::string event) {
        events.push_back(event);
        if (onEvent) {
            onEvent(event);
        }
    }
    std::shared_ptr<std::function<void()>> action_;
    SubscriberList<> statusBarAppearances_;
    std::shared_ptr<MenuBarView> popover_;
    bool popoverShown_ = false;
    std::shared_ptr<OnboardingView> onboarding_;
    bool settingsVisible_ = false;
    std::optional<SettingsView::Section> lastSettingsSection_;
    std::shared_ptr<SettingsView> settings_;
    int settingsWindowsOpened_ = 0;
};

} // namespace korvane
