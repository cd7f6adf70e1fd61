/*
 * Checks that saved window layouts survive being written and read, and that damaged ones are
 * refused as a whole. Layouts are built from sample entries, encoded, and then either decoded
 * directly or altered key by key first. The fixture's simulated system supplies the time a layout
 * records. A last test covers when a restore counts as a full success.
 */
#include "Foundation/JsonWriter.hpp"
#include "Models/WindowLayout.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

class WindowLayoutTest : public ::testing::Test {
protected:
    SimulatedMac mac;

    static WindowLayout decode(const std::string& text) { return decodeJson<WindowLayout>(parseJson(text)); }
    // The negative process id and negative width are deliberate: both must come back exactly as
    // stored.
    static WindowLayout::WindowEntry entry(std::uint32_t windowID, const std::string& title) {
        return {windowID, "com.example.editor", -5, title, Rect(10, 20, -300, 200), "display-1", true, false};
    }
};

} // namespace

TEST_F(WindowLayoutTest, EntriesKeepTheirOrderAndValuesThroughWritingAndReading) {
    // The window ids include both ends of the unsigned 32-bit range, 0 and 4294967295, which a
    // signed 32-bit reader would not preserve.
    WindowLayout layout("Morning", {entry(4294967295u, "First"), entry(0, ""), entry(7, "Third")});
    EXPECT_EQ(layout.capturedAt, mac.loop().now());
    EXPECT_EQ(layout.schemaVersion, WindowLayout::currentSchemaVersion);

    const WindowLayout read = decode(writeJsonPretty(encodeJson(layout)));
    EXPECT_EQ(read.id(), layout.id());
    EXPECT_EQ(read.name, "Morning");
    EXPECT_EQ(read.capturedAt, layout.capturedAt);
    ASSERT_EQ(read.entries.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& a = read.entries[i];
        const auto& b = layout.entries[i];
        EXPECT_EQ(a.id(), b.id());
        EXPECT_EQ(a.windowID, b.windowID);
        EXPECT_EQ(a.windowTitle, b.windowTitle);
        EXPECT_EQ(a.ownerPID, -5);
        EXPECT_EQ(a.frame, CGRectCodable(10, 20, -300, 200)); // not standardized
        EXPECT_EQ(a.screenUUID, "display-1");
        EXPECT_TRUE(a.isMinimized);
        EXPECT_FALSE(a.isFullScreen);
    }

    // No entries are written as an empty array and not left out, because the reader requires the
    // key.
    const WindowLayout empty = decode(writeJsonPretty(encodeJson(WindowLayout("Nothing"))));
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_EQ(encodeJson(empty)["entries"], Json::array());
}

TEST_F(WindowLayoutTest, EntriesOfTheSameWindowGetTheirOwnIdentity) {
    // The id belongs to the entry and not to the window, so two records of window 3 remain
    // distinct.
    EXPECT_NE(entry(3, "a").id(), entry(3, "a").id());
}

TEST_F(WindowLayoutTest, OneBadEntryLosesTheWholeLayout) {
    const Json good = encodeJson(WindowLayout("L", {entry(1, "a"), entry(2, "b")}));
    // Null marks a key to remove; the other values replace the original. 2147483648 is one more
    // than a signed 32-bit integer can hold, and -1 cannot be an unsigned window id.
    const std::pair<const char*, Json> bad[] = {
        {"isFullScreen", nullptr}, {"windowID", -1},  {"ownerPID", 2147483648}, {"id", "x"},
        {"frame", Json::object()}, {"screenUUID", 1}, {"isMinimized", "no"},
    };
    for (const auto& [key, value] : bad) {
        Json j = good;
        if (value.is_null()) {
            // Only the second entry is damaged, which shows that a valid first entry does not save
            // the layout.
            j["entries"][1].erase(key);
        } else {
            j["entries"][1][key] = value;
        }
        EXPECT_THROW(decode(j.dump()), DecodingError) << key;
    }
    for (const char* key : {"id", "schemaVersion", "name", "capturedAt", "entries"}) {
        Json j = good;
        j.erase(key);
        EXPECT_THROW(decode(j.dump()), DecodingError) << key;
    }
}

TEST_F(WindowLayoutTest, ARestoreIsAFullSuccessOnlyWithNothingFailedOrSkipped) {
    using Result = WindowLayout::RestoreResult;
    // The number restored plays no part: restoring nothing is a full success, while 3 restored and
    // 1 skipped is not.
    const struct {
        Result result;
        bool fullSuccess;
    } cases[] = {
        {Result{}, true},
        {Result{3, 0, {}}, true},
        {Result{3, 1, {}}, false},
        {Result{0, 0, {{entry(1, "a"), "AXWindows unavailable: -25204"}}}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.isFullSuccess(), c.fullSuccess)
            << c.result.restored << " restored, " << c.result.skipped << " skipped, "
            << c.result.failed.size() << " failed";
    }
}
