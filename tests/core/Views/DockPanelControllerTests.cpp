/*
 * Tests the controller that owns a dock's panel, using simulated panels, displays and
 * applications. show() creates the panel and places it; after that update() with a changed record,
 * relayout(), refreshDesktopVisibility() and changes of the presentation's expansion move it,
 * resize it or order it in and out. A test edits its own record and hands it over, while what a
 * drag saves goes to the registry. Frames have y growing upward. The second fixture adds mouse
 * events for dragging a floating dock, which are handled when the loop runs.
 */
#include "DockPanelFixture.hpp"
#include "Views/DockItemEdits.hpp"
#include "Views/DockPanelController.hpp"
#include "Views/DorezOrozView.hpp"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::testing;

namespace {

using Type = DockPanel::LeftMouseEvent::Type;

class DockPanelControllerTest : public DockPanelFixture {
protected:
    std::unique_ptr<DockPanelController> controllerFor(const DockConfiguration& dock) {
        return std::make_unique<DockPanelController>(dock, registry, runningApps, systemDock, services());
    }
    // panel() is null until show() has made one and again after close(), so this may be called
    // only in between. The cast is unchecked and relies on the services handing out SimDockPanels.
    static SimDockPanel& simPanel(const DockPanelController& c) {
        return static_cast<SimDockPanel&>(*c.panel());
    }
};

// Three 44-point icons 6 apart with 14 at both ends: 172 long; the bar is 66 thick (icon, running
// dot strip, 8 on both sides) plus 8 for the magnified icon (1.22 × 44 grows 9.68, of which 85 %
// reaches past the bar). Vertically each cell is 57 long (icon, 7 of air, dot strip): 211.
TEST_F(DockPanelControllerTest, PlacesThePanelOnItsEdgeOrAtItsFloatingAnchor) {
    struct Case {
        const char* name;
        DockEdge edge;
        bool floating;
        std::optional<NormalizedPoint> anchor;
        Rect expected;
    };
    // The frames follow from a usable area 1440 wide and 875 high. Bottom: x = (1440 - 172) / 2 =
    // 634, 8 points above the edge. Top: y = 875 - 8 - 74 = 793. Left: y = (875 - 211) / 2 = 332.
    // The corner anchor would centre the dock on the corner, so it is pushed back to x = 1440 -
    // 172 = 1268 and y = 0.
    const Case cases[] = {
        {"bottom", DockEdge::bottom, false, std::nullopt, {634, 8, 172, 74}},
        {"top", DockEdge::top, false, std::nullopt, {634, 793, 172, 74}},
        {"left", DockEdge::left, false, std::nullopt, {8, 332, 74, 211}},
        {"right", DockEdge::right, false, std::nullopt, {1358, 332, 74, 211}},
        {"floating without anchor: centred", DockEdge::bottom, true, std::nullopt, {634, 400.5, 172, 74}},
        {"floating anchor in a corner: clamped",
         DockEdge::bottom,
         true,
         NormalizedPoint(1, 0),
         {1268, 0, 172, 74}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = controllerFor(
            addDock({.dockEdge = c.edge, .isFloating = c.floating, .floatingAnchor = c.anchor}));
        EXPECT_EQ(controller->panel(), nullptr);
        controller->show();
        const SimDockPanel& panel = simPanel(*controller);
        EXPECT_EQ(panel.frame(), c.expected);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.level(), 24);
        EXPECT_NE(panel.rootView(), nullptr);
    }
}

TEST_F(DockPanelControllerTest, CollapsedDockIsAButtonUntilExpandedAndResizesWithAnAnimation) {
    DockBehavior behavior;
    behavior.collapseMode = DockBehavior::CollapseMode::collapsed;
    auto controller = controllerFor(addDock({.behavior = behavior}));
    controller->show();
    SimDockPanel& panel = simPanel(*controller);
    // The button is a square as thick as the bar, centred: (1440 - 66) / 2 = 687. The extra 8 for
    // magnified icons is left out.
    EXPECT_EQ(panel.frame(), Rect(687, 8, 66, 66));

    controller->presentation().expand();
    EXPECT_EQ(panel.frame(), Rect(634, 8, 172, 74));
    EXPECT_TRUE(panel.moves().back().animate);
    EXPECT_DOUBLE_EQ(panel.moves().back().duration, 0.2);

    // A write of the value already there must not start another resize, which would be recorded as
    // a further move.
    const auto movesBefore = panel.moves().size();
    controller->presentation().isExpanded = true; // unchanged: not followed
    EXPECT_EQ(panel.moves().size(), movesBefore);

    controller->presentation().collapse();
    EXPECT_EQ(panel.frame(), Rect(687, 8, 66, 66));
    EXPECT_TRUE(panel.moves().back().animate);
}

TEST_F(DockPanelControllerTest, HoveringTheCollapsedButtonGrowsThePanelBeforeTheViewDrawsAgain) {
    DockBehavior behavior;
    behavior.collapseMode = DockBehavior::CollapseMode::collapsed;
    auto controller = controllerFor(addDock({.behavior = behavior}));
    controller->show();
    SimDockPanel& panel = simPanel(*controller);
    // Filled in from inside the redraw callback, so it holds the frame the panel had when the view
    // asked to be drawn; a resize coming after the redraw would leave the old size here.
    Rect frameAtRedraw;
    panel.rootView()->state()->setNeedsDisplayHandler([&] { frameAtRedraw = panel.frame(); });
    panel.rootView()->handleCollapseHover(true);
    EXPECT_EQ(frameAtRedraw, Rect(634, 8, 172, 74));
    EXPECT_FALSE(panel.rootView()->layout(panel.frame().size, mac.scheduler().now()).collapseButton);
    panel.rootView()->handleCollapseHover(false);
    EXPECT_EQ(frameAtRedraw, Rect(687, 8, 66, 66));
}

TEST_F(DockPanelControllerTest, DockThatDoesNotCollapseIgnoresExpansion) {
    auto controller = controllerFor(addDock());
    controller->show();
    SimDockPanel& panel = simPanel(*controller);
    const auto movesBefore = panel.moves().size();
    controller->presentation().collapse();
    controller->presentation().expand();
    EXPECT_EQ(panel.moves().size(), movesBefore);
    EXPECT_EQ(panel.frame().size, (Size{172, 74}));
}

TEST_F(DockPanelControllerTest, NewRecordResetsExpansionOnlyWhenTheCollapseModeChanges) {
    using Mode = DockBehavior::CollapseMode;
    struct Case {
        Mode from;
        Mode to;
        bool expandedBefore;
        bool expandedAfter;
    };
    // Turning collapsing on starts collapsed and turning it off starts expanded. With the mode
    // unchanged the value is kept, even the false of the last case, so that some other edit to the
    // record does not fold or unfold a dock in use.
    const Case cases[] = {
        {Mode::off, Mode::collapsed, true, false},
        {Mode::collapsed, Mode::off, false, true},
        {Mode::collapsed, Mode::collapsed, true, true},
        {Mode::off, Mode::off, false, false},
    };
    for (const auto& c : cases) {
        DockBehavior behavior;
        behavior.collapseMode = c.from;
        auto dock = addDock({.behavior = behavior});
        auto controller = controllerFor(dock);
        controller->presentation().isExpanded = c.expandedBefore;
        dock.behavior.collapseMode = c.to;
        controller->update(dock);
        EXPECT_EQ(*controller->presentation().isExpanded, c.expandedAfter);
    }
}

TEST_F(DockPanelControllerTest, CollectionBehaviourFollowsSpacesAndFullScreenSettings) {
    using Visibility = DockBehavior::FullScreenVisibility;
    struct Case {
        bool allSpaces;
        Visibility fullScreen;
        std::uint32_t raw;
    };
    // The low digit is 1 with showOnAllSpaces and 2 without, alwaysVisible adds 0x100, and 0x40050
    // is common to all four.
    const Case cases[] = {
        {true, Visibility::hide, 0x40051},
        {false, Visibility::hide, 0x40052},
        {true, Visibility::alwaysVisible, 0x40151},
        {false, Visibility::alwaysVisible, 0x40152},
    };
    for (const auto& c : cases) {
        DockBehavior behavior;
        behavior.fullScreenVisibility = c.fullScreen;
        auto controller = controllerFor(addDock({.showOnAllSpaces = c.allSpaces, .behavior = behavior}));
        controller->show();
        EXPECT_EQ(simPanel(*controller).collectionBehavior().rawValue, c.raw);
    }

    auto dock = addDock();
    auto controller = controllerFor(dock);
    controller->show();
    dock.showOnAllSpaces = false;
    controller->update(dock);
    EXPECT_EQ(simPanel(*controller).collectionBehavior().rawValue, 0x40052u);
}

TEST_F(DockPanelControllerTest, PanelLeavesForAFullScreenWindowAndComesBackWithoutIt) {
    auto controller = controllerFor(addDock());
    controller->show();
    SimDockPanel& panel = simPanel(*controller);

    // The flag stands for what the controller is told about the desktop; the test lets it take
    // effect through refreshDesktopVisibility().
    fullScreen = true;
    controller->refreshDesktopVisibility();
    EXPECT_FALSE(panel.isVisible());
    controller->relayout(); // a layout does not bring it back while the window is there
    EXPECT_FALSE(panel.isVisible());

    fullScreen = false;
    controller->refreshDesktopVisibility();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.frame(), Rect(634, 8, 172, 74));
}

