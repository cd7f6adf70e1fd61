#include "SimEventMonitors.hpp"
#include "Views/PopoverDismissal.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// The popover's window, and another of korvane's windows (a dock).
constexpr std::uint64_t popoverWindow = 7;
constexpr std::uint64_t dockWindow = 9;

// As the global monitors see a press or release: no window.
MonitoredEvent mouse(EventType type) {
    MonitoredEvent event;
    event.type = type;
    return event;
}

// As the local monitors see it: sent to one of korvane's windows.
MonitoredEvent mouse(EventType type, std::uint64_t window) {
    MonitoredEvent event = mouse(type);
    event.windowNumber = window;
    return event;
}

MonitoredEvent key(std::uint16_t code) {
    MonitoredEvent event;
    event.type = EventType::keyDown;
    event.keyCode = code;
    return event;
}

class PopoverDismissalTest : public ::testing::Test {
protected:
    SimEventMonitors monitors;
    int dismissals = 0;
    // The popover reports its hiding, as the widget does when it is hidden.
    PopoverDismissal dismissal{monitors, [this] {
                                   ++dismissals;
                                   dismissal.hidden();
                               }};

    // A click in another application or on the bare desktop: only the global monitors see it.
    void clickElsewhere() {
        monitors.sendGlobalMouse(mouse(EventType::leftMouseDown));
        monitors.sendGlobalMouse(mouse(EventType::leftMouseUp));
    }
    // A click in one of korvane's windows: the window sees each event, then the global monitors.
    // Whether the window got the press and the release.
    std::pair<bool, bool> clickIn(std::uint64_t window, bool right = false) {
        const EventType down = right ? EventType::rightMouseDown : EventType::leftMouseDown;
        const EventType up = right ? EventType::rightMouseUp : EventType::leftMouseUp;
        const bool pressed = monitors.sendLocal(mouse(down, window)).has_value();
        monitors.sendGlobalMouse(mouse(down));
        const bool released = monitors.sendLocal(mouse(up, window)).has_value();
        monitors.sendGlobalMouse(mouse(up));
        return {pressed, released};
    }
};

TEST_F(PopoverDismissalTest, aClickElsewhereClosesThePopoverAtItsRelease) {
    dismissal.shown(popoverWindow);
    monitors.sendGlobalMouse(mouse(EventType::rightMouseDown));
    EXPECT_EQ(dismissals, 0) << "the press alone may start a drag";
    monitors.sendGlobalMouse(mouse(EventType::rightMouseUp));
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(dismissal.isShown());
    EXPECT_EQ(monitors.localMonitorCount() + monitors.globalMonitorCount(), 0u)
        << "nothing watched while hidden";
}

TEST_F(PopoverDismissalTest, clicksInThePopoverAndDragsOverKorvaneKeepItOpen) {
    dismissal.shown(popoverWindow);
    EXPECT_EQ(clickIn(popoverWindow), std::make_pair(true, true));

    // A child dragged out of the popover: its window got the press; the release is anywhere.
    monitors.sendLocal(mouse(EventType::leftMouseDown, popoverWindow));
    monitors.sendGlobalMouse(mouse(EventType::leftMouseDown));
    monitors.sendGlobalMouse(mouse(EventType::leftMouseUp));

    // A drag that another application starts, over the popover or its anchor, dropped there; the
    // drag may come over korvane before the global monitors see the press that started it.
    dismissal.dragEntered();
    monitors.sendGlobalMouse(mouse(EventType::leftMouseDown));
    monitors.sendGlobalMouse(mouse(EventType::leftMouseUp));
    EXPECT_EQ(dismissals, 0);

    // The drag is forgotten once its release has come.
    clickElsewhere();
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PopoverDismissalTest, aPressInKorvanesOwnWindowClosesAtOnceAndOnlyARightClickGoesOn) {
    dismissal.shown(popoverWindow);
    EXPECT_EQ(clickIn(dockWindow), std::make_pair(false, false));
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(monitors.localMonitorCount(), 0u);
    EXPECT_EQ(clickIn(dockWindow), std::make_pair(true, true)) << "and nothing after it";

    // A right click there closes it too, and goes on to open that window's menu.
    dismissal.shown(popoverWindow);
    EXPECT_EQ(clickIn(dockWindow, true), std::make_pair(true, true));
    EXPECT_EQ(dismissals, 2);
    EXPECT_EQ(monitors.localMonitorCount() + monitors.globalMonitorCount(), 0u);
}

