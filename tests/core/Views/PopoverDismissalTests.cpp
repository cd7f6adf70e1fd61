#include "SimEventMonitors.hpp"
#include "Views/PopoverDismissal.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

const Rect popoverFrame(100, 100, 200, 150);
const Point inside{150, 150};
const Point outside{600, 400};

MonitoredEvent mouse(EventType type, Point at) {
    MonitoredEvent event;
    event.type = type;
    event.locationInScreen = at;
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

    // A click in another application or on the bare desktop: the global monitors see it.
    void clickElsewhere(Point press, Point release) {
        monitors.sendGlobalMouse(mouse(EventType::leftMouseDown, press));
        monitors.sendGlobalMouse(mouse(EventType::leftMouseUp, release));
    }
};

TEST_F(PopoverDismissalTest, aClickElsewhereClosesThePopoverAtItsRelease) {
    dismissal.shown(popoverFrame);
    monitors.sendGlobalMouse(mouse(EventType::rightMouseDown, outside));
    EXPECT_EQ(dismissals, 0) << "the press alone may start a drag";
    monitors.sendGlobalMouse(mouse(EventType::rightMouseUp, outside));
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(dismissal.isShown());
    EXPECT_EQ(monitors.localMonitorCount() + monitors.globalMonitorCount(), 0u)
        << "nothing watched while hidden";
}

TEST_F(PopoverDismissalTest, clicksThatBeginOrEndOverThePopoverAndDragsOverKorvaneKeepItOpen) {
    struct Case {
        const char* what;
        Point press;
        Point release;
        bool dragOverKorvane;
    };
    for (const Case& c : {
             Case{"a click inside", inside, inside, false},
             Case{"a child dragged out of the popover", inside, outside, false},
             Case{"a drag from another application dropped onto the popover", outside, inside, true},
             Case{"a drag from another application dropped onto the anchor", outside, outside, true},
         }) {
        dismissal.shown(popoverFrame);
        monitors.sendGlobalMouse(mouse(EventType::leftMouseDown, c.press));
        if (c.dragOverKorvane) {
            dismissal.dragEntered();
        }
        monitors.sendGlobalMouse(mouse(EventType::leftMouseUp, c.release));
        EXPECT_EQ(dismissals, 0) << c.what;
    }
    // The drag is forgotten with the next press.
    clickElsewhere(outside, outside);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PopoverDismissalTest, aPressInKorvanesOwnWindowClosesAtOnceAndTheClickDoesNothingElse) {
    dismissal.shown(popoverFrame);
    EXPECT_TRUE(monitors.sendLocal(mouse(EventType::leftMouseDown, inside))) << "the popover's own click";
    EXPECT_TRUE(monitors.sendLocal(mouse(EventType::leftMouseUp, inside)));

    // The global monitors see the press first, as the X server sends them.
    monitors.sendGlobalMouse(mouse(EventType::leftMouseDown, outside));
    EXPECT_FALSE(monitors.sendLocal(mouse(EventType::leftMouseDown, outside)));
    EXPECT_EQ(dismissals, 1);
    monitors.sendGlobalMouse(mouse(EventType::leftMouseUp, outside));
    EXPECT_FALSE(monitors.sendLocal(mouse(EventType::leftMouseUp, outside)))
        << "the release is swallowed too";
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(monitors.localMonitorCount(), 0u);
    EXPECT_TRUE(monitors.sendLocal(mouse(EventType::leftMouseUp, outside))) << "and nothing after it";
}

TEST_F(PopoverDismissalTest, escapeClosesThePopoverAndOtherKeysGoThrough) {
    dismissal.shown(popoverFrame);
    EXPECT_TRUE(monitors.sendLocal(key(0x00)));
    EXPECT_EQ(dismissals, 0);
    EXPECT_FALSE(monitors.sendLocal(key(escapeKeyCode)));
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(monitors.sendLocal(key(escapeKeyCode))) << "hidden, it takes no key";
}

TEST_F(PopoverDismissalTest, whileItsMenuIsOpenClicksAndEscapeBelongToTheMenu) {
    dismissal.shown(popoverFrame);
    monitors.sendGlobalMouse(mouse(EventType::leftMouseDown, outside));
    dismissal.setMenuOpen(true);
    monitors.sendGlobalMouse(mouse(EventType::leftMouseUp, outside));
    clickElsewhere(outside, outside);
    EXPECT_TRUE(monitors.sendLocal(mouse(EventType::leftMouseDown, outside)));
    EXPECT_TRUE(monitors.sendLocal(mouse(EventType::leftMouseUp, outside)));
    EXPECT_TRUE(monitors.sendLocal(key(escapeKeyCode)));
    EXPECT_EQ(dismissals, 0);

    dismissal.setMenuOpen(false);
    // The release of a click begun while the menu was open closes nothing.
    monitors.sendGlobalMouse(mouse(EventType::leftMouseUp, outside));
    EXPECT_EQ(dismissals, 0);
    clickElsewhere(outside, outside);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PopoverDismissalTest, theAnchorLeavingTheScreenClosesThePopoverThatFollowsItsMoves) {
    dismissal.shown(popoverFrame);
    dismissal.shown(Rect(500, 350, 200, 150));
    clickElsewhere(outside, outside);
    EXPECT_EQ(dismissals, 0) << "the popover moved under the click";
    dismissal.anchorHidden();
    EXPECT_EQ(dismissals, 1);
    dismissal.anchorHidden();
    EXPECT_EQ(dismissals, 1) << "closed once";
}

TEST_F(PopoverDismissalTest, withoutGlobalMonitorsKorvanesOwnClicksAndEscapeStillCloseIt) {
    monitors.refusesGlobalMonitors = true;
    dismissal.shown(popoverFrame);
    EXPECT_FALSE(monitors.sendLocal(key(escapeKeyCode)));
    EXPECT_EQ(dismissals, 1);
}

} // namespace