// Popovers opened from the dock close when it is ordered out or goes to another edge or display.
// While it stays on its edge and display they stay, and follow their anchors: a dock showing
// running applications grows and shrinks as they start and quit, under the popover in use.
TEST_F(DockPanelControllerTest, PopoversCloseWhenTheDockLeavesOrChangesEdgeOrDisplayButNotWhenItGrows) {
    auto screens = mac.screens().screens();
    screens.push_back(SimScreens::makeScreen(2, {1440, 0, 1280, 800}));
    // The second display lies directly to the right of the first, so a frame with x from 1440 on
    // is on it; its identifier below is display-2.
    mac.screens().setScreens(screens);
    mac.loop().advance(1);
    auto dock = addDock({.showUnpinnedRunningApps = true});
    auto controller = controllerFor(dock);
    controller->show();
    SimDockPanel& panel = simPanel(*controller);
    controller->relayout();
    controller->update(dock);
    controller->refreshDesktopVisibility();
    const Rect before = panel.frame();

    mac.workspace().launch(runningApp(31, "Maps"));
    mac.loop().advance(1);
    controller->update(dock);
    ASSERT_GT(panel.frame().width(), before.width()) << "an application started";
    // The pinned item is added while Maps runs and stays after it quits, so the dock changes size
    // in both directions while its edge and display stay the same.
    dock.items.push_back(appItem("Music"));
    controller->update(dock);
    mac.workspace().quit(31);
    mac.loop().advance(1);
    controller->update(dock);
    EXPECT_EQ(panel.popoverClosings(), 0) << "the dock grew and shrank on its edge";

    // The closings add up from here on: each of the four causes below adds one, and coming back
    // from the full-screen window adds none.
    dock.dockEdge = DockEdge::left;
    controller->update(dock);
    EXPECT_EQ(panel.popoverClosings(), 1) << "moved to another edge";
    dock.screenUUID = "display-2";
    controller->update(dock);
    EXPECT_EQ(panel.popoverClosings(), 2) << "moved to another display";
    ASSERT_GE(panel.frame().minX(), 1440);
    fullScreen = true;
    controller->refreshDesktopVisibility();
    EXPECT_EQ(panel.popoverClosings(), 3) << "ordered out for a full-screen window";
    fullScreen = false;
    controller->refreshDesktopVisibility();
    controller->hide();
    EXPECT_EQ(panel.popoverClosings(), 4) << "ordered out";
}

