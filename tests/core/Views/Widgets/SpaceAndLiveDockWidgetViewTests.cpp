/*
 * Checks two widgets that only display what monitors report: the space indicator, with the current
 * Space and the number of running applications, and the mirror of the system Dock, with its pinned
 * applications and their running dots. Tests change the simulated workspace, the Space monitor or
 * the Dock reader's list, then read the view again without rebuilding it. The geometry tests work
 * out positions by hand from the icon size. The Space monitor and the icon override store are
 * shared by the whole process, unlike the fixture's own monitors.
 */
#include "Services/AppIconOverrideStore.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/SpaceMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "SimulatedMac.hpp"
#include "Views/Widgets/LiveDockWidgetView.hpp"
#include "Views/Widgets/SpaceIndicatorWidgetView.hpp"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

using namespace korvane;

namespace {

DockStyle styleWithIcon(double iconSize, double spacing = 6) {
    DockStyle style = DockStyle::defaultStyle();
    style.iconSize = iconSize;
    style.iconSpacing = spacing;
    return style;
}

// Every application is called "App", so a test that expects a real name, such as "Notes", proves
// that it comes from the bundle's URL.
RunningApplication app(const std::string& path, std::int32_t pid) {
    return {Url::fileUrl(path, true),
            std::nullopt,
            pid,
            RunningApplication::ActivationPolicy::regular,
            "App",
            std::nullopt};
}

class WidgetMonitorsTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    RunningAppsMonitor runningApps{mac.workspace(), mac.loop()};
    SystemDockReader systemDock{mac.distributedNotificationCenter(), mac.loop()};

    static AppIconOverrideStore& overrides() { return AppIconOverrideStore::shared(); }

    // Replaces the whole list, so an application left out counts as quit. refresh() then makes the
    // monitor take in the new list.
    void run(std::vector<RunningApplication> apps) {
        mac.workspace().running = std::move(apps);
        runningApps.refresh();
    }
};

TEST_F(WidgetMonitorsTest, TheSpaceIndicatorReadsBothMonitors) {
    run({app("/Applications/Mail.app", 1), app("/Applications/Mail.app", 2),
         app("/Applications/Notes.app", 3)});
    SpaceIndicatorWidgetView view(styleWithIcon(44), Orientation::horizontal, SpaceMonitor::shared(),
                                  runningApps);
    view.appear();
    // No Spaces configuration to read: one Space, the active one.
    EXPECT_EQ(view.spaceText(), "1/1");
    // Mail runs under two process ids but counts once, so three processes make two applications.
    EXPECT_EQ(view.runningAppCount(), 2);
    EXPECT_EQ(view.accessibilityLabel(), "Space 1 of 1, 2 apps running");

    // Written straight into the shared monitor, and only after the 1/1 check above, which relies
    // on the values before this change. The view picks the numbers up without appearing again.
    SpaceMonitor::shared().spaceCount = 4;
    SpaceMonitor::shared().activeSpaceNumber = 2;
    EXPECT_EQ(view.spaceText(), "2/4");
}

TEST_F(WidgetMonitorsTest, TheSpaceIndicatorsSizesFollowIconAndOrientation) {
    struct Case {
        double icon;
        Orientation orientation;
        double primary, symbol, appSymbol, secondary;
    };
    // The application symbol is 0.85 of the other one: 12 gives 10.2 and 7 gives 5.95. At icon
    // size 24 the symbol no longer shrinks in step, as 11 × 24 / 44 would be 6 and not 7.
    const Case cases[] = {
        {44, Orientation::horizontal, 15, 12, 10.2, 11},
        {44, Orientation::vertical, 13, 11, 9.35, 9},
        {24, Orientation::vertical, 7, 7, 5.95, 7},
    };
    for (const auto& c : cases) {
        SpaceIndicatorWidgetView view(styleWithIcon(c.icon), c.orientation, SpaceMonitor::shared(),
                                      runningApps);
        EXPECT_EQ(view.primaryFontSize(), c.primary) << c.icon;
        EXPECT_EQ(view.symbolSize(), c.symbol) << c.icon;
        EXPECT_DOUBLE_EQ(view.appSymbolSize(), c.appSymbol) << c.icon;
        EXPECT_EQ(view.secondaryFontSize(), c.secondary) << c.icon;
        EXPECT_EQ(view.stacksReadoutsVertically(), c.orientation == Orientation::vertical);
    }
}

