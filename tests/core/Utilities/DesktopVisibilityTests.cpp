/*
 * Exercises two questions against a simulated Mac: whether docks stay visible for the desktop, and
 * whether a full-screen window has taken a display. Helpers stage the displays, the front
 * application, the window list and the focused Accessibility window, and the tests then ask
 * DesktopVisibility through static functions. Those functions work on the platform installed at
 * the time, so a SimulatedMac has to exist before the first call, and the table tests build a new
 * one for each row. Screen frames count from the bottom left, while window list and Accessibility
 * bounds count from the top left.
 */
#include "SimulatedMac.hpp"
#include "Utilities/DesktopVisibility.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace korvane;
using Policy = RunningApplication::ActivationPolicy;

namespace {

constexpr const char* showDesktop = "com.apple.showdesktop.awake";
constexpr const char* spaceChanged = "com.apple.spaces.activeSpaceDidChange";
// The two identifiers must differ from each other and from 4242, which a later row uses as the
// program's own process.
constexpr std::int32_t frontPID = 500;
constexpr std::int32_t otherPID = 600;

// An application without a bundle identifier is not the same as no application: the first is a
// FrontApp whose identifier is unset, the second an unset optional<FrontApp>. The tables test
// both.
struct FrontApp {
    std::optional<std::string> bundleIdentifier;
    Policy policy = Policy::regular;
    bool ownsDesktopWindow = false;
};
const FrontApp browser{"com.example.browser"};
const FrontApp finder{"com.apple.finder"};
// A file manager drawing the desktop where the Finder does not: it owns only that window.
const FrontApp desktopDrawer{"org.example.Files", Policy::accessory, true};

// The display at the origin and a second one above it; in the window server's top-left space the
// second one is (0, -1080, 1920, 1080).
void useTwoDisplays(SimulatedMac& mac, std::size_t mainIndex) {
    // Flipping goes through the height of the display at the origin: the second display's top edge
    // is at 900 + 1080 = 1980, and 900 - 1980 gives -1080.
    mac.screens().setScreens({SimScreens::makeScreen(1, Rect(0, 0, 1440, 900)),
                              SimScreens::makeScreen(2, Rect(0, 900, 1920, 1080))});
    // Only the choice of main display changes here; both frames stay where they are, so window
    // bounds mean the same for either index.
    mac.screens().setMainScreenIndex(mainIndex);
}

void bringToFront(SimulatedMac& mac, const std::optional<FrontApp>& front) {
    if (!front) {
        return;
    }
    // With nothing in front the function has already returned, leaving the workspace untouched.
    // Otherwise the application is launched first, because activation refers to it by process
    // identifier alone.
    RunningApplication application;
    application.processIdentifier = frontPID;
    application.bundleIdentifier = front->bundleIdentifier;
    application.activationPolicy = front->policy;
    application.ownsDesktopWindow = front->ownsDesktopWindow;
    mac.workspace().launch(application);
    mac.workspace().activate(frontPID);
}

// Another application's window; `bounds` in the window server's top-left space.
void addWindow(SimulatedMac& mac, Rect bounds) {
    // The owner is never the front application, so a test can vary who is in front and which
    // windows exist independently.
    mac.windowList().windows.push_back(SimWindowList::makeWindow(7, otherPID, "Editor", bounds));
}

// The front application's focused window in Accessibility, with trust granted.
AXUIElement focusedWindow(SimulatedMac& mac) {
    SimAccessibility& ax = mac.accessibility();
    // Granting trust is a side effect of this helper. A test that wants trust withheld must set it
    // after the call.
    ax.trusted = true;
    const AXUIElement window = ax.makeElement(frontPID);
    ax.setAttribute(ax.createApplication(frontPID), "AXFocusedWindow", window);
    return window;
}

// Returns a copy. A test that alters the frame has to pass it back through setScreens before the
// platform sees the change.
Screen display(SimulatedMac& mac, std::size_t index = 0) {
    return mac.screens().screens().at(index);
}

} // namespace

