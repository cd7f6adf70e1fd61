/*
 * Checks the tile that hosts a dock widget: its length along the dock, its hover highlight, its
 * spoken label, the view made for each kind of widget and the loop timers those views hold. The
 * fixture sets up monitors and stores over one simulated machine and bundles them as the
 * environment. host() builds a tile, widgetContent() turns it into a view, and show() also makes
 * the views appear. Timers last as long as their views, so the timer checks depend on when the
 * returned vectors are destroyed.
 */
#include "Services/RunningAppsMonitor.hpp"
#include "Services/SpaceMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "SimulatedMac.hpp"
#include "Views/DockWidgetTile.hpp"
#include "Views/Widgets/DockWidgetView.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

using Config = DockWidget::ClockConfiguration;
using Format = Config::Format;

DockWidget clockWidget(Format format, bool seconds) {
    return DockWidget::clock({format, seconds, true, std::nullopt});
}

DockStyle styleWithIcon(double iconSize) {
    DockStyle style = DockStyle::defaultStyle();
    style.iconSize = iconSize;
    return style;
}

class DockWidgetViewTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    RunningAppsMonitor runningApps{mac.workspace(), mac.loop()};
    SystemDockReader systemDock{mac.distributedNotificationCenter(), mac.loop()};
    MochlingStore pets{mac.scheduler()};
    // Members are built in order of declaration, so the dock reader, the app monitor and the pet
    // store have to stand above this one, whose initialiser names them.
    DockWidgetView::Environment environment{
        mac.loop(), systemDock, runningApps, SpaceMonitor::shared(), pets, AppIconOverrideStore::shared()};

    // Only the icon size departs from the default style, so a tile's size follows from the widget,
    // the orientation and that number. The update handler does nothing, as no test here changes an
    // item.
    DockWidgetView host(DockWidget widget, Orientation orientation = Orientation::horizontal,
                        double icon = 48) {
        DockItem item(DockItem::Kind::widget(widget), std::nullopt, std::nullopt);
        return DockWidgetView(
            item, widget, styleWithIcon(icon), orientation, DockEdge::bottom, false, [](const DockItem&) {},
            systemDock);
    }

    // Brings every view of a dock holding these widgets on screen, as the dock view does.
    std::vector<DockWidgetView::Content> show(const std::vector<DockWidget>& widgets) {
        std::vector<DockWidgetView::Content> shown;
        for (const auto& widget : widgets) {
            // The tile is a temporary that dies at the end of this statement, so the content kept
            // in the vector has to work without it.
            shown.push_back(host(widget).widgetContent(environment));
            std::visit(
                [](auto& view) {
                    // An alternative of the variant that has no appear() compiles to nothing here
                    // instead of breaking the build.
                    if constexpr (requires { view->appear(); }) {
                        view->appear();
                    }
                },
                shown.back());
        }
        return shown;
    }
};

TEST_F(DockWidgetViewTest, TilesAreAsLongAsTheirSpanInIconCells) {
    struct Case {
        const char* what;
        DockWidget widget;
        double span;
    };
    const Case cases[] = {
        {"24-hour", clockWidget(Format::digital24, false), 1.6},
        {"24-hour with seconds", clockWidget(Format::digital24, true), 2.0},
        {"12-hour", clockWidget(Format::digital12, false), 1.9},
        {"12-hour with seconds", clockWidget(Format::digital12, true), 2.3},
        {"analog", clockWidget(Format::analog, false), 1.0},
        {"analog with seconds", clockWidget(Format::analog, true), 1.0},
        {"pet", DockWidget::pet({}), 1.2},
        {"shelf", DockWidget::shelf(), 2.2},
        {"space indicator", DockWidget::spaceIndicator(), 1.5},
        {"live dock, nothing pinned", DockWidget::liveDock(), 1.0},
    };
    const double cell = styleWithIcon(48).iconCellHeight();
    for (const auto& c : cases) {
        // A horizontal tile is span × icon size long: the plain 24-hour clock at 48 is 1.6 × 48 =
        // 76.8 by 48. A vertical one counts in cell heights instead, hence the separate cell
        // value.
        EXPECT_DOUBLE_EQ(host(c.widget).mainAxisSpan(), c.span) << c.what;
        EXPECT_EQ(host(c.widget).tileSize(), (Size{c.span * 48, 48})) << c.what;
        EXPECT_EQ(host(c.widget, Orientation::vertical).tileSize(), (Size{48, c.span * cell})) << c.what;
    }
    systemDock.persistentAppURLs = std::vector<Url>(5, Url::fileUrl("/Applications/Mail.app", true));
    // Repeated entries count too: five times the same application gives 5 × 48 = 240 points, while
    // the empty list above still takes one cell.
    EXPECT_EQ(host(DockWidget::liveDock()).tileSize(), (Size{5 * 48, 48}));
}

