/*
 * Checks how a dock record is read from JSON text, written back and derived from its parts. Most
 * tests build text with sparse(), pass it through decode(), which parses and then decodes, and
 * compare the resulting record or the JSON that encodeJson() makes of it. Round trips go the other
 * way first: record, JSON tree, text, record. The simulated Mac in the fixture supplies the clock
 * that missing dates are filled from. The remaining tests cover anchor geometry, the memory that
 * encoding takes and the raw values of an edge.
 */
#include "AllocationMeter.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Models/DockConfiguration.hpp"
#include "SimulatedMac.hpp"

#include <cmath>
#include <gtest/gtest.h>

using namespace korvane;

namespace {

// Kept in upper case because uuidString() gives upper case, and the first test compares the two as
// text.
constexpr const char* dockID = "6B29FC40-CA47-1067-B31D-00DD010662DA";

class DockConfigurationTest : public ::testing::Test {
protected:
    // Has to exist before a record is decoded or built, since missing dates are compared with the
    // time of its loop.
    SimulatedMac mac;

    // A record with only the three required keys, plus `extra` members.
    static std::string sparse(const std::string& extra = {}) {
        // The extra members follow the required ones, so sparse() with "name": 5 yields text
        // holding "name" twice. The rejection test relies on that text failing.
        return std::string(R"({"id": ")") + dockID +
               R"(", "name": "Work", "frame": {"x": 1, "y": 2, "width": 300, "height": 60})" +
               (extra.empty() ? "" : ", " + extra) + "}";
    }
    static DockConfiguration decode(const std::string& text) {
        return decodeJson<DockConfiguration>(parseJson(text));
    }
};

} // namespace

TEST_F(DockConfigurationTest, SparseRecordReadsWithEveryDefaultAndGainsTheKeysWhenWritten) {
    const DockConfiguration dock = decode(sparse());
    EXPECT_EQ(dock.id().uuidString(), dockID);
    EXPECT_EQ(dock.schemaVersion, 1);
    EXPECT_EQ(dock.name, "Work");
    EXPECT_EQ(dock.screenUUID, std::nullopt);
    EXPECT_EQ(dock.frame, CGRectCodable(1, 2, 300, 60));
    EXPECT_EQ(dock.dockEdge, DockEdge::bottom);
    EXPECT_EQ(dock.orientation, Orientation::horizontal);
    EXPECT_FALSE(dock.isFloating);
    EXPECT_EQ(dock.floatingAnchor, std::nullopt);
    EXPECT_TRUE(dock.showOnAllSpaces);
    EXPECT_EQ(dock.behavior, DockBehavior::defaultBehavior());
    EXPECT_FALSE(dock.autoHide());
    EXPECT_TRUE(dock.showUnpinnedRunningApps);
    EXPECT_EQ(dock.style, DockStyle::defaultStyle());
    EXPECT_TRUE(dock.items.empty());
    // Equality works because the simulated clock does not move between the decode and this line.
    EXPECT_EQ(dock.createdAt, mac.loop().now());
    EXPECT_EQ(dock.modifiedAt, mac.loop().now());

    const Json written = encodeJson(dock);
    std::vector<std::string> keys;
    // Comparing the whole key list checks order and absence at once: the 14 names come out sorted,
    // and screenUUID and floatingAnchor, both empty here, are not among them.
    for (const auto& [key, value] : written.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{"behavior", "createdAt", "dockEdge", "frame", "id", "isFloating",
                                        "items", "modifiedAt", "name", "orientation", "schemaVersion",
                                        "showOnAllSpaces", "showUnpinnedRunningApps", "style"}));
    EXPECT_EQ(written["schemaVersion"], 1);
}

