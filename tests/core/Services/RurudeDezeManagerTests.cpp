/*
 * Captures window layouts from a simulated desktop and puts them back, mostly through
 * Accessibility and, when trust is absent, from the plain window list. A test launches
 * applications, gives them windows with addWindow, and then calls the manager. Captures are
 * returned at once and stored in the registry, while a restore answers through a completion, so
 * the loop has to be turned and, for applications that must first be launched, time advanced.
 * Outcomes are read from window frames, the recorded attribute sets, the counts in the result and
 * the log.
 */
#include "Services/RurudeDezeManager.hpp"
#include "Services/ScreenMonitor.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// Stands for the installed editor: a test that maps this URL to a bundle identifier in the
// workspace makes the application launchable.
const Url appUrl = *Url::parse("file:///usr/share/applications/org.example.Editor.desktop");

class RurudeDezeManagerTest : public ::testing::Test {
protected:
    // The body runs after the members below are built, so the monitor and manager already exist
    // when the screens and trust are set, and have to pick both up later.
    RurudeDezeManagerTest() {
        // The screens lie side by side: the first covers x from 0 to 1440, the second from 1440 to
        // 2720. A window at x 1500 is therefore on display-2.
        mac.screens().setScreens({SimScreens::makeScreen(1, Rect(0, 0, 1440, 900)),
                                  SimScreens::makeScreen(2, Rect(1440, 0, 1280, 800))});
        mac.accessibility().trusted = true;
        registry.loadFromDisk();
    }

    void
    launchApp(std::int32_t pid, const std::string& bundleID,
              RunningApplication::ActivationPolicy policy = RunningApplication::ActivationPolicy::regular) {
        RunningApplication app;
        app.processIdentifier = pid;
        app.bundleIdentifier = bundleID;
        app.localizedName = bundleID;
        app.activationPolicy = policy;
        mac.workspace().launch(app);
    }
    // A window of `pid`, appended to its application's "AXWindows".
    AXUIElement addWindow(std::int32_t pid, const std::string& title, const Rect& frame) {
        SimAccessibility& ax = mac.accessibility();
        const AXUIElement window = ax.makeElement(pid);
        ax.setAttribute(window, "AXTitle", title);
        ax.setAttribute(window, "AXPosition", frame.origin);
        ax.setAttribute(window, "AXSize", frame.size);
        const AXUIElement app = ax.createApplication(pid);
        // Before the first window the attribute has no array, so the status is ignored and an
        // empty list is started. Reading the list and writing it back keeps the earlier windows,
        // and the order of addWindow calls becomes the window index.
        AXValue windows;
        (void)ax.copyAttributeValue(app, "AXWindows", windows);
        AXValueArray list = windows.is<AXValueArray>() ? *windows.get<AXValueArray>() : AXValueArray{};
        list.emplace_back(window);
        ax.setAttribute(app, "AXWindows", std::move(list));
        return window;
    }
    // Dereferences both values without a check, so it is meant for windows that have a position
    // and a size, as those from addWindow do.
    Rect frameOf(AXUIElement window) {
        AXValue position;
        AXValue size;
        (void)mac.accessibility().copyAttributeValue(window, "AXPosition", position);
        (void)mac.accessibility().copyAttributeValue(window, "AXSize", size);
        return {*position.get<Point>(), *size.get<Size>()};
    }
    // Runs a restore to its end. Turning the loop once is enough when the applications are already
    // running; a restore that waits for a launch needs waitSeconds. The completion writes to a
    // local by reference, so it must have run before this returns. A missing answer fails the test
    // but yields an empty result instead of a bad dereference.
    WindowLayout::RestoreResult restore(const WindowLayout& layout, double waitSeconds = 0) {
        std::optional<WindowLayout::RestoreResult> result;
        manager.restoreLayout(layout, [&](WindowLayout::RestoreResult r) { result = std::move(r); });
        mac.loop().runPending();
        if (waitSeconds > 0) {
            mac.loop().advance(waitSeconds);
        }
        EXPECT_TRUE(result.has_value());
        return result.value_or(WindowLayout::RestoreResult{});
    }
    static WindowLayout layoutOf(std::vector<WindowLayout::WindowEntry> entries) {
        return WindowLayout("Work", std::move(entries));
    }
    // The window ID is fixed at 0 and the screen at display-1, so the restores below have to find
    // their windows by bundle identifier, title and frame.
    static WindowLayout::WindowEntry entry(std::int32_t pid, const std::string& bundleID,
                                           const std::string& title, const Rect& frame) {
        return {0, bundleID, pid, title, frame, "display-1"};
    }
    bool logged(const std::string& message) { return mac.log().contains(message); }