TEST_F(PopoverDismissalTest, aPressTheWindowManagerHandsOnLateIsJudgedByTheWindowItWentTo) {
    // The window manager holds the press while it makes the window active: the global monitors see
    // the press, named by the window it goes to, and its release before the window gets them.
    const auto lateClickIn = [&](std::uint64_t window) {
        monitors.sendGlobalMouse(mouse(EventType::leftMouseDown, window));
        monitors.sendGlobalMouse(mouse(EventType::leftMouseUp));
        const bool pressed = monitors.sendLocal(mouse(EventType::leftMouseDown, window)).has_value();
        const bool released = monitors.sendLocal(mouse(EventType::leftMouseUp, window)).has_value();
        return std::make_pair(pressed, released);
    };
    dismissal.shown(popoverWindow);
    EXPECT_EQ(lateClickIn(popoverWindow), std::make_pair(true, true));
    EXPECT_EQ(dismissals, 0);
    clickElsewhere();
    EXPECT_EQ(dismissals, 1) << "the late press left no claim on the next one";

    dismissal.shown(popoverWindow);
    EXPECT_EQ(lateClickIn(dockWindow), std::make_pair(false, false)) << "closed by the dock's press";
    EXPECT_EQ(dismissals, 2);
}

TEST_F(PopoverDismissalTest, escapeClosesThePopoverAndOtherKeysGoThrough) {
    dismissal.shown(popoverWindow);
    EXPECT_TRUE(monitors.sendLocal(key(0x00)));
    EXPECT_EQ(dismissals, 0);
    EXPECT_FALSE(monitors.sendLocal(key(escapeKeyCode)));
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(monitors.sendLocal(key(escapeKeyCode))) << "hidden, it takes no key";
}

TEST_F(PopoverDismissalTest, whileAMenuIsOpenOverItClicksAndEscapeBelongToTheMenu) {
    dismissal.shown(popoverWindow);
    monitors.sendGlobalMouse(mouse(EventType::leftMouseDown));
    dismissal.setMenuOpen(true);
    monitors.sendGlobalMouse(mouse(EventType::leftMouseUp));
    clickElsewhere();
    EXPECT_EQ(clickIn(dockWindow), std::make_pair(true, true));
    EXPECT_TRUE(monitors.sendLocal(key(escapeKeyCode)));
    EXPECT_EQ(dismissals, 0);

    dismissal.setMenuOpen(false);
    // The release of a click begun while the menu was open closes nothing.
    monitors.sendGlobalMouse(mouse(EventType::leftMouseUp));
    EXPECT_EQ(dismissals, 0);
    clickElsewhere();
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PopoverDismissalTest, theAnchorLeavingTheScreenClosesThePopoverOnce) {
    dismissal.shown(popoverWindow);
    dismissal.anchorHidden();
    EXPECT_EQ(dismissals, 1);
    dismissal.anchorHidden();
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PopoverDismissalTest, anotherWindowMadeActiveClosesItUnlessAPressThatMayStillDragOntoItDecides) {
    // From the keyboard: the window manager's switching, another program's activation.
    dismissal.shown(popoverWindow);
    EXPECT_EQ(monitors.activateOtherWindow(false), 1);
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(monitors.activateOtherWindow(false), 0) << "hidden, it watches no activation";

    // By a press in that window, the button still down when it became active: a drag from there
    // may end on the popover, so the release decides, whichever the window system told first.
    dismissal.shown(popoverWindow);
    monitors.activateOtherWindow(true);
    monitors.sendGlobalMouse(mouse(EventType::leftMouseDown));
    monitors.activateOtherWindow(false);
    EXPECT_EQ(dismissals, 1);
    dismissal.dragEntered();
    monitors.sendGlobalMouse(mouse(EventType::leftMouseUp));
    EXPECT_EQ(dismissals, 1) << "the drag came over korvane and was dropped there";
    monitors.activateOtherWindow(true);
    clickElsewhere();
    EXPECT_EQ(dismissals, 2) << "a plain click";

    // While a menu is open over the popover, the menu decides.
    dismissal.shown(popoverWindow);
    dismissal.setMenuOpen(true);
    monitors.activateOtherWindow(false);
    EXPECT_EQ(dismissals, 2);
    dismissal.setMenuOpen(false);
    monitors.activateOtherWindow(false);
    EXPECT_EQ(dismissals, 3);
}

TEST_F(PopoverDismissalTest, withoutGlobalMonitorsKorvanesOwnClicksAndEscapeStillCloseIt) {
    monitors.refusesGlobalMonitors = true;
    dismissal.shown(popoverWindow);
    EXPECT_EQ(clickIn(popoverWindow), std::make_pair(true, true));
    EXPECT_FALSE(monitors.sendLocal(key(escapeKeyCode)));
    EXPECT_EQ(dismissals, 1);
}

} // namespace