TEST(DesktopVisibility, ShowDesktopFlipsOnALaterTurnAndASpaceChangeEndsIt) {
    SimulatedMac mac;
    NotificationCenter& center = mac.distributedNotificationCenter();
    DesktopVisibility::startMonitoringIfNeeded();
    // The second call must not register again: with two observers a single post would flip the
    // flag twice and leave it as it was.
    DesktopVisibility::startMonitoringIfNeeded();
    EXPECT_EQ(center.observerCount(showDesktop), 1u);
    EXPECT_EQ(mac.log().count("Desktop visibility monitoring started.", "dock"), 1u);

    center.post(showDesktop);
    EXPECT_FALSE(DesktopVisibility::isShowDesktopActive()); // not inside the delivery
    mac.loop().runPending();
    EXPECT_TRUE(DesktopVisibility::isShowDesktopActive());
    EXPECT_TRUE(mac.log().contains("Show Desktop toggled — active: true.", "dock"));

    center.post(showDesktop);
    mac.loop().runPending();
    EXPECT_FALSE(DesktopVisibility::isShowDesktopActive());

    // Both notifications are posted before the loop runs. The space change has to take effect
    // after the flip; if it cleared the flag at once, the pending flip would then leave it true.
    center.post(showDesktop);
    center.post(spaceChanged);
    mac.loop().runPending();
    EXPECT_FALSE(DesktopVisibility::isShowDesktopActive());
    // Three posts of the toggle give three lines. Ending the mode through a space change does not
    // add a fourth.
    EXPECT_EQ(mac.log().countFormat("Show Desktop toggled — active: %{bool}d."), 3u);
}

TEST(DesktopVisibility, ANewlyInstalledPlatformStartsAfresh) {
    // The optional lets the first platform be destroyed before the second is built, so the two
    // never overlap.
    std::optional<SimulatedMac> first(std::in_place);
    DesktopVisibility::startMonitoringIfNeeded();
    DesktopVisibility::setShowDesktopActive(true);
    first.reset();

    SimulatedMac second;
    // The state sits behind static functions and has to be tied to the installed platform. A flag
    // left over from the first would fail here, and a leftover mark that monitoring has begun
    // would leave the second notification center without its observer.
    EXPECT_FALSE(DesktopVisibility::isShowDesktopActive());
    DesktopVisibility::startMonitoringIfNeeded();
    EXPECT_EQ(second.distributedNotificationCenter().observerCount(showDesktop), 1u);
}

TEST(DesktopVisibility, KeepingDocksForTheDesktopFollowsItsChainOfRules) {
    struct Case {
        const char* what;
        bool showDesktopActive;
        std::optional<FrontApp> front;
        std::optional<Rect> window;
        std::optional<std::size_t> display;
        std::size_t mainDisplay;
        bool keep;
    };
    const Rect big(100, 100, 800, 600);
    // The rows follow the order of the rules, where the first match decides: Show Desktop, an
    // exempt application in front, no display, an obscuring window, then the front application. In
    // that last step a regular application gives false only on the main display. The window rows
    // ask about display 0 while display 1 is main, so the browser alone would give true and only
    // the window can turn the answer to false. The drawer is tested with a window or without a
    // display, since as a mere accessory it would then get false.
    const Case cases[] = {
        {"Show Desktop wins over everything", true, browser, big, 0, 0, true},
        {"Finder in front, even with windows on the display", false, finder, big, 0, 0, true},
        {"the desktop's drawer in front, even with windows on the display", false, desktopDrawer, big, 0, 0,
         true},
        {"the desktop's drawer in front, no display", false, desktopDrawer, std::nullopt, std::nullopt, 0,
         true},
        {"the system UI server in front", false, FrontApp{"com.apple.systemuiserver"}, big, 0, 0, true},
        {"the program itself in front, no display", false, FrontApp{"com.korvane.app"}, big, std::nullopt, 0,
         true},
        {"no display given", false, browser, std::nullopt, std::nullopt, 1, false},
        {"no display given, nothing in front", false, std::nullopt, std::nullopt, std::nullopt, 0, false},
        {"a 41 by 41 window obscures", false, browser, Rect(100, 100, 41, 41), 0, 1, false},
        {"a 40 by 41 window does not", false, browser, Rect(100, 100, 40, 41), 0, 1, true},
        {"a window on the other display does not", false, browser, Rect(100, -1000, 800, 600), 0, 1, true},
        {"nothing in front", false, std::nullopt, std::nullopt, 0, 0, true},
        {"an accessory application in front", false, FrontApp{"com.example.agent", Policy::accessory},
         std::nullopt, 0, 0, true},
        {"no bundle identifier, on the main display", false, FrontApp{std::nullopt}, std::nullopt, 0, 0,
         false},
        {"a regular application, on the main display", false, browser, std::nullopt, 0, 0, false},
        {"a regular application, the main display is another", false, browser, std::nullopt, 0, 1, true},
        {"a regular application, on the second display while main", false, browser, std::nullopt, 1, 1,
         false},
    };
    for (const auto& c : cases) {
        SimulatedMac mac;
        useTwoDisplays(mac, c.mainDisplay);
        bringToFront(mac, c.front);
        if (c.window) {
            addWindow(mac, *c.window);
        }
        // This has to follow the creation of the platform, because a new one starts with the flag
        // cleared.
        DesktopVisibility::setShowDesktopActive(c.showDesktopActive);
        const auto screen = c.display ? std::optional<Screen>(display(mac, *c.display)) : std::nullopt;
        EXPECT_EQ(DesktopVisibility::shouldKeepDocksVisible(screen), c.keep) << c.what;
    }
}