TEST_F(DockConfigurationTest, FullRecordSurvivesWritingAndReading) {
    DockStyle style = DockStyle::defaultStyle();
    style.iconSize = 60;
    DockBehavior behavior = DockBehavior::defaultBehavior();
    behavior.autoHide = true;
    // The fields are set away from their defaults where possible, so a key lost in writing or
    // reading would come back as its default and break the equality. A left edge with a horizontal
    // orientation also shows that the stored orientation is not derived again.
    DockConfiguration dock({
        .name = "Floating",
        .screenUUID = "display-2",
        .frame = {-10.5, 20, 500, 80},
        .dockEdge = DockEdge::left,
        .orientation = Orientation::horizontal,
        .isFloating = true,
        .floatingAnchor = NormalizedPoint(0.25, 0.75),
        .showOnAllSpaces = false,
        .behavior = behavior,
        .showUnpinnedRunningApps = false,
        .style = style,
        .items = {DockItem(DockItem::Kind::widget(DockWidget::liveDock()), "Mirror", std::nullopt)},
    });
    EXPECT_EQ(dock.schemaVersion, DockConfiguration::currentSchemaVersion);
    // Whole seconds are needed here, as a fraction would be cut off in the text and the records
    // would then differ.
    dock.createdAt = Date(1700000000);
    dock.modifiedAt = Date(1700000100);

    const DockConfiguration read = decode(writeJsonPretty(encodeJson(dock)));
    EXPECT_EQ(read, dock);
    // The left edge alone would give vertical; the stored value counts because the dock floats.
    EXPECT_EQ(read.effectiveOrientation(), Orientation::horizontal);
    EXPECT_TRUE(read.showsSystemDockApps());

    // Dates keep whole seconds only; a record differing only in its change time is another record.
    DockConfiguration fractional = dock;
    // The fraction is dropped, not rounded: 1700000100.6 reads back as 1700000100, not 1700000101.
    fractional.modifiedAt = Date(1700000100.6);
    EXPECT_NE(fractional, dock);
    EXPECT_EQ(decode(writeJsonPretty(encodeJson(fractional))).modifiedAt, Date(1700000100));
}

TEST_F(DockConfigurationTest, OrientationFollowsTheEdgeUnlessFloating) {
    // With no "orientation" key the reader takes it from the edge, so right gives vertical.
    const DockConfiguration right = decode(sparse(R"("dockEdge": "right")"));
    EXPECT_EQ(right.orientation, Orientation::vertical);

    // A stored orientation is kept in the field even when it disagrees with the edge. Only
    // effectiveOrientation() settles the conflict: the bottom edge wins for an attached dock, the
    // stored value for a floating one.
    const DockConfiguration stored = decode(sparse(R"("orientation": "vertical")"));
    EXPECT_EQ(stored.dockEdge, DockEdge::bottom);
    EXPECT_EQ(stored.orientation, Orientation::vertical);
    EXPECT_EQ(stored.effectiveOrientation(), Orientation::horizontal);
    EXPECT_EQ(decode(sparse(R"("orientation": "vertical", "isFloating": true)")).effectiveOrientation(),
              Orientation::vertical);

    EXPECT_EQ(DockConfiguration({.dockEdge = DockEdge::top}).orientation, Orientation::horizontal);
    EXPECT_EQ(DockConfiguration({.dockEdge = DockEdge::left}).orientation, Orientation::vertical);
}

TEST_F(DockConfigurationTest, LegacyKeysAreReadInTheirPlaceOnly) {
    EXPECT_TRUE(decode(sparse(R"("autoHide": true)")).autoHide());
    // The mere presence of "behavior" switches the old top-level key off. An empty object is
    // enough, and autoHide then takes its default of false.
    EXPECT_FALSE(decode(sparse(R"("autoHide": true, "behavior": {})")).autoHide());
    // Beside "behavior" the old key is not even checked for its type, whereas the same "yes"
    // without "behavior" is rejected in the next test.
    EXPECT_NO_THROW(decode(sparse(R"("autoHide": "yes", "behavior": {"autoHide": true})")));
    // The value of this key has no effect on the record, yet it must still be a boolean: the
    // number 1 is among the failing texts below.
    EXPECT_EQ(decode(sparse(R"("mirrorSystemDockApps": true)")),
              decode(sparse(R"("mirrorSystemDockApps": false)")));

    // Writing moves the old setting to its present place, so a record loses its legacy keys the
    // first time it is saved.
    const Json written = encodeJson(decode(sparse(R"("autoHide": true, "mirrorSystemDockApps": true)")));
    EXPECT_FALSE(written.contains("autoHide"));
    EXPECT_FALSE(written.contains("mirrorSystemDockApps"));
    EXPECT_EQ(written["behavior"]["autoHide"], true);
}

