/*
 * Exercises a dock cell against a simulated desktop: clicks that open, remove or activate, the
 * launch bounce, badges, the hover tooltip, magnification and the running dot. A cell gets its
 * style, its callbacks and a shared State; clicks and hovers change that State, and timers on the
 * simulated loop finish what they began. The tests move time themselves by advancing the loop, so
 * values can be read at exact moments. Cells made by one test share one State, so what one leaves
 * behind the next one sees.
 */
#include "SimulatedMac.hpp"
#include "Views/DockItemView.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

class DockItemViewTest : public ::testing::Test {
protected:
    DockItemView cell(DockItem item, DockEdge edge = DockEdge::bottom, std::function<void()> onRemove = {},
                      std::function<void()> onActivate = {}) {
        return DockItemView(std::move(item), style, Orientation::horizontal, edge, false, true,
                            std::move(onRemove), std::move(onActivate),
                            {state, &mac.loop(), [this] { ++redraws; }});
    }
    static DockItem app(const std::string& name) {
        return DockItem(DockItem::Kind::app(Url::fileUrl("/Applications/" + name + ".app", true)),
                        std::nullopt, std::nullopt);
    }
    Date now() { return mac.scheduler().now(); }
    // Measured from the latest launch click, so it means something only after handlePrimaryClick
    // has started the clock.
    Date at(double seconds) { return DockLaunchBounceClock::start().addingTimeInterval(seconds); }

    SimulatedMac mac;
    DockStyle style; // icon size 44, magnification 1.22, hover tooltips, bounce on
    std::shared_ptr<DockItemView::State> state = std::make_shared<DockItemView::State>();
    int redraws = 0;
};

// S = 44: the first hop is 24.2 points high at most.
TEST_F(DockItemViewTest, BounceHopsThreeTimesAwayFromTheEdgeAndStopsAfterItsDuration) {
    DockItemView c = cell(app("Mail"));
    c.handlePrimaryClick(false);
    ASSERT_TRUE(state->isBouncing);
    const DockLaunchBounce bounce = c.launchBounce();
    EXPECT_DOUBLE_EQ(bounce.travel, 24.2);
    // The expected heights fit 24.2 × e^(-3.4t) × |sin 3πt|: at t = 1/6 the sine is 1 and the
    // decay 0.567, which gives 13.73; at 1/3 the icon touches down. The sign is minus because y
    // grows downward and a bottom dock's icon hops up.
    EXPECT_NEAR(bounce.offset(at(1.0 / 6)).height, -13.73, 0.01);
    EXPECT_NEAR(bounce.offset(at(1.0 / 3)).height, 0, 1e-4);
    EXPECT_NEAR(bounce.offset(at(0.5)).height, -4.42, 0.01);
    EXPECT_NEAR(bounce.offset(at(0.92)).height, -0.73, 0.01);
    EXPECT_EQ(bounce.offset(at(0.1)).width, 0);

    const struct {
        DockEdge edge;
        double x;
        double y;
    } directions[] = {{DockEdge::top, 0, 1}, {DockEdge::left, 1, 0}, {DockEdge::right, -1, 0}};
    for (const auto& d : directions) {
        const Size s = DockLaunchBounce{true, d.edge, 24.2}.offset(at(1.0 / 6));
        EXPECT_NEAR(s.width, d.x * 13.73, 0.01);
        EXPECT_NEAR(s.height, d.y * 13.73, 0.01);
    }

    // The bounce ends 0.92 s after the click, so it is looked at just before and just then. The
    // curve still stands at 0.73 points there, so it is the cleared flag that brings the offset to
    // zero.
    mac.loop().advance(0.91);
    EXPECT_TRUE(state->isBouncing);
    mac.loop().advance(0.01);
    EXPECT_FALSE(state->isBouncing);
    EXPECT_EQ(c.launchBounce().offset(now()), (Size{}));
    EXPECT_GE(redraws, 1);
}

TEST_F(DockItemViewTest, SecondClickRestartsTheCurveButTheFirstResetEndsIt) {
    DockItemView c = cell(app("Mail"));
    c.handlePrimaryClick(false);
    const Date first = DockLaunchBounceClock::start();
    mac.loop().advance(0.5);
    c.handlePrimaryClick(false);
    EXPECT_DOUBLE_EQ(DockLaunchBounceClock::start().timeIntervalSince(first), 0.5);
    // The first click's reset is due at 0.92 s and the second's would be at 1.42 s, so only the
    // first can have run by 0.93 s.
    mac.loop().advance(0.43); // 0.93 s after the first click, 0.43 s after the second
    EXPECT_FALSE(state->isBouncing);
}

TEST_F(DockItemViewTest, OptionClickRemovesWhenTheRowCanBeRemoved) {
    int removed = 0;
    DockItemView removable = cell(app("Mail"), DockEdge::bottom, [&] { ++removed; });
    removable.handlePrimaryClick(true);
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(mac.workspace().openedApplications().empty());
    EXPECT_FALSE(state->isBouncing);

    // Without an onRemove callback the option key makes no difference and the click launches. The
    // State is the one the removal above left without a bounce, so the bounce seen here comes from
    // this click.
    DockItemView fixed = cell(app("Mail"));
    fixed.handlePrimaryClick(true);
    EXPECT_EQ(mac.workspace().openedApplications().size(), 1u);
    EXPECT_TRUE(state->isBouncing);

    int activated = 0;
    DockItem stack(DockItem::Kind::stack("Projects"), std::nullopt, std::nullopt);
    cell(stack, DockEdge::bottom, {}, [&] { ++activated; }).handlePrimaryClick(false);
    EXPECT_EQ(activated, 1);
}

