/*
 * Checks how Dock preferences turn into a snapshot of edge, auto-hide, sizes, items and
 * application addresses. Some tests hand dictionaries straight to the parser, others load property
 * list files from a simulated home folder, and the last two watch a live reader publish its
 * results and follow notifications. Items are compared as short text lines made by the describe
 * functions, so a mismatch prints in readable form. A file that cannot be read must give one fixed
 * fallback snapshot and a log line. Tracking queues its refreshes on the loop, so that test has to
 * run the pending work after posting.
 */
#include "Foundation/FileIO.hpp"
#include "Models/DockStyle.hpp"
#include "Services/SystemDockReader.hpp"
#include "SimulatedMac.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace korvane;

namespace {

// Builds one entry in the layout of the Dock's preferences. Spacers pass an empty address, and
// without a label the "file-label" key is left out, so the parsed item has no display name.
PropertyDictionary tile(const std::string& type, const std::string& url,
                        std::optional<std::string> label = {}) {
    PropertyDictionary tileData{
        {"file-data", PropertyDictionary{{"_CFURLString", url}, {"_CFURLStringType", 15}}}};
    if (label) {
        tileData["file-label"] = *label;
    }
    return {{"tile-type", type}, {"tile-data", tileData}};
}

std::string describe(const DockItem& item) {
    // The target is null for kinds that carry no address, so it is checked before use and leaves
    // the text empty.
    const Url* target = item.kind.target();
    const std::string where = target != nullptr ? " " + target->absoluteString() : "";
    const std::string label = item.displayName ? " \"" + *item.displayName + "\"" : "";
    switch (item.kind.tag()) {
    case DockItem::Kind::Tag::app:
        return "app" + where + label;
    case DockItem::Kind::Tag::file:
        return "file" + where + label;
    case DockItem::Kind::Tag::url:
        return "url" + where + label;
    case DockItem::Kind::Tag::separator:
        // The address is left out on purpose of the comparison: a separator is described by its
        // kind and its label, if it has one.
        return "separator" + label;
    default:
        // A kind these tests do not expect shows up as "other" and fails the list comparison
        // instead of passing unnoticed.
        return "other";
    }
}

std::vector<std::string> describe(const std::vector<DockItem>& items) {
    std::vector<std::string> out;
    for (const DockItem& item : items) {
        out.push_back(describe(item));
    }
    return out;
}

class SystemDockReaderTest : public ::testing::Test {
protected:
    std::filesystem::path home() { return mac.folders().homeDirectory(); }
    std::filesystem::path preferenceFile() { return home() / "Library/Preferences/com.apple.dock.plist"; }

    // A real bundle folder, so the reader finds it on disk.
    std::string makeBundle(const std::string& relative) {
        // The path must be relative: joining an absolute path to the home folder would replace the
        // home folder.
        std::filesystem::create_directories(home() / relative);
        return Url::fileUrl(home() / relative, true).absoluteString();
    }