TEST_F(DockConfigurationTest, AWrongValueAnywhereRejectsTheRecord) {
    // Left without its closing brace and without "children", so each use below can end it as it
    // needs: closed at once it lacks a required key, or it gets a list whose own item has the
    // number 0 for "children".
    const std::string item =
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "kind": {"separator": {}}, "badgeCount": 0)";
    // The first four texts are spelled out because they lack or spoil a required key, which
    // sparse() would supply.
    const std::string failing[] = {
        R"({"name": "Work", "frame": {"x": 1, "y": 2, "width": 3, "height": 4}})",
        R"({"id": "not-a-uuid", "name": "Work", "frame": {"x": 1, "y": 2, "width": 3, "height": 4}})",
        std::string(R"({"id": ")") + dockID +
            R"(", "name": null, "frame": {"x": 1, "y": 2, "width": 3, "height": 4}})",
        std::string(R"({"id": ")") + dockID + R"(", "name": "Work", "frame": {"x": 1, "y": 2, "width": 3}})",
        sparse(R"("name": 5)"),
        sparse(R"("isFloating": "true")"),
        sparse(R"("items": {})"),
        sparse(R"("dockEdge": "Bottom")"),
        sparse(R"("orientation": "diagonal")"),
        sparse(R"("mirrorSystemDockApps": 1)"),
        sparse(R"("autoHide": "yes")"),
        sparse(R"("floatingAnchor": {"x": 0.5})"),
        sparse(R"("createdAt": 1700000000)"),
        sparse(R"("schemaVersion": "4")"),
        sparse(R"("behavior": {"autoHide": 1})"),
        sparse(R"("style": {"iconSize": "big"})"),
        sparse(R"("items": [)" + item + "}]"),
        sparse(R"("items": [)" + item + R"(, "children": [)" + item + R"(, "children": 0}]}])"),
        "[]",
    };
    for (const auto& text : failing) {
        EXPECT_THROW(decode(text), DecodingError) << text;
    }
    // Null is accepted for an optional key, unlike the null "name" above, and keys the reader does
    // not know are skipped.
    EXPECT_NO_THROW(decode(sparse(R"("unknownKey": [1, 2, 3], "screenUUID": null)")));
}

TEST_F(DockConfigurationTest, StoredAnchorIsNotClampedButAConstructedOneIs) {
    // Decoding bypasses the clamping that the constructor does, so 1.7 and -0.2 stay as stored
    // while NormalizedPoint(1.7, -0.2) becomes (1, 0).
    const DockConfiguration dock = decode(sparse(R"("floatingAnchor": {"x": 1.7, "y": -0.2})"));
    EXPECT_EQ(dock.floatingAnchor->x, 1.7);
    EXPECT_EQ(dock.floatingAnchor->y, -0.2);
    EXPECT_EQ(NormalizedPoint(1.7, -0.2), NormalizedPoint(1, 0));
    // NaN is not greater than 0: kept, it made the dock impossible to save.
    const NormalizedPoint fromNaN(std::nan(""), 0.5);
    EXPECT_EQ(fromNaN.x, 0);
    EXPECT_NO_THROW(encodeJson(fromNaN));

    // Spans x from 100 to 300 and y from 50 to 150. The point (150, 75) gives 50/200 and 25/100,
    // so 0.25 for both; (0, 0) gives -0.5 for both and is clamped to 0.
    const Rect rect(100, 50, 200, 100);
    EXPECT_EQ(NormalizedPoint(Point{300, 150}, rect), NormalizedPoint(1, 1));
    EXPECT_EQ(NormalizedPoint(Point{0, 0}, rect), NormalizedPoint(0, 0));
    EXPECT_EQ(NormalizedPoint(Point{150, 75}, rect), NormalizedPoint(0.25, 0.25));
    // A width of zero or less leaves nothing to divide by, and the centre is returned instead.
    EXPECT_EQ(NormalizedPoint(Point{150, 75}, Rect(0, 0, 0, 100)), NormalizedPoint::center());
    EXPECT_EQ(NormalizedPoint(Point{150, 75}, Rect(0, 0, -10, 100)), NormalizedPoint::center());
    // Going back to a point does not clamp either: x is 440 and y is 30, both outside the
    // rectangle.
    EXPECT_EQ(dock.floatingAnchor->point(rect), (Point{100 + 200 * 1.7, 50 + 100 * -0.2}));
}

