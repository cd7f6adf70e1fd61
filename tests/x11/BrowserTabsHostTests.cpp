#include "AccessibilityBus.hpp"
#include "Chromium.hpp"
#include "EventLoopWait.hpp"
#include "Firefox.hpp"
#include "Foundation/Logger.hpp"
#include "Foundation/Text.hpp"
#include "HostFixture.hpp"
#include "LocalPages.hpp"
#include "Platform/AtSpiTabs.hpp"
#include "Platform/DesktopAccessibility.hpp"
#include "Services/BrowserTabEnumerator.hpp"
#include "Services/ScreenRecordingPermissionMonitor.hpp"
#include "Services/ThumbnailCache.hpp"
#include "Services/WindowEnumerator.hpp"
#include "TestClient.hpp"
#include "Utilities/WindowPreviewActions.hpp"
#include "Views/PreviewPopoverWidget.hpp"
#include "Views/QtPreviewPanelWindow.hpp"
#include "Views/WindowPreview/FloatingDockPreviewPresenter.hpp"
#include "Views/WindowPreview/PreviewPopoverModel.hpp"
#include "Views/WindowPreview/PreviewPopoverView.hpp"

#include <QGuiApplication>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace korvane {
namespace {

using test::ChildProcess;
using test::runCommand;
using test::waitUntil;

// A bus that misses a deadline (a new window's accessibility tree on a loaded machine) is left
// alone for a while before tabs are read again: a wait for tabs outlasts two such rests.
constexpr auto tabsBound = 2 * AtSpiTabs::restAfterTimeout + std::chrono::seconds(30);

// Windows with page tabs under a private session bus and accessibility bus that the test starts,
// each a known browser through its desktop entry: Qt's own tab widget (as "firefox"), the made-up
// tab strips that answer the bus as the browsers do (as "firefox", "google-chrome" or "chromium"), and
// Debian's firefox-esr itself.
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