    // Members are built in this order and each one uses those above it, so the order of
    // declaration must stay. Destruction runs the other way, which keeps the simulated Mac alive
    // until the last of its users is gone.
    SimulatedMac mac;
    ScreenMonitor screens{mac.screens(), mac.notificationCenter()};
    DockRegistry registry{screens, DockRegistry::appSupportURL(), mac.scheduler(),
                          mac.userDefaults().standard()};
    AccessibilityPermissionMonitor monitor{mac.accessibility(), mac.workspace(), mac.notificationCenter(),
                                           mac.scheduler()};
    RurudeDezeManager manager{registry, monitor, RurudeDezeManager::Facilities::of(mac)};
};

} // namespace

TEST_F(RurudeDezeManagerTest,
       AccessibilityCaptureKeepsRegularAppsWindowsOfAtLeastTwentyPointsWithTheirIndex) {
    launchApp(10, "org.example.Editor");
    launchApp(11, "org.example.Helper", RunningApplication::ActivationPolicy::accessory);
    launchApp(mac.application().processIdentifier(), "com.korvane.app");
    // Just under the twenty-point minimum in height. "Doc" at exactly 20 by 20 is kept, so the
    // bound is inclusive.
    addWindow(10, "Small", Rect(0, 0, 40, 19.9));
    addWindow(10, "Doc", Rect(100, 100, 20, 20));
    addWindow(10, "Other screen", Rect(1500, 100, 400, 300));
    addWindow(11, "Palette", Rect(0, 0, 300, 300));
    // The test's own process is a regular application with a large enough window, so what keeps
    // this window out is its process identifier.
    addWindow(mac.application().processIdentifier(), "Own", Rect(0, 0, 300, 300));

    const WindowLayout layout = manager.captureLayout("Desk");
    ASSERT_EQ(layout.entries.size(), 2u);
    EXPECT_EQ(layout.entries[0].windowTitle, "Doc");
    EXPECT_EQ(layout.entries[0].windowID, 1u); // the refused window still counts
    EXPECT_EQ(layout.entries[0].frame.cgRect(), Rect(100, 100, 20, 20));
    EXPECT_EQ(layout.entries[0].screenUUID, "display-1");
    EXPECT_EQ(layout.entries[1].windowID, 2u);
    // Its left edge at 1500 is past the 1440 where the second screen begins.
    EXPECT_EQ(layout.entries[1].screenUUID, "display-2");
    EXPECT_EQ(layout.entries[1].ownerBundleID, "org.example.Editor");
    ASSERT_EQ(registry.windowLayouts->size(), 1u);
    EXPECT_EQ((*registry.windowLayouts)[0].id(), layout.id());
    EXPECT_TRUE(logged("Captured layout 'Desk' with 2 windows."));
}

