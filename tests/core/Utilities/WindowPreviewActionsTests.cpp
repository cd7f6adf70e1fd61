/*
 * Checks how a window preview's focus, close and minimize requests reach a browser through the
 * accessibility interface, here a simulated one that records every action performed. The fixture
 * sets up one running browser and builds its window and tab elements; the tests then act on a
 * listed window or a PreviewItem and read back the recorded actions, activation requests and log.
 * Window actions take effect at once and return a result, whereas tab actions are queued, so the
 * event loop must run before their effects can be checked.
 */
#include "SimulatedMac.hpp"
#include "Utilities/WindowPreviewActions.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

constexpr std::int32_t browserPID = 20;

class WindowPreviewActionsTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    // A reference into mac, which therefore has to be declared first: members are initialised in
    // the order of their declaration.
    SimAccessibility& ax = mac.accessibility();

    void SetUp() override {
        ax.trusted = true;
        RunningApplication browser;
        browser.processIdentifier = browserPID;
        browser.bundleIdentifier = "com.google.Chrome";
        browser.localizedName = "Chrome";
        mac.workspace().running = {browser};
    }

    // A window element of the browser with that title and frame (top-left space).
    AXUIElement element(const std::string& title, Rect frame = {}) {
        const AXUIElement window = ax.makeElement(browserPID);
        ax.setAttribute(window, "AXTitle", title);
        ax.setAttribute(window, "AXPosition", frame.origin);
        ax.setAttribute(window, "AXSize", frame.size);
        return window;
    }
    // Replaces the browser's whole window list, so an element made by element() can be matched
    // only after it is passed here.
    void listWindows(const AXValueArray& windows) {
        ax.setAttribute(ax.createApplication(browserPID), "AXWindows", windows);
    }
    // A browser window element with one tab per title in its "AXTabs".
    std::vector<AXUIElement> tabbedWindow(const std::string& title, std::initializer_list<const char*> tabs) {
        const AXUIElement window = element(title);
        AXValueArray list;
        std::vector<AXUIElement> elements;
        for (const char* name : tabs) {
            const AXUIElement tab = ax.makeElement(browserPID);
            ax.setAttribute(tab, "AXTitle", name);
            list.emplace_back(tab);
            elements.push_back(tab);
        }
        ax.setAttribute(window, "AXTabs", list);
        listWindows({window});
        elements.insert(elements.begin(), window);
        return elements;
    }
    // Describes the window as the system's window list would, with no link to an accessibility
    // element. The code under test has to find the element by title or position. The ID 7 is the
    // window number that appears in the log messages.
    static SystemWindow listed(const std::string& title, Rect frame = {0, 0, 800, 600}) {
        return SystemWindow{7, browserPID, "com.google.Chrome", "Chrome", title, frame, true};
    }
    // Actions that were set to fail are recorded as well, so this tells what the browser was asked
    // to do, not what succeeded.
    std::vector<std::string> actionsOn(AXUIElement element) const {
        std::vector<std::string> out;
        for (const auto& performed : ax.performedActions()) {
            if (performed.element == element) {
                out.push_back(performed.action);
            }
        }
        return out;
    }
    // Returns a count so that a test can demand exactly one message for each refused request.
    std::size_t permissionMessages(const std::string& action) {
        return mac.log().count("Cannot " + action + ": Accessibility permission not granted.", "preview");
    }
};

} // namespace

TEST_F(WindowPreviewActionsTest, AWindowIsMatchedByTitleFirstThenByTheNearestCentre) {
    const AXUIElement first = element("Report", {0, 0, 100, 100});
    const AXUIElement second = element("Report", {500, 800, 100, 100});
    const AXUIElement farUntitled = element("", {900, 0, 100, 100});
    const AXUIElement nearA = element("", {400, 400, 100, 100});
    const AXUIElement nearB = element("", {600, 400, 100, 100}); // as near as nearA
    listWindows({first, second, farUntitled, nearA, nearB});

    // By position nearA would win: its centre (450, 450) is about 141 points from the wanted (550,
    // 550), and that of first about 707. An equal title outweighs any distance.
    EXPECT_EQ(WindowPreviewActions::axWindow(listed("Report", {500, 500, 100, 100})), first)
        << "the first of two equal titles, wherever it is";
    // An empty title is not matched as a title, or farUntitled, the earliest element without one,
    // would be returned. By position, nearA and nearB both have their centres 100 points from
    // (550, 450).
    EXPECT_EQ(WindowPreviewActions::axWindow(listed("", {500, 400, 100, 100})), nearA)
        << "ties keep the earlier element";
    EXPECT_EQ(WindowPreviewActions::axWindow(listed("Renamed", {880, 10, 100, 100})), farUntitled)
        << "a title no element has falls back to position";

    const AXUIElement only = element("Elsewhere", {3000, 3000, 10, 10});
    listWindows({only});
    EXPECT_EQ(WindowPreviewActions::axWindow(listed("Report")), only) << "a single window always matches";

    listWindows({});
    EXPECT_EQ(WindowPreviewActions::axWindow(listed("Report")), std::nullopt);
    // An attribute of an unexpected type has to be treated like an empty list.
    ax.setAttribute(ax.createApplication(browserPID), "AXWindows", "not a list");
    EXPECT_EQ(WindowPreviewActions::axWindow(listed("Report")), std::nullopt);
}