TEST(DesktopVisibility, WindowListEntriesCountOnlyWithThePlatformsTypes) {
    struct Case {
        const char* what;
        std::function<void(PropertyDictionary&)> change;
        bool counts;
    };
    // Returns a reference into the stored value, so that edits reach the window itself. std::get
    // throws if the value is not a dictionary, so use it only on an entry whose bounds are still
    // intact.
    const auto bounds = [](PropertyDictionary& w) -> PropertyDictionary& {
        return std::get<PropertyDictionary>(w["kCGWindowBounds"].storage);
    };
    // Each row changes one property of a window that would otherwise count, so that property alone
    // explains the answer. Values of the wrong type are not converted: a layer of 0.0 is refused
    // although it equals zero, and an owner of 1 << 32 must not be cut down to its low 32 bits,
    // which are 0. Bounds may be integers or reals. The owner name is more lenient: it only serves
    // to exclude certain owners, so a missing or non-text name still counts.
    const Case cases[] = {
        {"an ordinary window", [](PropertyDictionary&) {}, true},
        {"another layer", [](PropertyDictionary& w) { w["kCGWindowLayer"] = 3; }, false},
        {"a layer given as a real", [](PropertyDictionary& w) { w["kCGWindowLayer"] = 0.0; }, false},
        {"no layer", [](PropertyDictionary& w) { w.erase("kCGWindowLayer"); }, false},
        {"no owner process", [](PropertyDictionary& w) { w.erase("kCGWindowOwnerPID"); }, false},
        {"the program's own window", [](PropertyDictionary& w) { w["kCGWindowOwnerPID"] = 4242; }, false},
        {"an owner beyond 32 bits",
         [](PropertyDictionary& w) { w["kCGWindowOwnerPID"] = std::int64_t{1} << 32; }, false},
        {"an owner given as text", [](PropertyDictionary& w) { w["kCGWindowOwnerPID"] = "600"; }, false},
        {"owned by the Dock", [](PropertyDictionary& w) { w["kCGWindowOwnerName"] = "Dock"; }, false},
        {"owned by the window server",
         [](PropertyDictionary& w) { w["kCGWindowOwnerName"] = "Window Server"; }, false},
        {"no owner name", [](PropertyDictionary& w) { w.erase("kCGWindowOwnerName"); }, true},
        {"an owner name that is not text", [](PropertyDictionary& w) { w["kCGWindowOwnerName"] = 5; }, true},
        {"no bounds", [](PropertyDictionary& w) { w.erase("kCGWindowBounds"); }, false},
        {"bounds that are not a dictionary", [](PropertyDictionary& w) { w["kCGWindowBounds"] = "{0, 0}"; },
         false},
        {"bounds without X", [&](PropertyDictionary& w) { bounds(w).erase("X"); }, false},
        {"a width given as text", [&](PropertyDictionary& w) { bounds(w)["Width"] = "400"; }, false},
        {"a width given as a Bool", [&](PropertyDictionary& w) { bounds(w)["Width"] = true; }, false},
        {"bounds given as integers",
         [&](PropertyDictionary& w) {
             bounds(w) = PropertyDictionary{{"X", 100}, {"Y", 100}, {"Width", 400}, {"Height", 300}};
         },
         true},
        {"not on screen", [](PropertyDictionary& w) { w["kCGWindowIsOnscreen"] = false; }, false},
    };
    for (const auto& c : cases) {
        SimulatedMac mac;
        addWindow(mac, Rect(100, 100, 400, 300));
        c.change(mac.windowList().windows.back());
        EXPECT_EQ(DesktopVisibility::hasObscuringAppWindows(display(mac)), c.counts) << c.what;
        // One question costs exactly one query. The assertion also stops the test before the
        // indexing below if there was none.
        ASSERT_EQ(mac.windowList().queries().size(), 1u);
        EXPECT_EQ(mac.windowList().queries()[0].options, 17u);
        EXPECT_EQ(mac.windowList().queries()[0].relativeToWindow, 0u);
    }

    SimulatedMac mac;
    // An unavailable window list is treated like an empty one, so nothing obscures the display.
    mac.windowList().unavailable = true;
    EXPECT_FALSE(DesktopVisibility::hasObscuringAppWindows(display(mac)));
}

