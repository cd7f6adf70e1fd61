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

// Windows with page tabs under a private session bus and accessibility bus that the test starts,
// each a known browser through its desktop entry: Qt's own tab widget (as "firefox"), and the
// made-up tab strips of the browsers (as "firefox" or "google-chrome").
class BrowserTabsHostTest : public test::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"pgrep"}));
        std::string whyNot;
        bus = test::AccessibilityBus::start(home, whyNot);
        ASSERT_TRUE(bus) << whyNot;
    }
    void TearDown() override {
        for (const pid_t stopped : stoppedProcesses) {
            ::kill(stopped, SIGCONT);
        }
        clients.clear();
        bus.reset();
    }

    // Starts a window as the browser with that desktop-file id; its listed window once its title
    // starts with `title`.
    SystemWindow startBrowser(const std::string& id, const std::vector<std::string>& argv,
                              const std::string& title) {
        std::string exec;
        for (const auto& word : argv) {
            exec += (exec.empty() ? "" : " ") + word;
        }
        writeEntry(id, "Name=" + id + "\nExec=" + exec + "\n");
        if (!host) {
            startHost();
        }
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        qputenv("QT_QPA_PLATFORM", "xcb");
        clients.push_back(*ChildProcess::start(argv));
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        return listedWindow(title);
    }
    // The client's window once its title starts with `title`.
    SystemWindow listedWindow(const std::string& title) {
        SystemWindow found;
        waitUntil([&] {
            std::optional<std::vector<SystemWindow>> answer;
            WindowEnumerator::shared().invalidate();
            WindowEnumerator::shared().windows(clients.back().pid(),
                                               [&](std::vector<SystemWindow> list) { answer = list; });
            waitUntil([&] { return answer.has_value(); });
            for (const auto& window : answer.value_or(std::vector<SystemWindow>{})) {
                if (window.title.starts_with(title)) {
                    found = window;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    static std::vector<BrowserTab> readTabs(const SystemWindow& window) {
        std::optional<std::vector<BrowserTab>> answer;
        BrowserTabEnumerator::tabs(window, [&](std::vector<BrowserTab> tabs) { answer = std::move(tabs); });
        waitUntil([&] { return answer.has_value(); });
        return answer.value_or(std::vector<BrowserTab>{});
    }
    static std::vector<std::string> titles(const std::vector<BrowserTab>& tabs) {
        std::vector<std::string> list;
        for (const auto& tab : tabs) {
            list.push_back(tab.title);
        }
        return list;
    }
    // Waits until the window's tabs have these titles.
    static bool tabsAre(const SystemWindow& window, const std::vector<std::string>& expected) {
        return waitUntil([&] { return titles(readTabs(window)) == expected; }, tabsBound);
    }
    void stop(pid_t process) {
        ASSERT_EQ(::kill(process, SIGSTOP), 0);
        stoppedProcesses.push_back(process);
    }

    std::unique_ptr<test::AccessibilityBus> bus;
    std::vector<ChildProcess> clients;
    std::vector<pid_t> stoppedProcesses;
};

TEST_F(BrowserTabsHostTest, aWindowsPageTabsAreListedAndSelectedAndNeverClosedThroughTheWindow) {
    const SystemWindow window = startBrowser("firefox", {KORVANE_TAB_WINDOW}, "Tabs: News");
    ASSERT_NE(window.windowID, 0U);
    EXPECT_EQ(window.ownerBundleID, "firefox");
    ASSERT_TRUE(tabsAre(window, {"News", "Mail", "Docs"}));
    EXPECT_EQ(readTabs(window), (std::vector<BrowserTab>{{0, "News"}, {1, "Mail"}, {2, "Docs"}}));

    WindowPreviewActions::focus(PreviewItem::tab(window, 2, "Docs"));
    const SystemWindow docs = listedWindow("Tabs: Docs");
    EXPECT_EQ(docs.windowID, window.windowID) << "pressing the tab selected it";

    // No tab exposes a close button: closing one fails quietly, and nothing else closes.
    ASSERT_TRUE(tabsAre(docs, {"News", "Mail", "Docs"}));
    WindowPreviewActions::close(PreviewItem::tab(docs, 1, "Mail"));
    WindowPreviewActions::close(PreviewItem::tab(docs, 7, "Gone"));
    EXPECT_TRUE(tabsAre(docs, {"News", "Mail", "Docs"}));
    EXPECT_TRUE(clients.back().isRunning()) << "a tab that cannot be found never closes its window";
    EXPECT_EQ(listedWindow("Tabs: Docs").windowID, window.windowID) << "and no other tab was selected";
}

TEST_F(BrowserTabsHostTest, aHungBrowserCostsItsTabsAndNeverHoldsTheLoop) {
    const SystemWindow window = startBrowser("firefox", {KORVANE_TAB_STRIP, "--tabs", "5"}, "T01");
    ASSERT_NE(window.windowID, 0U);
    ASSERT_TRUE(tabsAre(window, {"T01", "T02", "T03", "T04", "T05"}));

    stop(clients.back().pid());
    // Work posted after the question runs before its answer: the loop goes on while the worker
    // waits for the browser.
    std::vector<std::string> order;
    std::optional<std::vector<BrowserTab>> answer;
    BrowserTabEnumerator::tabs(window, [&](std::vector<BrowserTab> tabs) {
        order.push_back("answer");
        answer = std::move(tabs);
    });
    Platform::current().scheduler().post([&] { order.push_back("loop"); });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(order, (std::vector<std::string>{"loop", "answer"}));
    EXPECT_TRUE(answer->empty()) << "a browser that does not answer has no tabs";

    std::optional<std::vector<PreviewItem>> items;
    WindowEnumerator::shared().previewItems(std::string("firefox"),
                                            [&](std::vector<PreviewItem> list) { items = list; });
    ASSERT_TRUE(waitUntil([&] { return items.has_value(); }));
    ASSERT_EQ(items->size(), 1U) << "the window is one card of its own";
    EXPECT_EQ(items->front().id, "w-" + std::to_string(window.windowID));
}

TEST_F(BrowserTabsHostTest, theTabStripIsFoundOutsideThePageAndChromiumTabsAreSelectedThroughTheirAction) {
    // The page comes before the tab strip and holds a tab list of its own.
    const SystemWindow window =
        startBrowser("google-chrome",
                     {KORVANE_TAB_STRIP, "--tabs", "4", "--kind", "chromium", "--page-rows", "400"}, "T01");
    ASSERT_NE(window.windowID, 0U);
    ASSERT_TRUE(tabsAre(window, {"T01", "T02", "T03", "T04"})) << "the page's own tabs are not the browser's";

    WindowPreviewActions::focus(PreviewItem::tab(window, 2, "T03"));
    EXPECT_EQ(listedWindow("T03 —").windowID, window.windowID) << "selected through \"doDefault\"";

    WindowPreviewActions::close(PreviewItem::tab(window, 0, "T01"));
    EXPECT_TRUE(tabsAre(window, {"T02", "T03", "T04"}));
}

TEST_F(BrowserTabsHostTest, aNarrowTabWithoutItsCloseButtonClosesAndTheSelectedTabStays) {
    // Only the selected tab shows its close button, as Firefox's narrow tabs.
    const SystemWindow window =
        startBrowser("firefox", {KORVANE_TAB_STRIP, "--tabs", "5", "--kind", "firefox", "--narrow"}, "T01");
    ASSERT_NE(window.windowID, 0U);
    ASSERT_TRUE(tabsAre(window, {"T01", "T02", "T03", "T04", "T05"}));
    WindowPreviewActions::focus(PreviewItem::tab(window, 1, "T02"));
    ASSERT_EQ(listedWindow("T02 —").windowID, window.windowID);

    WindowPreviewActions::close(PreviewItem::tab(window, 3, "T04"));
    EXPECT_EQ(listedWindow("T02 — Tab strip: T01 T02 T03 T05").windowID, window.windowID)
        << "T04 closed and T02 is selected again";

    // A card whose place another tab took after T01 closed acts on nothing.
    WindowPreviewActions::close(PreviewItem::tab(window, 0, "T01"));
    ASSERT_TRUE(tabsAre(window, {"T02", "T03", "T05"}));
    WindowPreviewActions::close(PreviewItem::tab(window, 2, "T03"));
    WindowPreviewActions::focus(PreviewItem::tab(window, 2, "T03"));
    WindowPreviewActions::close(PreviewItem::tab(window, 1, "T03"));
    EXPECT_TRUE(tabsAre(window, {"T02", "T05"})) << "only the card's own T03 closed";
    EXPECT_EQ(listedWindow("T02 —").windowID, window.windowID);
}

} // namespace
} // namespace korvane
