/*
 * Checks what a dock's bar draws and how it answers the pointer, clicks, drags and changes around
 * it, on simulated services. Views are short-lived here: a test that changes the dock or the
 * running applications makes a new view to see it, and the fixture's one DockBarState carries
 * hover, drags, bounces, icons and motion from view to view. The usual path is configuration,
 * view, events, a step of the simulated loop, then a layout for a given moment whose frames and
 * opacities are compared. The expansion and the open folder are shared by the views of a test, so
 * tests set them back by hand between steps.
 */
#include "AllocationMeter.hpp"
#include "DockPanelFixture.hpp"
#include "Views/DockPanelPresentation.hpp"
#include "Views/DorezOrozView.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

using namespace korvane;
using namespace korvane::testing;

namespace {

// Builds views that share one bar state and measures them the way a panel would. Views made with
// barView directly, without a state, start from a fresh one instead.
class DorezOrozViewTest : public DockPanelFixture {
protected:
    // Runs whatever the base fixture's members queued on the loop while they were built, so that
    // no test begins with it pending.
    DorezOrozViewTest() { mac.loop().runPending(); }

    // Passing the shared state is what makes a second view a continuation of the first: hover,
    // bounce and motion started in one are found again in the next.
    std::shared_ptr<DorezOrozView> makeView(const DockConfiguration& config) {
        return barView(config, state);
    }
    // The panel's size for the dock, from the same rows the bar draws.
    static Size panelSize(const DorezOrozView& view) {
        return DockEdgeLayout::panelSize(view.config(),
                                         DorezOrozView::metrics(view.displayRows(), view.config()));
    }
    static std::vector<std::string> ids(const DorezOrozView& view) {
        std::vector<std::string> out;
        for (const auto& row : view.displayRows()) {
            out.push_back(row.id());
        }
        return out;
    }
    // The loop turn lets the work deferred by the launch run before the caller builds a view,
    // which would otherwise be made from the earlier list of applications.
    void launch(std::int32_t pid, const std::string& name) {
        mac.workspace().launch(runningApp(pid, name));
        mac.loop().runPending();
    }
    Date now() { return mac.scheduler().now(); }

