/*
 * Owns the shell's windows and tray icon, building each when it is asked for. Opening a popover,
 * settings or onboarding window first discards the one before it, while the preview panel is built
 * once and reused. The windows are held by guarded pointers that turn null when a window is
 * deleted, so the methods test them before use. With an X server, one watch announces a tray that
 * appears and another notices when the settings window is taken away.
 */
#include "Views/QtShellHost.hpp"

#include "Foundation/Logger.hpp"
#include "Platform/ScreenSpace.hpp"
#include "Views/MenuBarPopover.hpp"
#include "Views/OnboardingWindow.hpp"
#include "Views/QtPreviewPanelWindow.hpp"
#include "Views/Settings/SettingsWindow.hpp"
#include "Views/TrayStatusItem.hpp"
#include "X11/X11Connection.hpp"

#include <QGuiApplication>
#include <QScreen>

namespace korvane {
namespace {

// Uses the size the window has at the call, so it runs before show(). In an area of 1920 by 1080
// at 0,0 the centre is 959,539, and a window of 800 by 600 goes to 559,239. Without a screen the
// window stays where it is.
void centreOnPrimaryScreen(QWidget& window) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
    }
}

// Deletion is deferred, so a window may be replaced from within one of its own event handlers. It
// is also asked for here because close() by itself deletes only windows with WA_DeleteOnClose; a
// second request for the same window has no effect.
void closeAndForget(QWidget* window) {
    if (window != nullptr) {
        window->close();
        window->deleteLater();
    }
}

} // namespace

QtShellHost::QtShellHost(X11Connection* x11, Scheduler& loop) : x11_(x11), loop_(loop) {
    if (x11_ != nullptr) {
        // The tray selection is named per screen: screen 0 gives _NET_SYSTEM_TRAY_S0.
        const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(x11_->screenNumber());
        trayWatch_ = std::make_unique<X11SelectionOwnerWatch>(*x11_, x11_->atom(selection),
                                                              [this](xcb_window_t owner) {
                                                                  // No owner means that the tray has gone, which is
                                                                  // not an appearance.
                                                                  if (owner != XCB_WINDOW_NONE) {
                                                                      statusBarAppearances_.notify();
                                                                  }
                                                              });
    }
}

// The cast holds because showMenuBarPopover() alone assigns popover_, and a null pointer stays
// null.
MenuBarPopover* QtShellHost::popover() const {
    return static_cast<MenuBarPopover*>(popover_.data());
}

OnboardingWindow* QtShellHost::onboardingWindow() const {
    return static_cast<OnboardingWindow*>(onboarding_.data());
}

SettingsWindow* QtShellHost::settingsWindow() const {
    return static_cast<SettingsWindow*>(settings_.data());
}

// Deletes at once instead of deferring, so the windows are gone before the host's members. A
// window that was already deleted reads null, and deleting null does nothing.
QtShellHost::~QtShellHost() {
    delete popover_.data();
    delete settings_.data();
    delete onboarding_.data();
}

bool QtShellHost::createStatusItem(const std::string& accessibilityDescription,
                                   std::function<void()> action) {
    // The new item is made before the assignment drops the old one. When none can be made, tray_
    // is left null and the button has no frame.
    tray_ = TrayStatusItem::create(QString::fromStdString(accessibilityDescription), std::move(action), x11_);
    return tray_ != nullptr;
}

void QtShellHost::removeStatusItem() {
    tray_.reset();
}

std::optional<Rect> QtShellHost::statusItemButtonFrame() const {
    return tray_ ? tray_->frame() : std::nullopt;
}

void QtShellHost::showMenuBarPopover(std::shared_ptr<MenuBarView> view) {
    closeAndForget(popover_);
    auto* popover = new MenuBarPopover(std::move(view), x11_);
    popover_ = popover;
    // Without a tray item, or when the item knows no frame, the popover gets no anchor.
    const auto frame = statusItemButtonFrame();
    popover->showAnchored(frame ? std::optional<QRect>(ScreenSpace::toQt(*frame).toRect()) : std::nullopt);
}

bool QtShellHost::isMenuBarPopoverShown() const {
    return popover_ && popover_->isVisible();
}

void QtShellHost::closeMenuBarPopover() {
    if (popover_) {
        popover_->close();
    }
}

void QtShellHost::openSettingsWindow(std::shared_ptr<SettingsView> view) {
    closeAndForget(settings_);
    settings_ = new SettingsWindow(std::move(view), x11_);
    settings_->setAttribute(Qt::WA_DeleteOnClose);
    centreOnPrimaryScreen(*settings_);
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
    // The watch on the replaced window goes first: its handler looks only at settings_, which is
    // the new window by now, and would close that one.
    settingsLoss_.reset();
    if (x11_ != nullptr) {
        settingsLoss_ =
            std::make_unique<X11WindowLossWatch>(*x11_, loop_, static_cast<xcb_window_t>(settings_->winId()),
                                                 [this](X11WindowLossWatch::Loss) { settingsWindowLost(); });
    }
}

void QtShellHost::settingsWindowLost() {
    // Korvane's own closing or hiding comes here too, once Qt has already hidden the window.
    if (!settings_ || !settings_->isVisible()) {
        return;
    }
    Logger::dock().notice("Another program closed the Settings window; the next opening builds a new one.");
    closeAndForget(settings_);
}

// Qt counts a minimized window as visible, so that state is ruled out separately.
bool QtShellHost::isSettingsWindowVisible() const {
    return settings_ && settings_->isVisible() && !settings_->isMinimized();
}

void QtShellHost::bringSettingsWindowToFront() {
    if (settings_) {
        settings_->raise();
        settings_->activateWindow();
    }
}

void QtShellHost::openOnboardingWindow(std::shared_ptr<OnboardingView> view) {
    closeAndForget(onboarding_);
    onboarding_ = new OnboardingWindow(std::move(view));
    onboarding_->setAttribute(Qt::WA_DeleteOnClose);
    centreOnPrimaryScreen(*onboarding_);
    onboarding_->show();
    onboarding_->raise();
    onboarding_->activateWindow();
}

void QtShellHost::closeOnboardingWindow() {
    closeAndForget(onboarding_);
}

void QtShellHost::activateIgnoringOtherApps() {
    // With both windows open, onboarding is activated last.
    for (QWidget* window : {settings_.data(), onboarding_.data()}) {
        if (window != nullptr && window->isVisible()) {
            window->activateWindow();
        }
    }
}

// The caller's reference holds until the host is destroyed, since the panel is never replaced.
PreviewPanelWindow& QtShellHost::previewPanelWindow() {
    if (!previewPanel_) {
        previewPanel_ = std::make_unique<QtPreviewPanelWindow>(x11_);
    }
    return *previewPanel_;
}

} // namespace korvane