TEST(DesktopVisibility, AWindowCoveringTheDisplayIsFullScreenWhoeverIsInFront) {
    SimulatedMac mac;
    bringToFront(mac, finder);
    addWindow(mac, Rect(0, 0, 1440, 900));
    // With Finder in front, neither hidden chrome nor the focused window can signal full screen,
    // as the tests below show. The true answer therefore comes from the window list.
    EXPECT_TRUE(DesktopVisibility::hasFullScreenWindow(display(mac)));
    EXPECT_TRUE(DesktopVisibility::shouldKeepDocksVisible(display(mac))); // Finder keeps the docks anyway
}

TEST(DesktopVisibility, HiddenMenuBarAndDockMeanFullScreenUnlessTheDesktopsOwnersAreInFront) {
    struct Case {
        const char* what;
        Rect visibleFrame;
        std::optional<FrontApp> front;
        bool fullScreen;
    };
    const Rect full(0, 0, 1440, 900);
    // What counts is the gap at the top of the display, measured from the bottom-left origin. A
    // visible frame of height 893 leaves 900 - 893 = 7 points and still means full screen; 892
    // leaves 8 and does not. The Dock row reaches the top, since 27 + 873 = 900, but the 27 points
    // missing at the bottom rule it out. The exempt applications get false even with no gap at
    // all.
    const Case cases[] = {
        {"a browser, chrome hidden", full, browser, true},
        {"nothing in front, chrome hidden", full, std::nullopt, true},
        {"no bundle identifier, chrome hidden", full, FrontApp{std::nullopt}, true},
        {"Finder, chrome hidden", full, finder, false},
        {"the desktop's drawer, chrome hidden", full, desktopDrawer, false},
        {"the desktop's drawer without an identifier, chrome hidden", full,
         FrontApp{std::nullopt, Policy::accessory, true}, false},
        {"the Dock, chrome hidden", full, FrontApp{"com.apple.dock"}, false},
        {"the program itself, chrome hidden", full, FrontApp{"com.korvane.app"}, false},
        {"7 points left at the top", Rect(0, 0, 1440, 893), browser, true},
        {"8 points left at the top", Rect(0, 0, 1440, 892), browser, false},
        {"a Dock taking 3 % at the bottom", Rect(0, 27, 1440, 873), browser, false},
        {"the menu bar showing", Rect(0, 0, 1440, 875), browser, false},
    };
    for (const auto& c : cases) {
        // The rows share one origin and width, and full-screen answers are remembered by those.
        // Without a new platform a row could receive the answer of the row before it.
        SimulatedMac mac;
        Screen screen = display(mac);
        screen.visibleFrame = c.visibleFrame;
        mac.screens().setScreens({screen});
        bringToFront(mac, c.front);
        EXPECT_EQ(DesktopVisibility::hasFullScreenWindow(screen), c.fullScreen) << c.what;
    }
}

TEST(DesktopVisibility, WithoutAMenuBarAVisibleFrameReachingTheTopIsNoSignOfFullScreen) {
    SimulatedMac mac;
    Screen screen = display(mac);
    screen.visibleFrame = screen.frame;
    mac.screens().setScreens({screen});
    // The same frame with the same browser in front means full screen in the test above, so only
    // the missing menu bar accounts for the different answer.
    mac.screens().setHasMenuBar(false);
    bringToFront(mac, browser);
    EXPECT_FALSE(DesktopVisibility::hasFullScreenWindow(screen));
    addWindow(mac, screen.frame);
    mac.loop().advance(1); // past the cached answer
    EXPECT_TRUE(DesktopVisibility::hasFullScreenWindow(screen)) << "a window covering the display still is";
}

