#include "Services/BrowserTabEnumerator.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

constexpr std::int32_t pid = 30;

class BrowserTabEnumeratorTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    SimAccessibility& ax = mac.accessibility();
    AXUIElement window = ax.makeElement(pid);

    void SetUp() override {
        ax.trusted = true;
        ax.setAttribute(window, "AXTitle", "Start Page");
        ax.setAttribute(ax.createApplication(pid), "AXWindows", AXValueArray{window});
    }

    AXUIElement node(const std::string& role, const std::string& title = {},
                     const std::string& subrole = {}) {
        const AXUIElement element = ax.makeElement(pid);
        ax.setAttribute(element, "AXRole", role);
        if (!title.empty()) {
            ax.setAttribute(element, "AXTitle", title);
        }
        if (!subrole.empty()) {
            ax.setAttribute(element, "AXSubrole", subrole);
        }
        return element;
    }
    void children(AXUIElement parent, const std::vector<AXUIElement>& list) {
        ax.setAttribute(parent, "AXChildren", AXValueArray(list.begin(), list.end()));
    }
    // Elements nested `depth` levels below the window, the last holding `leaf`.
    void nest(int depth, AXUIElement leaf) {
        AXUIElement parent = window;
        for (int i = 1; i < depth; ++i) {
            const AXUIElement group = node("AXGroup");
            children(parent, {group});
            parent = group;
        }
        children(parent, {leaf});
    }
    static SystemWindow browserWindow(std::optional<std::string> bundleID = "com.brave.Browser") {
        return SystemWindow{3, pid, std::move(bundleID), "Brave", "Start Page", {0, 0, 900, 700}, true};
    }
    // The answers, once the loop has run the reads they needed.
    std::vector<BrowserTab> tabs(const SystemWindow& window = browserWindow()) {
        std::optional<std::vector<BrowserTab>> answer;
        BrowserTabEnumerator::tabs(
            window, [&](std::vector<BrowserTab> tabs) { answer = std::move(tabs); }, AXReadInterest());
        mac.loop().runPending();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(std::vector<BrowserTab>{});
    }
    std::optional<AXUIElement> element(std::int64_t index, const SystemWindow& listed = browserWindow()) {
        std::optional<std::optional<AXUIElement>> answer;
        BrowserTabEnumerator::axTabElement(listed, index,
                                           [&](std::optional<AXUIElement> tab) { answer = tab; });
        mac.loop().runPending();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(std::nullopt);
    }
};

} // namespace

TEST_F(BrowserTabEnumeratorTest, TheTabListKeepsPositionsAmongAllTabsAndUntrimmedTitles) {
    const AXUIElement news = node("AXRadioButton", " News ");
    const AXUIElement mail = node("AXRadioButton", "Mail");
    ax.setAttribute(window, "AXTabs",
                    AXValueArray{news, node("AXRadioButton", "   "), node("AXRadioButton", "BRAVE"), mail});
    EXPECT_EQ(tabs(), (std::vector<BrowserTab>{{0, " News ", news}, {3, "Mail", mail}}));
}

TEST_F(BrowserTabEnumeratorTest, EachReadingIsTriedWhenTheOneBeforeFindsFewerThanTwoUsableTabs) {
    // The tab list has one usable tab; a tab group eight levels down has two.
    ax.setAttribute(window, "AXTabs", AXValueArray{node("AXRadioButton", "Only"), node("AXRadioButton", "")});
    const AXUIElement group = node("AXTabGroup");
    const AXUIElement first = node("AXRadioButton", "First");
    const AXUIElement second = node("AXRadioButton", "Second");
    children(group, {first, second});
    nest(8, group);
    EXPECT_EQ(tabs(), (std::vector<BrowserTab>{{0, "First", first}, {1, "Second", second}}));

    // Nine levels down the group is out of reach, but its buttons are still within the strip's ten.
    children(window, {});
    nest(9, group);
    EXPECT_EQ(tabs(), (std::vector<BrowserTab>{{0, "First", first}, {1, "Second", second}}))
        << "read as a strip of buttons";
}

TEST_F(BrowserTabEnumeratorTest, ATabStripCountsOnlyUsableTabButtons) {
    const AXUIElement strip = node("AXGroup");
    const AXUIElement docs = node("AXRadioButton", "Docs");
    const AXUIElement inbox = node("AXButton", "Inbox", "AXTabButton");
    children(strip, {node("AXButton", "New Tab"), docs, node("AXRadioButton", "brave"), inbox});
    children(window, {strip});
    EXPECT_EQ(tabs(), (std::vector<BrowserTab>{{0, "Docs", docs}, {1, "Inbox", inbox}}));
}

