#include "DockPanelFixture.hpp"
#include "Views/DockPanelPool.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::testing;

namespace {

class DockPanelPoolTest : public DockPanelFixture {
protected:
    // The pool's subscriptions hand over their current values on the next turn; that turn is run
    // here, so each test starts from a pool that has heard of no dock.
    std::unique_ptr<DockPanelPool> makePool() {
        auto pool = std::make_unique<DockPanelPool>(registry, runningApps, systemDock, services(),
                                                    mac.workspace(), mac.distributedNotificationCenter(),
                                                    mac.userDefaults().standard());
        mac.loop().runPending();
        return pool;
    }
    SimDockPanel* panelOf(const DockPanelPool& pool, const Uuid& id) {
        const auto it = pool.controllers().find(id);
        if (it == pool.controllers().end() || !it->second->panel()) {
            return nullptr;
        }
        return static_cast<SimDockPanel*>(it->second->panel().get());
    }
    static DockItem liveDockWidget() {
        return DockItem(DockItem::Kind::widget(DockWidget::liveDock()), std::nullopt, std::nullopt);
    }
    Screen secondDisplay() { return SimScreens::makeScreen(2, Rect(1440, 0, 1920, 1080), "Studio Display"); }
};

TEST_F(DockPanelPoolTest, ReconcileCreatesUpdatesAndClosesPanels) {
    auto pool = makePool();
    const auto work = addDock({.name = "Work"});
    auto play = addDock({.name = "Play"});
    pool->reconcile(*registry.docks);
    ASSERT_EQ(pool->controllers().size(), 2u);
    SimDockPanel* workPanel = panelOf(*pool, work.id());
    SimDockPanel* playPanel = panelOf(*pool, play.id());
    ASSERT_TRUE(workPanel && playPanel);
    EXPECT_TRUE(workPanel->isVisible());

    // The same list again (as the registry subscription delivers it at start-up) updates in place,
    // and the dock, showing the same, keeps its view.
    pool->reconcile(*registry.docks);
    EXPECT_EQ(panelOf(*pool, work.id()), workPanel);
    EXPECT_EQ(workPanel->rootViewsSet(), 1);

    play.items.pop_back();
    registry.updateDock(play);
    registry.removeDock(work.id());
    pool->reconcile(*registry.docks);
    EXPECT_TRUE(workPanel->isClosed());
    EXPECT_EQ(pool->controllers().count(work.id()), 0u);
    EXPECT_EQ(pool->controllers().at(play.id())->config().items.size(), 2u);
    EXPECT_EQ(playPanel->frame().width(), 122); // two icons now
}

TEST_F(DockPanelPoolTest, FollowsTheRegistryOnALaterTurn) {
    auto pool = makePool();
    const auto dock = addDock();
    EXPECT_TRUE(pool->controllers().empty());
    mac.loop().runPending();
    EXPECT_NE(panelOf(*pool, dock.id()), nullptr);
}

TEST_F(DockPanelPoolTest, DockOnAnAbsentDisplayGetsNoPanelUntilTheDisplayComes) {
    auto pool = makePool();
    const auto dock = addDock({.name = "Studio", .screenUUID = "display-2"});
    pool->reconcile(*registry.docks);
    ASSERT_EQ(pool->controllers().count(dock.id()), 1u);
    EXPECT_EQ(panelOf(*pool, dock.id()), nullptr);
    EXPECT_TRUE(mac.log().contains("Dock 'Studio' not shown — display display-2 is not connected.", "dock"));

    mac.screens().setScreens({screen(), secondDisplay()});
    SimDockPanel* panel = panelOf(*pool, dock.id());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->frame(), Rect(1440 + 960 - 86, 8, 172, 74));
    EXPECT_TRUE(mac.log().contains("Dock 'Studio' restored — display display-2 reconnected.", "dock"));
}