    // The desktop entry of the browser with that desktop-file id that runs `argv`. A made-up tab
    // strip given `windowClass` carries it, and the entry names it, so that two strips are two
    // browsers. The host reads the entries written before it starts.
    void writeBrowserEntry(const std::string& id, const std::vector<std::string>& argv,
                           const std::string& windowClass = {}) {
        std::string exec;
        for (const auto& word : argv) {
            exec += (exec.empty() ? "" : " ") + word;
        }
        writeEntry(id, "Name=" + id + "\nExec=" + exec + "\n" +
                           (windowClass.empty() ? "" : "StartupWMClass=" + windowClass + "\n"));
    }
    // Starts a window as that browser; its listed window once its title starts with `title`.
    SystemWindow startBrowser(const std::string& id, std::vector<std::string> argv, const std::string& title,
                              const std::string& windowClass = {}) {
        writeBrowserEntry(id, argv, windowClass);
        if (!windowClass.empty()) {
            argv.insert(argv.end(), {"--class", windowClass});
        }
        if (!host) {
            startHost();
        }
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        qputenv("QT_QPA_PLATFORM", "xcb");
        clients.push_back(*ChildProcess::start(argv));
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        return listedWindow(title);
    }
    // The client's window once its title starts with `title` and its process has been read, which
    // names its application.
    SystemWindow listedWindow(const std::string& title) {
        SystemWindow found;
        waitUntil([&] {
            std::optional<std::vector<SystemWindow>> answer;
            WindowEnumerator::shared().invalidate();
            WindowEnumerator::shared().windows(clients.back().pid(),
                                               [&](std::vector<SystemWindow> list) { answer = list; });
            waitUntil([&] { return answer.has_value(); });
            for (const auto& window : answer.value_or(std::vector<SystemWindow>{})) {
                if (window.title.starts_with(title) && !window.ownerBundleID.value_or("").empty()) {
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
        BrowserTabEnumerator::tabs(
            window, [&](std::vector<BrowserTab> tabs) { answer = std::move(tabs); }, AXReadInterest());
        waitUntil([&] { return answer.has_value(); });
        return answer.value_or(std::vector<BrowserTab>{});
    }
    // The cards of the window's tabs, as a preview makes them now.
    static std::vector<PreviewItem> cards(const SystemWindow& window) {
        std::vector<PreviewItem> list;
        for (const auto& tab : readTabs(window)) {
            list.push_back(PreviewItem::tab(window, tab.index, tab.title, tab.element));
        }
        return list;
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
    // How many lines a stand-in's log holds now: one a read or a call.
    static std::ptrdiff_t lineCount(const std::string& path) {
        std::ifstream in(path);
        return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
    }
    void stop(pid_t process) {
        ASSERT_EQ(::kill(process, SIGSTOP), 0);
        stoppedProcesses.push_back(process);
    }
    // The log's messages while it lives.
    struct LogRecorder : LogSink {
        LogRecorder() { Logger::setSink(this); }
        ~LogRecorder() override { Logger::setSink(nullptr); }
        void write(const LogRecord& record) override { messages.push_back(record.message); }
        bool contains(const std::string& part) const {
            return std::any_of(messages.begin(), messages.end(), [&](const std::string& message) {
                return message.find(part) != std::string::npos;
            });
        }
        std::vector<std::string> messages;
    };

    // The pages a real browser is started with, one tab each.
    const std::vector<std::string> realBrowserPages{"Korvane Alpha", "Korvane Beta", "Korvane Gamma"};
    // The window of the real browser known by that desktop-file id once its title, the selected
    // page's, starts with `title`; none yet, else.
    static SystemWindow browserWindow(const std::string& id, const std::string& title) {
        return browserWindow(id, [&](const SystemWindow& window) { return window.title.starts_with(title); });
    }
    // The first window of the real browser known by that desktop-file id that `matches`; none, else.
    static SystemWindow browserWindow(const std::string& id,
                                      const std::function<bool(const SystemWindow&)>& matches) {
        std::optional<std::vector<SystemWindow>> answer;
        WindowEnumerator::shared().invalidate();
        WindowEnumerator::shared().previewWindows(id, [&](std::vector<SystemWindow> list) { answer = list; });
        waitUntil([&] { return answer.has_value(); });
        for (const auto& window : answer.value_or(std::vector<SystemWindow>{})) {
            if (matches(window)) {
                return window;
            }
        }
        return SystemWindow{};
    }
    // Whether a real browser's tab name is the page's title: chromium adds at times what the tab's
    // hover card tells ("Korvane Beta - Memory usage - 21.9 MB").
    static bool namesPage(const std::string& name, const std::string& title) {
        return name == title || name.starts_with(title + " - ");
    }
    // Whether the real browser's window has one tab per page now, in order.
    static bool showsPages(const SystemWindow& window, const std::vector<std::string>& pages) {
        const auto tabs = readTabs(window);
        return std::equal(
            tabs.begin(), tabs.end(), pages.begin(), pages.end(),
            [](const BrowserTab& tab, const std::string& page) { return namesPage(tab.title, page); });
    }
    // The card of the tab titled `title` as the window's tabs are read now.
    static PreviewItem cardOf(const SystemWindow& window, const std::string& title) {
        for (const auto& card : cards(window)) {
            if (namesPage(card.tabTitle.value_or(""), title)) {
                return card;
            }
        }
        return PreviewItem::windowItem(SystemWindow{});
    }
    // A click whose questions the browser did not answer in time on a busy machine (it then rests
    // for a while) does nothing; the user clicks again. What was seen is the answer: asked once
    // more, a read of the busy browser may come back empty (and `done` may keep what it read).
    static bool clickedUntil(const std::function<void()>& act, const std::function<bool()>& done) {
        for (int click = 0; click < 4; ++click) {
            act();
            if (waitUntil(done, std::chrono::seconds(20))) {
                return true;
            }
        }
        return false;
    }
    // Selects the tab titled `title` from its card, until the browser known by that desktop-file
    // id shows it; its window as it showed it then, none when it did not.
    SystemWindow selectFromCard(const std::string& id, const SystemWindow& window, const std::string& title) {
        SystemWindow shown;
        const bool selected =
            clickedUntil([&] { WindowPreviewActions::focus(cardOf(window, title)); },
                         [&] { return (shown = browserWindow(id, title)).windowID == window.windowID; });
        return selected ? shown : SystemWindow{};
    }
    // The real browser just started with `realBrowserPages`, known by that desktop-file id: its
    // last tab is selected from its card, then the middle one closed from its card, and the
    // selected tab stays.
    void selectAndCloseFromCards(const std::string& id) {
        SystemWindow window;
        // A first start in a fresh profile takes long on a busy machine.
        ASSERT_TRUE(waitUntil([&] { return (window = browserWindow(id, realBrowserPages[0])).windowID != 0; },
                              std::chrono::seconds(150)));
        ASSERT_TRUE(waitUntil([&] { return showsPages(window, realBrowserPages); }, tabsBound));

        const SystemWindow selected = selectFromCard(id, window, realBrowserPages[2]);
        ASSERT_NE(selected.windowID, 0U) << id << " selected the tab";

        const std::vector<std::string> left{realBrowserPages[0], realBrowserPages[2]};
        EXPECT_TRUE(clickedUntil([&] { WindowPreviewActions::close(cardOf(selected, realBrowserPages[1])); },
                                 [&] { return showsPages(selected, left); }))
            << id << " closed the tab";
        EXPECT_EQ(browserWindow(id, realBrowserPages[2]).windowID, window.windowID)
            << "and kept the selected one";
    }

    // The frontmost window that the window manager stacks with ordinary windows.
    std::uint32_t frontWindow() const {
        for (const WindowFacts* window : host->windowTracker()->frontToBack()) {
            if (window->type != WindowFacts::Type::dock && !window->above) {
                return window->id;
            }
        }
        return 0;
    }
    // The preview's entries of the browser known by that desktop-file id: how many each window has.
    static std::map<std::uint32_t, std::size_t> entriesByWindow(const std::string& id) {
        std::optional<std::vector<PreviewItem>> items;
        WindowEnumerator::shared().invalidate();
        WindowEnumerator::shared().previewItems(id, [&](std::vector<PreviewItem> list) { items = list; });
        waitUntil([&] { return items.has_value(); }, tabsBound);
        std::map<std::uint32_t, std::size_t> count;
        for (const auto& item : items.value_or(std::vector<PreviewItem>{})) {
            ++count[item.window.windowID];
        }
        return count;
    }
    // The real browser just started with two of `realBrowserPages`, known by that desktop-file id:
    // Ctrl+N opens a second window, which is put over the first, the same size and 75 px lower, as
    // openbox cascades one. Both windows are in the preview, the first with a card per tab; a tab's
    // card of the first window, now behind, selects the tab and brings that window forward.
    void twoCascadedWindowsKeepTheirCards(const std::string& id) {
        const std::vector<std::string> pages{realBrowserPages[0], realBrowserPages[1]};
        SystemWindow first;
        ASSERT_TRUE(waitUntil([&] { return (first = browserWindow(id, pages[0])).windowID != 0; },
                              std::chrono::seconds(150)));
        ASSERT_TRUE(waitUntil([&] { return showsPages(first, pages); }, tabsBound));

        ASSERT_TRUE(WindowPreviewActions::focusWindow(first));
        runCommand({"xdotool", "key", "ctrl+n"});
        const auto other = [&](const SystemWindow& window) { return window.windowID != first.windowID; };
        SystemWindow second;
        ASSERT_TRUE(waitUntil([&] { return (second = browserWindow(id, other)).windowID != 0; },
                              std::chrono::seconds(60)))
            << id << " opened a second window";
        Accessibility& ax = host->accessibility();
        const AXUIElement secondElement = DesktopAccessibility::windowElement(second.windowID);
        ASSERT_EQ(ax.setAttributeValue(secondElement, "AXSize", first.frame.size), AXErrorCode::success);
        ASSERT_EQ(ax.setAttributeValue(secondElement, "AXPosition",
                                       Point{first.frame.minX(), first.frame.minY() + 75}),
                  AXErrorCode::success);
        const auto cascaded = [&] {
            const Rect shared = browserWindow(id, other).frame.intersection(first.frame);
            return shared.width() * shared.height() >= 0.85 * first.frame.width() * first.frame.height();
        };
        ASSERT_TRUE(waitUntil(cascaded)) << "the second window covers most of the first";
        ASSERT_TRUE(waitUntil([&] { return frontWindow() == second.windowID; }));

        const std::map<std::uint32_t, std::size_t> bothWindows{{first.windowID, 2}, {second.windowID, 1}};
        EXPECT_TRUE(waitUntil([&] { return entriesByWindow(id) == bothWindows; }, tabsBound))
            << "a card for each of the first window's tabs and one for the second window";

        EXPECT_NE(selectFromCard(id, first, pages[1]).windowID, 0U) << id << " selected the tab";
        EXPECT_TRUE(waitUntil([&] { return frontWindow() == first.windowID; }))
            << "the tab's window came forward";
        EXPECT_TRUE(waitUntil([&] { return entriesByWindow(id) == bothWindows; }, tabsBound))
            << "with the first window in front";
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
    const auto tabs = readTabs(window);
    ASSERT_EQ(tabs.size(), 3U);
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(tabs[i].index, static_cast<std::int64_t>(i));
    }

    WindowPreviewActions::focus(cards(window)[2]);
    const SystemWindow docs = listedWindow("Tabs: Docs");
    EXPECT_EQ(docs.windowID, window.windowID) << "pressing the tab selected it";

    // No tab exposes a close button: closing one fails quietly, and nothing else closes.
    ASSERT_TRUE(tabsAre(docs, {"News", "Mail", "Docs"}));
    WindowPreviewActions::close(cards(docs)[1]);
    WindowPreviewActions::close(PreviewItem::tab(docs, 7, "Gone", AXUIElement{}));
    // An entry made without an element of its own looks its tab up at its index, and finds none.
    WindowPreviewActions::close(PreviewItem{"w-t-7", docs, 7, "Gone", std::nullopt});
    EXPECT_TRUE(tabsAre(docs, {"News", "Mail", "Docs"}));
    EXPECT_TRUE(clients.back().isRunning()) << "a tab that cannot be found never closes its window";
    EXPECT_EQ(listedWindow("Tabs: Docs").windowID, window.windowID) << "and no other tab was selected";
}

TEST_F(BrowserTabsHostTest, aStoppedBrowserCostsOnlyItsOwnTabsAndNeverHoldsTheLoop) {
    const std::vector<std::string> stopped{KORVANE_TAB_STRIP, "--tabs", "5"};
    writeBrowserEntry("firefox", stopped, "korvane-stopped-browser");
    const SystemWindow live =
        startBrowser("google-chrome", {KORVANE_TAB_STRIP, "--tabs", "3", "--kind", "chromium"}, "T01",
                     "korvane-live-browser");
    const SystemWindow window = startBrowser("firefox", stopped, "T01", "korvane-stopped-browser");
    ASSERT_EQ(live.ownerBundleID, "google-chrome");
    ASSERT_EQ(window.ownerBundleID, "firefox");
    ASSERT_NE(window.windowID, 0U);
    ASSERT_TRUE(tabsAre(live, {"T01", "T02", "T03"}));
    ASSERT_TRUE(tabsAre(window, {"T01", "T02", "T03", "T04", "T05"}));

    stop(clients.back().pid());
    LogRecorder log;
    // Work posted after the question runs before its answer: the loop goes on while the worker
    // waits for the browser.
    std::vector<std::string> order;
    std::optional<std::vector<BrowserTab>> answer;
    BrowserTabEnumerator::tabs(
        window,
        [&](std::vector<BrowserTab> tabs) {
            order.push_back("answer");
            answer = std::move(tabs);
        },
        AXReadInterest());
    Platform::current().scheduler().post([&] { order.push_back("loop"); });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(order, (std::vector<std::string>{"loop", "answer"}));
    EXPECT_TRUE(answer->empty()) << "a browser that does not answer has no tabs";
    EXPECT_TRUE(log.contains("did not answer on the accessibility bus in time"));

    // The browser beside it answers, and its tabs are read on well within the stopped one's rest.
    EXPECT_TRUE(waitUntil(
        [&] {
            return titles(readTabs(live)) == std::vector<std::string>{"T01", "T02", "T03"};
        },
        AtSpiTabs::restAfterTimeout / 2));

    std::optional<std::vector<PreviewItem>> items;
    WindowEnumerator::shared().previewItems(std::string("firefox"),
                                            [&](std::vector<PreviewItem> list) { items = list; });
    ASSERT_TRUE(waitUntil([&] { return items.has_value(); }));
    ASSERT_EQ(items->size(), 1U) << "the stopped browser's window is one card of its own";
    EXPECT_EQ(items->front().id, "w-" + std::to_string(window.windowID));

    // Once it answers again, its tabs are read at the next question, not after its rest.
    ASSERT_EQ(::kill(clients.back().pid(), SIGCONT), 0);
    EXPECT_EQ(titles(readTabs(window)), (std::vector<std::string>{"T01", "T02", "T03", "T04", "T05"}));
}

TEST_F(BrowserTabsHostTest, theTabNamesOfAWindowThatClosedAreNotReadOn) {
    // 200 tabs whose names take 100 ms each to answer; the window closes as the first name is
    // read, and its browser goes on answering.
    const std::string reads = home.filePath("name-reads").toStdString();
    const SystemWindow window = startBrowser("firefox",
                                             {KORVANE_TAB_STRIP, "--tabs", "200", "--name-delay-ms", "100",
                                              "--read-log", reads, "--close-window-after-reads", "1"},
                                             "T01");
    ASSERT_NE(window.windowID, 0U);
    const auto readCount = [&] { return lineCount(reads); };
    const auto isListed = [&] {
        std::optional<std::vector<SystemWindow>> answer;
        WindowEnumerator::shared().invalidate();
        WindowEnumerator::shared().windows(clients.back().pid(),
                                           [&](std::vector<SystemWindow> list) { answer = list; });
        waitUntil([&] { return answer.has_value(); });
        return answer.has_value() && !answer->empty();
    };
    // A read that misses its deadline (a new window's tree on a busy machine) reads no name: the
    // window is asked again until a read gets to the names.
    std::optional<std::vector<BrowserTab>> answer;
    ASSERT_TRUE(waitUntil(
        [&] {
            answer.reset();
            BrowserTabEnumerator::tabs(
                window, [&](std::vector<BrowserTab> tabs) { answer = std::move(tabs); }, AXReadInterest());
            waitUntil([&] { return answer.has_value() || readCount() >= 1; }, tabsBound);
            return readCount() >= 1;
        },
        tabsBound));
    ASSERT_TRUE(waitUntil([&] { return !isListed(); }, tabsBound)) << "the window closes";
    const auto atClose = readCount();

    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, tabsBound));
    EXPECT_LE(readCount() - atClose, 1) << "the names still waiting were not read";
}

TEST_F(BrowserTabsHostTest, aCardActsOnItsOwnTabWhenTitlesRepeatAndATabClosedMeanwhile) {
    // Ten tabs all named "Inbox"; the window's title calls them T01 to T10.
    const SystemWindow window = startBrowser(
        "firefox", {KORVANE_TAB_STRIP, "--tabs", "10", "--kind", "firefox", "--same-names", "Inbox"}, "T01");
    ASSERT_NE(window.windowID, 0U);
    ASSERT_TRUE(tabsAre(window, std::vector<std::string>(10, "Inbox")));
    const auto shown = cards(window);
    ASSERT_EQ(shown.size(), 10U);
    LogRecorder log;

    // The second tab closes after the cards were made: every later tab moves down one place.
    WindowPreviewActions::close(shown[1]);
    ASSERT_EQ(listedWindow("T01 — Tab strip: T01 T03 T04 T05").windowID, window.windowID);
    WindowPreviewActions::close(shown[2]);
    EXPECT_EQ(listedWindow("T01 — Tab strip: T01 T04 T05").windowID, window.windowID)
        << "the third card closed the third tab, not the fourth now at its place";
    WindowPreviewActions::focus(shown[3]);
    EXPECT_EQ(listedWindow("T04 — Tab strip: T01 T04 T05").windowID, window.windowID)
        << "the fourth card shows the fourth tab";

    // The cards of the closed tabs close or select nothing, and the log says so.
    WindowPreviewActions::close(shown[1]);
    WindowPreviewActions::focus(shown[2]);
    const std::string id = std::to_string(window.windowID);
    EXPECT_TRUE(waitUntil([&] {
        return log.contains("Tab 1 of window " + id + " is gone or no longer in that window: left alone.") &&
               log.contains("Tab 2 of window " + id +
                            " is gone or no longer in that window: its window comes forward.");
    }));
    EXPECT_TRUE(tabsAre(window, std::vector<std::string>(8, "Inbox")));
    EXPECT_EQ(listedWindow("T04 — Tab strip: T01 T04 T05").windowID, window.windowID);
}

TEST_F(BrowserTabsHostTest, aCloseAnsweredLaterThanAReadMayWaitClosesTheTabAndHidesNoTabs) {
    // A browser whose page keeps it busy answers the press of a close button after 600 ms.
    static_assert(std::chrono::milliseconds(600) > AtSpiTabs::callTimeout);
    static_assert(std::chrono::milliseconds(600) < AtSpiTabs::actionCallTimeout);
    const SystemWindow window = startBrowser(
        "chromium", {KORVANE_TAB_STRIP, "--tabs", "3", "--kind", "chromium", "--close-delay-ms", "600"},
        "T01");
    ASSERT_NE(window.windowID, 0U);
    ASSERT_TRUE(tabsAre(window, {"T01", "T02", "T03"}));
    const auto shown = cards(window);
    LogRecorder log;
    WindowPreviewActions::close(shown[1]);
    EXPECT_TRUE(waitUntil(
        [&] {
            return titles(readTabs(window)) == std::vector<std::string>{"T01", "T03"};
        },
        AtSpiTabs::restAfterTimeout / 2))
        << "the tab closed, and its browser's tabs are read on";
    EXPECT_FALSE(log.contains("did not answer on the accessibility bus in time"));
    EXPECT_FALSE(log.contains("was not closed"));
}

TEST_F(BrowserTabsHostTest, aNarrowTabsCloseThatFailsIsToldAndOneAnsweredLateStillCloses) {
    // A press of the close button answered as done while nothing closes; and one answered only
    // after the longest an action's call may wait, closing the tab then, within the close's part of
    // the action's budget. Either way the user's tab comes back.
    constexpr std::chrono::milliseconds late{2200};
    static_assert(late > AtSpiTabs::actionCallTimeout);
    static_assert(late + AtSpiTabs::closeButtonWait < AtSpiTabs::actionBudget - AtSpiTabs::reselectShare);
    struct Case {
        std::vector<std::string> options;
        std::string left;
        bool told;
    };
    // The refused close is watched by a browser that answers each read after the press 100 ms late,
    // so the wait's end may fall in a read: a read cut short by korvane's own wait is no silence.
    for (const Case& test :
         {Case{{"--refuse-close", "--slow-children-after-press-ms", "100"}, "T01 T02 T03 T04 T05", true},
          Case{{"--close-delay-ms", std::to_string(late.count())}, "T01 T02 T03 T05", false}}) {
        SCOPED_TRACE(test.options.front());
        std::vector<std::string> argv{KORVANE_TAB_STRIP, "--tabs", "5", "--kind", "firefox", "--narrow"};
        argv.insert(argv.end(), test.options.begin(), test.options.end());
        const SystemWindow window = startBrowser("firefox", argv, "T01");
        ASSERT_NE(window.windowID, 0U);
        ASSERT_TRUE(tabsAre(window, {"T01", "T02", "T03", "T04", "T05"}));
        const auto shown = cards(window);
        WindowPreviewActions::focus(shown[1]);
        ASSERT_EQ(listedWindow("T02 —").windowID, window.windowID);

        LogRecorder log;
        WindowPreviewActions::close(shown[3]);
        const std::string told = "Tab 3 of window " + std::to_string(window.windowID) + " was not closed";
        if (test.told) {
            EXPECT_TRUE(waitUntil([&] { return log.contains(told); })) << "a close that failed is told";
        }
        EXPECT_EQ(listedWindow("T02 — Tab strip: " + test.left).windowID, window.windowID)
            << "the user's T02 is selected again";
        readTabs(window); // answered after the close, whose answer came first
        EXPECT_EQ(log.contains(told), test.told);
    }
}

TEST_F(BrowserTabsHostTest, aCloseTheBrowserFallsSilentOnIsToldUnconfirmedAndHoldsTheOtherBrowsersNoLonger) {
    // A narrow tab's close, the longest action (select, close, wait for the tab to go, select the
    // user's tab again), in a browser that falls silent at the press: before answering it and
    // closing the tab, or just after. Another browser's read asked meanwhile waits for the
    // action's budget at most, then its own.
    constexpr std::chrono::milliseconds silence{8000};
    static_assert(silence > AtSpiTabs::actionBudget);
    const auto readBound = AtSpiTabs::actionBudget + AtSpiTabs::walkBudget + AtSpiTabs::callTimeout +
                           std::chrono::milliseconds(500);
    const std::string silentClass = "korvane-silent-browser";
    writeBrowserEntry("firefox", {KORVANE_TAB_STRIP}, silentClass);
    const SystemWindow live =
        startBrowser("google-chrome", {KORVANE_TAB_STRIP, "--tabs", "3", "--kind", "chromium"}, "T01",
                     "korvane-live-browser");
    ASSERT_TRUE(tabsAre(live, {"T01", "T02", "T03"}));
    for (const char* option : {"--close-delay-ms", "--stall-after-close-ms"}) {
        SCOPED_TRACE(option);
        const SystemWindow window = startBrowser("firefox",
                                                 {KORVANE_TAB_STRIP, "--tabs", "5", "--kind", "firefox",
                                                  "--narrow", option, std::to_string(silence.count())},
                                                 "T01", silentClass);
        ASSERT_NE(window.windowID, 0U);
        ASSERT_TRUE(tabsAre(window, {"T01", "T02", "T03", "T04", "T05"}));
        const auto shown = cards(window);
        WindowPreviewActions::focus(shown[1]);
        ASSERT_EQ(listedWindow("T02 —").windowID, window.windowID);

        LogRecorder log;
        const auto clicked = std::chrono::steady_clock::now();
        WindowPreviewActions::close(shown[3]);
        std::optional<std::chrono::steady_clock::duration> answeredAfter;
        BrowserTabEnumerator::tabs(
            live,
            [&](std::vector<BrowserTab>) { answeredAfter = std::chrono::steady_clock::now() - clicked; },
            AXReadInterest());
        ASSERT_TRUE(waitUntil([&] { return answeredAfter.has_value(); }, tabsBound));
        EXPECT_LT(*answeredAfter, readBound) << "the other browser's read waited for the whole action";

        const std::string id = std::to_string(window.windowID);
        EXPECT_TRUE(waitUntil([&] {
            return log.contains("The close of tab 3 of window " + id +
                                " could not be confirmed: the browser did not answer in time.");
        }));
        EXPECT_TRUE(tabsAre(window, {"T01", "T02", "T03", "T05"})) << "the browser closed the tab";
        EXPECT_FALSE(log.contains("was not closed")) << "a close carried out is never told as failed";
        EXPECT_TRUE(tabsAre(live, {"T01", "T02", "T03"}));
    }
}

TEST_F(BrowserTabsHostTest, theUsersTabComesBackOnceAtTheNextReadAfterTheBrowserWasSilentPastTheCloseBudget) {
    // Narrow tabs: T04 is selected for its close, and the browser then answers nothing for longer
    // than the whole action may take, so the user's T01 cannot be selected again within it.
    constexpr std::chrono::milliseconds silence{6000};
    static_assert(silence > AtSpiTabs::actionBudget);
    const SystemWindow window =
        startBrowser("firefox",
                     {KORVANE_TAB_STRIP, "--tabs", "5", "--kind", "firefox", "--narrow",
                      "--stall-after-select-ms", std::to_string(silence.count())},
                     "T01");
    ASSERT_NE(window.windowID, 0U);
    ASSERT_TRUE(tabsAre(window, {"T01", "T02", "T03", "T04", "T05"}));
    const auto shown = cards(window);
    WindowPreviewActions::close(shown[3]);
    ASSERT_EQ(listedWindow("T04 —").windowID, window.windowID) << "selected for its close";

    // Once the browser answers a read again, T01 is selected at it.
    EXPECT_TRUE(waitUntil(
        [&] {
            readTabs(window);
            std::optional<std::vector<SystemWindow>> answer;
            WindowEnumerator::shared().invalidate();
            WindowEnumerator::shared().windows(clients.back().pid(),
                                               [&](std::vector<SystemWindow> list) { answer = list; });
            waitUntil([&] { return answer.has_value(); });
            return answer && !answer->empty() && answer->front().title.starts_with("T01 —");
        },
        tabsBound))
        << "the user's tab came back";

    // Once: the user's own choice afterwards stays through the reads. The browser answers in turn,
    // so a select made in the first read has changed the title by the end of the second.
    WindowPreviewActions::focus(shown[4]);
    ASSERT_EQ(listedWindow("T05 —").windowID, window.windowID);
    readTabs(window);
    readTabs(window);
    EXPECT_EQ(listedWindow("T05 —").windowID, window.windowID);
}

TEST_F(BrowserTabsHostTest, aTabNamePastTheTitleBoundIsCutWithoutSplittingACharacterAndItsCardStillActs) {
    // The smallest name past the bound: "T01: " and 1,364 euro signs, one byte too many; the cut
    // falls inside the last sign, which goes whole.
    const SystemWindow window =
        startBrowser("google-chrome",
                     {KORVANE_TAB_STRIP, "--tabs", "3", "--kind", "chromium", "--long-names", "1364"}, "T01");
    ASSERT_NE(window.windowID, 0U);
    std::vector<std::string> cut;
    for (int tab = 1; tab <= 3; ++tab) {
        std::string name = "T0" + std::to_string(tab) + ": ";
        for (int sign = 0; sign < 1364; ++sign) {
            name += "\u20ac";
        }
        ASSERT_EQ(name.size(), maxTitleBytes + 1);
        cut.emplace_back(utf8Prefix(name, maxTitleBytes));
        ASSERT_EQ(cut.back().size(), maxTitleBytes - 2);
    }
    ASSERT_TRUE(tabsAre(window, cut));

    WindowPreviewActions::focus(cards(window)[1]);
    EXPECT_EQ(listedWindow("T02 —").windowID, window.windowID)
        << "the card of a cut name still finds its tab";
}

TEST_F(BrowserTabsHostTest, aClosedPreviewDropsItsTabNameReadsStillWaiting) {
    const std::string reads = home.filePath("name-reads").toStdString();
    const SystemWindow window = startBrowser(
        "firefox", {KORVANE_TAB_STRIP, "--tabs", "20", "--name-delay-ms", "100", "--read-log", reads}, "T01");
    ASSERT_NE(window.windowID, 0U);
    ASSERT_TRUE(tabsAre(window, {"T01", "T02", "T03", "T04", "T05", "T06", "T07", "T08", "T09", "T10",
                                 "T11", "T12", "T13", "T14", "T15", "T16", "T17", "T18", "T19", "T20"}));
    const auto readCount = [&] { return lineCount(reads); };
    const auto before = readCount();
    PreviewPopoverModel model(
        DockItem(DockItem::Kind::app(Url::fileUrl((applications() / "firefox.desktop").string())),
                 std::nullopt, std::nullopt),
        DockPreviewMetrics::StripAxis::horizontal,
        {Platform::current().scheduler(), WindowEnumerator::shared(), ThumbnailCache::shared(),
         ScreenRecordingPermissionMonitor::shared()});
    model.startRefreshing();
    ASSERT_TRUE(waitUntil([&] { return readCount() > before; }, tabsBound)) << "the preview reads the names";
    model.stopRefreshing();
    const auto atClose = readCount();

    // Questions are answered in turn: once a later one is, the preview's have all had theirs.
    std::optional<AXError> later;
    Platform::current().accessibility().copyAttributeValueAsync(
        DesktopAccessibility::windowElement(window.windowID), "AXTabs",
        [&](AXError error, const AXValue&) { later = error; }, AXReadInterest());
    ASSERT_TRUE(waitUntil([&] { return later.has_value(); }, tabsBound));
    EXPECT_LE(readCount() - atClose, 2) << "the names the closed preview still waited for were not read";
    EXPECT_FALSE(*model.hasLoadedItems) << "and nothing half read was shown";
}

TEST_F(BrowserTabsHostTest, aTabOfferingNoKnownActionIsLeftAloneAndTheLogSaysWhy) {
    // Narrow: a tab has to be selected for its close button, so it cannot be closed either.
    const SystemWindow window = startBrowser(
        "firefox", {KORVANE_TAB_STRIP, "--tabs", "3", "--narrow", "--tab-actions", "showContextMenu,jump"},
        "T01");
    ASSERT_NE(window.windowID, 0U);
    ASSERT_TRUE(tabsAre(window, {"T01", "T02", "T03"}));
    const auto shown = cards(window);
    LogRecorder log;
    WindowPreviewActions::focus(shown[2]);
    EXPECT_TRUE(waitUntil([&] {
        return log.contains(
            "Cannot select a tab: it offers none of the actions korvane knows (showContextMenu, jump).");
    }));
    EXPECT_EQ(listedWindow("T01 —").windowID, window.windowID);

    WindowPreviewActions::close(shown[2]);
    EXPECT_TRUE(waitUntil([&] {
        return log.contains("Tab 2 of window " + std::to_string(window.windowID) + " was not closed");
    })) << "a tab left open is never silent";
    EXPECT_TRUE(tabsAre(window, {"T01", "T02", "T03"}));
}

TEST_F(BrowserTabsHostTest, theTabStripIsFoundOutsideThePageAndChromiumTabsAreSelectedThroughTheirAction) {
    // The page comes before the tab strip and holds a tab list of its own. Known by the desktop
    // entry of Debian's chromium.
    const SystemWindow window = startBrowser(
        "chromium", {KORVANE_TAB_STRIP, "--tabs", "4", "--kind", "chromium", "--page-rows", "400"}, "T01");
    ASSERT_NE(window.windowID, 0U);
    ASSERT_TRUE(tabsAre(window, {"T01", "T02", "T03", "T04"})) << "the page's own tabs are not the browser's";

    const auto shown = cards(window);
    ASSERT_EQ(shown.size(), 4U);
    WindowPreviewActions::focus(shown[2]);
    EXPECT_EQ(listedWindow("T03 —").windowID, window.windowID) << "selected through \"doDefault\"";

    WindowPreviewActions::close(shown[0]);
    EXPECT_TRUE(tabsAre(window, {"T02", "T03", "T04"}));
}

TEST_F(BrowserTabsHostTest, aWindowsTabListIsLookedForOnceAndAgainWhenTheBrowserMadeItAnew) {
    // 200 controls beside the tab strip, as the Chromium family has; each select of a tab moves the
    // tabs into a tab list made anew.
    const std::string calls = home.filePath("calls").toStdString();
    const SystemWindow window =
        startBrowser("chromium",
                     {KORVANE_TAB_STRIP, "--tabs", "3", "--kind", "chromium", "--controls", "200",
                      "--call-log", calls, "--new-strip-on-select"},
                     "T01");
    ASSERT_NE(window.windowID, 0U);
    const std::vector<std::string> all{"T01", "T02", "T03"};
    ASSERT_TRUE(tabsAre(window, all));
    const auto callCount = [&] { return lineCount(calls); };
    // A read a busy machine cut short tells nothing of what a whole one asks.
    std::ptrdiff_t asked = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto before = callCount();
            const bool whole = titles(readTabs(window)) == all;
            asked = callCount() - before;
            return whole;
        },
        tabsBound));
    EXPECT_LT(asked, 40) << "a read again asks about the tab list, not about every control";

