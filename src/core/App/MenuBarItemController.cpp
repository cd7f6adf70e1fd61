/*
 * Decides whether the tray item exists, from the stored preference, the presence of a status bar
 * and the notch. Preference changes, Dock restarts and a newly started tray all lead to
 * applyMenuBarVisibility, which makes the item and starts a delayed check. That check may take the
 * item away and remember the notch that caused it, which then holds back later attempts until the
 * notch differs or the preference changes.
 */
#include "App/MenuBarItemController.hpp"

#include "Foundation/Logger.hpp"
#include "Utilities/MenuBarClearance.hpp"

namespace korvane {

MenuBarItemController::MenuBarItemController(ShellHost& host, UserDefaults& defaults, const Screens& screens,
                                             Scheduler& loop, std::function<void()> onClick)
    : host_(host), defaults_(defaults), screens_(screens), loop_(loop), onClick_(std::move(onClick)) {
    // At login korvane often starts before the desktop's tray: the item comes as soon as it does.
    statusBarAppearances_ = host_.onStatusBarAppeared(
        lifetime_.guardLater(loop_, [](MenuBarItemController& self) { self.handleStatusBarAppeared(); }));
}

Rect MenuBarItemController::notchRect(const Screen& screen) {
    return MenuBarClearance::notchRect(screen.auxiliaryTopLeftArea.value_or(Rect{}),
                                       screen.auxiliaryTopRightArea.value_or(Rect{}));
}

MenuBarItemController::State MenuBarItemController::state() const {
    // The item is tested first because the yield flag can still be set beside a newly made item
    // until the notch check clears it.
    if (hasStatusItem_) {
        return State::shown;
    }
    return yieldedMenuBarToNotch_ ? State::yielded : State::hidden;
}

void MenuBarItemController::applyMenuBarVisibility() {
    // Only a stored Bool turns the item off; anything else leaves it on.
    const auto stored = defaults_.object(preferenceKey);
    const bool* flag = stored ? stored->get<bool>() : nullptr;
    if (flag != nullptr && !*flag) {
        yieldedMenuBarToNotch_ = false;
        menuBarNotchCheck_.cancel();
        // Normally the timer's callback clears this, but a cancelled callback will not run.
        notchCheckPending_ = false;
        host_.closeMenuBarPopover();
        removeStatusItem();
        return;
    }
    if (!hasStatusItem_) {
        if (yieldedMenuBarToNotch_ && sameNotchStillInTheWay()) {
            return;
        }
        setupMenuBar();
    }
    // Tested again because setupMenuBar leaves this false when the host has no status bar.
    if (hasStatusItem_) {
        scheduleMenuBarNotchCheck();
    }
}

void MenuBarItemController::handlePreferenceChanged() {
    // With the flag still set, the same notch would make the next call return early and the icon
    // would stay away.
    yieldedMenuBarToNotch_ = false;
    applyMenuBarVisibility();
}

void MenuBarItemController::handleDockRestart() {
    // Clearing hasStatusItem_ first is what sends the next call through creation; an earlier yield
    // is kept.
    removeStatusItem();
    applyMenuBarVisibility();
}

void MenuBarItemController::handleStatusBarAppeared() {
    // An item already made follows a new tray by itself.
    if (!hasStatusItem_) {
        applyMenuBarVisibility();
    }
}

void MenuBarItemController::setupMenuBar() {
    hasStatusItem_ = host_.createStatusItem(accessibilityDescription, [this] { onClick_(); });
    if (!hasStatusItem_ && !reportedNoStatusBar_) {
        // Without a tray the shell carries on as if the item were switched off.
        reportedNoStatusBar_ = true;
        Logger::dock().notice("No status bar is available; the menu bar icon cannot be shown.");
    }
}

void MenuBarItemController::removeStatusItem() {
    if (hasStatusItem_) {
        host_.removeStatusItem();
        hasStatusItem_ = false;
    }
}

void MenuBarItemController::scheduleMenuBarNotchCheck() {
    notchCheckPending_ = true;
    // Assigning cancels the timer held before, so repeated calls leave one check, due a full delay
    // after the latest call.
    menuBarNotchCheck_ = loop_.after(notchCheckDelay, lifetime_.guard([](MenuBarItemController& self) {
        self.notchCheckPending_ = false;
        self.yieldMenuBarIconIfCrowdingNotch();
    }));
}

void MenuBarItemController::yieldMenuBarIconIfCrowdingNotch() {
    const auto buttonFrame = host_.statusItemButtonFrame();
    if (!hasStatusItem_ || !buttonFrame) {
        return;
    }
    auto screen = host_.statusItemScreen();
    // When the host names no screen, the first one that overlaps the button's frame is taken.
    if (!screen) {
        for (const auto& candidate : screens_.screens()) {
            if (candidate.frame.intersects(*buttonFrame)) {
                screen = candidate;
                break;
            }
        }
    }
    if (!screen) {
        return;
    }
    const Rect notch = notchRect(*screen);
    if (!MenuBarClearance::statusItemShouldYield(*buttonFrame, notch)) {
        yieldedMenuBarToNotch_ = false;
        return;
    }
    host_.closeMenuBarPopover();
    removeStatusItem();
    yieldedMenuBarToNotch_ = true;
    // Kept for sameNotchStillInTheWay, which compares it by exact equality.
    notchAtLastYield_ = notch;
    Logger::dock().notice("Removed the menu bar icon so it would not push status icons under the notch.");
}

bool MenuBarItemController::sameNotchStillInTheWay() const {
    for (const auto& screen : screens_.screens()) {
        const Rect notch = notchRect(screen);
        // The first screen with a notch wider than 1 decides; with none, the item may return.
        if (notch.width() > 1) {
            return notch == notchAtLastYield_;
        }
    }
    return false;
}

} // namespace korvane