TEST_F(WidgetMonitorsTest, TheSpaceIndicatorsReadoutsSitSideBySideOrStackedInsideTheContent) {
    // Icon 44: symbols 12 and 10.2, readouts s × 0.1 = 4.4 apart side by side.
    const SpaceIndicatorWidgetView horizontal(styleWithIcon(44), Orientation::horizontal,
                                              SpaceMonitor::shared(), runningApps);
    const Rect content(10, 10, 80, 30);
    // The second argument holds the measured text sizes, Space first. The row takes 12 + 2 + 20 +
    // 4.4 + 10.2 + 2 + 8 = 58.6 of the 80 points, which leaves 10.7 on either side.
    const auto roomy = horizontal.layoutReadouts(content, {{20, 18}, {8, 13}});
    EXPECT_DOUBLE_EQ(roomy.spaceReadout.text.width(), 20);
    EXPECT_DOUBLE_EQ(roomy.spaceReadout.text.minX(), roomy.spaceReadout.symbol.maxX() + 2);
    EXPECT_DOUBLE_EQ(roomy.appReadout.symbol.minX(), roomy.spaceReadout.text.maxX() + 4.4);
    EXPECT_DOUBLE_EQ(roomy.appReadout.text.width(), 8);
    // The row is centred: as much room on either side.
    EXPECT_DOUBLE_EQ(roomy.spaceReadout.symbol.minX() - content.minX(),
                     content.maxX() - roomy.appReadout.text.maxX());
    EXPECT_DOUBLE_EQ(roomy.spaceReadout.symbol.midY(), content.midY());

    // Too wide for the tile: the texts give up the same share, and the row fills the content.
    const auto tight = horizontal.layoutReadouts(content, {{60, 18}, {20, 13}});
    // Symbols and gaps keep their 30.6 points, so 49.4 are left for texts that want 60 + 20 = 80.
    // Each gets 0.6175 of its width: 37.05 and 12.35. The divisor is the sum of the texts, which
    // here happens to equal the content's width.
    const double share = (80 - (12 + 10.2 + 2 * 2 + 4.4)) / 80;
    EXPECT_DOUBLE_EQ(tight.spaceReadout.text.width(), 60 * share);
    EXPECT_DOUBLE_EQ(tight.appReadout.text.width(), 20 * share);
    EXPECT_DOUBLE_EQ(tight.spaceReadout.symbol.minX(), content.minX());
    EXPECT_NEAR(tight.appReadout.text.maxX(), content.maxX(), 1e-9);

    // A vertical dock stacks them 1 apart, each centred and cut to the content's width alone.
    const SpaceIndicatorWidgetView vertical(styleWithIcon(44), Orientation::vertical, SpaceMonitor::shared(),
                                            runningApps);
    // The 40-point text is cut so that its readout runs from 0 to 30. The other one fits and keeps
    // its 6 points, because stacked readouts do not share one width.
    const auto stacked = vertical.layoutReadouts(Rect(0, 0, 30, 40), {{40, 16}, {6, 11}});
    EXPECT_DOUBLE_EQ(stacked.spaceReadout.symbol.minX(), 0);
    EXPECT_DOUBLE_EQ(stacked.spaceReadout.text.maxX(), 30);
    EXPECT_DOUBLE_EQ(stacked.appReadout.text.width(), 6);
    EXPECT_DOUBLE_EQ(stacked.appReadout.symbol.minX(), 30 - stacked.appReadout.text.maxX());
    EXPECT_DOUBLE_EQ(stacked.appReadout.text.minY(), stacked.spaceReadout.text.maxY() + 1);
}