    WindowPreviewActions::focus(cards(window)[2]);
    ASSERT_EQ(listedWindow("T03 —").windowID, window.windowID);
    ASSERT_TRUE(tabsAre(window, all)) << "the tab list made anew is found";
    WindowPreviewActions::close(cards(window)[0]);
    EXPECT_TRUE(tabsAre(window, {"T02", "T03"}));
}

TEST_F(BrowserTabsHostTest, aNarrowTabWithoutItsCloseButtonClosesAndTheSelectedTabStays) {
    // Only the selected tab shows its close button, as Firefox's narrow tabs.
    const SystemWindow window =
        startBrowser("firefox", {KORVANE_TAB_STRIP, "--tabs", "5", "--kind", "firefox", "--narrow"}, "T01");
    ASSERT_NE(window.windowID, 0U);
    ASSERT_TRUE(tabsAre(window, {"T01", "T02", "T03", "T04", "T05"}));
    const auto shown = cards(window);
    ASSERT_EQ(shown.size(), 5U);
    WindowPreviewActions::focus(shown[1]);
    ASSERT_EQ(listedWindow("T02 —").windowID, window.windowID);

    LogRecorder log;
    WindowPreviewActions::close(shown[3]);
    EXPECT_EQ(listedWindow("T02 — Tab strip: T01 T02 T03 T05").windowID, window.windowID)
        << "T04 closed and T02 is selected again";

    // The cards still shown after T01 closed: T01's acts on nothing, T03's on T03 at its new place.
    WindowPreviewActions::close(shown[0]);
    ASSERT_TRUE(tabsAre(window, {"T02", "T03", "T05"}));
    WindowPreviewActions::close(shown[0]);
    WindowPreviewActions::focus(shown[0]);
    WindowPreviewActions::close(shown[2]);
    EXPECT_TRUE(tabsAre(window, {"T02", "T05"})) << "only the card's own T03 closed";
    EXPECT_EQ(listedWindow("T02 —").windowID, window.windowID);
    EXPECT_TRUE(log.contains("Tab 0 of window " + std::to_string(window.windowID) +
                             " is gone or no longer in that window: left alone."));
    EXPECT_FALSE(log.contains("was not closed")) << "every close the tabs allowed was carried out";
}

