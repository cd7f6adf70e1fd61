#include "EventLoopWait.hpp"
#include "HostFixture.hpp"
#include "Services/RurudeDezeManager.hpp"
#include "Services/ScreenMonitor.hpp"

#include <QProcess>

namespace korvane {
namespace {

using test::ChildProcess;
using test::waitUntil;

class WindowSnapHostTest : public test::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xterm", "wmctrl"}));
        writeEntry("xterm", "Name=XTerm\nExec=xterm\nStartupWMClass=XTerm\n");
        startHost();
        screens = std::make_unique<ScreenMonitor>(host->screens(), host->notificationCenter());
        registry = std::make_unique<DockRegistry>(*screens, DockRegistry::appSupportURL(), host->scheduler(),
                                                  host->userDefaults().standard());
        registry->loadFromDisk();
        monitor = std::make_unique<AccessibilityPermissionMonitor>(
            host->accessibility(), host->workspace(), host->notificationCenter(), host->scheduler());
        manager = std::make_unique<RurudeDezeManager>(*registry, *monitor,
                                                      RurudeDezeManager::Facilities::of(*host));
    }

    // The element of the one window of a terminal started now.
    AXUIElement startTerminal(const std::string& title, const std::string& geometry) {
        terminals.push_back(*ChildProcess::start({"xterm", "-title", title, "-geometry", geometry}));
        const AXUIElement application = host->accessibility().createApplication(terminals.back().pid());
        AXValue windows;
        waitUntil([&] {
            return host->accessibility().copyAttributeValue(application, "AXWindows", windows) ==
                       AXErrorCode::success &&
                   !windows.get<AXValueArray>()->empty();
        });
        const auto* list = windows.get<AXValueArray>();
        return list != nullptr && !list->empty() ? *list->front().get<AXUIElement>() : AXUIElement{};
    }
    Rect frameOf(AXUIElement window) const {
        AXValue position;
        AXValue size;
        host->accessibility().copyAttributeValue(window, "AXPosition", position);
        host->accessibility().copyAttributeValue(window, "AXSize", size);
        return {*position.get<Point>(), *size.get<Size>()};
    }
    WindowLayout::RestoreResult restore(const WindowLayout& layout) {
        std::optional<WindowLayout::RestoreResult> result;
        manager->restoreLayout(layout, [&](WindowLayout::RestoreResult r) { result = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(WindowLayout::RestoreResult{});
    }

    std::unique_ptr<ScreenMonitor> screens;
    std::unique_ptr<DockRegistry> registry;
    std::unique_ptr<AccessibilityPermissionMonitor> monitor;
    std::unique_ptr<RurudeDezeManager> manager;
    std::vector<ChildProcess> terminals;
};

TEST_F(WindowSnapHostTest, threeTerminalsMovedAwayComeBackToTheirFramesEvenFromMaximized) {
    const std::vector<AXUIElement> windows{startTerminal("north", "50x10+40+40"),
                                           startTerminal("middle", "60x12+300+200"),
                                           startTerminal("south", "40x8+600+420")};
    for (const auto window : windows) {
        ASSERT_NE(window.handle, 0u);
    }
    std::vector<Rect> captured;
    for (const auto window : windows) {
        captured.push_back(frameOf(window));
    }
    const WindowLayout layout = manager->captureLayout("Three");
    ASSERT_EQ(layout.entries.size(), 3u);
    EXPECT_EQ(registry->windowLayouts->size(), 1u);

    Accessibility& ax = host->accessibility();
    ASSERT_EQ(ax.setAttributeValue(windows[0], "AXPosition", Point{500, 300}), AXErrorCode::success);
    ASSERT_EQ(ax.setAttributeValue(windows[1], "AXSize", Size{300, 150}), AXErrorCode::success);
    ASSERT_EQ(QProcess::execute("wmctrl", {"-r", "south", "-b", "add,maximized_vert,maximized_horz"}), 0);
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

TEST_F(WindowSnapHostTest, aTerminalClosedBeforeTheRestoreIsSkippedAndAbsurdFramesBreakNothing) {
    const AXUIElement kept = startTerminal("kept", "50x10+40+40");
    startTerminal("closing", "50x10+400+300");
    const WindowLayout layout = manager->captureLayout("Two");
    ASSERT_EQ(layout.entries.size(), 2u);
    terminals.back().stop();
    ASSERT_TRUE(waitUntil([&] {
        AXValue windows;
        host->accessibility().copyAttributeValue(
            host->accessibility().createApplication(terminals.back().pid()), "AXWindows", windows);
        return windows.get<AXValueArray>() == nullptr || windows.get<AXValueArray>()->empty();
    }));
    WindowLayout edited = layout;
    edited.entries.push_back(edited.entries.front());
    edited.entries.back().frame = CGRectCodable(Rect(1e12, -1e12, 1e9, -5));
    const auto result = restore(edited);
    EXPECT_GE(result.restored, 1);
    EXPECT_EQ(result.restored + result.skipped + static_cast<std::int64_t>(result.failed.size()), 3);
    EXPECT_NE(frameOf(kept).size.width, 0);
}

} // namespace
} // namespace korvane