TEST_F(RurudeDezeManagerTest,
       WithoutTrustCaptureFallsBackToTheWindowListIncludingAccessoryAndOffScreenWindows) {
    // Without trust the Accessibility windows cannot be read, so the capture has to use the list
    // filled in below.
    mac.accessibility().trusted = false;
    launchApp(11, "org.example.Helper", RunningApplication::ActivationPolicy::accessory);
    auto offScreen = SimWindowList::makeWindow(7, 11, "Helper", Rect(10, 20, 300, 200));
    // A window that is off screen and has no name is still captured; the missing name becomes an
    // empty title.
    offScreen[WindowInfoKey::isOnscreen] = false;
    offScreen.erase(WindowInfoKey::name);
    // One of four survives. The last is 19 points high, which shows that the twenty-point minimum
    // holds on this route too.
    mac.windowList().windows = {
        offScreen,
        SimWindowList::makeWindow(8, 11, "Helper", Rect(0, 0, 300, 200), 25), // not the normal layer
        SimWindowList::makeWindow(9, 99, "Gone", Rect(0, 0, 300, 200)),       // no such application
        SimWindowList::makeWindow(10, 11, "Helper", Rect(0, 0, 300, 19)),
    };

    const WindowLayout layout = manager.captureLayout("Fallback");
    ASSERT_EQ(layout.entries.size(), 1u);
    // On this route the stored ID is the window list's own number, while an Accessibility capture
    // stores the index within the application.
    EXPECT_EQ(layout.entries[0].windowID, 7u);
    EXPECT_EQ(layout.entries[0].ownerPID, 11);
    EXPECT_EQ(layout.entries[0].windowTitle, "");
    EXPECT_EQ(layout.entries[0].frame.cgRect(), Rect(10, 20, 300, 200));
}

TEST_F(RurudeDezeManagerTest, ScreenIsTheMainOneOutsideEveryScreenAndUnknownWithoutScreens) {
    launchApp(10, "org.example.Editor");
    // Lies on neither screen, so the capture falls back to the main one. With no screens left
    // there is no main one either, and the text "unknown" takes its place.
    addWindow(10, "Far", Rect(-5000, -5000, 300, 300));
    EXPECT_EQ(manager.captureLayout("A").entries.at(0).screenUUID, "display-1");
    mac.screens().setScreens({});
    EXPECT_EQ(manager.captureLayout("B").entries.at(0).screenUUID, "unknown");
}

TEST_F(RurudeDezeManagerTest, NothingQualifyingStillStoresAnEmptyLayout) {
    const WindowLayout layout = manager.captureLayout("Empty");
    EXPECT_TRUE(layout.entries.empty());
    // The layout is registered even though it has no entries, so a capture can be relied on to
    // leave one behind.
    EXPECT_EQ(registry.windowLayouts->size(), 1u);
}

TEST_F(RurudeDezeManagerTest, CaptureAndRestoreBringTheStaleMonitorInStep) {
    // The monitor read "not trusted" when it was built; trust arrived without it noticing.
    mac.accessibility().trusted = false;
    // Built while trust is off, and bound to its own manager below, so the fixture's monitor plays
    // no part in what is checked.
    AccessibilityPermissionMonitor stale{mac.accessibility(), mac.workspace(), mac.notificationCenter(),
                                         mac.scheduler()};
    RurudeDezeManager snap{registry, stale, RurudeDezeManager::Facilities::of(mac)};
    mac.accessibility().trusted = true;
    // Counting starts after trust has changed, so a post can come only from a monitor noticing it.
    int posts = 0;
    auto observer = mac.notificationCenter().addObserver(
        AccessibilityPermissionMonitor::permissionChangedNotification, [&](auto&&...) { ++posts; });
    (void)snap.captureLayout("Now");
    EXPECT_TRUE(*stale.isGranted);
    // The capture made the monitor read the trust again, and the change was posted once. Asking
    // for the permission afterwards finds nothing new and must not post again.
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(snap.hasAccessibilityPermission());
    EXPECT_EQ(posts, 1);
}