TEST_F(BrowserTabsHostTest, aNarrowChromiumTabsHiddenCloseButtonIsNotTakenForItsShownOne) {
    // At 50 tabs the Chromium family hides every close button but the selected tab's, keeps them on
    // the bus, and answers a press of a hidden one as done while nothing closes.
    const SystemWindow window = startBrowser(
        "chromium", {KORVANE_TAB_STRIP, "--tabs", "50", "--kind", "chromium", "--narrow"}, "T01");
    ASSERT_NE(window.windowID, 0U);
    ASSERT_TRUE(waitUntil([&] { return readTabs(window).size() == 50; }, tabsBound));
    const auto shown = cards(window);
    ASSERT_EQ(shown.size(), 50U);
    WindowPreviewActions::focus(shown[9]);
    ASSERT_EQ(listedWindow("T10 —").windowID, window.windowID);

    WindowPreviewActions::close(shown[24]);
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto tabs = titles(readTabs(window));
            return tabs.size() == 49 && std::find(tabs.begin(), tabs.end(), "T25") == tabs.end();
        },
        tabsBound))
        << "T25 closed";
    EXPECT_EQ(listedWindow("T10 —").windowID, window.windowID) << "T10 is selected again";
}

TEST_F(BrowserTabsHostTest, anAccessibilityBusThatDidNotAnswerAtTheFirstQuestionIsLookedForAgain) {
    // The bus's launcher, which gives its address, is silent when the host first asks, as a busy
    // machine makes it; the strip is given the address itself.
    const std::string reply = runCommand({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                          "/org/a11y/bus", "org.a11y.Bus.GetAddress"});
    const auto quoted = reply.find('"');
    ASSERT_NE(quoted, std::string::npos) << reply;
    const std::string address = reply.substr(quoted + 1, reply.find('"', quoted + 1) - quoted - 1);
    stop(bus->launcherPid());
    const SystemWindow window = startBrowser(
        "chromium",
        {"env", "AT_SPI_BUS_ADDRESS=" + address, KORVANE_TAB_STRIP, "--tabs", "3", "--kind", "chromium"},
        "T01");
    ASSERT_NE(window.windowID, 0U);
    LogRecorder log;
    EXPECT_TRUE(readTabs(window).empty());
    EXPECT_TRUE(waitUntil([&] { return log.contains("No accessibility bus answers"); }));

    ASSERT_EQ(::kill(bus->launcherPid(), SIGCONT), 0);
    EXPECT_TRUE(tabsAre(window, {"T01", "T02", "T03"})) << "the tabs come once the bus answers";
}