    void writePreferences(const std::string& bytes) {
        // The first write in a test finds no Preferences folder, so it is made before the file is
        // written.
        std::filesystem::create_directories(preferenceFile().parent_path());
        writeFileAtomically(preferenceFile(), bytes);
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with its own
    // SimulatedMac.
    SimulatedMac mac;
};

} // namespace

TEST_F(SystemDockReaderTest, ValueRulesForPositionAutoHideAndSizes) {
    struct Case {
        const char* what;
        PropertyDictionary preferences;
        DockEdge edge;
        bool autoHide;
        double iconSize;
        double magnification;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Edge names must match exactly, so "Left" and the number 2 both give bottom. Auto-hide
    // accepts a Bool or a number, where 1 is on and 0.0 is off, but the text "true" counts as
    // unset. Tile sizes lose their fraction, so 55.7 becomes 55, and a Bool true reads as 1. Text,
    // not-a-number and values too large for an integer give the default of 48.
    const std::vector<Case> cases{
        {"nothing set", {}, DockEdge::bottom, false, 48, 1},
        {"left, auto-hide as 1", {{"orientation", "left"}, {"autohide", 1}}, DockEdge::left, true, 48, 1},
        {"top, auto-hide as text",
         {{"orientation", "top"}, {"autohide", "true"}},
         DockEdge::top,
         false,
         48,
         1},
        {"unknown edge, auto-hide as 0.0",
         {{"orientation", "Left"}, {"autohide", 0.0}},
         DockEdge::bottom,
         false,
         48,
         1},
        {"edge of another type", {{"orientation", 2}, {"autohide", true}}, DockEdge::bottom, true, 48, 1},
        {"fractional tile size", {{"tilesize", 55.7}}, DockEdge::bottom, false, 55, 1},
        {"tile size as text", {{"tilesize", "64"}}, DockEdge::bottom, false, 48, 1},
        {"tile size as a Bool", {{"tilesize", true}}, DockEdge::bottom, false, 1, 1},
        {"tile size beyond any integer", {{"tilesize", 1e300}}, DockEdge::bottom, false, 48, 1},
        {"tile size not a number", {{"tilesize", nan}}, DockEdge::bottom, false, 48, 1},
        {"magnified 64 to 128",
         {{"magnification", true}, {"tilesize", 64}, {"largesize", 128}},
         DockEdge::bottom,
         false,
         64,
         2.0},
        {"magnified 100 to 128",
         {{"magnification", 1}, {"tilesize", 100}, {"largesize", 128}},
         DockEdge::bottom,
         false,
         100,
         1.28},
        {"magnified 64 to 40",
         {{"magnification", true}, {"tilesize", 64}, {"largesize", 40}},
         DockEdge::bottom,
         false,
         64,
         1.0},
        {"magnified from tile size 0",
         {{"magnification", true}, {"tilesize", 0}, {"largesize", 3}},
         DockEdge::bottom,
         false,
         0,
         2.0},
        {"magnified from tile size 1",
         {{"magnification", true}, {"tilesize", 1}, {"largesize", 1.5}},
         DockEdge::bottom,
         false,
         1,
         1.0},
        {"magnified with default sizes", {{"magnification", true}}, DockEdge::bottom, false, 48, 2.0},
        {"not magnified",
         {{"magnification", false}, {"tilesize", 64}, {"largesize", 128}},
         DockEdge::bottom,
         false,
         64,
         1},
    };
    for (const Case& c : cases) {
        // The parser takes a dictionary directly, so these cases need no file, and values such as
        // not-a-number can be passed as they are.
        const SystemDockSnapshot snapshot = SystemDockReader::parseSnapshot(c.preferences);
        EXPECT_EQ(snapshot.edge, c.edge) << c.what;
        EXPECT_EQ(snapshot.autoHide, c.autoHide) << c.what;
        EXPECT_DOUBLE_EQ(snapshot.iconSize, c.iconSize) << c.what;
        // Magnification is largesize over tilesize but not below 1: 128 / 64 gives 2, 128 / 100
        // gives 1.28, and 40 / 64 = 0.625 is raised to 1. The fraction of largesize is dropped
        // first, so 1.5 over 1 becomes 1 / 1 = 1. A tile size of 0 cannot be a divisor, and 2 is
        // expected there. With magnification off, the sizes are ignored and the result is 1. The
        // comparison allows for rounding in the last bits, which 1.28 needs.
        EXPECT_DOUBLE_EQ(snapshot.magnification, c.magnification) << c.what;
    }
}

TEST_F(SystemDockReaderTest, TilesBecomeItemsAndOnlyExistingApplicationsAreListed) {
    const std::string mail = makeBundle("Apps/Mail.app");
    // The capital extension checks that a bundle is recognised whatever the case of its letters.
    const std::string tool = makeBundle("Apps/Tool.APP");
    // The address has the same form as the others, but no folder is created for it. It still
    // becomes an item, because its address alone makes it an application, yet it must be missing
    // from the application list.
    const std::string gone = Url::fileUrl(home() / "Apps/Gone.app", true).absoluteString();
    const PropertyDictionary preferences{
        {"persistent-apps",
         PropertyArray{tile("file-tile", mail), tile("spacer-tile", ""), tile("file-tile", gone),
                       tile("file-tile", mail), PropertyDictionary{{"tile-type", "file-tile"}},
                       PropertyDictionary{{"tile-data", PropertyDictionary{}}}, tile("recents-tile", mail),
                       tile("file-tile", "no scheme")}},
        {"persistent-others",
         PropertyArray{
             tile("file-tile", tool), tile("url-tile", "https://example.com/page"),
             tile("file-tile", "https://example.com/page"), tile("file-tile", "file:///Users/me/notes.txt"),
             tile("directory-tile", "file:///Users/me/Downloads/", "Downloads"), tile("directory-tile", mail),
             tile("small-spacer-tile", ""), tile("flex-spacer-tile", "")}},
    };
    // Four of the eight application entries vanish: the one without data, the one without a type,
    // the recents tile and the address without a scheme. All eight others stay, which makes the
    // twelve lines below. For a file tile the address decides the kind, so a web address becomes a
    // url item and Tool.APP an app. A directory tile stays a file even when it points to a bundle.
    const SystemDockSnapshot snapshot = SystemDockReader::parseSnapshot(preferences);
    EXPECT_EQ(describe(snapshot.items), (std::vector<std::string>{
                                            "app " + mail,
                                            "separator",
                                            "app " + gone,
                                            "app " + mail,
                                            "app " + tool,
                                            "url https://example.com/page",
                                            "url https://example.com/page",
                                            "file file:///Users/me/notes.txt",
                                            "file file:///Users/me/Downloads/ \"Downloads\"",
                                            "file " + mail,
                                            "separator",
                                            "separator",
                                        }));
    // A bundle pinned twice is listed twice; one that no longer exists is left out.
    EXPECT_EQ(snapshot.appURLs, (std::vector<Url>{*Url::parse(mail), *Url::parse(mail), *Url::parse(tool)}));
    // Items 0 and 3 both stand for Mail.app, so an identifier made from the address alone would
    // make them the same item.
    EXPECT_NE(snapshot.items[0].id(), snapshot.items[3].id());
}

TEST_F(SystemDockReaderTest, ASectionWithANonDictionaryElementAddsNothing) {
    const std::string mail = makeBundle("Apps/Mail.app");
    // One element of the wrong type discards its whole section, including the good Mail.app tile
    // before it. The other section is read on its own and keeps its folder.
    const PropertyDictionary preferences{
        {"persistent-apps", PropertyArray{tile("file-tile", mail), PropertyValue("Safari")}},
        {"persistent-others", PropertyArray{tile("directory-tile", "file:///tmp/", "tmp")}},
    };
    EXPECT_EQ(describe(SystemDockReader::parseSnapshot(preferences).items),
              std::vector<std::string>{"file file:///tmp/ \"tmp\""});
    // A section that is a single tile instead of a list adds nothing either.
    EXPECT_TRUE(
        SystemDockReader::parseSnapshot({{"persistent-apps", tile("file-tile", mail)}}).items.empty());
}

TEST_F(SystemDockReaderTest, AnUnreadableFileGivesTheFallbackSnapshot) {
    // The two sizes come from the default Dock style, and the remaining fields keep the values of
    // a newly made snapshot.
    SystemDockSnapshot fallback;
    fallback.iconSize = DockStyle::defaultStyle().iconSize;
    fallback.magnification = DockStyle::defaultStyle().magnification;

    std::string deep;
    for (int i = 0; i < 5000; ++i) {
        deep += "<array>";
    }
    std::string deepest; // overflowed the stack when libplist freed it
    for (int i = 0; i < 200000; ++i) {
        deepest += "<array>";
    }
    // The arrays are opened but not closed, so this text is malformed as well as deep.
    const std::string deeplyNested = "<?xml version=\"1.0\"?><plist version=\"1.0\">" + deep + "</plist>";
    // This text is reused in several ways: cut in half, split around the word "left" to put a NUL
    // inside it, and written whole at the end to show that a good file loads after all the bad
    // ones.
    const std::string valid = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>orientation</key>"
                              "<string>left</string></dict></plist>";
    // An empty optional means that no file is written, while an empty string means a file of zero
    // bytes. Texts with raw bytes pass their length, so that a NUL does not cut them short.
    const std::vector<std::pair<const char*, std::optional<std::string>>> files{
        {"missing", std::nullopt},
        {"empty", ""},
        {"not a property list", "orientation = left"},
        {"truncated XML", valid.substr(0, valid.size() / 2)},
        {"truncated binary", std::string("bplist00\xd1\x01\x02\x51", 12)},
        {"binary header with a hostile trailer", std::string("bplist00") + std::string(32, '\xff')},
        {"nested past any real file", deeplyNested},
        {"nested 200,000 levels", "<plist version=\"1.0\">" + deepest + "</plist>"},
        // aborted inside libplist
        {"a NUL inside a string", valid.substr(0, valid.find("left")) + std::string("le\0ft", 5) +
                                      valid.substr(valid.find("left") + 4)},
        {"an array at the top", writePropertyList(PropertyArray{PropertyValue("left")})},
    };
    for (const auto& [what, bytes] : files) {
        // Removing a file that does not exist is no error, so this also works in the first round,
        // and it leaves nothing behind for the "missing" case.
        std::filesystem::remove(preferenceFile());
        if (bytes) {
            writePreferences(*bytes);
        }
        // Without clearing, a line from the round before would satisfy the check below.
        mac.log().clear();
        EXPECT_EQ(SystemDockReader::loadSnapshot(), fallback) << what;
        EXPECT_TRUE(mac.log().contains("Could not read com.apple.dock.plist.", "dock")) << what;
    }
    writePreferences(valid);
    EXPECT_EQ(SystemDockReader::loadSnapshot().edge, DockEdge::left);
    // The good file is still in its usual place, so the fallback shows that a path passed in is
    // the one read, with no second try elsewhere.
    EXPECT_EQ(SystemDockReader::loadSnapshot(home() / "elsewhere.plist"), fallback);
}

TEST_F(SystemDockReaderTest, RefreshPublishesEveryTimeAndLogsWhatItRead) {
    SystemDockReader reader(mac.distributedNotificationCenter(), mac.loop());
    EXPECT_TRUE(reader.persistentAppURLs->empty());
    // Before the first refresh there is no snapshot at all, which differs from the fallback
    // snapshot that a failed read publishes.
    EXPECT_EQ(*reader.latestSnapshot, std::nullopt);
    int announced = 0;
    auto subscription = reader.persistentAppURLs.sink([&](const auto&) { ++announced; });

    reader.refresh();
    reader.refresh();
    // One call on subscribing plus one for each refresh makes 3, although both refreshes publish
    // the same empty list. Subscribers are told even when nothing changed.
    EXPECT_EQ(announced, 3);
    // A failed read still logs the summary, filled from the fallback snapshot, next to the line
    // about the file.
    EXPECT_TRUE(mac.log().contains("System Dock: 0 apps, edge bottom, 0 items.", "dock"));
    EXPECT_TRUE(mac.log().contains("Could not read com.apple.dock.plist."));

    const std::string mail = makeBundle("Apps/Mail.app");
    writePreferences(writePropertyList(PropertyDictionary{
        {"orientation", "right"},
        {"persistent-apps", PropertyArray{tile("file-tile", mail), tile("spacer-tile", "")}},
    }));
    reader.refresh();
    EXPECT_EQ(*reader.persistentAppURLs, std::vector<Url>{*Url::parse(mail)});
    ASSERT_TRUE(reader.latestSnapshot->has_value());
    EXPECT_EQ((*reader.latestSnapshot)->edge, DockEdge::right);
    // The spacer counts as an item but not as an application, hence 1 and 2.
    EXPECT_TRUE(mac.log().contains("System Dock: 1 apps, edge right, 2 items."));
}

TEST_F(SystemDockReaderTest, TrackingRefreshesOnEveryDockAnnouncementUntilSwitchedOff) {
    const std::string mail = makeBundle("Apps/Mail.app");
    writePreferences(
        writePropertyList(PropertyDictionary{{"persistent-apps", PropertyArray{tile("file-tile", mail)}}}));
    NotificationCenter& center = mac.distributedNotificationCenter();
    // countFormat matches the format text and not the finished line, so it counts refreshes
    // whatever values they logged. The text must equal the reader's own format exactly.
    const std::string refreshed = "System Dock: %ld apps, edge %{public}s, %ld items.";
    {
        // The inner block sets the reader's lifetime, so that its end can be tested with work
        // still queued.
        SystemDockReader reader(center, mac.loop());
        reader.setTrackingActive(true);
        // The second call must change nothing: one refresh so far and one observer for each of the
        // two names.
        reader.setTrackingActive(true);
        EXPECT_EQ(mac.log().countFormat(refreshed), 1u);
        EXPECT_EQ(center.observerCount("com.apple.dock.didRestart"), 1u);
        EXPECT_EQ(center.observerCount("com.apple.dock.prefchange"), 1u);
        EXPECT_EQ(reader.persistentAppURLs->size(), 1u);

        center.post("com.apple.dock.prefchange");
        center.post("com.apple.dock.didRestart");
        EXPECT_EQ(mac.log().countFormat(refreshed), 1u) << "refreshes run after the delivery";
        // Both queued refreshes run now and are not merged: 1 + 2 = 3.
        mac.loop().runPending();
        EXPECT_EQ(mac.log().countFormat(refreshed), 3u);

        reader.setTrackingActive(false);
        reader.setTrackingActive(false);
        // Switching off also empties the published values and removes the observers, so the next
        // post adds nothing and the count stays at 3.
        EXPECT_TRUE(reader.persistentAppURLs->empty());
        EXPECT_EQ(*reader.latestSnapshot, std::nullopt);
        EXPECT_EQ(center.observerCount("com.apple.dock.prefchange"), 0u);
        center.post("com.apple.dock.prefchange");
        mac.loop().runPending();
        EXPECT_EQ(mac.log().countFormat(refreshed), 3u);

        // A refresh still queued when the reader goes away finds it gone.
        reader.setTrackingActive(true);
        // Switching tracking on again refreshed at once, the fourth time. This post queues a fifth
        // refresh, and the reader is destroyed before the loop gets to run it.
        center.post("com.apple.dock.didRestart");
    }
    // The reader was not switched off first, so its destruction must have removed the observers.
    EXPECT_EQ(center.observerCount("com.apple.dock.didRestart"), 0u);
    mac.loop().runPending();
    // Still 4: the queued work ran without a reader and did nothing.
    EXPECT_EQ(mac.log().countFormat(refreshed), 4u);
}