TEST_F(DockItemViewTest, BadgesShowCountsUpToTheirLimits) {
    const struct {
        std::int64_t count;
        std::optional<std::string> text;
    } counts[] = {{-1, std::nullopt}, {0, std::nullopt}, {1, "1"}, {99, "99"}, {100, "99+"}, {5000, "99+"}};
    for (const auto& c : counts) {
        DockItem item = app("Mail");
        item.badgeCount = c.count;
        EXPECT_EQ(cell(item).badgeText(), c.text) << c.count;
    }

    // The folder badge stops at 99 without a plus sign, and it is independent of the count badge:
    // 150 children give 99 while the item's own count gives 2.
    std::vector<DockItem> children(150, app("Tool"));
    DockItem big(DockItem::Kind::stack("Tools"), std::nullopt, std::nullopt, 2, children);
    EXPECT_EQ(cell(big).folderBadgeText(), "99");
    EXPECT_EQ(cell(big).badgeText(), "2");
    DockItem empty(DockItem::Kind::stack("Empty"), std::nullopt, std::nullopt);
    EXPECT_EQ(cell(empty).folderBadgeText(), std::nullopt);
    EXPECT_EQ(cell(app("Mail")).folderBadgeText(), std::nullopt);
}

TEST_F(DockItemViewTest, TooltipShowsAfterTheRestAndFadesWhenThePointerLeaves) {
    DockItemView c = cell(app("Mail"));
    c.updateHover(true);
    // 0.3 s is short of the 0.38 s rest, so leaving must cancel the pending tooltip; the further
    // second would show one that was not cancelled.
    mac.loop().advance(0.3);
    c.updateHover(false);
    mac.loop().advance(1);
    EXPECT_FALSE(state->tooltip.isShown());

    c.updateHover(true);
    mac.loop().advance(0.38);
    ASSERT_TRUE(state->tooltip.isShown());
    EXPECT_EQ(c.tooltipText(now()), "Mail");
    mac.loop().advance(1);
    EXPECT_NEAR(c.tooltipOpacity(now()), 1, 1e-6);
    EXPECT_NEAR(c.tooltipScale(now()), 1, 1e-6);

    c.updateHover(false);
    mac.loop().advance(0.06);
    EXPECT_GT(c.tooltipOpacity(now()), 0);
    EXPECT_TRUE(c.movesBesidesRunningDot(now()));
    mac.loop().advance(0.06);
    EXPECT_EQ(c.tooltipText(now()), std::nullopt);

    for (const auto mode : {DockStyle::LabelMode::always, DockStyle::LabelMode::never}) {
        style.showLabels = mode;
        DockItemView labelled = cell(app("Mail"));
        // In the second round the State still has the hover from the previous mode's cell, so it
        // is ended first to make the next call a real entry.
        labelled.updateHover(false);
        labelled.updateHover(true);
        mac.loop().advance(1);
        EXPECT_FALSE(state->tooltip.isShown());
    }
}

TEST_F(DockItemViewTest, MagnificationGrowsTheHoveredIconAboutItsEdgeSide) {
    DockItemView c = cell(app("Mail"));
    c.updateHover(true);
    EXPECT_DOUBLE_EQ(c.displayedScale(now()), 1);
    mac.loop().advance(0.1);
    EXPECT_GT(c.displayedScale(now()), 1);
    mac.loop().advance(2);
    EXPECT_NEAR(c.displayedScale(now()), 1.22, 1e-4);
    EXPECT_FALSE(c.movesBesidesRunningDot(now()));

    const struct {
        DockEdge edge;
        DockItemView::UnitPoint anchor;
    } anchors[] = {{DockEdge::top, {0.5, 0}},
                   {DockEdge::left, {0, 0.5}},
                   {DockEdge::bottom, {0.5, 1}},
                   {DockEdge::right, {1, 0.5}}};
    for (const auto& a : anchors) {
        EXPECT_EQ(cell(app("Mail"), a.edge).magnificationAnchor(), a.anchor);
    }
}

TEST_F(DockItemViewTest, ReduceMotionMeansNoBounceNoMagnificationAndInstantTooltips) {
    mac.accessibilityDisplay().reduceMotion = true;
    DockItemView c = cell(app("Mail"));
    c.handlePrimaryClick(false);
    EXPECT_FALSE(state->isBouncing);
    EXPECT_EQ(mac.workspace().openedApplications().size(), 1u);
    c.updateHover(true);
    EXPECT_EQ(c.magnificationScale(), 1);
    // Only the animation is dropped: the 0.38 s rest still applies, then the tooltip is at full
    // opacity at once.
    mac.loop().advance(0.38);
    EXPECT_DOUBLE_EQ(c.tooltipOpacity(now()), 1);
    c.updateHover(false);
    EXPECT_DOUBLE_EQ(c.tooltipOpacity(now()), 0);
}

TEST_F(DockItemViewTest, RunningDotOnlyForARunningApplicationWithIndicatorsOn) {
    RunningApplication mail;
    mail.processIdentifier = 3;
    // An item is matched with a running application by bundle URL, and only if it is of the app
    // kind: the file item below has the same URL and gets no dot.
    mail.bundleUrl = Url::fileUrl("/Applications/Mail.app", true);
    const std::vector<RunningApplication> running{mail};
    EXPECT_TRUE(cell(app("Mail")).showsRunningIndicator(running));
    EXPECT_FALSE(cell(app("Notes")).showsRunningIndicator(running));
    EXPECT_FALSE(cell(DockItem(DockItem::Kind::file(Url::fileUrl("/Applications/Mail.app", true)), {}, {}))
                     .showsRunningIndicator(running));
    style.showRunningIndicator = false;
    EXPECT_FALSE(cell(app("Mail")).showsRunningIndicator(running));
    EXPECT_EQ(cell(app("Mail")).naturalSize(), (Size{44, 50.5}));
}

} // namespace
