#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Geometry.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/Screens.hpp"
#include "Platform/ShellHost.hpp"
#include "Platform/UserDefaults.hpp"

#include <functional>

namespace korvane {

// The menu-bar item (the tray icon on Linux): shown or removed as "showMenuBarIcon" says, and
// taken away when it would push the status icons under a display's camera notch, until that notch
// is no longer in the way. Screens on Linux report no notch, so the notch rules stay idle there.
class MenuBarItemController {
public:
    enum class State { hidden, shown, yielded };

    static constexpr const char* preferenceKey = "showMenuBarIcon";
    static constexpr const char* accessibilityDescription = "Zarvel";
    // Long enough for the status bar to have placed the new item, so its frame is final.
    static constexpr double notchCheckDelay = 0.2;

    // `onClick` runs when the user clicks the item.
    MenuBarItemController(ShellHost& host, UserDefaults& defaults, const Screens& screens, Scheduler& loop,
                          std::function<void()> onClick);
    MenuBarItemController(const MenuBarItemController&) = delete;
    MenuBarItemController& operator=(const MenuBarItemController&) = delete;

    // Shows or removes the item according to the preference, honouring an earlier yield.
    void applyMenuBarVisibility();
    // The preference changed: forget any yield, then apply it.
    void handlePreferenceChanged();
    // The system Dock restarted: the item is made anew.
    void handleDockRestart();

    State state() const;
    bool yieldedMenuBarToNotch() const { return yieldedMenuBarToNotch_; }
    const Rect& notchAtLastYield() const { return notchAtLastYield_; }
    bool hasPendingNotchCheck() const { return notchCheckPending_; }

    // A screen's notch: the gap between its two top areas, or the zero rectangle.
    static Rect notchRect(const Screen& screen);

private:
    // A tray started: an item that is wanted but found no status bar is made now.
    void handleStatusBarAppeared();
    void setupMenuBar();
    void removeStatusItem();
    void scheduleMenuBarNotchCheck();
    void yieldMenuBarIconIfCrowdingNotch();
    bool sameNotchStillInTheWay() const;

    ShellHost& host_;
    UserDefaults& defaults_;
    const Screens& screens_;
    Scheduler& loop_;
    std::function<void()> onClick_;
    bool hasStatusItem_ = false;
    bool yieldedMenuBarToNotch_ = false;
    Rect notchAtLastYield_{};
    bool reportedNoStatusBar_ = false;
    Cancellable menuBarNotchCheck_;
    bool notchCheckPending_ = false;
    LifetimeToken<MenuBarItemController> lifetime_{this};
    Cancellable statusBarAppearances_;
};

} // namespace korvane
