/*
 * Checks how a dock configuration, the applications mirrored by a live-Dock widget and the running
 * applications turn into the ordered rows a dock shows. The tests build a configuration through
 * the fixture, hand it to DockDisplayItems with two URL lists, and compare row kinds, identifiers,
 * spans or summed metrics. The first list holds the mirrored applications and the second the
 * running ones; swapping them would change both the widget's span and the tail of the rows.
 * Expected lengths rest on the default style, where a horizontal cell is 44 points and a separator
 * 10.
 */
#include "Models/DockConfiguration.hpp"
#include "SimulatedMac.hpp"
#include "Utilities/DockDisplayItems.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

using Row = DockDisplayItems::Row;
using Tag = Row::Kind::Tag;

// The text has to be a valid URL, since the parse result is dereferenced directly.
Url url(const std::string& text) {
    return *Url::parse(text);
}

DockItem app(const std::string& bundle) {
    return DockItem(DockItem::Kind::app(url(bundle)), std::nullopt, std::nullopt);
}
DockItem separator() {
    return DockItem(DockItem::Kind::separator(), std::nullopt, std::nullopt);
}
DockItem widget(DockWidget w) {
    return DockItem(DockItem::Kind::widget(std::move(w)), std::nullopt, std::nullopt);
}

// Numbering starts at 0, so a count of 2 with "Extra" gives Extra0.app and Extra1.app, and a count
// of 0 gives an empty list. Equal arguments give equal URLs, which lets a test repeat the call
// instead of keeping the list.
std::vector<Url> apps(int count, const std::string& prefix) {
    std::vector<Url> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(url("file:///Applications/" + prefix + std::to_string(i) + ".app/"));
    }
    return out;
}

class DockDisplayItemsTest : public ::testing::Test {
protected:
    DockConfiguration dock(std::vector<DockItem> items, DockEdge edge = DockEdge::bottom) {
        DockConfiguration::Parameters p;
        p.items = std::move(items);
        p.dockEdge = edge;
        return DockConfiguration(std::move(p));
    }

    SimulatedMac mac;
};

TEST_F(DockDisplayItemsTest, PinnedItemsThenTheirOwnSeparatorThenRunningExtras) {
    // Two applications and a live-Dock widget mirroring six applications, two extras running.
    const auto config = dock({app("file:///Applications/Mail.app/"), app("file:///Applications/Notes.app/"),
                              widget(DockWidget::liveDock())});
    const auto rows = DockDisplayItems::rows(config, apps(6, "Pinned"), apps(2, "Extra"));

    ASSERT_EQ(rows.size(), 6u);
    // Read by index in the loop, so the size assertion has to end the test first when the row
    // count differs.
    const std::vector<Tag> tags{Tag::pinned,     Tag::pinned,    Tag::pinned, Tag::runningAppsSeparator,
                                Tag::runningApp, Tag::runningApp};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].kind.tag(), tags[i]) << i;
    }
    // The widget is one row however many applications it mirrors; the six are carried in its span.
    EXPECT_EQ(rows[2].spanOverride, 6.0);
    // A pinned row takes over the stored item's UUID. Rows without a stored item get an identifier
    // from a fixed word or from the bundle path, without its trailing slash.
    EXPECT_EQ(rows[0].id(), config.items[0].id().uuidString());
    EXPECT_EQ(rows[3].id(), "separator-running");
    EXPECT_EQ(rows[4].id(), "running-/Applications/Extra0.app");

    const auto metrics = DockDisplayItems::metrics(config, apps(6, "Pinned"), apps(2, "Extra"));
    // Two applications at 44, the widget at 6 × 44 = 264, the separator at 10 and two extras at 44
    // make 450. The five gaps between the six rows are counted but not added to the length.
    EXPECT_EQ(metrics, (DockDisplayItems::Metrics{44 + 44 + 264 + 10 + 44 + 44, 5, true}));
    // Slots count rows, not spans: the widget is one slot despite its six cells, so six rows less
    // the separator make 5.
    EXPECT_EQ(DockDisplayItems::iconSlotCount(config, apps(6, "Pinned"), apps(2, "Extra")), 5);
}

