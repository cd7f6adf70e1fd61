#pragma once

#include "Foundation/SubscriberList.hpp"
#include "Platform/ShellHost.hpp"
#include "X11/X11SelectionOwnerWatch.hpp"
#include "X11/X11WindowLossWatch.hpp"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace korvane {

class MenuBarPopover;
class OnboardingWindow;
class QtPreviewPanelWindow;
class SettingsWindow;
class TrayStatusItem;

// The shell's windows on this desktop: the tray icon, the popover anchored to it, and the
// settings and onboarding windows as ordinary top-level windows.
class QtShellHost : public ShellHost {
public:
    // `x11`: the X server when Qt runs on one, so the tray icon can tell when its tray has taken it
    // and the settings window when another program takes it away; `loop` tells of that.
    QtShellHost(X11Connection* x11, Scheduler& loop);
    QtShellHost(const QtShellHost&) = delete;
    QtShellHost& operator=(const QtShellHost&) = delete;
    ~QtShellHost() override;

    bool createStatusItem(const std::string& accessibilityDescription, std::function<void()> action) override;
    void removeStatusItem() override;
    Cancellable onStatusBarAppeared(std::function<void()> handler) override {
        return statusBarAppearances_.add(std::move(handler));
    }
    std::optional<Rect> statusItemButtonFrame() const override;
    // The tray does not say which screen holds its icon; the caller finds it by the frame.
    std::optional<Screen> statusItemScreen() const override { return std::nullopt; }

    void showMenuBarPopover(std::shared_ptr<MenuBarView> view) override;
    bool isMenuBarPopoverShown() const override;
    void closeMenuBarPopover() override;

    void openSettingsWindow(std::shared_ptr<SettingsView> view) override;
    bool isSettingsWindowVisible() const override;
    void bringSettingsWindowToFront() override;

    void openOnboardingWindow(std::shared_ptr<OnboardingView> view) override;
    void closeOnboardingWindow() override;

    void activateIgnoringOtherApps() override;
    PreviewPanelWindow& previewPanelWindow() override;

    // For tests and screenshots.
    MenuBarPopover* popover() const;
    OnboardingWindow* onboardingWindow() const;
    SettingsWindow* settingsWindow() const;

private:
    // Forgets a settings window another program destroyed or withdrew: Qt still calls it visible,
    // and the next opening builds a new one.
    void settingsWindowLost();

    X11Connection* x11_;
    Scheduler& loop_;
    SubscriberList<> statusBarAppearances_;
    // The XEmbed tray announces itself by owning `_NET_SYSTEM_TRAY_S<screen>`; absent without X.
    std::unique_ptr<X11SelectionOwnerWatch> trayWatch_;
    std::unique_ptr<TrayStatusItem> tray_;
    std::unique_ptr<QtPreviewPanelWindow> previewPanel_;
    // Windows delete themselves when closed; the pointers then read null.
    QPointer<QWidget> popover_;
    QPointer<QWidget> settings_;
    QPointer<QWidget> onboarding_;
    std::unique_ptr<X11WindowLossWatch> settingsLoss_;
};

} // namespace korvane
