#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Geometry.hpp"
#include "Platform/Screens.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

class MenuBarView;
class OnboardingView;
class PreviewPanelWindow;
class SettingsView;

// What the application shell puts on screen besides the docks: the status item in the menu bar
// (a tray icon on Linux), the popover it opens, the settings window and the onboarding window.
// The host only draws and forwards input; every decision stays with the caller.
class ShellHost {
public:
    virtual ~ShellHost() = default;

    // Puts a square item showing the symbol "dock.rectangle" (else "macwindow") with this
    // accessibility description into the status bar; a click on it runs `action`. False when
    // there is no status bar to hold it.
    virtual bool createStatusItem(const std::string& accessibilityDescription,
                                  std::function<void()> action) = 0;
    virtual void removeStatusItem() = 0;
    // Calls `handler` whenever a status bar comes up (a tray starts), so that an item which found
    // none can be made then.
    [[nodiscard]] virtual Cancellable onStatusBarAppeared(std::function<void()> handler) = 0;
    // The frame of the item button's window (global space, bottom-left origin); nullopt when the
    // item has no button or window.
    virtual std::optional<Rect> statusItemButtonFrame() const = 0;
    // The screen that window reports; nullopt when it reports none.
    virtual std::optional<Screen> statusItemScreen() const = 0;

    // Shows `view` in a new transient popover under the status item, replacing any earlier one.
    virtual void showMenuBarPopover(std::shared_ptr<MenuBarView> view) = 0;
    virtual bool isMenuBarPopoverShown() const = 0;
    virtual void closeMenuBarPopover() = 0;

    // Opens a new settings window holding `view`, centred, in front.
    virtual void openSettingsWindow(std::shared_ptr<SettingsView> view) = 0;
    // Whether the last settings window is open and not minimised.
    virtual bool isSettingsWindowVisible() const = 0;
    virtual void bringSettingsWindowToFront() = 0;

    // Opens a new onboarding window holding `view`, centred, in front.
    virtual void openOnboardingWindow(std::shared_ptr<OnboardingView> view) = 0;
    virtual void closeOnboardingWindow() = 0;

    // Brings the application to the front, ahead of other applications.
    virtual void activateIgnoringOtherApps() = 0;

    // The one window the window-preview popover is shown in, made on first use.
    virtual PreviewPanelWindow& previewPanelWindow() = 0;
};

} // namespace korvane
