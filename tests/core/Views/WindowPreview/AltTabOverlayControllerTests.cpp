/*
 * Drives an overlay controller against a simulated Mac and checks when option-tab opens it, steps
 * through it or passes a key on. Most tests call handleKeyDown directly through press(); the
 * monitor tests send events through the simulated local and global monitors instead, after
 * start(). An opening takes a panel from the factory at once, but the window list reaches its view
 * only when the simulated loop runs, so tests that need windows call runPending() first. Analytics
 * and the screen recording monitor are shared objects, which the fixture puts in a known state
 * before each test.
 */
#include "Services/Analytics.hpp"
#include "SimAltTabOverlayPanel.hpp"
#include "SimAltTabWindowSource.hpp"
#include "SimulatedMac.hpp"
#include "Views/WindowPreview/AltTabOverlayController.hpp"
#include "Views/WindowPreview/AltTabOverlayView.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

constexpr std::uint64_t option = EventModifierFlag::option;
constexpr std::uint64_t shift = EventModifierFlag::shift;
constexpr std::uint64_t command = EventModifierFlag::command;
constexpr std::uint64_t control = EventModifierFlag::control;
constexpr std::uint64_t capsLock = EventModifierFlag::capsLock;
constexpr std::uint16_t tab = AltTabOverlayController::tabKeyCode;
constexpr std::uint16_t escape = AltTabOverlayController::escapeKeyCode;
constexpr std::uint16_t returnKey = 36;

MonitoredEvent key(std::uint16_t code, std::uint64_t flags) {
    MonitoredEvent event;
    event.type = EventType::keyDown;
    event.keyCode = code;
    event.modifierFlags = flags;
    return event;
}

// Member order matters here: the window source and the controller are built from parts of mac, so
// mac is declared first and destroyed last, while the controller goes before everything it was
// given. The constructor body runs after the controller exists, so screens, trust and permission
// are set on a controller that is already built.
class AltTabOverlayControllerTest : public ::testing::Test {
protected:
    AltTabOverlayControllerTest() {
        mac.screens().setScreens({SimScreens::makeScreen(1, Rect(0, 0, 1440, 900))});
        mac.accessibility().trusted = true;
        mac.userDefaults().standard().set(Analytics::enabledKey, true);
        // A batch just went out: counts stay in memory for the next hour.
        Analytics::shared().track(Analytics::Event::appLaunched);
        Analytics::shared().flush();
        // The grant is set before refresh(), because the shared monitor takes over the simulated
        // state at that call. Tests that change the grant later must refresh again.
        mac.screenCapture().granted = true;
        ScreenCapturePermissionMonitor::shared().refresh();
        // Two windows of another application for the view to list.
        windows.windows = {
            SystemWindow{1, 10, "org.example.Editor", "Editor", "One", Rect(0, 0, 800, 600), true},
            SystemWindow{2, 10, "org.example.Editor", "Editor", "Two", Rect(0, 0, 800, 600), true}};
    }

    bool press(std::uint16_t code, std::uint64_t flags) { return controller.handleKeyDown(key(code, flags)); }
    // Valid only while the overlay is open: panel() is null after a dismissal, and this
    // dereferences it.
    std::shared_ptr<AltTabOverlayView> view() const { return controller.panel()->rootView(); }
    // An event that was never counted has no entry in the map, so a missing key reads as 0 instead
    // of failing.
    std::int64_t openedCount() const {
        const auto& counters = Analytics::shared().counters();
        const auto found = counters.find(Analytics::Event::altTabOpened);
        return found == counters.end() ? 0 : found->second;
    }
    bool logged(const std::string& message) { return mac.log().contains(message); }

    SimulatedMac mac;
    ScreenCapturePermissionMonitor& screenCapture = ScreenCapturePermissionMonitor::shared();
    SimAltTabOverlayPanelFactory panels;
    SimAltTabWindowSource windows{mac.scheduler()};
    AltTabOverlayController controller{
        mac.accessibility(), mac.eventMonitors(), mac.screens(), screenCapture, panels, windows};
};

} // namespace