TEST_F(RurudeDezeManagerTest, RestoreMatchesByTitleThenByNearestCentreAndSetsSizeBeforePosition) {
    launchApp(10, "org.example.Editor");
    // Two windows share a title, so the title alone cannot decide between them and the earlier one
    // is taken.
    const AXUIElement a = addWindow(10, "Notes", Rect(0, 0, 100, 100));
    const AXUIElement b = addWindow(10, "Notes", Rect(500, 500, 100, 100));
    const AXUIElement c = addWindow(10, "", Rect(800, 100, 100, 100));
    // The second entry's centre is (850, 150), exactly that of c: 790 + 60 and 110 + 40. The third
    // asks for a title that no window has, so its centre (545, 565) is compared instead, and b at
    // (550, 550) is the nearest.
    const auto result = restore(layoutOf({
        entry(10, "org.example.Editor", "Notes", Rect(10, 10, 300, 200)),   // first of two titles: a
        entry(10, "org.example.Editor", "", Rect(790, 110, 120, 80)),       // nearest centre: c
        entry(10, "org.example.Editor", "Missing", Rect(500, 520, 90, 90)), // no title: nearest is b
    }));
    EXPECT_EQ(result.restored, 3);
    EXPECT_EQ(frameOf(a), Rect(10, 10, 300, 200));
    EXPECT_EQ(frameOf(c), Rect(790, 110, 120, 80));
    EXPECT_EQ(frameOf(b), Rect(500, 520, 90, 90));
    const auto& sets = mac.accessibility().attributeSets();
    // Three windows with two sets each. The attributes written by addWindow are not in this
    // record, so the pairs start at index 0.
    ASSERT_EQ(sets.size(), 6u);
    for (std::size_t i = 0; i < sets.size(); i += 2) {
        EXPECT_EQ(sets[i].attribute, "AXSize");
        EXPECT_EQ(sets[i + 1].attribute, "AXPosition");
    }
    EXPECT_TRUE(logged("Restored layout 'Work': 3 ok, 0 skipped, 0 failed."));
}

TEST_F(RurudeDezeManagerTest, EquallyNearWindowsGiveTheEarlierOne) {
    launchApp(10, "org.example.Editor");
    // The saved centre is (150, 50). The windows have theirs at (50, 50) and (250, 50), both 100
    // points away, so the order in the list has to break the tie.
    const AXUIElement first = addWindow(10, "", Rect(0, 0, 100, 100));
    const AXUIElement second = addWindow(10, "", Rect(200, 0, 100, 100));
    (void)restore(layoutOf({entry(10, "org.example.Editor", "", Rect(100, 0, 100, 100))}));
    EXPECT_EQ(frameOf(first), Rect(100, 0, 100, 100));
    EXPECT_EQ(frameOf(second), Rect(200, 0, 100, 100));
}

TEST_F(RurudeDezeManagerTest, ARecycledProcessIdentifierNeverMovesAnotherApplicationsWindows) {
    launchApp(10, "org.example.Stranger"); // took over the identifier the editor had at capture
    launchApp(20, "org.example.Editor");
    const AXUIElement stranger = addWindow(10, "Notes", Rect(0, 0, 100, 100));
    const AXUIElement editor = addWindow(20, "Notes", Rect(0, 0, 100, 100));
    // The entry still carries process 10, but its bundle identifier leads to process 20. Both
    // windows have the same title and frame, so a match by process number would go unnoticed if
    // only the count were checked.
    const auto result = restore(layoutOf({entry(10, "org.example.Editor", "Notes", Rect(50, 60, 300, 200))}));
    EXPECT_EQ(result.restored, 1);
    EXPECT_EQ(frameOf(stranger), Rect(0, 0, 100, 100));
    EXPECT_EQ(frameOf(editor), Rect(50, 60, 300, 200));
}