TEST_F(DockPanelPoolTest, DisplayRemovedHidesItsDocksAndLaysOutTheOthers) {
    mac.screens().setScreens({screen(), secondDisplay()});
    auto pool = makePool();
    const auto studio = addDock({.name = "Studio", .screenUUID = "display-2"});
    const auto anywhere = addDock({.name = "Anywhere"});
    pool->reconcile(*registry.docks);
    SimDockPanel* studioPanel = panelOf(*pool, studio.id());
    SimDockPanel* anywherePanel = panelOf(*pool, anywhere.id());
    const auto layoutsBefore = anywherePanel->moves().size();

    mac.screens().setScreens({screen()});
    EXPECT_FALSE(studioPanel->isVisible());
    EXPECT_TRUE(mac.log().contains("Dock 'Studio' hidden — display display-2 disconnected.", "dock"));
    EXPECT_GT(anywherePanel->moves().size(), layoutsBefore);
    EXPECT_TRUE(anywherePanel->isVisible());
}

TEST_F(DockPanelPoolTest, RunningApplicationsLayEveryDockOutAgain) {
    auto pool = makePool();
    const auto dock = addDock();
    pool->reconcile(*registry.docks);
    mac.loop().runPending();
    SimDockPanel* panel = panelOf(*pool, dock.id());
    const int views = panel->rootViewsSet();

    mac.workspace().launch(runningApp(40, "Terminal"));
    mac.loop().runPending();
    EXPECT_GT(panel->rootViewsSet(), views);
    // Terminal is a running extra after its own separator: 172 + 6 + 10 + 6 + 44.
    EXPECT_EQ(panel->frame().width(), 238);

    // Nothing the dock shows changed: laid out all the same, its view kept.
    const int afterLaunch = panel->rootViewsSet();
    const auto movesAfterLaunch = panel->moves().size();
    mac.workspace().activate(40);
    mac.loop().runPending();
    EXPECT_EQ(panel->rootViewsSet(), afterLaunch);
    EXPECT_GT(panel->moves().size(), movesAfterLaunch);

    // Terminal quits: its row goes, so the view is made again.
    mac.workspace().quit(40);
    mac.loop().runPending();
    EXPECT_GT(panel->rootViewsSet(), afterLaunch);
    EXPECT_EQ(panel->frame().width(), 172);

    // Mail, on the dock, launches: the same rows, but Mail's running dot shows in a new view.
    const int afterQuit = panel->rootViewsSet();
    mac.workspace().launch(runningApp(41, "Mail"));
    mac.loop().runPending();
    EXPECT_GT(panel->rootViewsSet(), afterQuit);
    EXPECT_EQ(panel->frame().width(), 172);
}

TEST_F(DockPanelPoolTest, AHiddenAutoHidingDockStaysHiddenAcrossLaunchesAndSwitches) {
    auto pool = makePool();
    DockBehavior behavior;
    behavior.autoHide = true;
    const auto dock = addDock({.behavior = behavior});
    pool->reconcile(*registry.docks);
    mac.loop().runPending();
    SimDockPanel* panel = panelOf(*pool, dock.id());
    mac.pointer().location = {700, 400};
    mac.loop().advance(1); // the pointer stays away: the dock hides
    const Rect hidden(634, -78, 172, 74);
    ASSERT_EQ(panel->frame(), hidden);

    const auto movesWhileHidden = panel->moves().size();
    mac.workspace().launch(runningApp(40, "Terminal"));
    mac.workspace().activate(40);
    mac.loop().advance(0.1);
    mac.workspace().launch(runningApp(41, "Mail"));
    mac.workspace().activate(41);
    mac.loop().advance(0.1);
    mac.workspace().activate(40);
    mac.loop().advance(1);
    // Laid out for Terminal's new row, always past the edge.
    ASSERT_GT(panel->moves().size(), movesWhileHidden);
    for (auto move = panel->moves().begin() + static_cast<std::ptrdiff_t>(movesWhileHidden);
         move != panel->moves().end(); ++move) {
        EXPECT_LT(move->frame.maxY(), 0) << "a move to y " << move->frame.minY();
    }
    EXPECT_EQ(panel->frame().width(), 238);

    // At its edge the pointer still reveals it.
    mac.pointer().location = {700, 5};
    mac.loop().advance(0.5);
    EXPECT_EQ(panel->frame(), Rect(601, 8, 238, 74));
}