TEST_F(WindowPreviewActionsTest, FocusingRaisesMakesMainAndActivatesEvenWhenRefused) {
    const AXUIElement window = element("Report");
    listWindows({window});
    ax.failAction(window, "AXRaise", AXErrorCode::cannotComplete);

    // The refused raise does not turn the result to false, and the steps after it still run: the
    // window is made main and the browser is activated.
    EXPECT_TRUE(WindowPreviewActions::focusWindow(listed("Report")));

    EXPECT_EQ(actionsOn(window), std::vector<std::string>{"AXRaise"});
    AXValue main;
    ax.copyAttributeValue(window, "AXMain", main);
    EXPECT_EQ(main, AXValue(true));
    EXPECT_EQ(mac.workspace().activationRequests(), std::vector<std::int32_t>{browserPID});
    EXPECT_EQ(mac.workspace().frontmostApplication()->processIdentifier, browserPID);
}

TEST_F(WindowPreviewActionsTest, WithoutThePermissionActionsLogAndOnlyFocusActivates) {
    const auto elements = tabbedWindow("Report", {"One", "Two"});
    ax.trusted = false;
    // With lookups still answering, the window and its tabs can be found, so what stops the
    // actions below is the permission check and not a failed search.
    ax.requiresTrust = false; // the tab lookup itself still answers

    EXPECT_FALSE(WindowPreviewActions::focusWindow(listed("Report")));
    EXPECT_EQ(permissionMessages("raise window"), 1u);
    // Activating the application goes through the workspace and needs no accessibility permission,
    // so the browser still comes forward although the call returns false.
    EXPECT_EQ(mac.workspace().activationRequests(), std::vector<std::int32_t>{browserPID});

    EXPECT_FALSE(WindowPreviewActions::closeWindow(listed("Report")));
    EXPECT_EQ(permissionMessages("close window"), 1u);
    EXPECT_FALSE(WindowPreviewActions::minimizeWindow(listed("Report")));
    EXPECT_EQ(permissionMessages("minimize window"), 1u);

    WindowPreviewActions::focus(PreviewItem::tab(listed("Report"), 1, "Two", elements[2]));
    mac.loop().runPending();
    EXPECT_EQ(permissionMessages("focus tab"), 1u);
    WindowPreviewActions::close(PreviewItem::tab(listed("Report"), 1, "Two", elements[2]));
    mac.loop().runPending();
    EXPECT_EQ(permissionMessages("close tab"), 1u);

    // No element may have been asked for anything, not even by the window focus that activated the
    // browser.
    EXPECT_TRUE(ax.performedActions().empty());
    EXPECT_EQ(mac.workspace().activationRequests().size(), 1u)
        << "a tab focus without permission activates nothing";
}

TEST_F(WindowPreviewActionsTest, CloseAndMinimizeReportWhetherTheApplicationCarriedThemOut) {
    const AXUIElement window = element("Report");
    listWindows({window});

    EXPECT_TRUE(WindowPreviewActions::closeWindow(listed("Report")));
    EXPECT_TRUE(WindowPreviewActions::minimizeWindow(listed("Report")));
    EXPECT_EQ(actionsOn(window), (std::vector<std::string>{"AXClose", "AXMinimize"}));

    // Both error codes give false, unlike focusWindow, which returns true after a refused raise.
    ax.failAction(window, "AXClose", AXErrorCode::actionUnsupported);
    ax.failAction(window, "AXMinimize", AXErrorCode::cannotComplete);
    EXPECT_FALSE(WindowPreviewActions::closeWindow(listed("Report")));
    EXPECT_FALSE(WindowPreviewActions::minimizeWindow(listed("Report")));

    listWindows({});
    // A window that no element matches also gives false.
    EXPECT_FALSE(WindowPreviewActions::closeWindow(listed("Report")));
}