TEST_F(DockConfigurationTest, OnlyTopLevelLiveDockWidgetsMirrorTheSystemDock) {
    // The same live item is used inside a stack and beside it, so only its depth can change the
    // answer.
    const DockItem live(DockItem::Kind::widget(DockWidget::liveDock()), std::nullopt, std::nullopt);
    const DockItem stack(DockItem::Kind::stack("s"), std::nullopt, std::nullopt, 0, {live});
    EXPECT_FALSE(DockConfiguration({.items = {stack}}).showsSystemDockApps());
    EXPECT_TRUE(DockConfiguration({.items = {stack, live}}).showsSystemDockApps());
}

TEST_F(DockConfigurationTest, NonFiniteGeometryCannotBeWritten) {
    // JSON has no form for NaN. The check spans both encoding and writing, so either step may be
    // the one that throws.
    DockConfiguration dock({.frame = {0, 0, std::numeric_limits<double>::quiet_NaN(), 10}});
    EXPECT_THROW(writeJsonPretty(encodeJson(dock)), EncodingError);
}

TEST_F(DockConfigurationTest, EncodingADockBuildsItsTreeOnce) {
    // Stacks of an application each: items nest three objects deep, and the dock's list one more.
    std::vector<DockItem> items;
    for (int i = 0; i < 2000; ++i) {
        const DockItem app(
            DockItem::Kind::app(Url::fileUrl("/Applications/App " + std::to_string(i) + ".app", true)),
            std::nullopt, std::nullopt);
        items.emplace_back(DockItem::Kind::stack("Stack " + std::to_string(i)), std::nullopt, std::nullopt, 0,
                           std::vector<DockItem>{app});
    }
    const DockConfiguration dock({.items = items});
    const Json encoded = encodeJson(dock);
    // Peak memory of a plain copy, used as the size of one tree.
    std::size_t treeBytes = 0;
    {
        // The braces end this meter and free the copy before the second measurement begins.
        const AllocationMeter meter;
        const Json copy = encoded;
        treeBytes = meter.peakBytes();
    }
    const AllocationMeter meter;
    const Json again = encodeJson(dock);
    EXPECT_EQ(again, encoded);
    // A quarter above one tree is allowed, so 1000 bytes of tree permit a peak below 1250.
    // Building subtrees and then copying them into their parents would go past that.
    EXPECT_LT(meter.peakBytes(), treeBytes * 5 / 4)
        << static_cast<double>(meter.peakBytes()) / static_cast<double>(treeBytes) << " trees";
}

TEST(DockEdge, RawValuesMatchExactly) {
    EXPECT_EQ(DockEdge::fromRawValue("bottom"), DockEdge::bottom);
    EXPECT_EQ(DockEdge::fromRawValue("Bottom"), std::nullopt);
    EXPECT_EQ(DockEdge::fromRawValue(""), std::nullopt);
    std::vector<std::string_view> names;
    // Checks that each raw value leads back to its edge, and collects the names in the order of
    // allCases(), which the final comparison pins down.
    for (const DockEdge edge : DockEdge::allCases()) {
        names.push_back(edge.displayName());
        EXPECT_EQ(DockEdge::fromRawValue(edge.rawValue()), edge);
    }
    EXPECT_EQ(names, (std::vector<std::string_view>{"Top", "Left", "Bottom", "Right"}));
}