    // One state per test. Tests that need two independent bars must not take both from makeView.
    std::shared_ptr<DockBarState> state = DockBarState::make(AppIconOverrideStore::shared());
};

DockItem widgetItem(DockWidget widget) {
    return DockItem(DockItem::Kind::widget(std::move(widget)), std::nullopt, std::nullopt);
}

// `count` applications on the `edge` of the screen, icons doubling under the pointer, and no
// running extras beside them.
DockConfiguration dockOf(std::size_t count, DockEdge edge = DockEdge::bottom) {
    DockStyle style;
    style.iconSize = 48;
    style.magnification = 2;
    std::vector<DockItem> items;
    for (std::size_t i = 0; i < count; ++i) {
        items.push_back(appItem("App " + std::to_string(i)));
    }
    // The dock is returned without being added to the registry: a view draws the configuration it
    // is handed, so only tests that edit the stored dock need to register it.
    return DockConfiguration(
        {.dockEdge = edge, .showUnpinnedRunningApps = false, .style = style, .items = std::move(items)});
}

// The view as long along the bar as `length`.
Size alongBar(Size size, const DorezOrozView& view, double length) {
    (view.orientation().isHorizontal() ? size.width : size.height) = length;
    // The size came in by value, so the caller's panel size is unchanged and can be cut to several
    // lengths.
    return size;
}

// Mail runs but is pinned, so it gets no extra row. Maps comes before Terminal although it was
// launched later, so the extras do not follow launch order. The row ids built here, an item's UUID
// or "running-" with the path, are the keys the other tests use.
TEST_F(DorezOrozViewTest, RowsAreTheItemsThenTheRunningApplicationsTheDockDoesNotHold) {
    launch(1, "Mail");
    launch(2, "Terminal");
    launch(3, "Maps");
    const auto dock = addDock();
    auto view = makeView(dock);
    EXPECT_EQ(ids(*view), (std::vector<std::string>{
                              dock.items[0].id().uuidString(), dock.items[1].id().uuidString(),
                              dock.items[2].id().uuidString(), "separator-running",
                              "running-/Applications/Maps.app", "running-/Applications/Terminal.app"}));

    // A dock mirroring the system Dock holds its applications in the widget, not as extras.
    auto mirroring = addDock({.items = {appItem("Mail"), widgetItem(DockWidget::liveDock())}});
    // Set by hand, because no pool runs here to switch on the reading of the system Dock.
    systemDock.persistentAppURLs = {appURL("Maps"), appURL("Notes")};
    EXPECT_EQ(makeView(mirroring)->displayRows().back().id(), "running-/Applications/Terminal.app");

    // With extras turned off the separator before them goes too: three items give exactly three
    // rows.
    auto quiet = addDock({.showUnpinnedRunningApps = false});
    EXPECT_EQ(makeView(quiet)->displayRows().size(), 3u);
}

// The panel's size and the bar's layout are computed separately from the same rows, and a mismatch
// would cut off icons or leave a gap. The dock mixes an application, a widget, a separator and a
// running extra so that each kind of row length enters both sums.
TEST_F(DorezOrozViewTest, BarFillsThePanelThatTheSameRowsSized) {
    launch(2, "Terminal");
    for (const DockEdge edge : {DockEdge::bottom, DockEdge::left}) {
        const auto dock = addDock({.dockEdge = edge,
                                   .items = {appItem("Mail"), widgetItem(DockWidget::shelf()),
                                             DockItem(DockItem::Kind::separator(), {}, {})}});
        auto view = makeView(dock);
        const Size size = panelSize(*view);
        const DockBarLayout layout = view->layout(size, now());
        const bool horizontal = edge == DockEdge::bottom;
        EXPECT_DOUBLE_EQ(horizontal ? layout.barFrame.width() : layout.barFrame.height(),
                         horizontal ? size.width : size.height);
        // The last row ends 14 points before the bar does, the bar's end padding, so the rows'
        // lengths and gaps add up to what the panel reserved.
        const Rect last = layout.rows.back().frame;
        EXPECT_DOUBLE_EQ(horizontal ? last.maxX() + 14 : last.maxY() + 14,
                         horizontal ? layout.barFrame.maxX() : layout.barFrame.maxY());
        EXPECT_EQ(layout.rows.size(), view->displayRows().size());
    }
}

// The spacer is on the side away from the screen edge, where icons have room to grow. A floating
// dock has no such edge to go by when its orientation is overridden: the horizontal one on the
// left keeps its spacer on top.
TEST_F(DorezOrozViewTest, SpacerForMagnifiedIconsLiesOnTheInnerSide) {
    struct Case {
        DockEdge edge;
        bool floating;
        std::optional<Orientation> orientation;
        DockEdge side;
    };
    const Case cases[] = {
        {DockEdge::bottom, false, std::nullopt, DockEdge::top},
        {DockEdge::top, false, std::nullopt, DockEdge::bottom},
        {DockEdge::right, false, std::nullopt, DockEdge::left},
        {DockEdge::left, false, std::nullopt, DockEdge::right},
        {DockEdge::left, true, Orientation::horizontal, DockEdge::top},
    };
    for (const auto& c : cases) {
        DockStyle style;
        style.iconSize = 48;
        style.magnification = 2;
        auto view = makeView(addDock(
            {.dockEdge = c.edge, .orientation = c.orientation, .isFloating = c.floating, .style = style}));
        EXPECT_EQ(view->spacerSide(), c.side);
        const DockBarLayout layout = view->layout(panelSize(*view), now());
        const Rect bar = layout.barFrame;
        const Rect spacer = layout.spacerFrame;
        // For 48-point icons that double, the room kept is 41 points, measured across the bar: its
        // height for a horizontal dock, its width for a vertical one.
        EXPECT_EQ(view->orientation().isHorizontal() ? spacer.height() : spacer.width(), 41);
        // Spacer and bar must touch without gap or overlap. Layout y runs downward, so a spacer on
        // top ends at its maxY where the bar's minY begins.
        switch (DockEdge::Value(c.side)) {
        case DockEdge::top:
            EXPECT_EQ(spacer.maxY(), bar.minY());
            break;
        case DockEdge::bottom:
            EXPECT_EQ(spacer.minY(), bar.maxY());
            break;
        case DockEdge::left:
            EXPECT_EQ(spacer.maxX(), bar.minX());
            break;
        case DockEdge::right:
            EXPECT_EQ(spacer.minX(), bar.maxX());
            break;
        }
    }
}

// The dock takes the pointer over its whole content, the room magnified icons grow into included,
// and never outside the view: the bar of a dock with more items than fit reaches far past it, and
// the band that labels reserve around the content is no part of it.
TEST_F(DorezOrozViewTest, PointerIsTakenOverTheWholeContentWithinTheView) {
    DockStyle magnified;
    magnified.iconSize = 48;
    // Forty icons of 48 points need 1920 points before any gap, so the bar is sure to run past the
    // 600-point view of the last case.
    magnified.magnification = 2;
    DockStyle labelled = magnified;
    labelled.showLabels = DockStyle::LabelMode::always;
    std::vector<DockItem> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back(appItem("App " + std::to_string(i)));
    }
    struct Case {
        const char* name;
        DockConfiguration dock;
        // Along the dock; 0 keeps the panel's own length.
        double viewLength;
    };
    const Case cases[] = {
        {"bottom", addDock({.style = magnified}), 0},
        {"top", addDock({.dockEdge = DockEdge::top, .style = magnified}), 0},
        {"left", addDock({.dockEdge = DockEdge::left, .style = magnified}), 0},
        {"labelled", addDock({.style = labelled}), 0},
        {"longer than its view", addDock({.style = magnified, .items = many}), 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeView(c.dock);
        Size size = panelSize(*view);
        const bool horizontal = view->orientation().isHorizontal();
        if (c.viewLength > 0) {
            (horizontal ? size.width : size.height) = c.viewLength;
        }
        // The expected area is worked out from the two frames and then cut to the view. For the
        // labelled dock the view is larger than that union, for the long dock it is shorter, so
        // both sides of the rule are tried.
        const DockBarLayout layout = view->layout(size, now());
        const Rect content = layout.barFrame.unionWith(layout.spacerFrame);
        EXPECT_EQ(layout.hitFrame, content.intersection({0, 0, size.width, size.height}));
        // Across the dock: exactly the bar and the room beside it; along it: the whole view.
        EXPECT_DOUBLE_EQ(horizontal ? layout.hitFrame.height() : layout.hitFrame.width(), 70 + 41);
        EXPECT_DOUBLE_EQ(horizontal ? layout.hitFrame.width() : layout.hitFrame.height(),
                         horizontal ? size.width : size.height);
    }
    // A collapsed dock takes it on its button alone.
    DockBehavior collapsed;
    collapsed.collapseMode = DockBehavior::CollapseMode::collapsed;
    presentation.isExpanded = false;
    // The view is given 80 × 80 so that it is larger than the button; the margin around the button
    // must not take the pointer.
    const DockBarLayout button = makeView(addDock({.behavior = collapsed}))->layout({80, 80}, now());
    ASSERT_TRUE(button.collapseButton.has_value());
    EXPECT_EQ(button.hitFrame, button.collapseButton->frame);
}

// A bar that does not fit is centred, so half of what is too long is cut off at its start. The
// test lays the same bar out at full length and in a 1000-point view and expects the rows in view
// to agree once moved by that half, while rows far outside are left out.
TEST_F(DorezOrozViewTest, ABarLongerThanItsViewLaysOutTheRowsThatShowInItAsTheWholeBarWould) {
    for (const DockEdge edge : {DockEdge::bottom, DockEdge::right}) {
        SCOPED_TRACE(edge == DockEdge::bottom ? "bottom" : "right");
        auto view = makeView(dockOf(200, edge));
        const bool horizontal = edge == DockEdge::bottom;
        const Size whole = panelSize(*view);
        const double length = 1000;
        // For example, a bar 3000 long in a view of 1000 would have 1000 points cut off at each
        // end, and a row at 1200 would appear at 200.
        const double cut = ((horizontal ? whole.width : whole.height) - length) / 2;
        // The pointer on the first row that reaches into the view: its icon grows past the
        // view's start.
        const DockBarLayout all = view->layout(whole, now());
        // The 5 points make sure the chosen row really shows in the view instead of merely
        // touching its start.
        const auto atStart =
            std::find_if(all.rows.begin(), all.rows.end(), [&](const DockBarLayout::Row& row) {
                return (horizontal ? row.frame.maxX() : row.frame.maxY()) > cut + 5;
            });
        ASSERT_NE(atStart, all.rows.end());
        view->pointerEnteredRow(atStart->id, {});
        // One second lets the growth of the hovered icon come to rest, so both layouts below show
        // it at full size.
        mac.loop().advance(1);
        const DockBarLayout full = view->layout(whole, now());
        const DockBarLayout part = view->layout(alongBar(whole, *view, length), now());

        // Every row that draws into the view is there, where the whole bar has it, moved by
        // what the view cuts off its start; the others are not many more.
        std::map<std::string, const DockBarLayout::Row*> laidOut;
        for (const auto& row : part.rows) {
            laidOut[row.id] = &row;
        }
        std::size_t shown = 0;
        for (const auto& row : full.rows) {
            // A grown icon is larger than its row's slot, so a row counts as visible when either
            // reaches into the view. Going by the slot alone would miss icons that spill in from
            // outside.
            const Rect drawn = row.frame.unionWith(row.cell->iconFrame);
            const double start = (horizontal ? drawn.minX() : drawn.minY()) - cut;
            const double end = (horizontal ? drawn.maxX() : drawn.maxY()) - cut;
            if (end <= 0 || start >= length) {
                continue;
            }
            ++shown;
            SCOPED_TRACE(row.id);
            ASSERT_TRUE(laidOut.contains(row.id));
            const DockBarLayout::Row& same = *laidOut[row.id];
            // Adding the cut part back turns a position in the short view into one on the whole
            // bar, which lets the frames be compared for equality.
            const Size shift = horizontal ? Size{cut, 0} : Size{0, cut};
            EXPECT_EQ(same.frame.offsetBy(shift.width, shift.height), row.frame);
            EXPECT_EQ(same.cell->iconFrame.offsetBy(shift.width, shift.height), row.cell->iconFrame);
            EXPECT_EQ(same.isHovered, row.isHovered);
        }
        EXPECT_GT(shown, 15u);
        // Up to four rows that do not draw into the view are tolerated; laying out the 200 rows
        // would fail here.
        EXPECT_LE(part.rows.size(), shown + 4);
        EXPECT_TRUE(laidOut.contains(atStart->id));
        EXPECT_EQ(part.barFrame, full.barFrame.offsetBy(horizontal ? -cut : 0, horizontal ? 0 : -cut));
    }
}

// Guards the cost of a pointer move: it may depend on the number of rows in view but not on the
// length of the dock. Allocations are counted instead of time, so the result does not vary with
// the machine's speed.
TEST_F(DorezOrozViewTest, APointerMovingOverALongDockCostsWhatTheRowsInViewCost) {
    // A bar as long as a dozen icons need, showing a dozen items or the middle of 10,000.
    const Size view = panelSize(*makeView(dockOf(12)));
    const auto move = [&](std::size_t count) {
        // Each bar gets a state of its own, so rows and icons kept for the dozen cannot make the
        // larger dock look cheaper or dearer.
        auto bar = barView(dockOf(count));
        const DockBarLayout resting = bar->layout(view, now());
        mac.loop().runPending(); // the icons
        // Lays out once more now that the icons are resolved, so that work done a single time is
        // over before the meter starts.
        bar->layout(view, now());
        struct Cost {
            std::size_t rows;
            std::size_t allocations;
        };
        AllocationMeter meter;
        // The middle row of those laid out is in view for both docks, so the pointer does the same
        // thing to each.
        bar->pointerEnteredRow(resting.rows[resting.rows.size() / 2].id, {});
        const std::size_t rows = bar->layout(view, now()).rows.size();
        return Cost{rows, meter.allocations()};
    };
    const auto dozen = move(12);
    const auto many = move(10'000);
    EXPECT_EQ(dozen.rows, 12u);
    // A few more rows reach into the view from beyond its ends.
    EXPECT_LE(many.rows, dozen.rows + 6);
    // The larger dock has over 800 times as many items but may allocate at most twice as much.
    EXPECT_LE(many.allocations, dozen.allocations * 2);
}

// The values follow the style: a glowing theme widens the shadow from 18 to 22 and colours it with
// its glow, weakened to 55 % of the glow's own alpha.
TEST_F(DorezOrozViewTest, ShadowSeparatorAndEmptyStateFollowTheStyleAndContent) {
    DockStyle neon;
    neon.colorThemeID = "neon-pink";
    auto glowing = makeView(addDock({.style = neon}));
    EXPECT_EQ(glowing->barShadowRadius(), 22);
    ASSERT_TRUE(neon.glowColor());
    const Color glow = *neon.glowColor();
    EXPECT_EQ(glowing->barShadowColor(), glow.withAlphaComponent(glow.alpha * 0.55)) << "the theme's glow";
    auto plain = makeView(addDock());
    EXPECT_EQ(plain->barShadowRadius(), 18);
    EXPECT_EQ(plain->barShadowColor(), (Color{0, 0, 0, 0.1}));

    // The separator is as long as a cell's slot: the 44-point icon and 6 more for the running dot.
    // Without the dot those 6 points go.
    EXPECT_EQ(plain->separatorLength(), 50);
    DockStyle noDots;
    noDots.showRunningIndicator = false;
    EXPECT_EQ(makeView(addDock({.style = noDots}))->separatorLength(), 44);

    // Built directly, because addDock puts three applications into a dock that has no items.
    DockConfiguration empty(DockConfiguration::Parameters{});
    registry.addDock(empty);
    auto emptyView = makeView(empty);
    ASSERT_TRUE(emptyView->showsEmptyState());
    const auto layout = emptyView->layout(panelSize(*emptyView), now());
    ASSERT_TRUE(layout.emptyState.has_value());
    EXPECT_EQ(layout.emptyState->frame.size, (Size{108, 44}));
    // The empty state takes the place of the rows between the two 14-point paddings: 108 + 28 =
    // 136.
    EXPECT_EQ(layout.barFrame.width(), 108 + 28);

    // The dock still holds no item of its own, but the running extra gives it a row to draw, and
    // that is enough to end the empty state.
    launch(2, "Terminal");
    EXPECT_FALSE(makeView(empty)->showsEmptyState());
}

// Hover and click are separate triggers: each opens the dock only when the behaviour names it.
// Leaving closes the dock again whichever opened it, unless a folder is open or the dock is not a
// collapsible one.
TEST_F(DorezOrozViewTest, CollapsedDockExpandsByHoverOrClickAndCollapsesWhenLeft) {
    DockBehavior behavior;
    behavior.collapseMode = DockBehavior::CollapseMode::collapsed;
    presentation.isExpanded = false;
    auto hoverDock = makeView(addDock({.name = "Tools", .behavior = behavior}));
    const auto button = hoverDock->layout({66, 66}, now()).collapseButton;
    // In a 66-point view the 60-point button is centred, which leaves 3 points on every side.
    ASSERT_TRUE(button.has_value());
    EXPECT_EQ(button->accessibilityLabel, "Tools, collapsed. Hover to expand.");
    EXPECT_EQ(button->frame, Rect(3, 3, 60, 60));
    // This dock opens on hover, the trigger it has by default, so a click must leave it collapsed.
    hoverDock->collapseButtonClicked();
    EXPECT_FALSE(*presentation.isExpanded);
    hoverDock->handleCollapseHover(true);
    EXPECT_TRUE(*presentation.isExpanded);
    hoverDock->handleCollapseHover(false);
    EXPECT_FALSE(*presentation.isExpanded);

    behavior.expandTrigger = DockBehavior::ExpandTrigger::click;
    auto clickDock = makeView(addDock({.behavior = behavior}));
    clickDock->handleCollapseHover(true);
    EXPECT_FALSE(*presentation.isExpanded);
    clickDock->collapseButtonClicked();
    EXPECT_TRUE(*presentation.isExpanded);
    // An open stack popover keeps the dock expanded when the pointer leaves.
    presentation.openFolderItemID = Uuid::random();
    clickDock->handleCollapseHover(false);
    EXPECT_TRUE(*presentation.isExpanded);
    presentation.openFolderItemID = std::nullopt;
    clickDock->handleCollapseHover(false);
    EXPECT_FALSE(*presentation.isExpanded);

    // A dock without the collapse mode reads the same shared expansion, so it must ignore the
    // pointer leaving it; otherwise it would collapse with no button to open it again.
    auto plainDock = makeView(addDock());
    presentation.isExpanded = true;
    plainDock->handleCollapseHover(false);
    EXPECT_TRUE(*presentation.isExpanded);
}

// A dock window is never active, so the button names its dock through the bar's own tooltip, after
// the rest an item's waits, until the pointer leaves or clicks.
TEST_F(DorezOrozViewTest, CollapseButtonNamesItsDockAfterTheItemsRest) {
    DockBehavior behavior;
    behavior.collapseMode = DockBehavior::CollapseMode::collapsed;
    behavior.expandTrigger = DockBehavior::ExpandTrigger::click;
    presentation.isExpanded = false;
    auto dock = makeView(addDock({.name = "Tools", .behavior = behavior}));
    // The tooltip is read from a new layout each time, since a layout is a snapshot and would not
    // change when the timer fires.
    const auto tooltip = [&] { return dock->layout({66, 66}, now()).collapseButton->tooltip; };
    int displays = 0;
    state->setNeedsDisplayHandler([&] { ++displays; });
    dock->handleCollapseHover(true);
    mac.loop().advance(HoverTooltipTimer::delay - 0.01);
    EXPECT_FALSE(tooltip());
    // Taken just before the last hundredth of a second, so the increase checked below comes from
    // the timer and not from the pointer's entry.
    const int before = displays;
    mac.loop().advance(0.01);
    EXPECT_EQ(tooltip(), "Tools");
    EXPECT_GT(displays, before) << "the bar is told to draw it";
    dock->handleCollapseHover(false);
    EXPECT_FALSE(tooltip());

    // The first visit of 0.1 seconds must not count toward the second. If the rests added up, the
    // tooltip would already show after delay - 0.01 more.
    dock->handleCollapseHover(true);
    mac.loop().advance(0.1);
    dock->handleCollapseHover(false);
    dock->handleCollapseHover(true);
    mac.loop().advance(HoverTooltipTimer::delay - 0.01);
    EXPECT_FALSE(tooltip()) << "every entry waits its own rest";
    mac.loop().advance(0.01);
    dock->collapseButtonClicked();
    EXPECT_TRUE(*presentation.isExpanded);
    // The click expanded the dock, and an expanded dock has no button to look at. Collapsing it by
    // hand shows whether the pending tooltip was really dropped.
    presentation.isExpanded = false;
    EXPECT_FALSE(tooltip()) << "a click ends it";

    auto unnamed = makeView(addDock({.name = "", .behavior = behavior}));
    unnamed->handleCollapseHover(true);
    mac.loop().advance(1);
    EXPECT_FALSE(unnamed->layout({66, 66}, now()).collapseButton->tooltip) << "no name, no tooltip";
    unnamed->handleCollapseHover(false);

    behavior.expandTrigger = DockBehavior::ExpandTrigger::hover;
    auto hoverDock = makeView(addDock({.name = "Tools", .behavior = behavior}));
    hoverDock->handleCollapseHover(true);
    mac.loop().advance(1);
    presentation.isExpanded = false;
    EXPECT_FALSE(hoverDock->layout({66, 66}, now()).collapseButton->tooltip)
        << "entering expanded the dock: no button stayed to be named";
}

// Adds one dock with two applications, a file and a widget, and Terminal running beside them. Rows
// 0 to 3 are the items in that order; the separator and Terminal's extra follow.
class PreviewHoverTest : public DorezOrozViewTest {
protected:
    void SetUp() override {
        DockStyle style;
        style.iconSize = 48;
        dock = addDock(
            {.style = style,
             .items = {appItem("Mail"), appItem("Notes"),
                       DockItem(DockItem::Kind::file(Url::fileUrl("/Users/me/notes.txt", false)), {}, {}),
                       widgetItem(DockWidget::shelf())}});
        launch(7, "Terminal");
        // Made after the launch so that Terminal's row is part of it.
        view = makeView(dock);
    }
    std::string rowID(std::size_t i) { return view->displayRows()[i].id(); }

    // Holds an empty configuration until SetUp puts the registered dock here; tests compare its
    // item ids with what the view reports.
    DockConfiguration dock{DockConfiguration::Parameters{}};
    std::shared_ptr<DorezOrozView> view;
    // Where the entering events put the pointer.
    static constexpr Point entry{500, 20};
};

// The delay lies between 0.17 and 0.18 seconds. The anchor is one icon wide and centred on the
// entry point: 500 - 48 / 2 = 476, with its top at the entry's y of 20. Had the pointer's location
// been read instead, it would start at 876.
TEST_F(PreviewHoverTest, ApplicationPreviewOpensAfterTheDelayBesideThePointerAtEntry) {
    // Where the pointer is read to be, before the delay or after it, does not count.
    mac.pointer().location = {900, 30};
    view->pointerEnteredRow(rowID(0), entry);
    mac.loop().advance(0.17);
    EXPECT_TRUE(previews.shown.empty());
    mac.loop().advance(0.01);
    ASSERT_EQ(previews.shown.size(), 1u);
    EXPECT_EQ(previews.shown[0].anchor, Rect(476, 20, 48, 48));
    EXPECT_EQ(previews.shown[0].edge, DockEdge::bottom);
    EXPECT_EQ(previews.shown[0].item.id(), dock.items[0].id());
    // Entering an application cancels nothing and schedules no hide; leaving it schedules one.
    EXPECT_EQ(previews.hidesScheduled, 0);

    view->pointerExitedRow(rowID(0));
    EXPECT_EQ(previews.hidesScheduled, 1);
}

// The first row's delay ends 0.08 seconds after the pointer has moved to the second. It must have
// become void by then, or two previews would have been shown.
TEST_F(PreviewHoverTest, OnlyTheRowStillHoveredAfterTheDelayPreviews) {
    view->pointerEnteredRow(rowID(0), entry);
    mac.loop().advance(0.1);
    view->pointerExitedRow(rowID(0));
    view->pointerEnteredRow(rowID(1), entry);
    mac.loop().advance(0.18);
    ASSERT_EQ(previews.shown.size(), 1u);
    EXPECT_EQ(previews.shown[0].item.id(), dock.items[1].id());

    // The same for a pointer that enters nothing else: a row left after 0.1 seconds opens no
    // preview however long one waits.
    view->pointerExitedRow(rowID(1));
    view->pointerEnteredRow(rowID(0), entry);
    mac.loop().advance(0.1);
    view->pointerExitedRow(rowID(0));
    mac.loop().advance(1);
    EXPECT_EQ(previews.shown.size(), 1u);
}

TEST_F(PreviewHoverTest, FilesAndWidgetsNeverPreviewRunningExtrasDo) {
    view->pointerEnteredRow(rowID(2), entry); // file
    view->pointerEnteredRow(rowID(3), entry); // widget
    mac.loop().advance(1);
    EXPECT_TRUE(previews.shown.empty());
    // Rows without a preview ask for a hide on entry, one each, so a preview left open by a
    // neighbouring application goes away.
    EXPECT_EQ(previews.hidesScheduled, 2);

    view->pointerEnteredRow("running-/Applications/Terminal.app", entry);
    mac.loop().advance(0.18);
    ASSERT_EQ(previews.shown.size(), 1u);
    EXPECT_EQ(previews.shown[0].item.kind.target()->lastPathComponent(), "Terminal.app");

    // A bar that goes away hides the preview at once instead of scheduling it, as the pointer may
    // never leave a row that is no longer there.
    view->disappear();
    EXPECT_EQ(previews.hides, 1);
}

// Covers the outcomes of a click: launching with a bounce, removing with Option, launching an
// extra in spite of Option, and opening a stack's folder in the dock.
TEST_F(PreviewHoverTest, ClicksLaunchActivateOrRemove) {
    view->rowClicked(rowID(0), false);
    ASSERT_EQ(mac.workspace().openedApplications().size(), 1u);
    EXPECT_EQ(mac.workspace().openedApplications()[0].url, appURL("Mail"));
    EXPECT_TRUE(view->state()->rows.at(rowID(0)).cell->isBouncing);

    view->rowClicked(rowID(1), true); // Option-click removes a pinned item
    EXPECT_EQ(stored(dock.id()).items.size(), 3u);
    // Still one: the removal neither opened Notes nor started its bounce.
    EXPECT_EQ(mac.workspace().openedApplications().size(), 1u);
    EXPECT_FALSE(view->state()->rows.at(rowID(1)).cell->isBouncing);
    EXPECT_TRUE(mac.log().contains("Removed item from dock 'New Dock'.", "dock"));

    view->rowClicked("running-/Applications/Terminal.app", true); // an extra cannot be removed: launched
    EXPECT_EQ(mac.workspace().openedApplications().size(), 2u);
    // Removing an extra's row directly is refused as well, since no item of the dock stands behind
    // it.
    DockItemEdits(registry, dock.id(), dock.name).removeRow(view->displayRows().back());
    EXPECT_EQ(stored(dock.id()).items.size(), 3u);

    // A stack has nothing to launch. The click stores its id as the open folder, and the layout
    // marks the row from that shared value.
    DockItem stack(DockItem::Kind::stack("Projects"), std::nullopt, std::nullopt);
    auto withStack = makeView(addDock({.items = {stack}}));
    withStack->rowClicked(stack.id().uuidString(), false);
    EXPECT_EQ(*presentation.openFolderItemID, stack.id());
    EXPECT_TRUE(withStack->layout({200, 80}, now()).rows[0].isFolderPresented);
}

// At an offset of 50 points the row is faded to 0.4 and shrunk to 0.86, and letting go there
// removes the item: four become three. Terminal's extra is dragged farther, 80 points, and still
// stays.
TEST_F(PreviewHoverTest, DraggingAPinnedItemOutRemovesItAndExtrasStay) {
    view->rowDragChanged(rowID(0), {0, 50});
    const auto dragged = view->layout(panelSize(*view), now()).rows[0];
    EXPECT_DOUBLE_EQ(dragged.opacity, 0.4);
    EXPECT_DOUBLE_EQ(dragged.scale, 0.86);
    view->rowDragEnded(rowID(0), {0, 50});
    EXPECT_EQ(stored(dock.id()).items.size(), 3u);

    const std::string extra = "running-/Applications/Terminal.app";
    view->rowDragChanged(extra, {0, 80});
    view->rowDragEnded(extra, {0, 80});
    EXPECT_EQ(stored(dock.id()).items.size(), 3u);
    const auto rows = view->layout(panelSize(*view), now()).rows;
    // The extra is back at 0.88, its opacity at rest, and not at the 0.4 of a drag.
    EXPECT_DOUBLE_EQ(rows.back().opacity, 0.88);
}

// Every activation of an application makes a new view for the dock: what the user is in the middle
// of must carry on in the new one.
TEST_F(PreviewHoverTest, RelayoutKeepsHoverTooltipBounceAndDragOfEachRow) {
    // Row 0 is hovered while row 1 bounces and is dragged, so two rows have something to carry
    // over. The new view comes 0.2 seconds in; the tooltip and the bounce have to go on from
    // there, not start again.
    view->pointerEnteredRow(rowID(0), entry);
    view->rowClicked(rowID(1), false);
    view->rowDragChanged(rowID(1), {0, 20});
    mac.loop().advance(0.2);

    launch(8, "Maps");
    view = makeView(dock);
    mac.loop().advance(0.2);
    const auto rows = view->layout(panelSize(*view), now()).rows;
    EXPECT_TRUE(rows[0].isHovered);
    ASSERT_TRUE(rows[0].cell->tooltip.has_value());
    EXPECT_EQ(rows[0].cell->tooltip->text, "Mail");
    EXPECT_TRUE(view->state()->rows.at(rowID(1)).cell->isBouncing);
    EXPECT_TRUE(view->state()->rows.at(rowID(1)).drag.isDragging());
    EXPECT_EQ(rows[1].offset, (Size{0, 20}));
    // One second after the click the bounce ends on the new view, which shows that its end was not
    // lost with the old one.
    mac.loop().advance(0.6);
    EXPECT_FALSE(view->state()->rows.at(rowID(1)).cell->isBouncing);

    // A row that is gone takes its state with it.
    auto shorter = dock;
    // The row that goes is the hovered one. Building the view drops its entry; otherwise the state
    // would keep growing with rows that no longer exist.
    shorter.items.erase(shorter.items.begin());
    view = makeView(shorter);
    EXPECT_EQ(view->state()->rows.count(dock.items[0].id().uuidString()), 0u);
}

// A cell starts with an empty image and gets its icon on the next turn of the loop. A custom icon
// set later replaces it in the same view, which asks for a redraw.
TEST_F(PreviewHoverTest, IconsAreResolvedAfterAppearingAndWhenCustomIconsChange) {
    Image first = view->layout(panelSize(*view), now()).rows[0].cell->icon;
    EXPECT_TRUE(first.isEmpty());
    mac.loop().advance(0);
    EXPECT_EQ(SimImages::originOf(view->layout(panelSize(*view), now()).rows[0].cell->icon),
              "file-icon:/Applications/Mail.app/");

    // Counting starts after the first icons have been resolved, so the redraw counted below
    // belongs to the custom icon.
    int redraws = 0;
    state->setNeedsDisplayHandler([&] { ++redraws; });
    // The override is stored by bundle identifier, so the simulated workspace has to give Mail one
    // before the icon can be matched to it.
    mac.workspace().bundles[appURL("Mail")] = "com.example.mail";
    ASSERT_TRUE(
        AppIconOverrideStore::shared().setIcon(SimImages::solid(8, 8, 0xff0000ff), "com.example.mail"));
    EXPECT_EQ(SimImages::originOf(view->layout(panelSize(*view), now()).rows[0].cell->icon), "png");
    EXPECT_GE(redraws, 1);
}

// Where images are read away from the loop, a cell shows what it shows for an icon not yet known,
// then the icon once it has arrived, with a redraw.
TEST_F(DorezOrozViewTest, AnIconStillBeingReadShowsOnceItArrives) {
    // Encoded before decoding is put off, so that it is the cell's reading of these bytes that is
    // left waiting. The odd size of 3 × 2 makes the image easy to recognise.
    const Bytes png = *mac.images().pngData(SimImages::solid(3, 2, 0xFF0000FF));
    const auto shown = addDock(
        {.items = {DockItem(DockItem::Kind::url(*Url::parse("https://example.org")), std::nullopt, png)}});
    mac.images().decodesLater = true;
    const auto view = makeView(shown);
    const auto state = view->state();
    const auto icon = [&] { return view->layout(panelSize(*view), now()).rows[0].cell->icon; };
    mac.loop().advance(0);
    // The loop has had its turn and the icon was asked for, but the image has not arrived yet.
    EXPECT_TRUE(icon().isEmpty());

    int redraws = 0;
    state->setNeedsDisplayHandler([&] { ++redraws; });
    // Delivers the delayed image. No new view is made: the cell in the shared state takes it and
    // tells the bar.
    mac.images().arrive();
    EXPECT_EQ(icon().size(), (Size{3, 2}));
    EXPECT_GE(redraws, 1);
}

// An application installed while the dock shows it (its entry appears, is replaced or goes) takes
// its new icon at the next layout, which every launch, quit and activation brings.
TEST_F(DorezOrozViewTest, AnItemsIconFollowsItsEntryAtTheNextLayout) {
    const std::filesystem::path entry =
        std::filesystem::path(::testing::TempDir()) / "korvane-installed-later.desktop";
    // Clears away a file left by an earlier run, as the test depends on the entry being absent at
    // first.
    std::filesystem::remove(entry);
    const auto dock = addDock(
        {.items = {DockItem(DockItem::Kind::app(Url::fileUrl(entry.string())), std::nullopt, std::nullopt)}});
    auto view = makeView(dock);
    mac.loop().advance(0);
    const auto lookups = mac.workspace().iconLookups;
    EXPECT_TRUE(view->showsCurrentState());

    std::ofstream(entry) << "[Desktop Entry]\n";
    // Nothing has announced the new file; the view finds out by comparing the entry as it is now
    // with the one its icons came from. This is what tells a relayout not to keep the view.
    EXPECT_FALSE(view->showsCurrentState());
    view = makeView(dock);
    // The new view looks the icon up while it is being built, without waiting for the loop. The
    // further view below finds the entry unchanged and uses the icon kept in the state.
    EXPECT_EQ(mac.workspace().iconLookups, lookups + 1);
    EXPECT_TRUE(view->showsCurrentState());
    view = makeView(dock);
    EXPECT_EQ(mac.workspace().iconLookups, lookups + 1);
    std::filesystem::remove(entry);
}

// Each frame of an animation lays every row out again; an application's name, which reads its
// entry, is asked once per view however many frames it draws.
TEST_F(DorezOrozViewTest, AnApplicationsNameIsReadOncePerViewAcrossItsFrames) {
    const auto dock = dockOf(3);
    auto view = makeView(dock);
    const auto before = mac.workspace().nameLookups;
    for (int frame = 0; frame < 10; ++frame) {
        const auto layout = view->layout(panelSize(*view), now());
        ASSERT_EQ(layout.rows.size(), 3U);
        EXPECT_EQ(layout.rows[1].cell->accessibilityLabel, "App 1");
        mac.loop().advance(0.016);
    }
    // Three applications over ten frames make three lookups, not thirty. The next view asks again,
    // which brings the count to six and lets a changed name show.
    EXPECT_EQ(mac.workspace().nameLookups, before + 3);
    view = makeView(dock);
    (void)view->layout(panelSize(*view), now());
    EXPECT_EQ(mac.workspace().nameLookups, before + 6);
}

// A bottom dock of S = 44 in a panel of its own size (172 × 74): the bar is 66 thick below the
// 8 points kept for magnification; each cell's icon column (44 + 3 + 3.5) is centred in its slot.
TEST_F(DorezOrozViewTest, CellsGrowFromTheirEdgeSideHopAwayAndCarryBadgesAndTheDot) {
    launch(1, "Mail");
    auto dock = addDock();
    // Changed in the local copy alone, which is enough because the view is built from it. Counts
    // as high as 120 are shown as "99+".
    dock.items[1].badgeCount = 120;
    auto view = makeView(dock);
    const Size size = panelSize(*view);
    ASSERT_EQ(size, (Size{172, 74}));
    DockBarLayout layout = view->layout(size, now());
    EXPECT_EQ(layout.barFrame, Rect(0, 8, 172, 66));
    EXPECT_EQ(layout.spacerFrame, Rect(0, 0, 172, 8));
    const auto& mail = *layout.rows[0].cell;
    EXPECT_EQ(layout.rows[0].frame, Rect(14, 16, 44, 50));
    EXPECT_EQ(mail.blockFrame, Rect(14, 15.75, 44, 44));
    EXPECT_EQ(mail.iconFrame, mail.blockFrame);
    EXPECT_EQ(mail.runningDot, Rect(34.25, 62.75, 3.5, 3.5));
    EXPECT_FALSE(layout.rows[1].cell->runningDot.has_value());
    EXPECT_EQ(layout.rows[1].cell->badgeText, "99+");
    // The badge reaches 6 points beyond the icon's top right corner: Notes' icon ends at x 108 and
    // begins at y 15.75, which gives (114, 9.75).
    EXPECT_EQ(layout.rows[1].cell->badgeTopTrailing, (Point{114, 9.75}));

    view->pointerEnteredRow(layout.rows[0].id, {36, 30});
    // Two seconds let the growth settle. The icon is then 53.68 high with its lower side still at
    // 59.75, so its top is near 6.07, inside the spacer that runs from 0 to 8.
    mac.loop().advance(2);
    layout = view->layout(size, now());
    const Rect grown = layout.rows[0].cell->iconFrame;
    EXPECT_NEAR(grown.height(), 44 * 1.22, 1e-3);
    EXPECT_NEAR(grown.maxY(), 59.75, 1e-3); // the side toward the screen edge stays put
    EXPECT_NEAR(grown.midX(), 36, 1e-3);
    // The hovered row is raised so that its grown icon is drawn over its neighbours.
    EXPECT_EQ(layout.rows[0].zIndex, 1);
    EXPECT_EQ(layout.rows[1].zIndex, 0);

    view->rowClicked(layout.rows[2].id, false);
    // A sixth of a second into the bounce the icon is 13.73 points higher than at rest, at about y
    // 2.02, and stays inside the view.
    mac.loop().advance(1.0 / 6);
    const Rect hop = view->layout(size, now()).rows[2].cell->iconFrame;
    EXPECT_NEAR(hop.minY(), 15.75 - 13.73, 0.01);
    EXPECT_TRUE(view->layout(size, now()).isAnimating);

    view->setDropTargetRow(layout.rows[1].id);
    const auto ring = view->layout(size, now()).rows[1].dropRing;
    ASSERT_TRUE(ring.has_value());
    // The ring's corners follow the icon size: 44 × 0.28 = 12.32.
    EXPECT_NEAR(ring->cornerRadius, 44 * 0.28, 1e-9);
}

// The dot of S = 44 sits in Rect(34.25, 62.75, 3.5, 3.5): it grows from its centre while it fades in
// when the application starts and shrinks back while it fades out when it quits.
TEST_F(DorezOrozViewTest, RunningDotScalesAndFadesInAndOutUnlessMotionIsReduced) {
    auto dock = addDock();
    auto view = makeView(dock);
    const Size size = panelSize(*view);
    const auto dot = [&] { return view->layout(size, now()).rows[0].cell; };
    EXPECT_FALSE(dot()->runningDot.has_value());

    launch(1, "Mail");
    view = makeView(dock);
    // The animation starts with this first layout of the new view, where the dot still has no size
    // and is therefore left out.
    EXPECT_FALSE(dot()->runningDot.has_value());
    mac.loop().advance(0.1);
    auto halfway = *dot();
    ASSERT_TRUE(halfway.runningDot.has_value());
    EXPECT_LT(halfway.runningDot->size.width, 3.5);
    EXPECT_DOUBLE_EQ(halfway.runningDot->midX(), 36);
    EXPECT_DOUBLE_EQ(halfway.runningDot->midY(), 64.5);
    // Size and opacity are driven by the same progress, so their fractions agree at every moment
    // of the fade.
    EXPECT_DOUBLE_EQ(halfway.runningDot->size.width / 3.5, halfway.runningDotOpacity);
    EXPECT_GT(halfway.runningDotOpacity, 0);
    EXPECT_TRUE(view->layout(size, now()).isAnimating);
    // Frame to frame only the dot changes, so only its pixels are drawn again; a hovered row
    // changes more.
    const auto before = view->layout(size, now()).rows[0];
    mac.loop().advance(0.016);
    const auto after = view->layout(size, now()).rows[0];
    EXPECT_TRUE(before.differsOnlyInRunningDot(after));
    // A row compared with itself has no difference, not even in its dot, so there is nothing to
    // redraw and the answer is no.
    EXPECT_FALSE(after.differsOnlyInRunningDot(after));
    // While nothing else moves, a frame is the last one with its dots stepped, to the dot's end:
    // the ease's last eighth moves the dot by less than an alpha step, so it is over, drawn whole.
    DockBarLayout stepped = view->layout(size, now());
    EXPECT_FALSE(stepped.movesBesidesRunningDots);
    // 0.116 seconds have passed already. The steps lead to 0.166, then to 85 % of the 0.35-second
    // ease, then to 88 %. That last one is past seven eighths, so the dot is drawn whole and the
    // animation is over.
    for (const double frame : {0.05, 0.35 * 0.85 - 0.166, 0.35 * 0.03}) {
        EXPECT_TRUE(stepped.isAnimating);
        mac.loop().advance(frame);
        view->stepRunningDots(stepped, now());
        // Stepping the dots must give exactly what a full layout would, or the cheaper frames
        // would drift away from the real ones.
        EXPECT_EQ(stepped, view->layout(size, now()));
    }
    EXPECT_EQ(dot()->runningDot, Rect(34.25, 62.75, 3.5, 3.5));
    EXPECT_EQ(dot()->runningDotOpacity, 1);
    EXPECT_FALSE(stepped.isAnimating);
    view->pointerEnteredRow(after.id, {});
    EXPECT_FALSE(after.differsOnlyInRunningDot(view->layout(size, now()).rows[0]));
    // With an icon growing, stepping the dots no longer yields a correct frame, and this flag
    // calls for a full layout.
    EXPECT_TRUE(view->layout(size, now()).movesBesidesRunningDots);
    view->pointerExitedRow(after.id);
    mac.loop().advance(0.3);

    mac.workspace().quit(1);
    mac.loop().runPending();
    view = makeView(dock);
    // On quitting the dot begins whole and shrinks from there; a new view must not remove it at
    // once.
    EXPECT_EQ(dot()->runningDot, Rect(34.25, 62.75, 3.5, 3.5));
    mac.loop().advance(0.1);
    EXPECT_LT(dot()->runningDotOpacity, 1);
    mac.loop().advance(0.3);
    EXPECT_FALSE(dot()->runningDot.has_value());

    mac.accessibilityDisplay().reduceMotion = true;
    launch(2, "Mail");
    view = makeView(dock);
    // With reduced motion the dot is whole in the very first layout, with no time having passed.
    EXPECT_EQ(dot()->runningDot, Rect(34.25, 62.75, 3.5, 3.5));
}

// The edits hold a dock's id and name, not its items, and read the registry at every call. That is
// why a change made in between survives, and why a dock that has left the registry gets a log
// entry instead of coming back.
TEST_F(DorezOrozViewTest, ItemEditsReadTheRegistryAndLog) {
    auto dock = addDock({.name = "Work"});
    const DockItemEdits edits(registry, dock.id(), dock.name);
    // Changed elsewhere after the edits were made: each edit keeps that change.
    auto renamed = dock;
    renamed.items.pop_back();
    registry.updateDock(renamed);

    edits.appendItem(DockItem(DockItem::Kind::separator(), {}, {}));
    edits.appendItem(DockItem(DockItem::Kind::separator(), {}, {}));
    // Two items are left after the change made elsewhere, and two separators are added. An append
    // working from the dock as it was at first would have brought the third item back.
    EXPECT_EQ(stored(dock.id()).items.size(), 4u);

    auto changed = dock.items[0];
    changed.badgeCount = 3;
    edits.replacePinnedItem(changed);
    EXPECT_EQ(stored(dock.id()).items[0].badgeCount, 3);
    // Replacing goes by the item's id; one the dock does not hold is neither added nor put in
    // another's place.
    edits.replacePinnedItem(appItem("Unknown"));
    EXPECT_EQ(stored(dock.id()).items.size(), 4u);

    auto twice = stored(dock.id());
    // The same id twice makes five items. Removing it takes both entries away, leaving three, and
    // is logged a single time.
    twice.items.push_back(twice.items[0]);
    registry.updateDock(twice);
    edits.removePinnedItem(dock.items[0].id());
    EXPECT_EQ(stored(dock.id()).items.size(), 3u);
    EXPECT_EQ(mac.log().count("Removed item from dock 'Work'.", "dock"), 1u);
    const Date before = stored(dock.id()).modifiedAt;
    // Moves the clock on, since otherwise both writes would carry the same time and the comparison
    // could not tell them apart.
    mac.loop().advance(1);
    edits.removePinnedItem(Uuid::random()); // nothing matches: written all the same
    EXPECT_GT(stored(dock.id()).modifiedAt, before);

    registry.removeDock(dock.id());
    edits.appendItem(appItem("Mail"));
    edits.removePinnedItem(dock.items[1].id());
    edits.replacePinnedItem(dock.items[1]);
    const std::string id = dock.id().uuidString();
    EXPECT_TRUE(mac.log().contains("Cannot append item — dock " + id + " missing from registry.", "dock"));
    EXPECT_TRUE(mac.log().contains("Cannot remove item — dock " + id + " missing from registry.", "dock"));
    EXPECT_TRUE(registry.docks->empty());
}

} // namespace

namespace {

// Follows a widget from its row in the layout to a host view and on to the content, whose changes
// are written to the registry. The shelf has to add to the item as stored now, not as it was when
// its view was built.
TEST_F(DorezOrozViewTest, WidgetRowsGetAHostOnATileCentredInTheirSlotThatSavesIntoTheDock) {
    using Format = DockWidget::ClockConfiguration::Format;
    const auto dock = addDock({.items = {widgetItem(DockWidget::clock({Format::digital24, true, true, {}})),
                                         widgetItem(DockWidget::shelf()), appItem("Mail")}});
    auto view = makeView(dock);
    const DockBarLayout layout = view->layout(panelSize(*view), now());
    const double s = dock.style.resolvedIconSize();
    ASSERT_TRUE(layout.rows[0].widgetTile);
    EXPECT_EQ(layout.rows[0].widgetTile->size, (Size{2.0 * s, s})) << "24-hour with seconds: two cells";
    // The tile is centred in its row's slot rather than filling it, so its size follows from the
    // icon size and the widget alone.
    EXPECT_EQ(layout.rows[0].widgetTile->center(), layout.rows[0].frame.center());
    EXPECT_FALSE(layout.rows[2].widgetTile) << "an application row has a cell, not a tile";

    view->pointerEnteredRow(layout.rows[1].id, {100, 30});
    const DockBarLayout hovered = view->layout(panelSize(*view), now());
    const DockWidgetView shelf = view->widgetView(hovered.rows[1]);
    EXPECT_TRUE(shelf.isHovered);
    EXPECT_EQ(shelf.edge, dock.dockEdge);
    EXPECT_EQ(shelf.item, dock.items[1]);

    // A file staged elsewhere after the view was built stays when the shelf stages another one.
    auto changed = stored(dock.id());
    changed.items[1].children = {DockItem(DockItem::Kind::file(Url::fileUrl("/tmp/a.txt")), {}, {})};
    registry.updateDock(changed);
    // The content owns the shelf view, so it has to outlive the reference taken from it below.
    auto content = shelf.widgetContent(view->widgetEnvironment());
    auto& shelfView = *std::get<std::unique_ptr<ShelfWidgetView>>(content);
    shelfView.append({Url::fileUrl("/tmp/b.txt")});
    // Refers to the list inside the registry, so it is read here, before the next update replaces
    // the dock.
    const auto& children = stored(dock.id()).items[1].children;
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1].fileURL(), Url::fileUrl("/tmp/b.txt"));