TEST_F(DockPanelPoolTest, SystemDockTrackingAndRelayoutFollowTheLiveDockWidget) {
    auto pool = makePool();
    int reads = 0; // publications of the system Dock's applications: one per read
    auto observer = systemDock.persistentAppURLs.sink([&](const std::vector<Url>&) { ++reads; });
    reads = 0;

    auto dock = addDock();
    pool->reconcile(*registry.docks);
    mac.loop().runPending();
    EXPECT_EQ(reads, 0); // not tracked: nothing read
    SimDockPanel* panel = panelOf(*pool, dock.id());
    const int views = panel->rootViewsSet();
    systemDock.persistentAppURLs = {appURL("Maps")};
    mac.loop().runPending();
    EXPECT_EQ(panel->rootViewsSet(), views);

    dock.items.push_back(liveDockWidget());
    registry.updateDock(dock);
    reads = 0;
    pool->reconcile(*registry.docks);
    EXPECT_GE(reads, 1); // switched on: read once
    const int tracked = reads;
    pool->reconcile(*registry.docks);
    EXPECT_EQ(reads, tracked); // already on: left alone

    const int before = panel->rootViewsSet();
    mac.distributedNotificationCenter().post("com.apple.dock.prefchange");
    mac.loop().runPending();
    EXPECT_GT(panel->rootViewsSet(), before);
}

TEST_F(DockPanelPoolTest, VisibilityIsCheckedOnSwitchesAndEveryQuarterSecond) {
    auto pool = makePool();
    const auto dock = addDock();
    pool->reconcile(*registry.docks);
    SimDockPanel* panel = panelOf(*pool, dock.id());

    fullScreen = true;
    mac.loop().advance(DockPanelPool::visibilityInterval);
    mac.loop().runPending();
    EXPECT_FALSE(panel->isVisible());

    fullScreen = false;
    mac.distributedNotificationCenter().post("com.apple.spaces.activeSpaceDidChange");
    EXPECT_FALSE(panel->isVisible()); // the check runs after the notification
    mac.loop().runPending();
    EXPECT_TRUE(panel->isVisible());

    fullScreen = true;
    mac.workspace().launch(runningApp(41, "Keynote"));
    mac.workspace().activate(41);
    mac.loop().runPending();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(DockPanelPoolTest, RelayoutSkipsControllersWhoseDockLeftTheRegistry) {
    auto pool = makePool();
    const auto dock = addDock();
    pool->reconcile(*registry.docks);
    SimDockPanel* panel = panelOf(*pool, dock.id());
    const int views = panel->rootViewsSet();
    registry.removeDock(dock.id());
    pool->relayoutAllPanels();
    pool->handleScreenChange({});
    EXPECT_EQ(panel->rootViewsSet(), views);
    EXPECT_TRUE(panel->isVisible());
}

// An installed application's entry replaced while two docks show it (a new Icon=): the entries
// read again lay the docks out, and each takes the new icon, also when a tooltip resolved it first.
TEST_F(DockPanelPoolTest, EntriesReadAgainBringTheirNewIconsToEveryDock) {
    const std::filesystem::path entry =
        std::filesystem::path(::testing::TempDir()) / "korvane-reinstalled.desktop";
    std::ofstream(entry) << "[Desktop Entry]\nIcon=old\n";
    const auto onDock = [&] {
        return DockItem(DockItem::Kind::app(Url::fileUrl(entry.string())), std::nullopt, std::nullopt);
    };
    auto pool = makePool();
    const auto first = addDock({.items = {onDock()}});
    const auto second = addDock({.name = "Second", .items = {onDock()}});
    pool->reconcile(*registry.docks);
    mac.loop().advance(0); // icons are resolved once the cells appear
    const auto shown = [&](const DockConfiguration& dock) {
        return panelOf(*pool, dock.id())
            ->rootView()
            ->state()
            ->rows.at(dock.items[0].id().uuidString())
            .cell->resolvedIcon;
    };
    const Image old = shown(first);
    ASSERT_FALSE(old.isEmpty());
    ASSERT_EQ(shown(second), old);

    std::ofstream(entry) << "[Desktop Entry]\nIcon=new\n";
    std::filesystem::last_write_time(entry,
                                     std::filesystem::last_write_time(entry) + std::chrono::seconds(5));
    const Image current = first.items[0].resolvedIcon(); // the tooltip shows it first
    ASSERT_NE(current, old);
    mac.loop().runPending();
    EXPECT_EQ(shown(first), old) << "nothing told the docks yet";

    mac.workspace().changeApplicationEntries();
    mac.loop().runPending();
    EXPECT_EQ(shown(first), current);
    EXPECT_EQ(shown(second), current);
    std::filesystem::remove(entry);
}

} // namespace