TEST_F(RurudeDezeManagerTest, FailureReasonsAndSkipsAreCountedPerEntry) {
    launchApp(10, "org.example.Editor");
    launchApp(30, "org.example.Empty");
    const AXUIElement refusesMove = addWindow(10, "Stuck", Rect(0, 0, 100, 100));
    const AXUIElement refusesSize = addWindow(10, "Fixed", Rect(0, 0, 100, 100));
    // The two refusals weigh differently: a window that cannot be moved is a failure, while one
    // that keeps its size but moves counts as restored and leaves a log line.
    mac.accessibility().failSetting(refusesMove, "AXPosition", AXErrorCode::cannotComplete);
    mac.accessibility().failSetting(refusesSize, "AXSize", AXErrorCode::attributeUnsupported);
    // The attribute exists but holds an empty array, so reading it succeeds with code 0. That is
    // why the reason below ends in 0 and not in an error number.
    mac.accessibility().setAttribute(mac.accessibility().createApplication(30), "AXWindows", AXValueArray{});
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // In order: the move is refused, the size is refused but the move works, there is no window,
    // there is no such application, the position is not a number, and the size is unusable but the
    // move works. That gives two restored, one skipped and three failed. "Fixed" serves several
    // entries, so a window once used can be matched again.
    const auto result = restore(layoutOf({
        entry(10, "org.example.Editor", "Stuck", Rect(5, 5, 100, 100)),
        entry(10, "org.example.Editor", "Fixed", Rect(7, 8, 500, 500)),
        entry(30, "org.example.Empty", "", Rect(0, 0, 100, 100)),
        entry(40, "org.example.NotInstalled", "", Rect(0, 0, 100, 100)),
        entry(10, "org.example.Editor", "Fixed", Rect(nan, 0, 100, 100)),
        entry(10, "org.example.Editor", "Fixed", Rect(9, 9, nan, -4)),
    }));
    EXPECT_EQ(result.restored, 2); // the window that refused its size still moved; so did the bad size
    EXPECT_EQ(result.skipped, 1);
    ASSERT_EQ(result.failed.size(), 3u);
    // Failures are listed in the order of their entries, here the first, third and fifth. The
    // number is the code for cannotComplete set above.
    EXPECT_EQ(result.failed[0].reason, "Could not move window (AX error -25204).");
    EXPECT_EQ(result.failed[1].reason, "AXWindows unavailable: 0");
    EXPECT_EQ(result.failed[2].reason, "Could not create position value.");
    // The position comes from the last entry, which ran after the one that asked for (7, 8). The
    // size is still the original 100 by 100, since neither entry could change it.
    EXPECT_EQ(frameOf(refusesSize), Rect(9, 9, 100, 100));
    EXPECT_TRUE(logged("AX size set returned -25205."));
}

TEST_F(RurudeDezeManagerTest, WithoutTrustEveryEntryIsSkippedAndNothingIsTouched) {
    launchApp(10, "org.example.Editor");
    const AXUIElement window = addWindow(10, "Notes", Rect(0, 0, 100, 100));
    // Trust is withdrawn only after the window exists, so a restore that ignored the permission
    // would have something to move.
    mac.accessibility().trusted = false;
    const auto result = restore(layoutOf({entry(10, "org.example.Editor", "Notes", Rect(5, 5, 50, 50)),
                                          entry(10, "org.example.Editor", "", Rect(5, 5, 50, 50))}));
    EXPECT_EQ(result.restored, 0);
    EXPECT_EQ(result.skipped, 2);
    EXPECT_TRUE(result.failed.empty());
    // Given back before the frame is read, because frameOf goes through the same Accessibility
    // interface and dereferences what it gets.
    mac.accessibility().trusted = true;
    EXPECT_EQ(frameOf(window), Rect(0, 0, 100, 100));
    EXPECT_TRUE(logged("Restore requested but Accessibility not granted."));
    // This path ends early with its own message, so the usual summary must not appear, although
    // the result does count both entries as skipped.
    EXPECT_FALSE(logged("Restored layout 'Work': 0 ok, 2 skipped, 0 failed."));
}

TEST_F(RurudeDezeManagerTest, AnEmptyLayoutStillLogsItsSummary) {
    // With trust and no entries the restore takes the normal path, summary included, and the
    // completion is still called.
    const auto result = restore(layoutOf({}));
    EXPECT_EQ(result.restored + result.skipped, 0);
    EXPECT_TRUE(logged("Restored layout 'Work': 0 ok, 0 skipped, 0 failed."));
}