TEST_F(BrowserTabEnumeratorTest, NoTabsWithoutTrustForOtherApplicationsOrWithOneTab) {
    ax.setAttribute(window, "AXTabs",
                    AXValueArray{node("AXRadioButton", "One"), node("AXRadioButton", "Two")});
    EXPECT_EQ(tabs().size(), 2u);
    EXPECT_TRUE(tabs(browserWindow("com.example.editor")).empty());
    EXPECT_TRUE(tabs(browserWindow(std::nullopt)).empty());
    ax.trusted = false;
    EXPECT_TRUE(tabs().empty());
    ax.trusted = true;
    ax.setAttribute(window, "AXTabs", AXValueArray{node("AXRadioButton", "One")});
    EXPECT_TRUE(tabs().empty());
}

TEST_F(BrowserTabEnumeratorTest, ATabsElementComesFromTheReadingThatListedIt) {
    // The tab list is there but has only one usable title, so the strip listed the tabs: its
    // second tab is "Inbox", not the tab list's second element.
    const AXUIElement blank = node("AXRadioButton", "");
    ax.setAttribute(window, "AXTabs", AXValueArray{node("AXRadioButton", "Docs"), blank});
    const AXUIElement docs = node("AXRadioButton", "Docs");
    const AXUIElement inbox = node("AXRadioButton", "Inbox");
    children(window, {docs, inbox});
    EXPECT_EQ(tabs(), (std::vector<BrowserTab>{{0, "Docs", docs}, {1, "Inbox", inbox}}));
    EXPECT_EQ(element(1), inbox);
}

TEST_F(BrowserTabEnumeratorTest, TitleReadsStillWaitingWhenTheAskerLosesInterestAreNotMade) {
    ax.setAttribute(window, "AXTabs",
                    AXValueArray{node("AXRadioButton", "News"), node("AXRadioButton", "Mail"),
                                 node("AXRadioButton", "Docs")});
    AXReadInterest interest;
    std::optional<std::vector<BrowserTab>> answer;
    BrowserTabEnumerator::tabs(
        browserWindow(), [&](std::vector<BrowserTab> tabs) { answer = std::move(tabs); }, interest);
    // Withdrawn once the tab list is read, while the three titles wait for their turn.
    mac.loop().post([&] { interest.withdraw(); });
    mac.loop().runPending();
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->empty());
    EXPECT_EQ(ax.asyncReadCount(), 1U) << "only the tab list was read";
}

TEST_F(BrowserTabEnumeratorTest, ATabsElementIsTheElementAtItsIndexInTheListThatTheTabsWereTakenFrom) {
    // The tab list holds one tab, so the tab group's three children were listed (its blank second
    // child left out): an index is a place among all three, usable or not, and never one of the
    // tab list's.
    const AXUIElement only = node("AXRadioButton", "Only");
    ax.setAttribute(window, "AXTabs", AXValueArray{only});
    const AXUIElement group = node("AXTabGroup");
    const AXUIElement first = node("AXRadioButton", "First");
    const AXUIElement blank = node("AXRadioButton", " ");
    const AXUIElement third = node("AXRadioButton", "Third");
    children(group, {first, blank, third});
    children(window, {group});
    ASSERT_EQ(tabs(), (std::vector<BrowserTab>{{0, "First", first}, {2, "Third", third}}));

    const std::vector<std::pair<std::int64_t, std::optional<AXUIElement>>> cases{
        {0, first}, {1, blank}, {2, third}, {3, std::nullopt}, {-1, std::nullopt}};
    for (const auto& [index, expected] : cases) {
        EXPECT_EQ(element(index), expected) << "index " << index;
    }

    // The same on the window's own tab list.
    const AXUIElement inbox = node("AXRadioButton", "Inbox");
    const AXUIElement spaces = node("AXRadioButton", "  ");
    const AXUIElement docs = node("AXRadioButton", "Docs");
    ax.setAttribute(window, "AXTabs", AXValueArray{inbox, spaces, docs});
    ASSERT_EQ(tabs(), (std::vector<BrowserTab>{{0, "Inbox", inbox}, {2, "Docs", docs}}));
    EXPECT_EQ(element(1), spaces);

    // No trust or browser test of its own: the window's element decides.
    ax.trusted = false;
    ax.requiresTrust = false;
    EXPECT_EQ(element(2, browserWindow("com.example.editor")), docs);
    ax.setAttribute(ax.createApplication(pid), "AXWindows", AXValueArray{});
    EXPECT_EQ(element(0), std::nullopt) << "no window, no tab";
}