TEST(DesktopVisibility, TheFocusedWindowDecidesThroughAccessibility) {
    struct Case {
        const char* what;
        std::optional<Rect> frame; // as Accessibility reports it, top-left space
        // Held as an AXValue rather than a bool so that rows can also supply a number, which is
        // accepted as a flag, or text, which is not.
        AXValue fullScreenFlag;
        std::size_t mainDisplay;
        std::size_t asked;
        bool fullScreen;
    };
    // A frame covering the display is enough without the flag. A smaller frame needs the flag and
    // then only tells which display is meant, with some tolerance: the right edge is at 1440, so a
    // window at 1459 is 19 points off and still belongs, while one at 1460 is 20 off and does not.
    // A flagged window without a frame is assigned to the main display. The frame at y = -1080
    // matches the upper display only if it is read as top-left coordinates.
    const Case cases[] = {
        {"a frame covering the display", Rect(0, 0, 1440, 900), false, 0, 0, true},
        {"a top-left frame covering the display above", Rect(0, -1080, 1920, 1080), false, 0, 1, true},
        {"an ordinary frame", Rect(100, 100, 600, 400), false, 0, 0, false},
        {"flagged, its frame 19 points beside the display", Rect(1459, 0, 500, 500), true, 0, 0, true},
        {"flagged, its frame 20 points beside the display", Rect(1460, 0, 500, 500), true, 0, 0, false},
        {"not flagged, its frame 19 points beside the display", Rect(1459, 0, 500, 500), false, 0, 0, false},
        {"flagged without a frame, on the main display", std::nullopt, true, 0, 0, true},
        {"flagged without a frame, on another display", std::nullopt, true, 1, 0, false},
        {"flagged by a number, without a frame", std::nullopt, 1, 0, 0, true},
        {"flagged by text, without a frame", std::nullopt, "true", 0, 0, false},
        {"a 1-point frame counts as none", Rect(0, 0, 1, 900), true, 0, 0, true},
    };
    for (const auto& c : cases) {
        SimulatedMac mac;
        useTwoDisplays(mac, c.mainDisplay);
        bringToFront(mac, browser);
        const AXUIElement window = focusedWindow(mac);
        mac.accessibility().setAttribute(window, "AXFullScreen", c.fullScreenFlag);
        // Without a frame neither attribute is set, so the code under test finds a window that
        // reports no position and no size.
        if (c.frame) {
            mac.accessibility().setAttribute(window, "AXPosition", c.frame->origin);
            mac.accessibility().setAttribute(window, "AXSize", c.frame->size);
        }
        EXPECT_EQ(DesktopVisibility::hasFullScreenWindow(display(mac, c.asked)), c.fullScreen) << c.what;
    }
}

TEST(DesktopVisibility, AFlaggedWindowWithoutFrameFillsTheOnlyDisplay) {
    SimulatedMac mac;
    bringToFront(mac, browser);
    mac.accessibility().setAttribute(focusedWindow(mac), "AXFullScreen", true);
    EXPECT_TRUE(DesktopVisibility::hasFullScreenWindow(display(mac)));
}

TEST(DesktopVisibility, AccessibilityIsNotAskedWithoutTrustOrForExemptApplications) {
    for (const auto& [front, trusted] :
         {std::pair{browser, false}, std::pair{finder, true}, std::pair{desktopDrawer, true},
          std::pair{FrontApp{"com.apple.dock"}, true}}) {
        SimulatedMac mac;
        bringToFront(mac, front);
        mac.accessibility().setAttribute(focusedWindow(mac), "AXFullScreen", true);
        // Must come after focusedWindow, which grants trust itself and would overwrite the value
        // of the row.
        mac.accessibility().trusted = trusted;
        // Lets the simulation answer even without trust. The flagged window would then be
        // reported, so a false answer in the browser row shows that the code checked for trust
        // itself.
        mac.accessibility().requiresTrust = false;
        // The message dereferences the identifier, so an application added to this list must have
        // one.
        EXPECT_FALSE(DesktopVisibility::hasFullScreenWindow(display(mac))) << *front.bundleIdentifier;
    }
}

TEST(DesktopVisibility, AFullScreenAnswerIsReusedForAFifthOfASecondPerDisplayGeometry) {
    SimulatedMac mac;
    bringToFront(mac, browser);
    const Screen screen = display(mac);
    EXPECT_FALSE(DesktopVisibility::hasFullScreenWindow(screen));

    // The window appears after the first answer, so a true result within the interval would reveal
    // a new look at the window list.
    addWindow(mac, Rect(0, 0, 1440, 900));
    mac.loop().advance(0.1);
    EXPECT_FALSE(DesktopVisibility::hasFullScreenWindow(screen));
    // The height is not part of the key: a display of the same origin and width shares the answer.
    Screen taller = screen;
    taller.frame.size.height = 1200;
    EXPECT_FALSE(DesktopVisibility::hasFullScreenWindow(taller));
    // Three questions so far, two of them answered from memory.
    EXPECT_EQ(mac.windowList().queries().size(), 1u);

    // The remembered answer is now 0.1 + 0.1 = 0.2 seconds old, which is already too old to reuse.
    // A second query finds the covering window.
    mac.loop().advance(0.1);
    EXPECT_TRUE(DesktopVisibility::hasFullScreenWindow(screen));
    EXPECT_EQ(mac.windowList().queries().size(), 2u);
}