TEST_F(WidgetMonitorsTest, WithoutASystemDockTheMirrorShowsItsEmptyState) {
    LiveDockWidgetView view(styleWithIcon(44), Orientation::horizontal, systemDock, runningApps, overrides());
    view.appear();
    ASSERT_TRUE(view.emptyState());
    EXPECT_TRUE(view.icons().empty());
    EXPECT_DOUBLE_EQ(view.emptyState()->symbolSize, 44 * 0.42);
    EXPECT_EQ(view.accessibilityLabel(), "Live Dock, 0 apps from the macOS Dock");
    EXPECT_TRUE(mac.log().contains("Could not read com.apple.dock.plist."));
    // The point tried below is near a corner, away from the centred symbol, and the tooltip's
    // frame is still the whole tile.
    const Rect tile(0, 0, 53, 60);
    EXPECT_EQ(view.tooltipAt(tile, {3, 3}),
              (DockWidgetTooltip::Tip{LiveDockWidgetView::EmptyState::tooltip, tile}));
}

TEST_F(WidgetMonitorsTest, TheMirrorShowsThePinnedAppsWithTheirRunningDots) {
    const Url mail = Url::fileUrl("/Applications/Mail.app", true);
    const Url notes = Url::fileUrl("/Applications/Notes.app", true);
    // Pinned under a path that only names the running bundle once standardised.
    const Url music = *Url::parse("file:///Applications/./Music.app/");
    // Other runs but is not pinned, so it must not appear in the mirror.
    run({app("/Applications/Mail.app", 1), app("/Applications/Music.app", 2),
         app("/Applications/Other.app", 3)});
    systemDock.persistentAppURLs = std::vector<Url>{mail, notes, music};

    LiveDockWidgetView view(styleWithIcon(44), Orientation::horizontal, systemDock, runningApps, overrides());
    // Held by reference, so the checks after the next run() see the same icons with their dots
    // brought up to date.
    const auto& icons = view.icons();
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_EQ(icons[0]->url, mail);
    // An icon is 0.78 of the style's size: 44 × 0.78 = 34.32.
    EXPECT_DOUBLE_EQ(icons[0]->size, 34.32);
    EXPECT_TRUE(icons[0]->isRunning);
    EXPECT_FALSE(icons[1]->isRunning);
    EXPECT_TRUE(icons[2]->isRunning);
    EXPECT_EQ(icons[1]->tooltip(), "Notes");
    // Quitting a pinned application clears its dot and keeps its icon.
    run({app("/Applications/Music.app", 2)});
    EXPECT_FALSE(icons[0]->isRunning);
    EXPECT_TRUE(icons[2]->isRunning);
    // The style's spacing here is the default of 6, of which the mirror uses half.
    EXPECT_EQ(view.gap(), 3);
    EXPECT_EQ(view.accessibilityLabel(), "Live Dock, 3 apps from the macOS Dock");

    // The row is centred in the tile; each icon names its application where it lies.
    const Rect tile(0, 0, 200, 60);
    const auto frames = view.iconFrames(tile);
    ASSERT_EQ(frames.size(), 3u);
    // The row is 3 × 34.32 + 2 × 3 = 108.96 long and starts at 100 − 54.48 = 45.52.
    EXPECT_DOUBLE_EQ(frames[0].minX(), 100 - (3 * 34.32 + 2 * 3) / 2);
    EXPECT_DOUBLE_EQ(frames[1].minX(), frames[0].maxX() + 3);
    // What is centred vertically is the icon with its dot below, 34.32 + 2 + 3 = 39.32 high, so
    // the icon itself starts at 30 − 19.66 = 10.34, a little above the middle.
    EXPECT_DOUBLE_EQ(frames[0].minY(), 30 - (34.32 + 2 + 3) / 2);
    EXPECT_EQ(view.tooltipAt(tile, frames[1].center()), (DockWidgetTooltip::Tip{"Notes", frames[1]}));
    EXPECT_EQ(view.iconAt(tile, frames[2].center()), 2u);
    EXPECT_EQ(view.tooltipAt(tile, {1, 1}), std::nullopt);
    EXPECT_EQ(view.tooltipAt(tile, {frames[0].maxX() + 1, 30}), std::nullopt) << "between two icons";
    // A column steps by each icon's block, its dot included, then the gap: no dot reaches the
    // next icon.
    LiveDockWidgetView column(styleWithIcon(44), Orientation::vertical, systemDock, runningApps, overrides());
    const auto stacked = column.iconFrames(Rect(0, 0, 60, 200));
    // Three blocks of 39.32 and two gaps of 3 make 123.96. In a column the dots add to the length,
    // which they do not in a row.
    EXPECT_NEAR(column.rowLength(), 3 * (34.32 + 2 + 3) + 2 * 3, 1e-9);
    EXPECT_DOUBLE_EQ(stacked[0].minY(), 100 - column.rowLength() / 2);
    EXPECT_DOUBLE_EQ(stacked[0].minX(), 30 - 34.32 / 2);
    EXPECT_NEAR(stacked[1].minY(), stacked[0].maxY() + 2 + 3 + 3, 1e-9);
    EXPECT_NEAR(stacked[2].minY(), stacked[1].maxY() + 2 + 3 + 3, 1e-9);

    // Notes is pinned but not running; launching opens the pinned URL.
    icons[1]->launch();
    ASSERT_EQ(mac.workspace().openedApplications().size(), 1u);
    EXPECT_EQ(mac.workspace().openedApplications()[0].url, notes);

    // Ten pinned apps, default style: the row is 370.2 points long.
    systemDock.persistentAppURLs = std::vector<Url>(10, mail);
    // Ten icons and nine gaps: 343.2 + 27. The ten entries are the same application, and each
    // still gets its own icon.
    EXPECT_NEAR(view.rowLength(), 370.2, 1e-9);
    // Spacing 2 still leaves a 2-point gap.
    EXPECT_EQ(
        LiveDockWidgetView(styleWithIcon(44, 2), Orientation::vertical, systemDock, runningApps, overrides())
            .gap(),
        2);
}

