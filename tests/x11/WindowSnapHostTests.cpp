/*
 * Drives the window layout manager with live xterm and xeyes windows on an X display: it captures
 * their frames into a layout, disturbs the windows or the applications behind them, restores the
 * layout and reads the frames back through the accessibility interface. The fixture writes the
 * desktop entries before it starts the host, then builds the manager on top of the registry and
 * the permission monitor. A test starts its terminals through the fixture, which waits until the
 * host knows both the application and its window, because a capture made earlier would miss them.
 * Restoring answers through a callback, which the fixture turns into a plain return value.
 */
#include "EventLoopWait.hpp"
#include "HostFixture.hpp"
#include "Services/RurudeDezeManager.hpp"
#include "Services/ScreenMonitor.hpp"

#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <optional>

namespace korvane {
namespace {

using test::ChildProcess;
using test::waitUntil;

class WindowSnapHostTest : public test::HostTest {
protected:
    // Serves both as the name of the desktop file and as the owner identifier in captured entries,
    // so one string is enough to remove the application and to recognise it.
    static constexpr const char* scratchID = "scratch-terminal";

    // A missing program is a fatal failure that leaves SetUp at once; GoogleTest then doesn't run
    // the test body, so no test meets the pointers still null.
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xterm", "wmctrl"}));
        writeEntry("xterm", "Name=XTerm\nExec=xterm\nStartupWMClass=XTerm\n");
        // A second terminal application, told apart by its window class.
        writeEntry(scratchID, "Name=Scratch\nExec=xterm -class Scratch\nStartupWMClass=Scratch\n");
        startHost();
        screens = std::make_unique<ScreenMonitor>(host->screens(), host->notificationCenter());
        registry = std::make_unique<DockRegistry>(*screens, DockRegistry::appSupportURL(), host->scheduler(),
                                                  host->userDefaults().standard());
        // The stored state is read before the manager is built on the registry.
        registry->loadFromDisk();
        monitor = std::make_unique<AccessibilityPermissionMonitor>(
            host->accessibility(), host->workspace(), host->notificationCenter(), host->scheduler());
        manager = std::make_unique<RurudeDezeManager>(*registry, *monitor,
                                                      RurudeDezeManager::Facilities::of(*host));
    }