TEST_F(DockPanelControllerTest, AlwaysVisibleDockStaysOverFullScreenWindows) {
    DockBehavior behavior;
    behavior.fullScreenVisibility = DockBehavior::FullScreenVisibility::alwaysVisible;
    auto controller = controllerFor(addDock({.behavior = behavior}));
    controller->show();
    fullScreen = true;
    controller->refreshDesktopVisibility();
    EXPECT_TRUE(simPanel(*controller).isVisible());
}

TEST_F(DockPanelControllerTest, PanelCreatedOverAFullScreenWindowLeavesAtTheNextCheck) {
    fullScreen = true;
    auto controller = controllerFor(addDock());
    controller->show();
    SimDockPanel& panel = simPanel(*controller);
    // The first show() puts the panel on the screen regardless of the window, and the check then
    // takes it away. Once the controller knows of the window, a second show() leaves the panel
    // hidden.
    EXPECT_TRUE(panel.isVisible());
    controller->refreshDesktopVisibility();
    EXPECT_FALSE(panel.isVisible());
    controller->show();
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(DockPanelControllerTest, AutoHidingDockHandsOverToAutoHideAndBack) {
    DockBehavior behavior;
    behavior.autoHide = true;
    auto dock = addDock({.behavior = behavior});
    auto controller = controllerFor(dock);
    controller->show();
    SimDockPanel& panel = simPanel(*controller);
    const Rect rest(634, 8, 172, 74);
    ASSERT_TRUE(controller->hasAutoHideController());
    EXPECT_EQ(panel.frame(), rest);

    // Over a full-screen window it slides out at once, past the display's bottom edge.
    fullScreen = true;
    controller->refreshDesktopVisibility();
    // The whole dock is off the display: its top is at -78 + 74 = -4, 4 points below the bottom
    // edge.
    EXPECT_EQ(panel.frame(), Rect(634, -78, 172, 74));
    EXPECT_TRUE(panel.moves().back().animate);

    // On the desktop that keeps docks shown it comes back.
    fullScreen = false;
    keepVisible = true;
    controller->refreshDesktopVisibility();
    EXPECT_EQ(panel.frame(), rest);

    // The same record handed again (the pool does at every application switch) leaves a hidden
    // dock hidden, never showing it at its rest frame; a changed record starts auto-hide afresh.
    keepVisible = false;
    controller->refreshDesktopVisibility();
    fullScreen = true;
    controller->refreshDesktopVisibility();
    // Cleared without a refresh, so that the following update() is the only thing that could bring
    // the dock back.
    fullScreen = false;
    const Rect hidden(634, -78, 172, 74);
    const auto movesWhileHidden = panel.moves().size();
    controller->update(dock);
    EXPECT_EQ(panel.frame(), hidden);
    // Checking the final frame is not enough, as a brief move to the rest frame would be visible.
    // The starting place is kept as a count because moves added by update() may invalidate an
    // iterator taken earlier.
    for (auto move = panel.moves().begin() + static_cast<std::ptrdiff_t>(movesWhileHidden);
         move != panel.moves().end(); ++move) {
        EXPECT_EQ(move->frame, hidden);
    }
    dock.name = "Renamed";
    controller->update(dock);
    EXPECT_EQ(panel.frame(), rest);

    dock.behavior.autoHide = false;
    controller->update(dock);
    EXPECT_FALSE(controller->hasAutoHideController());
    EXPECT_EQ(panel.frame(), rest);
    EXPECT_TRUE(panel.isVisible());
}

TEST_F(DockPanelControllerTest, HideOrdersOutAndCloseDropsThePanel) {
    auto controller = controllerFor(addDock());
    controller->show();
    // The test holds its own reference, so that the panel can still be looked at after close() has
    // made the controller let go of it.
    auto panel = std::static_pointer_cast<SimDockPanel>(controller->panel());
    controller->hide();
    EXPECT_FALSE(panel->isVisible());
    controller->close();
    EXPECT_TRUE(panel->isClosed());
    EXPECT_EQ(controller->panel(), nullptr);
    controller->relayout(); // nothing to lay out
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(DockPanelControllerTest, DisplayChoiceFallsBackToTheMainDisplayAndNoDisplayMeansNoPanel) {
    auto controller = controllerFor(addDock({.screenUUID = "display-9"}));
    EXPECT_EQ(controller->screenForPanel(), screen());
    controller->show();
    EXPECT_EQ(simPanel(*controller).frame(), Rect(634, 8, 172, 74));

    mac.screens().setScreens({});
    auto orphan = controllerFor(addDock());
    orphan->show();
    EXPECT_EQ(orphan->panel(), nullptr);
    // The one panel is the first controller's; for the orphan none was made at all.
    EXPECT_TRUE(panels.made().size() == 1);
}

TEST_F(DockPanelControllerTest, LogsShowingAndCreatingThePanel) {
    auto controller = controllerFor(addDock({.name = "Work", .isFloating = true}));
    controller->show();
    EXPECT_TRUE(mac.log().contains("Panel created for dock 'Work' — floating.", "dock"));
    EXPECT_TRUE(mac.log().contains("Panel shown for dock: Work.", "dock"));
    EXPECT_EQ(controller->placementDescription(), "floating");
}

// Starts each test with a floating dock already shown at the centre, its record, controller and
// panel kept at hand. The record here is the test's own copy and does not follow what a drag
// saves.
class FloatingDragTest : public DockPanelControllerTest {
protected:
    void SetUp() override {
        dock = addDock({.isFloating = true});
        controller = controllerFor(dock);
        controller->show();
        panel = std::static_pointer_cast<SimDockPanel>(controller->panel());
    }
    void send(Type type, Point pointer, bool inPanel = true) {
        // The pointer is put in the same place as the event before the loop runs, so the two
        // agree; the test for late events sends them by hand to make them differ.
        mac.pointer().location = pointer;
        panel->sendLeftMouse(type, pointer, inPanel);
        mac.loop().runPending();
    }

    DockConfiguration dock{DockConfiguration::Parameters{}};
    std::unique_ptr<DockPanelController> controller;
    std::shared_ptr<SimDockPanel> panel;
};

TEST_F(FloatingDragTest, PanelFollowsThePointerInsideTheVisibleFrame) {
    EXPECT_EQ(panel->frame(), Rect(634, 400.5, 172, 74));
    send(Type::down, {700, 430});
    EXPECT_TRUE(controller->isUserDraggingFloating());
    EXPECT_TRUE(*controller->presentation().isBeingDragged);
    send(Type::dragged, {800, 380});
    // Moved by the pointer's 100, -50 since the press: 634 + 100 and 400.5 - 50. The point taken
    // hold of stays under the pointer, and there is no animation to lag behind it.
    EXPECT_EQ(panel->frame(), Rect(734, 350.5, 172, 74));
    EXPECT_FALSE(panel->moves().back().animate);
    send(Type::dragged, {5000, -5000});
    EXPECT_EQ(panel->frame(), Rect(1268, 0, 172, 74));
    // A layout in the middle of the drag leaves the panel where the pointer put it.
    controller->relayout();
    EXPECT_EQ(panel->frame(), Rect(1268, 0, 172, 74));
}

TEST_F(FloatingDragTest, EventsHandledLateStillMoveByWhereThePointerWasAtEach) {
    // A busy loop: the press and the first steps all arrive before any of them is handled, with the
    // pointer already further on.
    panel->sendLeftMouse(Type::down, {700, 430});
    panel->sendLeftMouse(Type::dragged, {720, 420});
    panel->sendLeftMouse(Type::dragged, {740, 410});
    mac.pointer().location = {760, 400};
    mac.loop().runPending();
    // Had the position been read at handling time, the panel would have moved by 60, -30 to (694,
    // 370.5).
    EXPECT_EQ(panel->frame(), Rect(674, 380.5, 172, 74)) << "moved by the 40, -20 the events saw";
}

TEST_F(FloatingDragTest, ReleaseWritesThePlaceAndKeepsEditsMadeDuringTheDrag) {
    send(Type::down, {700, 430});
    send(Type::dragged, {800, 380});
    // An item removed meanwhile: the controller still holds the record from before.
    DockItemEdits(registry, dock.id(), dock.name).removePinnedItem(dock.items[0].id());
    send(Type::up, {800, 380});

    EXPECT_FALSE(controller->isUserDraggingFloating());
    EXPECT_FALSE(*controller->presentation().isBeingDragged);
    const DockConfiguration& saved = stored(dock.id());
    EXPECT_EQ(saved.items.size(), 2u);
    EXPECT_EQ(saved.frame, CGRectCodable(Rect(734, 350.5, 172, 74)));
    EXPECT_EQ(saved.screenUUID, "display-1");
    // The anchor is the panel's centre within the visible frame: 734 + 172 / 2 = 820 and 350.5 +
    // 74 / 2 = 387.5.
    EXPECT_EQ(saved.floatingAnchor, NormalizedPoint(Point{820, 387.5}, visible()));
    EXPECT_EQ(controller->config().items.size(), 3u); // the record comes back through the pool
}

TEST_F(FloatingDragTest, AClickWithoutMovingStillWritesThePlace) {
    const Date before = stored(dock.id()).modifiedAt;
    // Time has to pass, or a write would leave the same modifiedAt and could not be told from
    // none.
    mac.loop().advance(1);
    send(Type::down, {700, 430});
    send(Type::up, {700, 430});
    EXPECT_GT(stored(dock.id()).modifiedAt, before);
    EXPECT_EQ(stored(dock.id()).floatingAnchor, NormalizedPoint::center());
}

TEST_F(FloatingDragTest, PressesElsewhereAndNewRecordsDuringADragWriteNothing) {
    const Date before = stored(dock.id()).modifiedAt;
    mac.loop().advance(1);
    send(Type::down, {700, 430}, false);
    EXPECT_FALSE(controller->isUserDraggingFloating());

    send(Type::down, {700, 430});
    send(Type::dragged, {800, 380});
    // The record is unchanged, yet handing it over gives up the drag; the release that follows
    // finds none and saves nothing.
    controller->update(dock); // ends the drag without writing, laid out from the record
    EXPECT_FALSE(controller->isUserDraggingFloating());
    EXPECT_EQ(panel->frame(), Rect(634, 400.5, 172, 74));
    send(Type::up, {800, 380});
    EXPECT_EQ(stored(dock.id()).modifiedAt, before);
}

TEST_F(FloatingDragTest, OnlyAFloatingDockWithAPanelIsWatched) {
    EXPECT_TRUE(panel->hasMouseMonitor());
    dock.isFloating = false;
    // The monitor follows the record: it goes when the dock stops floating and returns when it
    // floats again, and close() removes it together with the panel.
    controller->update(dock);
    EXPECT_FALSE(panel->hasMouseMonitor());
    dock.isFloating = true;
    controller->update(dock);
    EXPECT_TRUE(panel->hasMouseMonitor());
    controller->close();
    EXPECT_FALSE(panel->hasMouseMonitor());
}

TEST_F(FloatingDragTest, WithoutAMonitorTheDockCannotBeDragged) {
    panel->refuseMonitors();
    // SetUp has already installed a monitor; this update() asks for a new one, which is refused.
    controller->update(dock);
    send(Type::down, {700, 430});
    EXPECT_FALSE(controller->isUserDraggingFloating());
}

} // namespace