TEST_F(WidgetMonitorsTest, TheMirrorResolvesItsIconsWhenItAppearsAndWhenTheListOrAnOverrideChanges) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / "korvane-live-dock-icons";
    // Empty folders stand in for the bundles; they have to exist, since the test changes a
    // modification time on disk.
    std::filesystem::create_directories(folder / "Mail.app");
    std::filesystem::create_directories(folder / "Notes.app");
    const Url mail = Url::fileUrl((folder / "Mail.app").string(), true);
    const Url notes = Url::fileUrl((folder / "Notes.app").string(), true);
    const auto lookups = [this] { return mac.workspace().iconLookups; };

    LiveDockWidgetView view(styleWithIcon(44), Orientation::horizontal, systemDock, runningApps, overrides());
    view.appear();
    // The view has already appeared with nothing pinned, so the one lookup below comes from the
    // change of the list.
    systemDock.persistentAppURLs = std::vector<Url>{mail};
    EXPECT_EQ(lookups(), 1U);
    EXPECT_EQ(SimImages::originOf(view.icons()[0]->icon), "file-icon:" + mail.filePath().string());

    // The same list announced again, and repaints after the bundle changed on disk: nothing is resolved.
    std::filesystem::last_write_time(mail.filePath(), std::filesystem::last_write_time(mail.filePath()) +
                                                          std::chrono::seconds(5));
    // Assigning an equal list must not count as a change, even though the bundle's date has moved
    // on.
    systemDock.persistentAppURLs = std::vector<Url>{mail};
    for (int repaint = 0; repaint < 3; ++repaint) {
        EXPECT_FALSE(view.icons()[0]->icon.isEmpty()) << repaint;
    }
    EXPECT_EQ(lookups(), 1U);

    // A new application joins: its icon alone is resolved, the one that stays keeps its own.
    systemDock.persistentAppURLs = std::vector<Url>{mail, notes};
    EXPECT_EQ(lookups(), 2U);
    EXPECT_EQ(SimImages::originOf(view.icons()[1]->icon), "file-icon:" + notes.filePath().string());

    // The override is for neither of the two applications, yet both icons are resolved again,
    // which takes the count from 2 to 4.
    ASSERT_TRUE(AppIconOverrideStore::shared().setIconData(
        *mac.images().pngData(SimImages::solid(5, 5, 0x00FF00FF)), "com.example.other"));
    EXPECT_EQ(lookups(), 4U);
    std::filesystem::remove_all(folder);
}

} // namespace