TEST_F(RurudeDezeManagerTest, AMissingApplicationIsLaunchedInTheBackgroundAndItsWindowPlacedOnceItAppears) {
    // Lets the workspace find an application for the identifier although no process is running.
    mac.workspace().bundles[appUrl] = "org.example.Editor";
    std::optional<WindowLayout::RestoreResult> result;
    manager.restoreLayout(layoutOf({entry(10, "org.example.Editor", "Notes", Rect(40, 50, 300, 200))}),
                          [&](WindowLayout::RestoreResult r) { result = std::move(r); });
    mac.loop().runPending();
    ASSERT_EQ(mac.workspace().openedApplications().size(), 1u);
    // Restoring a layout must not pull the launched application to the front.
    EXPECT_FALSE(mac.workspace().openedApplications()[0].configuration.activates);
    // A slow start: the application shows after the first look, its window a little later.
    mac.loop().advance(2);
    launchApp(55, "org.example.Editor");
    mac.loop().advance(1);
    // The process is there after three seconds but has no window yet. That keeps the restore
    // waiting and is not reported as a failure.
    EXPECT_FALSE(result.has_value());
    const AXUIElement window = addWindow(55, "Notes", Rect(0, 0, 100, 100));
    mac.loop().advance(1);
    ASSERT_TRUE(result.has_value());
    // The new process is 55 while the entry says 10, so the wait too goes by bundle identifier.
    // The window appeared after three seconds and was placed by the fourth.
    EXPECT_EQ(result->restored, 1);
    EXPECT_EQ(frameOf(window), Rect(40, 50, 300, 200));
}

TEST_F(RurudeDezeManagerTest, AnApplicationLaunchedButNeverSeenIsLaunchedOnlyOnceAndSkippedAfterTheBound) {
    mac.workspace().bundles[appUrl] = "org.example.Editor";
    const auto result = restore(layoutOf({entry(10, "org.example.Editor", "Notes", Rect(40, 50, 300, 200))}),
                                RurudeDezeManager::launchWaitBoundSeconds + 1);
    // The restore looks for the application repeatedly while it waits, and none of those looks may
    // launch it again.
    EXPECT_EQ(mac.workspace().openedApplications().size(), 1u);
    EXPECT_EQ(result.skipped, 1);
}

TEST_F(RurudeDezeManagerTest,
       ALaunchedApplicationWithoutWindowsFailsAfterTheBoundAndALaunchErrorFailsAtOnce) {
    mac.workspace().bundles[appUrl] = "org.example.Editor";
    std::optional<WindowLayout::RestoreResult> result;
    manager.restoreLayout(layoutOf({entry(10, "org.example.Editor", "Notes", Rect(40, 50, 300, 200))}),
                          [&](WindowLayout::RestoreResult r) { result = std::move(r); });
    mac.loop().runPending();
    launchApp(55, "org.example.Editor");
    // The process appeared, so the full wait is spent on its windows. When the bound passes, the
    // entry fails; an application that never appeared is skipped instead.
    mac.loop().advance(RurudeDezeManager::launchWaitBoundSeconds + 1);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->failed.size(), 1u);
    // Process 55 never had the attribute at all, so an error code is reported here, unlike the
    // empty array in the test above, which gives 0.
    EXPECT_EQ(result->failed[0].reason, "AXWindows unavailable: -25212");

    mac.workspace().openApplicationError = "The application could not be found.";
    mac.workspace().bundles[*Url::parse("file:///usr/share/applications/org.example.Viewer.desktop")] =
        "org.example.Viewer";
    // No waiting time is passed, so both entries must be settled without the clock moving. The
    // viewer is known to the workspace and its launch fails with the message; the other has no
    // bundle to launch and is merely skipped.
    const auto failed = restore(layoutOf({entry(60, "org.example.Viewer", "", Rect(0, 0, 100, 100)),
                                          entry(61, "org.example.NotInstalled", "", Rect(0, 0, 100, 100))}));
    EXPECT_EQ(failed.skipped, 1);
    ASSERT_EQ(failed.failed.size(), 1u);
    EXPECT_EQ(failed.failed[0].reason, "Launch failed: The application could not be found.");
}