TEST_F(AltTabOverlayControllerTest, KeyTableRowsDecideWhatAPressDoes) {
    struct Row {
        const char* what;
        bool visibleBefore;
        std::uint16_t code;
        std::uint64_t flags;
        bool handled;
        bool visibleAfter;
    };
    // The last row tells the two results apart: return is passed on with handled false, yet the
    // overlay stays open. Escape is handled only while there is something to close.
    const Row rows[] = {
        {"option-tab opens", false, tab, option, true, true},
        {"shift-option-tab opens too", false, tab, option | shift, true, true},
        {"command and control do not block", false, tab, option | command | control | capsLock, true, true},
        {"tab alone is passed on", false, tab, 0, false, false},
        {"escape while hidden is passed on", false, escape, 0, false, false},
        {"option-tab while shown moves on", true, tab, option, true, true},
        {"escape closes", true, escape, 0, true, false},
        {"option-escape closes", true, escape, option, true, false},
        {"return does nothing", true, returnKey, option, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts hidden, whatever the row before left behind. On the first row nothing is
        // open, so this also needs dismiss() to accept a hidden overlay.
        controller.dismiss();
        if (row.visibleBefore) {
            ASSERT_TRUE(press(tab, option));
        }
        EXPECT_EQ(press(row.code, row.flags), row.handled);
        EXPECT_EQ(controller.isVisible(), row.visibleAfter);
    }
}

TEST_F(AltTabOverlayControllerTest, OpeningCoversTheMainScreensWholeFrameAndHoldsTheKeyboardUntilDismissed) {
    mac.screens().setScreens({SimScreens::makeScreen(1, Rect(0, 0, 1440, 900)),
                              SimScreens::makeScreen(2, Rect(1440, 0, 1280, 800))});
    // The main screen is the second one, whose frame starts at x 1440. A controller that took the
    // first screen, or assumed an origin of 0, would give a different frame below.
    mac.screens().setMainScreenIndex(1);
    press(tab, option);
    ASSERT_EQ(panels.panels.size(), 1u);
    // The factory keeps its panels after the controller lets go of them, which is why the closed
    // panel can still be inspected after dismiss().
    const auto& panel = panels.panels[0];
    EXPECT_EQ(panel->frame, Rect(1440, 0, 1280, 800));
    EXPECT_TRUE(panel->holdsKeyboard);
    EXPECT_TRUE(logged("AltTab overlay presented."));
    controller.dismiss();
    EXPECT_FALSE(panel->holdsKeyboard);
    EXPECT_TRUE(panel->closed);
    EXPECT_EQ(controller.panel(), nullptr);
    EXPECT_TRUE(logged("AltTab overlay dismissed."));
}

TEST_F(AltTabOverlayControllerTest, SelectionStepsWrapAndEveryOpeningStartsAFreshView) {
    press(tab, option);
    mac.loop().runPending();
    ASSERT_EQ(view()->windows().size(), 2u);
    EXPECT_EQ(view()->selectedIndex(), 0u);
    // With two windows, one step back from 0 wraps to 1. The two forward steps after it go 1 to 0
    // to 1, so both directions cross the end of the list.
    press(tab, option | shift);
    EXPECT_EQ(view()->selectedIndex(), 1u);
    press(tab, option);
    press(tab, option);
    EXPECT_EQ(view()->selectedIndex(), 1u);
    // Holding the first view keeps it alive, so the second one cannot be allocated at the same
    // address and the inequality below is meaningful.
    const auto first = view();
    press(escape, 0);
    press(tab, option);
    EXPECT_NE(view(), first);
    EXPECT_EQ(view()->selectedIndex(), 0u);
    EXPECT_EQ(panels.panels.size(), 2u);
}

// The loop is not run here, so the list is still empty. The second press must count as handled
// even so, and must not step an index through zero windows.
TEST_F(AltTabOverlayControllerTest, OptionTabBeforeTheListLoadedChangesNothing) {
    press(tab, option);
    EXPECT_TRUE(view()->windows().empty());
    EXPECT_TRUE(press(tab, option));
    EXPECT_EQ(view()->selectedIndex(), 0u);
}

// The first press opens and the next two are steps, so three presses give 1. The counter is
// cumulative: closing and opening once more gives 2.
TEST_F(AltTabOverlayControllerTest, OpenedIsCountedOncePerOpeningNotPerStep) {
    press(tab, option);
    press(tab, option);
    press(tab, option);
    mac.loop().runPending();
    EXPECT_EQ(openedCount(), 1);
    press(escape, 0);
    press(tab, option);
    mac.loop().runPending();
    EXPECT_EQ(openedCount(), 2);
}

TEST_F(AltTabOverlayControllerTest, MonitorsAreReplacedNeverAddedAndFollowTrust) {
    EXPECT_TRUE(controller.start());
    // A second start() must take out the monitors of the first; otherwise the counts below would
    // be 2 and each key press would be handled twice.
    EXPECT_TRUE(controller.start());
    EXPECT_EQ(mac.eventMonitors().localMonitorCount(), 1u);
    EXPECT_EQ(mac.eventMonitors().globalMonitorCount(), 1u);
    EXPECT_TRUE(logged("AltTab monitor started."));

    mac.accessibility().trusted = false;
    // Without trust start() reports false and the global monitor from the earlier start is gone,
    // but the local one is installed all the same, so the counts are 1 and 0.
    EXPECT_FALSE(controller.start());
    EXPECT_EQ(mac.eventMonitors().localMonitorCount(), 1u);
    EXPECT_EQ(mac.eventMonitors().globalMonitorCount(), 0u);
    EXPECT_TRUE(logged("AltTab global key monitor not installed: Accessibility permission not granted."));

    mac.accessibility().trusted = true;
    // Trust alone is not enough for success: here installing the global monitor fails although
    // permission is there. The result is false again, with a different log message to tell the two
    // causes apart.
    mac.eventMonitors().refusesGlobalMonitors = true;
    EXPECT_FALSE(controller.start());
    EXPECT_EQ(mac.eventMonitors().localMonitorCount(), 1u);
    EXPECT_TRUE(logged("AppKit refused the AltTab global key monitor despite Accessibility trust; Alt+Tab is "
                       "inactive."));

    controller.stop();
    EXPECT_EQ(mac.eventMonitors().localMonitorCount(), 0u);
}

TEST_F(AltTabOverlayControllerTest, GlobalPressesAreSeenButNotConsumedLocalOnesAreConsumed) {
    controller.start();
    EXPECT_EQ(mac.eventMonitors().pressGlobally(key(tab, option)), 1);
    EXPECT_TRUE(controller.isVisible());
    // An empty result means the local monitor swallowed the event. The second escape below finds
    // the overlay hidden and comes back unchanged, so it still reaches the application.
    EXPECT_EQ(mac.eventMonitors().sendLocal(key(escape, 0)), std::nullopt);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(mac.eventMonitors().sendLocal(key(escape, 0)), key(escape, 0));
}

TEST_F(AltTabOverlayControllerTest, OptionTabOpensFromOtherApplicationsWhateverElseIsHeld) {
    controller.start();
    // The list holds all eight combinations of shift, command and control. The zero is written as
    // std::uint64_t because the elements of a braced list in a range-for must share one type.
    for (const std::uint64_t held : {std::uint64_t{0}, shift, command, control, command | shift,
                                     control | shift, command | control, command | control | shift}) {
        EXPECT_EQ(mac.eventMonitors().pressGlobally(key(tab, option | held)), 1) << held;
        EXPECT_TRUE(controller.isVisible()) << held;
        // Without this the next press would find the overlay open and only step the selection, so
        // it would prove nothing about opening.
        controller.dismiss();
    }
    EXPECT_EQ(mac.eventMonitors().pressGlobally(key(tab, command)), 0) << "Option decides";
}

TEST_F(AltTabOverlayControllerTest, StopLeavesAnOpenOverlayThatABackgroundClickThenCloses) {
    controller.start();
    press(tab, option);
    // stop() takes away the monitors but not the panel. The background click must therefore still
    // find its way from the view to the controller, with no monitor involved.
    controller.stop();
    EXPECT_TRUE(controller.isVisible());
    view()->clickBackground();
    EXPECT_FALSE(controller.isVisible());
    EXPECT_TRUE(panels.panels[0]->closed);
}

TEST_F(AltTabOverlayControllerTest, ScreenRecordingIsAskedForOnceARunAndNeverWhenGranted) {
    mac.screenCapture().granted = false;
    ScreenCapturePermissionMonitor& monitor = ScreenCapturePermissionMonitor::shared();
    monitor.refresh();
    press(tab, option);
    press(escape, 0);
    press(tab, option);
    // Two openings without the permission lead to a single request.
    EXPECT_EQ(mac.screenCapture().requestCount(), 1);

    // The second controller gets its own factory, declared before it so that it outlives it. Its
    // opening happens with the permission granted, so the request count stays at 1.
    SimAltTabOverlayPanelFactory otherPanels;
    mac.screenCapture().granted = true;
    monitor.refresh();
    AltTabOverlayController granted{
        mac.accessibility(), mac.eventMonitors(), mac.screens(), monitor, otherPanels, windows};
    granted.handleKeyDown(key(tab, option));
    EXPECT_EQ(mac.screenCapture().requestCount(), 1);
}

TEST_F(AltTabOverlayControllerTest, WithoutAnyScreenNothingOpensAndTheNextPressTriesAgain) {
    mac.screens().setScreens({});
    // The press is consumed although no panel can be placed. The failed attempt must leave no
    // state that looks open, or the next press would be taken for a step.
    EXPECT_TRUE(press(tab, option));
    EXPECT_FALSE(controller.isVisible());
    mac.screens().setScreens({SimScreens::makeScreen(1, Rect(0, 0, 1440, 900))});
    press(tab, option);
    EXPECT_TRUE(controller.isVisible());
}