TEST_F(WindowPreviewActionsTest, ATabEntryPressesItsOwnTabAndBringsItsWindowForwardAndClosesOnlyItsTab) {
    // The tabbed window lies behind another window of its browser, which activating the browser
    // alone would bring forward.
    const auto elements = tabbedWindow("Report", {"One", "Two", "Three"});
    const AXUIElement window = elements[0];
    const AXUIElement front = element("New Tab", {0, 75, 800, 600});
    listWindows({front, window});

    WindowPreviewActions::focus(PreviewItem::tab(listed("Report"), 2, "Three", elements[3]));
    EXPECT_TRUE(ax.performedActions().empty()) << "the browser is asked on a later turn";
    mac.loop().runPending();
    // The order matters: the tab is selected first and its window raised after, so exactly two
    // actions are expected, in this sequence.
    ASSERT_EQ(ax.performedActions().size(), 2u);
    EXPECT_EQ(ax.performedActions()[0].element, elements[3]);
    EXPECT_EQ(ax.performedActions()[0].action, "AXPress");
    EXPECT_EQ(ax.performedActions()[1].element, window) << "then the tab's window is raised";
    EXPECT_EQ(ax.performedActions()[1].action, "AXRaise");
    AXValue main;
    ax.copyAttributeValue(window, "AXMain", main);
    EXPECT_EQ(main, AXValue(true));
    EXPECT_TRUE(actionsOn(front).empty());
    EXPECT_EQ(mac.workspace().activationRequests(), std::vector<std::int32_t>{browserPID});

    WindowPreviewActions::close(PreviewItem::tab(listed("Report"), 1, "Two", elements[2]));
    mac.loop().runPending();
    EXPECT_EQ(actionsOn(elements[2]), std::vector<std::string>{"AXClose"});
    EXPECT_EQ(actionsOn(window), std::vector<std::string>{"AXRaise"}) << "a tab's close leaves its window";

    // Closing a whole window is not queued: the action is checked without running the loop again.
    WindowPreviewActions::close(PreviewItem::windowItem(listed("Report")));
    EXPECT_EQ(actionsOn(window), (std::vector<std::string>{"AXRaise", "AXClose"}));
}

TEST_F(WindowPreviewActionsTest, ACardActsOnItsOwnTabWhenTitlesRepeatAndAnotherTabClosed) {
    // Cards were made for four tabs all titled "Inbox"; then the second closed, so the tabs after
    // it moved down one place and the third card's index now holds the fourth tab, same title.
    const auto elements = tabbedWindow("Report", {"Inbox", "Inbox", "Inbox", "Inbox"});
    const AXUIElement window = elements[0];
    std::vector<PreviewItem> cards;
    for (std::int64_t i = 0; i < 4; ++i) {
        // Each card keeps both the index and the tab's own element, taken while all four tabs were
        // still open.
        cards.push_back(
            PreviewItem::tab(listed("Report"), i, "Inbox", elements[static_cast<std::size_t>(i) + 1]));
    }
    ax.invalidate(elements[2]);
    // The third tab is now at index 1 and the fourth at index 2. Card 2 must still reach
    // elements[3], the element it holds, although its index and its title both fit elements[4].
    ax.setAttribute(window, "AXTabs", AXValueArray{elements[1], elements[3], elements[4]});

    // Queued requests run in the order they were made. The simulated close does not remove the
    // tab, so the press that follows still finds it.
    WindowPreviewActions::close(cards[2]);
    WindowPreviewActions::focus(cards[2]);
    mac.loop().runPending();
    EXPECT_EQ(actionsOn(elements[3]), (std::vector<std::string>{"AXClose", "AXPress"})) << "the third tab";
    EXPECT_TRUE(actionsOn(elements[4]).empty()) << "the fourth tab, now at the card's index, is untouched";
    EXPECT_EQ(mac.workspace().activationRequests(), std::vector<std::int32_t>{browserPID});

    // The closed tab's card: nothing is closed or selected, and its click brings the whole window
    // forward; the log says so.
    WindowPreviewActions::close(cards[1]);
    WindowPreviewActions::focus(cards[1]);
    mac.loop().runPending();
    // Two actions on the third tab and one raise come from card 2; the click on card 1 adds only
    // another raise.
    EXPECT_EQ(ax.performedActions().size(), 4u);
    EXPECT_EQ(actionsOn(window), (std::vector<std::string>{"AXRaise", "AXRaise"})) << "raised, never closed";
    EXPECT_EQ(mac.workspace().activationRequests(), (std::vector<std::int32_t>{browserPID, browserPID}));
    EXPECT_TRUE(
        mac.log().contains("Tab 1 of window 7 is gone or no longer in that window: left alone.", "preview"));
    EXPECT_TRUE(mac.log().contains(
        "Tab 1 of window 7 is gone or no longer in that window: its window comes forward.", "preview"));
}