    // Gone from the dock: the change is dropped.
    auto removed = stored(dock.id());
    removed.items.erase(removed.items.begin() + 1);
    registry.updateDock(removed);
    shelfView.append({Url::fileUrl("/tmp/c.txt")});
    // Three items less the removed shelf make two: the late change must not put the shelf back
    // into the dock.
    EXPECT_EQ(stored(dock.id()).items.size(), 2u);
}

} // namespace

namespace {

// Tests motion by passing the moment to the layout instead of running the loop. What moves, and
// since when, is kept in the shared state.
class DockBarMotionTest : public DorezOrozViewTest {
protected:
    // A layout is not a pure query: it compares the rows with those laid out last and starts
    // motion when they differ. The calls in a test therefore have to be made in order of time, the
    // first of them setting the baseline.
    DockBarLayout layoutAt(const DockConfiguration& dock, double seconds) {
        auto view = makeView(dock);
        return view->layout(panelSize(*view), start.addingTimeInterval(seconds));
    }
    // Takes the dock by value and returns the shorter one, so the caller keeps the full dock to
    // bring back later.
    DockConfiguration without(DockConfiguration dock, std::size_t index) {
        dock.items.erase(dock.items.begin() + static_cast<std::ptrdiff_t>(index));
        registry.updateDock(dock);
        return dock;
    }