TEST_F(BrowserTabsHostTest, aTabOfFirefoxIsSelectedAndClosedFromItsCard) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"firefox-esr", "env"}));
    test::AccessibilityBus::enable();
    writeEntry("firefox-esr", "Name=Firefox ESR\nExec=firefox-esr\nStartupWMClass=firefox-esr\n");
    startHost();
    auto browser =
        ChildProcess::start(test::firefoxCommand(home.filePath("firefox").toStdString(), realBrowserPages));
    ASSERT_TRUE(browser);
    clients.push_back(std::move(*browser));
    selectAndCloseFromCards("firefox-esr");
}

TEST_F(BrowserTabsHostTest, aTabOfChromiumIsSelectedAndClosedFromItsCard) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"chromium"}));
    test::AccessibilityBus::enable();
    writeEntry("chromium", "Name=Chromium\nExec=chromium\nStartupWMClass=chromium\n");
    startHost();
    auto browser = ChildProcess::startGroup(
        test::chromiumCommand(home.filePath("chromium").toStdString(), realBrowserPages));
    ASSERT_TRUE(browser);
    clients.push_back(std::move(*browser));
    selectAndCloseFromCards("chromium");
}

TEST_F(BrowserTabsHostTest, twoCascadedFirefoxWindowsBothShowAndATabOfTheOneBehindBringsItForward) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"firefox-esr", "env", "xdotool"}));
    test::AccessibilityBus::enable();
    writeEntry("firefox-esr", "Name=Firefox ESR\nExec=firefox-esr\nStartupWMClass=firefox-esr\n");
    startHost();
    auto browser = ChildProcess::start(test::firefoxCommand(home.filePath("firefox").toStdString(),
                                                            {realBrowserPages[0], realBrowserPages[1]}));
    ASSERT_TRUE(browser);
    clients.push_back(std::move(*browser));
    twoCascadedWindowsKeepTheirCards("firefox-esr");
}

TEST_F(BrowserTabsHostTest, twoCascadedChromiumWindowsBothShowAndATabOfTheOneBehindBringsItForward) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"chromium", "xdotool"}));
    test::AccessibilityBus::enable();
    writeEntry("chromium", "Name=Chromium\nExec=chromium\nStartupWMClass=chromium\n");
    startHost();
    auto browser = ChildProcess::startGroup(test::chromiumCommand(
        home.filePath("chromium").toStdString(), {realBrowserPages[0], realBrowserPages[1]}));
    ASSERT_TRUE(browser);
    clients.push_back(std::move(*browser));
    twoCascadedWindowsKeepTheirCards("chromium");
}

} // namespace
} // namespace korvane