TEST_F(DockDisplayItemsTest, RunningExtrasLeaveOutWhatTheDockPinsAtTopLevel) {
    // Terminal is only a child of the stack, not an item of the dock itself.
    DockItem stack(DockItem::Kind::stack("Tools"), std::nullopt, std::nullopt, 0,
                   {app("file:///Applications/Terminal.app/")});
    // Stored with a detour through a folder and back: the same application once standardized.
    const auto config = dock({app("file:///Applications/Utilities/../Mail.app/"), stack});
    // Mail matches the pinned item and drops out, while Terminal and both copies of Maps stay.
    // With two pinned rows and the separator that makes six.
    const std::vector<Url> running{
        url("file:///Applications/Mail.app/"), url("file:///Applications/Terminal.app/"),
        url("file:///Applications/./Maps.app/"), url("file:///Applications/./Maps.app/")};

    const auto rows = DockDisplayItems::rows(config, {}, running);

    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2].kind.tag(), Tag::runningAppsSeparator);
    // An application inside a stack still shows as running; a repeated URL shows twice, as given.
    EXPECT_EQ(*rows[3].bundleURL(), url("file:///Applications/Terminal.app/"));
    EXPECT_EQ(*rows[4].bundleURL(), url("file:///Applications/./Maps.app/"));
    EXPECT_EQ(*rows[5].bundleURL(), url("file:///Applications/./Maps.app/"));
}

TEST_F(DockDisplayItemsTest, ADockWithoutPinnedItemsStartsWithTheSeparator) {
    // Only the extras decide whether the separator appears, so it is there even with nothing in
    // front of it.
    const auto rows = DockDisplayItems::rows(dock({}), {}, apps(2, "Extra"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].kind.tag(), Tag::runningAppsSeparator);
}

TEST_F(DockDisplayItemsTest, WithoutExtrasThereIsNoSeparator) {
    // The separator here is an item of the configuration and is tagged as pinned; the other
    // separator tag is for the divider that the rows add themselves.
    const auto config =
        dock({DockItem(DockItem::Kind::stack("Docs"), std::nullopt, std::nullopt), separator()});
    const auto rows = DockDisplayItems::rows(config, {}, {});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind.tag(), Tag::pinned);
    EXPECT_EQ(rows[1].kind.tag(), Tag::pinned);
}

TEST_F(DockDisplayItemsTest, TheLiveDockWidgetSpansOneCellPerMirroredApplicationAndAtLeastOne) {
    const auto config = dock({widget(DockWidget::liveDock()), widget(DockWidget::shelf())});
    // With nothing mirrored the span is raised from 0 to 1, so the widget keeps a cell.
    for (const auto& [mirrored, span] : std::vector<std::pair<int, double>>{{0, 1}, {1, 1}, {12, 12}}) {
        const auto rows = DockDisplayItems::rows(config, apps(mirrored, "Pinned"), {});
        EXPECT_EQ(rows[0].span(), span) << mirrored;
        // Other widgets keep their own span.
        EXPECT_EQ(rows[1].spanOverride, std::nullopt);
        EXPECT_EQ(rows[1].span(), 2.2);
    }
}