    // The element of the one window of a terminal started now, once its process has been read and
    // its application known by its entry, as a capture needs.
    AXUIElement startTerminal(const std::string& title, const std::string& geometry,
                              const std::string& windowClass = "XTerm") {
        // Kept in the fixture so that the process object outlives this call. The newest terminal
        // is the last element, which lets a test stop it through terminals.back().
        terminals.push_back(
            *ChildProcess::start({"xterm", "-class", windowClass, "-title", title, "-geometry", geometry}));
        const AXUIElement application = host->accessibility().createApplication(terminals.back().pid());
        AXValue windows;
        const pid_t pid = terminals.back().pid();
        // The window list is asked for only after the process has an application identifier. If
        // either never comes, the wait runs out without a failure here and an empty element is
        // returned, so callers check that its handle isn't 0.
        waitUntil([&] {
            const auto running = host->workspace().runningApplications();
            return std::any_of(running.begin(), running.end(),
                               [&](const RunningApplication& app) {
                                   return app.processIdentifier == pid && app.bundleIdentifier;
                               }) &&
                   host->accessibility().copyAttributeValue(application, "AXWindows", windows) ==
                       AXErrorCode::success &&
                   !windows.get<AXValueArray>()->empty();
        });
        const auto* list = windows.get<AXValueArray>();
        return list != nullptr && !list->empty() ? *list->front().get<AXUIElement>() : AXUIElement{};
    }
    // Position and size are separate attributes, so a frame takes two reads; a test that expects a
    // change polls this until the new frame shows.
    Rect frameOf(AXUIElement window) const {
        AXValue position;
        AXValue size;
        host->accessibility().copyAttributeValue(window, "AXPosition", position);
        host->accessibility().copyAttributeValue(window, "AXSize", size);
        return {*position.get<Point>(), *size.get<Size>()};
    }
    // Waits for the completion to deliver its result. If it doesn't come in time, the expectation
    // fails and an empty result is returned, so the caller's own checks can still run.
    WindowLayout::RestoreResult restore(const WindowLayout& layout) {
        std::optional<WindowLayout::RestoreResult> result;
        manager->restoreLayout(layout, [&](WindowLayout::RestoreResult r) { result = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(WindowLayout::RestoreResult{});
    }

    // Members are destroyed in reverse order: the terminals first, then the manager before the
    // monitor and registry it was built on, and the registry before its screens.
    std::unique_ptr<ScreenMonitor> screens;
    std::unique_ptr<DockRegistry> registry;
    std::unique_ptr<AccessibilityPermissionMonitor> monitor;
    std::unique_ptr<RurudeDezeManager> manager;
    std::vector<ChildProcess> terminals;
};

// Each terminal is disturbed in a different way, one moved, one resized and one maximized, so that
// the restore has to put back origin, size and window state.
TEST_F(WindowSnapHostTest, threeTerminalsMovedAwayComeBackToTheirFramesEvenFromMaximized) {
    // A braced list is evaluated left to right, so the terminals start one after another and index
    // 2 is the one titled south. The geometry 50x10+40+40 means 50 columns by 10 rows, placed 40
    // pixels from the left and top edges.
    const std::vector<AXUIElement> windows{startTerminal("north", "50x10+40+40"),
                                           startTerminal("middle", "60x12+300+200"),
                                           startTerminal("south", "40x8+600+420")};
    for (const auto window : windows) {
        ASSERT_NE(window.handle, 0u);
    }
    // Read from the windows and not from the layout, so the final comparison doesn't depend on
    // what the capture recorded.
    std::vector<Rect> captured;
    for (const auto window : windows) {
        captured.push_back(frameOf(window));
    }
    const WindowLayout layout = manager->captureLayout("Three");
    ASSERT_EQ(layout.entries.size(), 3u);
    // A capture also stores the layout in the registry, besides returning it.
    EXPECT_EQ(registry->windowLayouts->size(), 1u);

    Accessibility& ax = host->accessibility();
    ASSERT_EQ(ax.setAttributeValue(windows[0], "AXPosition", Point{500, 300}), AXErrorCode::success);
    ASSERT_EQ(ax.setAttributeValue(windows[1], "AXSize", Size{300, 150}), AXErrorCode::success);
    ASSERT_EQ(QProcess::execute("wmctrl", {"-r", "south", "-b", "add,maximized_vert,maximized_horz"}), 0);
    // wmctrl only sends the window manager a request. Without this wait the restore could run
    // first and the maximizing land on top of it.
    ASSERT_TRUE(waitUntil([&] { return frameOf(windows[2]).size.width > captured[2].size.width + 100; }));

    const auto result = restore(layout);
    EXPECT_EQ(result.restored, 3);
    EXPECT_TRUE(result.failed.empty());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        const Rect now = frameOf(windows[i]);
        EXPECT_NEAR(now.origin.x, captured[i].origin.x, 1);
        EXPECT_NEAR(now.origin.y, captured[i].origin.y, 1);
        // Terminals size in whole character cells.
        EXPECT_NEAR(now.size.width, captured[i].size.width, 24);
        EXPECT_NEAR(now.size.height, captured[i].size.height, 24);
    }
}

// Three entries meet three different fates in one restore: one fails, one is restored and one is
// skipped.
TEST_F(WindowSnapHostTest, aTerminalClosedBeforeTheRestoreIsSkippedAndAbsurdFramesBreakNothing) {
    const AXUIElement kept = startTerminal("kept", "50x10+40+40");
    ASSERT_NE(kept.handle, 0u);
    ASSERT_NE(startTerminal("closing", "50x10+400+300", "Scratch").handle, 0u);
    const Rect keptFrame = frameOf(kept);
    const WindowLayout layout = manager->captureLayout("Two");
    ASSERT_EQ(layout.entries.size(), 2u);
    // Looks entries up by title, so the test doesn't depend on the order in which the capture
    // lists the windows.
    const auto entryTitled = [&](const std::string& title) -> std::optional<WindowLayout::WindowEntry> {
        const auto found = std::find_if(layout.entries.begin(), layout.entries.end(),
                                        [&](const auto& e) { return e.windowTitle == title; });
        return found != layout.entries.end() ? std::optional(*found) : std::nullopt;
    };
    const auto keptEntry = entryTitled("kept");
    const auto closingEntry = entryTitled("closing");
    ASSERT_TRUE(keptEntry && closingEntry);
    ASSERT_EQ(closingEntry->ownerBundleID, scratchID);

    // Closed and uninstalled: neither running nor there to launch. (A closed terminal of an
    // application that still runs is put on that application's window, and an installed one is
    // launched again.)
    terminals.back().stop();
    std::filesystem::remove(applications() / (std::string(scratchID) + ".desktop"));
    // The restore must not start while the host still lists the application, or the entry would
    // not count as closed.
    ASSERT_TRUE(waitUntil([&] {
        const auto running = host->workspace().runningApplications();
        return std::none_of(running.begin(), running.end(),
                            [](const RunningApplication& app) { return app.bundleIdentifier == scratchID; });
    }));

    // A hand-edited entry far off every screen with a negative height, then the real one.
    WindowLayout::WindowEntry absurd = *keptEntry;
    absurd.frame = CGRectCodable(Rect(1e12, -1e12, 1e9, -5));
    WindowLayout edited = layout;
    // Both of the first two entries name the same live window. With the absurd one in front, the
    // real frame also has to be applied after a failure.
    edited.entries = {absurd, *keptEntry, *closingEntry};
    const auto result = restore(edited);

    EXPECT_EQ(result.skipped, 1) << "the closed terminal";
    ASSERT_EQ(result.failed.size(), 1u) << "the absurd frame";
    // The failure reports the entry with the frame exactly as it was given, negative height
    // included.
    EXPECT_EQ(result.failed[0].entry.frame, absurd.frame);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix and leaves the error number open.
    EXPECT_EQ(result.failed[0].reason.rfind("Could not move window (AX error ", 0), 0u)
        << result.failed[0].reason;
    EXPECT_EQ(result.restored, 1) << "the kept terminal, after the absurd frame";
    const Rect now = frameOf(kept);
    EXPECT_NEAR(now.origin.x, keptFrame.origin.x, 1);
    EXPECT_NEAR(now.origin.y, keptFrame.origin.y, 1);
    EXPECT_NEAR(now.size.width, keptFrame.size.width, 24);
    EXPECT_NEAR(now.size.height, keptFrame.size.height, 24);
}

// An application installed while korvane runs has its windows captured from then on; removed, it
// has them left out again, as every application without an entry.
TEST_F(WindowSnapHostTest, aCaptureFollowsAnApplicationInstalledAndRemovedWhileKorvaneRuns) {
    ASSERT_NE(startTerminal("kept", "50x10+40+40").handle, 0u);
    auto eyes = ChildProcess::start({"xeyes", "-geometry", "150x100+500+300"});
    // Tells three states apart: no value while the process isn't listed, an empty string when it
    // runs without an entry, and otherwise the entry's identifier. Comparing with an empty string
    // is therefore false for a process not yet known.
    const auto eyesID = [&]() -> std::optional<std::string> {
        for (const auto& app : host->workspace().runningApplications()) {
            if (app.processIdentifier == eyes->pid()) {
                return app.bundleIdentifier.value_or("");
            }
        }
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return eyesID() == ""; }));
    EXPECT_EQ(manager->captureLayout("Before").entries.size(), 1u) << "the terminal alone";

    // Written after the host has started, so the host has to notice the new file by itself.
    const auto entry = writeEntry("org.example.Eyes", "Name=Eyes\nExec=xeyes\n");
    ASSERT_TRUE(waitUntil([&] { return eyesID() == "org.example.Eyes"; }));
    const WindowLayout installed = manager->captureLayout("Installed");
    ASSERT_EQ(installed.entries.size(), 2u);
    EXPECT_EQ(std::count_if(installed.entries.begin(), installed.entries.end(),
                            [](const auto& e) { return e.ownerBundleID == "org.example.Eyes"; }),
              1);

    std::filesystem::remove(entry);
    ASSERT_TRUE(waitUntil([&] { return eyesID() == ""; }));
    EXPECT_EQ(manager->captureLayout("Removed").entries.size(), 1u);
}

} // namespace
} // namespace korvane