TEST_F(DockWidgetViewTest, TheHoverHighlightChangesOnlyItsOpacity) {
    auto tile = host(DockWidget::shelf());
    EXPECT_EQ(tile.hoverHighlight().opacity, 0);
    EXPECT_EQ(tile.hoverHighlight().animationDuration, 0.15);
    tile.isHovered = true;
    EXPECT_EQ(tile.hoverHighlight().opacity, 0.06);
    EXPECT_EQ(tile.hoverHighlight().color, mac.systemAppearance().labelColor());
    EXPECT_EQ(tile.hoverHighlight().shape, DockWidgetTile::shape(tile.style));
    // The tile is still hovered, so this changes the length of the fade alone.
    tile.reduceMotion = true;
    EXPECT_EQ(tile.hoverHighlight().animationDuration, 0);
}

TEST_F(DockWidgetViewTest, TheLabelIsTheWidgetsName) {
    EXPECT_EQ(host(DockWidget::liveDock()).accessibilityLabel(), "Live Dock");
    // A pet with an empty name is announced by the fallback name.
    EXPECT_EQ(host(DockWidget::pet({DockWidget::PetConfiguration::Species::dog, ""})).accessibilityLabel(),
              "Mochling");
    EXPECT_EQ(host(clockWidget(Format::analog, false)).accessibilityLabel(), "Clock");
}

TEST_F(DockWidgetViewTest, EachKindGetsItsOwnView) {
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<ClockWidgetView>>(
        host(clockWidget(Format::analog, false)).widgetContent(environment)));
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<ShelfWidgetView>>(
        host(DockWidget::shelf()).widgetContent(environment)));
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<SpaceIndicatorWidgetView>>(
        host(DockWidget::spaceIndicator()).widgetContent(environment)));
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<LiveDockWidgetView>>(
        host(DockWidget::liveDock()).widgetContent(environment)));
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<MochlingWidgetView>>(
        host(DockWidget::pet({})).widgetContent(environment)));
}

TEST_F(DockWidgetViewTest, OnlyClocksAndPetsOnScreenWakeTheLoop) {
    {
        // The vector must stay alive while the timers are counted; a discarded result would
        // destroy the views and make the zero meaningless.
        const auto quiet = show({DockWidget::shelf(), DockWidget::spaceIndicator(), DockWidget::liveDock()});
        EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
    }
    {
        // A clock without seconds wakes three times a minute, one with seconds every second.
        const auto shown = show({clockWidget(Format::digital24, false), DockWidget::shelf()});
        EXPECT_EQ(mac.loop().pendingTimerCount(), 1u);
        auto& clock = *std::get<std::unique_ptr<ClockWidgetView>>(shown[0]);
        int redraws = 0;
        Cancellable s = clock.ticker().now.sink([&](Date) { ++redraws; });
        // Subscribing may already have delivered the current time, so counting starts only now.
        redraws = 0;
        mac.loop().advance(60);
        EXPECT_EQ(redraws, 3);
    }
    // Views gone from the screen leave no timer behind.
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
    const auto busy = show({clockWidget(Format::digital24, true), DockWidget::pet({})});
    EXPECT_EQ(mac.loop().pendingTimerCount(), 2u);
}

} // namespace