TEST_F(DockDisplayItemsTest, RowsKnowWhatTheyAreAndWhetherTheyCanBeRemoved) {
    const auto config = dock({separator(), app("file:///Applications/Mail.app/")});
    const auto rows = DockDisplayItems::rows(config, {}, {url("file:///Applications/Maps.app/")});
    ASSERT_EQ(rows.size(), 4u);
    const Row& pinnedSeparator = rows[0];
    const Row& pinnedApp = rows[1];
    const Row& runningSeparator = rows[2];
    const Row& running = rows[3];

    struct Expect {
        const Row& row;
        bool isSeparator, isRemovable, isEphemeralRunning;
    };
    // A separator can be removed only when it is pinned: the divider before the running extras
    // stands for no stored item, and neither does a running application.
    for (const auto& [row, isSeparator, isRemovable, isEphemeral] :
         {Expect{pinnedSeparator, true, true, false}, Expect{pinnedApp, false, true, false},
          Expect{runningSeparator, true, false, false}, Expect{running, false, false, true}}) {
        EXPECT_EQ(row.isSeparator(), isSeparator) << row.id();
        EXPECT_EQ(row.isRemovable(), isRemovable) << row.id();
        EXPECT_EQ(row.isEphemeralRunning(), isEphemeral) << row.id();
    }
    EXPECT_EQ(pinnedApp.pinnedItemID(), config.items[1].id());
    EXPECT_EQ(*pinnedApp.bundleURL(), url("file:///Applications/Mail.app/"));
    EXPECT_EQ(runningSeparator.bundleURL(), std::nullopt);

    // A running row makes a new item at every read; the row's own identifier stays.
    const DockItem first = running.dockItem();
    const DockItem second = running.dockItem();
    EXPECT_NE(first.id(), second.id());
    EXPECT_EQ(first.kind, DockItem::Kind::app(url("file:///Applications/Maps.app/")));
    EXPECT_EQ(running.id(), "running-/Applications/Maps.app");
    EXPECT_TRUE(runningSeparator.dockItem().isSeparator());
    // A pinned row hands back the stored item itself, identifier included, unlike the running row
    // above.
    EXPECT_EQ(pinnedApp.dockItem(), config.items[1]);
}

TEST_F(DockDisplayItemsTest, CellLengthFollowsTheAxis) {
    const auto config =
        dock({app("file:///Applications/Mail.app/"), separator(), widget(DockWidget::shelf())});
    const auto rows = DockDisplayItems::rows(config, {}, {});
    // Without the indicator a vertical cell loses 6 points, 57 down to 51.
    DockStyle noIndicator = DockStyle::defaultStyle();
    noIndicator.showRunningIndicator = false;

    struct Case {
        DockStyle style;
        Orientation orientation;
        double cell;
    };
    for (const auto& [style, orientation, cell] :
         {Case{DockStyle::defaultStyle(), Orientation::horizontal, 44},
          Case{DockStyle::defaultStyle(), Orientation::vertical, 57},
          Case{noIndicator, Orientation::vertical, 51}}) {
        const auto metrics = DockDisplayItems::metrics(rows, style, orientation);
        // One application, a separator and a shelf of 2.2 cells: horizontally 44 + 10 + 96.8 =
        // 150.8, vertically 57 + 10 + 125.4 = 192.4. The separator stays at 10 whatever the cell
        // length.
        EXPECT_DOUBLE_EQ(metrics.contentLength, cell + 10 + 2.2 * cell) << orientation.rawValue();
        EXPECT_EQ(metrics.gapCount, 2);
        EXPECT_TRUE(metrics.containsWidgets);
        // An empty dock is one cell long, not zero.
        EXPECT_EQ(DockDisplayItems::metrics({}, style, orientation),
                  (DockDisplayItems::Metrics{cell, 0, false}));
    }
}

TEST_F(DockDisplayItemsTest, IconSlotsCountEverythingButSeparatorsAndNeverFallBelowOne) {
    // Neither dock has an icon to count, so the result is raised from 0 to 1.
    EXPECT_EQ(DockDisplayItems::iconSlotCount(dock({}), {}, {}), 1);
    EXPECT_EQ(DockDisplayItems::iconSlotCount(dock({separator()}), {}, {}), 1);
    // Mail and the two extras count; the pinned separator and the one added before the extras do
    // not.
    EXPECT_EQ(DockDisplayItems::iconSlotCount(dock({separator(), app("file:///Applications/Mail.app/")}), {},
                                              apps(2, "Extra")),
              3);
}

} // namespace
