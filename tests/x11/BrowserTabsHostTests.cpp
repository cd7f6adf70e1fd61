#include "AccessibilityBus.hpp"
#include "EventLoopWait.hpp"
#include "HostFixture.hpp"
#include "Platform/AtSpiTabs.hpp"
#include "Services/BrowserTabEnumerator.hpp"
#include "Services/WindowEnumerator.hpp"
#include "TestClient.hpp"
#include "Utilities/WindowPreviewActions.hpp"

#include <csignal>

namespace korvane {
namespace {

using test::ChildProcess;
using test::waitUntil;

// A bus that misses a deadline (a new window's accessibility tree on a loaded machine) is left
// alone for a while before tabs are read again: a wait for tabs outlasts two such rests.
constexpr auto tabsBound = 2 * AtSpiTabs::restAfterTimeout + std::chrono::seconds(30);

// A window with three page tabs, under a private session bus and accessibility bus that the
// test starts, with a desktop entry that makes it a known browser ("firefox").
class BrowserTabsHostTest : public test::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"pgrep"}));
        std::string whyNot;
        bus = test::AccessibilityBus::start(home, whyNot);
        ASSERT_TRUE(bus) << whyNot;
        writeEntry("firefox", std::string("Name=Firefox\nExec=") + KORVANE_TAB_WINDOW + "\n");
    }
    void TearDown() override {
        if (accessibilityBus > 0) {
            ::kill(accessibilityBus, SIGCONT);
        }
        clients.clear();
        bus.reset();
    }

    // Starts the tab window; its listed window once it shows the current tab in its title.
    SystemWindow startTabWindow() {
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        qputenv("QT_QPA_PLATFORM", "xcb");
        clients.push_back(*ChildProcess::start({KORVANE_TAB_WINDOW}));
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        return listedWindow("Tabs: News");
    }
    SystemWindow listedWindow(const std::string& title) {
        SystemWindow found;
        waitUntil([&] {
            std::optional<std::vector<SystemWindow>> answer;
            WindowEnumerator::shared().invalidate();
            WindowEnumerator::shared().windows(clients.back().pid(),
                                               [&](std::vector<SystemWindow> list) { answer = list; });
            waitUntil([&] { return answer.has_value(); });
            for (const auto& window : answer.value_or(std::vector<SystemWindow>{})) {
                if (window.title == title) {
                    found = window;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    std::unique_ptr<test::AccessibilityBus> bus;
    std::vector<ChildProcess> clients;
    pid_t accessibilityBus = 0;
};

TEST_F(BrowserTabsHostTest, aWindowsPageTabsAreListedAndSelectedAndNeverClosedThroughTheWindow) {
    startHost();
    const SystemWindow window = startTabWindow();
    ASSERT_NE(window.windowID, 0U);
    EXPECT_EQ(window.ownerBundleID, "firefox");

    std::vector<BrowserTab> tabs;
    ASSERT_TRUE(
        waitUntil([&] { return (tabs = BrowserTabEnumerator::tabs(window)).size() == 3; }, tabsBound));
    EXPECT_EQ(tabs, (std::vector<BrowserTab>{{0, "News"}, {1, "Mail"}, {2, "Docs"}}));

    WindowPreviewActions::focus(PreviewItem::tab(window, 2, "Docs"));
    const SystemWindow docs = listedWindow("Tabs: Docs");
    EXPECT_EQ(docs.windowID, window.windowID) << "pressing the tab selected it";

    // The tab exposes no close button: closing it fails quietly, and nothing else closes. Each
    // step waits until the bus answers again: on a loaded machine a read can miss its deadline,
    // and the bus then rests.
    const auto threeTabs = [&] { return BrowserTabEnumerator::tabs(docs).size() == 3; };
    ASSERT_TRUE(waitUntil(threeTabs, tabsBound));
    WindowPreviewActions::close(PreviewItem::tab(docs, 1, "Mail"));
    EXPECT_TRUE(clients.back().isRunning());
    EXPECT_TRUE(waitUntil(threeTabs, tabsBound));
    WindowPreviewActions::close(PreviewItem::tab(docs, 7, "Gone"));
    EXPECT_TRUE(clients.back().isRunning()) << "a tab that cannot be found never closes its window";
}

TEST_F(BrowserTabsHostTest, aBusThatStopsAnsweringGivesNoTabsInsteadOfBlocking) {
    startHost();
    const SystemWindow window = startTabWindow();
    ASSERT_NE(window.windowID, 0U);
    ASSERT_TRUE(waitUntil([&] { return BrowserTabEnumerator::tabs(window).size() == 3; }, tabsBound));

    // The accessibility bus is the launcher's own dbus-daemon: freeze it.
    const std::string children =
        test::runCommand({"pgrep", "-P", std::to_string(bus->launcherPid()), "dbus-daemon"});
    accessibilityBus = static_cast<pid_t>(std::atoi(children.c_str()));
    ASSERT_GT(accessibilityBus, 0);
    ASSERT_EQ(::kill(accessibilityBus, SIGSTOP), 0);

    EXPECT_TRUE(BrowserTabEnumerator::tabs(window).empty());
    EXPECT_TRUE(BrowserTabEnumerator::tabs(window).empty()) << "and the bus is left alone afterwards";
    std::optional<std::vector<PreviewItem>> items;
    WindowEnumerator::shared().previewItems(std::string("firefox"),
                                            [&](std::vector<PreviewItem> list) { items = list; });
    ASSERT_TRUE(waitUntil([&] { return items.has_value(); }));
    ASSERT_EQ(items->size(), 1U) << "the window is one card of its own";
    EXPECT_EQ(items->front().id, "w-" + std::to_string(window.windowID));
}

} // namespace
} // namespace korvane