TEST_F(WindowPreviewActionsTest, AnEntryWithoutItsOwnElementActsOnTheTabAtItsIndexAndNeverClosesItsWindow) {
    const auto elements = tabbedWindow("Report", {"One", "Two"});
    const AXUIElement window = elements[0];
    // Without an element the index is all there is to go by: 1 leads to elements[2]. The fallback
    // is for such entries only; a card whose own element is gone does not use it.
    const PreviewItem second{"w-7-t-1", listed("Report"), 1, "Two", std::nullopt};
    WindowPreviewActions::close(second);
    WindowPreviewActions::focus(second);
    mac.loop().runPending();
    EXPECT_EQ(actionsOn(elements[2]), (std::vector<std::string>{"AXClose", "AXPress"}));
    EXPECT_EQ(actionsOn(window), std::vector<std::string>{"AXRaise"});

    // No tab at its index: the close leaves the window open, the click brings the window forward.
    const PreviewItem beyond{"w-7-t-5", listed("Report"), 5, "Gone", std::nullopt};
    WindowPreviewActions::close(beyond);
    mac.loop().runPending();
    EXPECT_EQ(actionsOn(window), std::vector<std::string>{"AXRaise"}) << "the window was not closed";
    EXPECT_TRUE(
        mac.log().contains("Tab 5 of window 7 is gone or no longer in that window: left alone.", "preview"));
    WindowPreviewActions::focus(beyond);
    mac.loop().runPending();
    EXPECT_EQ(actionsOn(window), (std::vector<std::string>{"AXRaise", "AXRaise"}));
    EXPECT_EQ(mac.workspace().activationRequests(), (std::vector<std::int32_t>{browserPID, browserPID}));
}

TEST_F(WindowPreviewActionsTest, ATabActionRefusedOrUnansweredIsToldAndAPressStillBringsItsWindowForward) {
    const auto elements = tabbedWindow("Report", {"One", "Two", "Three"});
    ax.failAction(elements[2], "AXClose", AXErrorCode::failure);
    // This code means that no answer came in time, so the tab may have closed after all; it gets
    // the "could not be confirmed" message instead of a plain failure.
    ax.failAction(elements[3], "AXClose", AXErrorCode::cannotComplete);
    ax.failAction(elements[2], "AXPress", AXErrorCode::actionUnsupported);

    WindowPreviewActions::close(PreviewItem::tab(listed("Report"), 1, "Two", elements[2]));
    WindowPreviewActions::close(PreviewItem::tab(listed("Report"), 2, "Three", elements[3]));
    WindowPreviewActions::focus(PreviewItem::tab(listed("Report"), 1, "Two", elements[2]));
    mac.loop().runPending();
    EXPECT_TRUE(mac.log().contains(
        "Tab 1 of window 7 was not closed: the browser did not carry it out (error -25200).", "preview"));
    EXPECT_TRUE(mac.log().contains(
        "The close of tab 2 of window 7 could not be confirmed: the browser did not answer in time.",
        "preview"));
    // Counting by the format string catches every message of this kind whatever its values. A
    // third would mean that tab 2's unanswered close had been reported as refused.
    EXPECT_EQ(mac.log().countFormat(
                  "Tab %ld of window %u was not %{public}s: the browser did not carry it out (error %d)."),
              2u)
        << "tab 1's close and select only: a close the browser may have carried out is not told as failed";
    EXPECT_TRUE(mac.log().contains(
        "Tab 1 of window 7 was not selected: the browser did not carry it out (error -25206).", "preview"));
    // One activation and one raise belong to the single focus request; the two closes ask for
    // neither.
    EXPECT_EQ(mac.workspace().activationRequests(), std::vector<std::int32_t>{browserPID})
        << "the browser comes forward whatever the press answered";
    EXPECT_EQ(actionsOn(elements[0]), std::vector<std::string>{"AXRaise"}) << "its window raised, not closed";
}