    Date start = now();
    // Moments are seconds since a distant epoch: differences of them keep a few microseconds.
    static constexpr double precision = 1e-3;
};

// A change of the list starts from what was on screen. With 44-point icons 6 apart one step is 50,
// so the row that moves into first place begins with an offset of 50 and slides to 0.
TEST_F(DockBarMotionTest, RowsThatStaySlideOnTheRowsSpringAndNewRowsFadeIn) {
    const auto dock = addDock();
    const DockBarLayout before = layoutAt(dock, 0);
    // The first layout has nothing to compare with, so a dock appears at rest.
    EXPECT_FALSE(before.isAnimating);
    const double step = before.rows[1].frame.minX() - before.rows[0].frame.minX();

    // The first row goes: the two others start where they were and slide one step back.
    const auto shorter = without(dock, 0);
    const DockBarLayout removed = layoutAt(shorter, 0);
    ASSERT_EQ(removed.rows.size(), 2u);
    EXPECT_TRUE(removed.isAnimating);
    EXPECT_DOUBLE_EQ(removed.rows[0].offset.width, step);
    const DockBarLayout midway = layoutAt(shorter, 0.1);
    EXPECT_NEAR(midway.rows[0].offset.width, DockBarMotion::rowsSpring.value(step, 0, 0.1), precision);
    EXPECT_LT(midway.rows[0].offset.width, step);
    const DockBarLayout rested = layoutAt(shorter, 2);
    EXPECT_FALSE(rested.isAnimating);
    EXPECT_EQ(rested.rows[0].offset, (Size{0, 0}));

    // The row comes back in front: it fades in where it belongs, the others slide back.
    registry.updateDock(dock);
    const DockBarLayout added = layoutAt(dock, 2);
    EXPECT_EQ(added.rows[0].opacity, 0);
    EXPECT_EQ(added.rows[0].offset, (Size{0, 0}));
    // The rows that stay have moved one step along, so they start one step behind, at -50, and
    // catch up.
    EXPECT_NEAR(added.rows[1].offset.width, -step, precision);
    EXPECT_NEAR(layoutAt(dock, 2.1).rows[0].opacity, DockBarMotion::rowsSpring.value(0, 1, 0.1), precision);
    EXPECT_EQ(layoutAt(dock, 4).rows[0].opacity, 1);

    // Moving a row is a change of the list too; relaying out the same list is not.
    auto reordered = dock;
    std::swap(reordered.items[0], reordered.items[1]);
    registry.updateDock(reordered);
    // The item now in front came from one step farther along, so it slides back from there; it was
    // in the list before and does not fade in.
    EXPECT_NEAR(layoutAt(reordered, 4).rows[0].offset.width, step, precision);
    EXPECT_FALSE(layoutAt(reordered, 6).isAnimating);
    // Asked twice on purpose: had the first layout of the unchanged list restarted anything, the
    // second would still be moving.
    EXPECT_FALSE(layoutAt(reordered, 6).isAnimating);
}

// Rows are chosen by where they are drawn during the motion, not by where they end. The moved row
// both starts and ends out of view, so going by its final place would leave it out while it
// crosses.
TEST_F(DockBarMotionTest, ARowMovedAcrossALongBarIsLaidOutWhileItPassesThroughTheView) {
    auto dock = dockOf(100);
    const auto layoutIn = [&](const DockConfiguration& d, double seconds) {
        auto view = makeView(d);
        return view->layout(alongBar(panelSize(*view), *view, 1000), start.addingTimeInterval(seconds));
    };
    // The pointer refers into the layout passed in, so callers keep that layout in a variable for
    // as long as they use it.
    const auto rowOf = [](const DockBarLayout& layout, const std::string& id) {
        const auto it = std::find_if(layout.rows.begin(), layout.rows.end(),
                                     [&](const DockBarLayout::Row& row) { return row.id == id; });
        return it == layout.rows.end() ? nullptr : &*it;
    };
    const std::string moved = dock.items.back().id().uuidString();
    // Its result is not needed; it records the order from which the rows then move.
    layoutIn(dock, 0);

    // The last item goes to the front: from beyond the view's end to beyond its start.
    std::rotate(dock.items.rbegin(), dock.items.rbegin() + 1, dock.items.rend());
    const DockBarLayout first = layoutIn(dock, 0);
    EXPECT_TRUE(first.isAnimating);
    EXPECT_EQ(rowOf(first, moved), nullptr);
    bool passed = false;
    for (double t = 0.01; t < 1; t += 0.01) {
        const DockBarLayout frame = layoutIn(dock, t);
        if (const auto* row = rowOf(frame, moved)) {
            passed = true;
            // The frame is the row's final place and the offset what is left of its way, so their
            // sum is where it is drawn now. It may be at most 150 points outside the view of 1000.
            const double drawn = row->frame.midX() + row->offset.width;
            EXPECT_GT(drawn, -150);
            EXPECT_LT(drawn, 1150);
        }
        // The rows in view came one step along from where they were.
        EXPECT_LE(frame.rows.size(), 26u);
    }
    EXPECT_TRUE(passed);
    const DockBarLayout rested = layoutIn(dock, 4);
    EXPECT_FALSE(rested.isAnimating);
    EXPECT_EQ(rowOf(rested, moved), nullptr);
}

// Switching between button and bar fades the new content in from 0 on a spring of its own. In the
// other direction the rows keep their places, because the list remembered from before the collapse
// is still the same.
TEST_F(DockBarMotionTest, CollapsingAndExpandingFadeTheNewContentInOnTheCollapseSpring) {
    DockBehavior behavior;
    behavior.collapseMode = DockBehavior::CollapseMode::collapsed;
    presentation.isExpanded = true;
    const auto dock = addDock({.behavior = behavior});
    EXPECT_EQ(layoutAt(dock, 0).contentOpacity, 1);

    presentation.isExpanded = false;
    const DockBarLayout collapsed = layoutAt(dock, 0);
    ASSERT_TRUE(collapsed.collapseButton);
    EXPECT_EQ(collapsed.contentOpacity, 0);
    EXPECT_TRUE(collapsed.isAnimating);
    EXPECT_NEAR(layoutAt(dock, 0.05).contentOpacity, DockBarMotion::collapseSpring.value(0, 1, 0.05),
                precision);
    EXPECT_EQ(layoutAt(dock, 2).contentOpacity, 1);
    EXPECT_FALSE(layoutAt(dock, 2).isAnimating);

    presentation.isExpanded = true;
    const DockBarLayout expanded = layoutAt(dock, 2);
    EXPECT_EQ(expanded.contentOpacity, 0);
    EXPECT_EQ(expanded.rows[0].opacity, 0) << "the rows fade in with the bar";
    EXPECT_EQ(expanded.rows[0].offset, (Size{0, 0})) << "the same rows as before collapsing: nothing slides";
}

// The changes that fade or slide in the two tests above, a removed row and a collapse, are at
// their end in the first layout, and no further frame is asked for.
TEST_F(DockBarMotionTest, ReduceMotionShowsEveryChangeAtOnce) {
    mac.accessibilityDisplay().reduceMotion = true;
    DockBehavior behavior;
    behavior.collapseMode = DockBehavior::CollapseMode::collapsed;
    presentation.isExpanded = true;
    const auto dock = addDock({.behavior = behavior});
    layoutAt(dock, 0);
    const DockBarLayout removed = layoutAt(without(dock, 0), 0);
    EXPECT_FALSE(removed.isAnimating);
    EXPECT_EQ(removed.rows[0].offset, (Size{0, 0}));
    presentation.isExpanded = false;
    const DockBarLayout collapsed = layoutAt(dock, 0);
    EXPECT_EQ(collapsed.contentOpacity, 1);
    EXPECT_FALSE(collapsed.isAnimating);
}

// The panel is 74 wide: the 66 points of the bar and 8 of spacer. The empty state's 108 points in
// a horizontal dock would not fit, so here it takes the bar's width and still stays at least one
// icon high.
TEST_F(DorezOrozViewTest, AVerticalEmptyDockKeepsItsSizeAndItsEmptyStateFitsInsideTheBar) {
    DockConfiguration empty(DockConfiguration::Parameters{.dockEdge = DockEdge::left});
    registry.addDock(empty);
    auto view = makeView(empty);
    const Size size = panelSize(*view);
    EXPECT_EQ(size, (Size{74, 85}));
    const DockBarLayout layout = view->layout(size, now());
    ASSERT_TRUE(layout.emptyState);
    const Rect frame = layout.emptyState->frame;
    EXPECT_EQ(frame.width(), layout.barFrame.width());
    EXPECT_GE(frame.height(), empty.style.resolvedIconSize());
    EXPECT_TRUE(layout.barFrame.contains(frame));
}

// A cell's ring goes round its 44-point icon and not the 50-point slot, which includes room for
// the dot. A widget has no cell, so its tile is used instead.
TEST_F(DorezOrozViewTest, ARowsDropRingGoesRoundTheIconOrTheWidgetsTile) {
    const auto dock = addDock({.items = {appItem("Mail"), widgetItem(DockWidget::shelf())}});
    auto view = makeView(dock);
    for (const std::size_t index : {0u, 1u}) {
        view->setDropTargetRow(view->displayRows()[index].id());
        const DockBarLayout layout = view->layout(panelSize(*view), now());
        const auto& row = layout.rows[index];
        ASSERT_TRUE(row.dropRing);
        EXPECT_EQ(row.dropRingFrame, row.cell ? row.cell->blockFrame : row.widgetTile.value());
        EXPECT_NE(row.dropRingFrame, row.frame) << "never the whole slot";
    }
}

// The setting is read whenever a host is made: the same view and the same row give a host without
// motion as soon as it is switched on. The host hands it on to the shelf, whose highlight then
// takes no time.
TEST_F(DorezOrozViewTest, ReduceMotionReachesTheWidgetsAndTheShelf) {
    const auto dock = addDock({.items = {widgetItem(DockWidget::shelf())}});
    auto view = makeView(dock);
    const auto row = view->layout(panelSize(*view), now()).rows[0];
    EXPECT_FALSE(view->widgetView(row).reduceMotion);
    mac.accessibilityDisplay().reduceMotion = true;
    const DockWidgetView host = view->widgetView(row);
    EXPECT_TRUE(host.reduceMotion);
    EXPECT_EQ(host.hoverHighlight().animationDuration, 0);
    auto content = host.widgetContent(view->widgetEnvironment());
    EXPECT_EQ(std::get<std::unique_ptr<ShelfWidgetView>>(content)->highlightAnimationDuration(), 0);
}

} // namespace
