/*
 * Writes Spaces preference files into a simulated home folder and checks the two numbers the
 * shared SpaceMonitor publishes: how many Spaces there are and which one is active. The helpers
 * build the data from the inside out, with Spaces going into a monitor entry and entries into the
 * full preferences, which the fixture then serialises to disk. Damaged or missing input must end
 * in one Space, number 1, unless the preference domain holds a usable list. The last test drives
 * notifications and simulated time by hand, so the order of its writes, posts and time steps
 * matters.
 */
#include "Services/SpaceMonitor.hpp"
#include "SimulatedMac.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

using namespace korvane;

namespace {

// Used both to post the change and to count observers, so it has to match the name the monitor
// listens for.
constexpr const char* spaceChanged = "com.apple.spaces.activeSpaceDidChange";
constexpr const char* unreadable = "Space preferences unreadable; assuming a single Space.";
constexpr const char* unexpectedShape = "Space preferences had an unexpected shape; assuming a single Space.";

// The type is a PropertyValue rather than an int so that a case can store text or a double in its
// place. The default 0 counts as a desktop, while the integer 4 marks the full-screen Spaces in
// these tests.
PropertyDictionary space(const std::string& uuid, PropertyValue type = 0) {
    return PropertyDictionary{{"uuid", uuid}, {"type", std::move(type)}, {"ManagedSpaceID", 7}};
}

// The Spaces preferences with these monitors (each a list of Spaces and its current Space).
PropertyDictionary preferences(PropertyArray monitors) {
    return PropertyDictionary{
        {"SpacesDisplayConfiguration",
         PropertyDictionary{{"Management Data", PropertyDictionary{{"Monitors", std::move(monitors)}}},
                            {"Space Properties", PropertyArray{}}}},
    };
}

// The Spaces argument takes any value, which lets a case pass plain text where a list belongs. An
// empty current leaves the "Current Space" key out altogether instead of storing an empty one.
PropertyDictionary monitorEntry(PropertyValue spaces, std::optional<std::string> current) {
    PropertyDictionary monitor{{"Display Identifier", "Main"}, {"Spaces", std::move(spaces)}};
    if (current) {
        monitor["Current Space"] = PropertyDictionary{{"uuid", *current}, {"type", 0}};
    }
    return monitor;
}

class SpaceMonitorTest : public ::testing::Test {
protected:
    SimulatedMac mac;

    std::filesystem::path file() {
        return mac.folders().homeDirectory() / "Library/Preferences/com.apple.spaces.plist";
    }
    void writeBytes(const std::string& bytes) {
        // Opening an output stream does not create missing folders, so they are made first. The
        // stream is a temporary that closes at the end of its statement, so the bytes are in the
        // file before the caller reads it.
        std::filesystem::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes;
    }
    void write(const PropertyDictionary& dictionary) { writeBytes(writePropertyList(dictionary)); }
    std::pair<int, int> reading() {
        SpaceMonitor& monitor = SpaceMonitor::shared();
        // Writing the file posts no notification, so the monitor has to be told to read it. The
        // pair holds the count first and the active number second.
        monitor.refresh();
        return {*monitor.spaceCount, *monitor.activeSpaceNumber};
    }
    void changeSpace() {
        // Posting only queues the monitor's work; running the loop's pending turn is what makes
        // the change visible to the caller.
        mac.distributedNotificationCenter().post(spaceChanged);
        mac.loop().runPending();
    }
};

} // namespace

TEST_F(SpaceMonitorTest, CountsTheDesktopSpacesOfTheFirstDisplay) {
    struct Case {
        const char* what;
        PropertyDictionary preferences;
        std::pair<int, int> countAndActive;
    };
    // Two desktops and one full-screen Space, so the expected count is 2 and not 3.
    const PropertyArray threeOfTwoKinds{space("A"), space("B"), space("F", 4)};
    // Full-screen Spaces are dropped before counting and numbering. With B current, the list A, B
    // gives 2 and 2; with F current, F is no longer in the list, so the active number falls back
    // to 1. If dropping them would leave nothing, all are kept, so F, G with G current gives 2 and
    // 2. The type must be the integer 4 to be dropped: "4" and 4.0 stay, leaving A and B.
    const Case cases[] = {
        {"the current Space is the second", preferences({monitorEntry(threeOfTwoKinds, "B")}), {2, 2}},
        {"the current Space is a full-screen one", preferences({monitorEntry(threeOfTwoKinds, "F")}), {2, 1}},
        {"only full-screen Spaces: all counted",
         preferences({monitorEntry(PropertyArray{space("F", 4), space("G", 4)}, "G")}),
         {2, 2}},
        {"a type that is not an integer counts as a desktop",
         preferences({monitorEntry(PropertyArray{space("A", "4"), space("B", 4.0), space("C", 4)}, "B")}),
         {2, 2}},
        {"no type counts as a desktop",
         preferences({monitorEntry(PropertyArray{PropertyDictionary{{"uuid", "A"}}, space("B")}, "B")}),
         {2, 2}},
        {"no current Space", preferences({monitorEntry(threeOfTwoKinds, std::nullopt)}), {2, 1}},
        {"an unknown current Space", preferences({monitorEntry(threeOfTwoKinds, "Z")}), {2, 1}},
        {"an empty Spaces list", preferences({monitorEntry(PropertyArray{}, "A")}), {1, 1}},
        {"a Spaces list holding something else",
         preferences({monitorEntry(PropertyArray{space("A"), 5}, "A")}),
         {1, 1}},
        {"Spaces that are not a list", preferences({monitorEntry("A", "A")}), {1, 1}},
        {"a second display's Spaces are not counted",
         preferences({monitorEntry(PropertyArray{space("A")}, "A"),
                      monitorEntry(PropertyArray{space("X"), space("Y"), space("Z")}, "Z")}),
         {1, 1}},
    };
    for (const auto& c : cases) {
        write(c.preferences);
        EXPECT_EQ(reading(), c.countAndActive) << c.what;
    }
    // Odd contents inside a well-formed monitor entry count as ordinary input, so neither fallback
    // line may appear for the cases above.
    EXPECT_EQ(mac.log().count(unreadable) + mac.log().count(unexpectedShape), 0u);
}

TEST_F(SpaceMonitorTest, AnUnexpectedShapeFallsBackToOneSpaceWithOneLine) {
    struct Case {
        const char* what;
        PropertyDictionary preferences;
    };
    // Builds the normal nesting and then swaps the inner dictionary for a number. std::get reaches
    // into the variant and would throw if that level were not a dictionary.
    PropertyDictionary wrongManagement = preferences({});
    std::get<PropertyDictionary>(wrongManagement["SpacesDisplayConfiguration"].storage)["Management Data"] =
        3;
    const Case cases[] = {
        {"no configuration", PropertyDictionary{{"other", 1}}},
        {"management data of another type", wrongManagement},
        {"no monitors", preferences({})},
        {"a monitor that is not a dictionary",
         preferences({monitorEntry(PropertyArray{space("A")}, "A"), "Main"})},
    };
    for (const auto& c : cases) {
        // Each round starts from a good file with two Spaces, so the 1 and 1 read afterwards must
        // come from the bad one and not from an earlier round. The log is cleared after this read
        // so that the count of exactly one line covers the bad file alone.
        write(preferences({monitorEntry(PropertyArray{space("A"), space("B")}, "B")}));
        ASSERT_EQ(reading(), std::make_pair(2, 2));
        mac.log().clear();
        write(c.preferences);
        EXPECT_EQ(reading(), std::make_pair(1, 1)) << c.what;
        EXPECT_EQ(mac.log().count(unexpectedShape, "dock"), 1u) << c.what;
    }
}

TEST_F(SpaceMonitorTest, WithoutAReadableFileThePersistentDomainAnswers) {
    // Neither the file nor the domain holds anything yet, so this is the last resort: one Space
    // and a log line.
    EXPECT_EQ(reading(), std::make_pair(1, 1));
    EXPECT_GE(mac.log().count(unreadable, "dock"), 1u);

    SimUserDefaults& domain = mac.userDefaults().domain("com.apple.spaces");
    // Copies the top-level keys into the domain, giving it the same layout as the file. No file
    // exists, so the 3 and 3 below can only come from the domain.
    for (const auto& [key, value] :
         preferences({monitorEntry(PropertyArray{space("A"), space("B"), space("C")}, "C")})) {
        domain.set(key, value);
    }
    EXPECT_EQ(reading(), std::make_pair(3, 3));

    // A damaged file is an unreadable one, and so is a list whose root is not a dictionary.
    writeBytes("<?xml version=\"1.0\"?><plist><dict><key>SpacesDisplayConfiguration</key>");
    EXPECT_EQ(reading(), std::make_pair(3, 3));
    writeBytes(writePropertyList(PropertyArray{1, 2}));
    EXPECT_EQ(reading(), std::make_pair(3, 3));
    // The damaged file has to go first, because a folder cannot be created over it. A folder at
    // that path exists but cannot be read as a list, so the domain must answer again.
    std::filesystem::remove(file());
    std::filesystem::create_directories(file());
    EXPECT_EQ(reading(), std::make_pair(3, 3));
}

TEST_F(SpaceMonitorTest, TruncatedOrHostileListsAreRejectedCleanly) {
    const std::string valid =
        writePropertyList(preferences({monitorEntry(PropertyArray{space("A"), space("B")}, "B")}));
    // A cut that leaves only closing tags out may still read whole; any other cut is unreadable.
    for (std::size_t length = 0; length < valid.size(); length += 11) {
        // Length 0 is the empty file, and steps of 11 bytes make the cuts fall at varying places
        // inside tags and text.
        writeBytes(valid.substr(0, length));
        const auto result = reading();
        EXPECT_TRUE(result == std::make_pair(1, 1) || result == std::make_pair(2, 2)) << length;
        if (length < valid.size() / 2) {
            EXPECT_EQ(result, std::make_pair(1, 1)) << length;
        }
    }

    // The seed is fixed and the standard defines this generator's sequence, so each run tries the
    // same 120 damaged files.
    std::mt19937 random(6);
    for (int i = 0; i < 120; ++i) {
        std::string mutated = valid;
        for (int flips = 0; flips < 4; ++flips) {
            // The right side of an assignment is evaluated first, so the new byte is drawn before
            // its position. Splitting the statement the other way round would change the sequence
            // of inputs.
            mutated[random() % mutated.size()] = static_cast<char>(random() % 256);
        }
        writeBytes(mutated);
        const auto [count, active] = reading();
        // Some damaged files may still read as valid lists, so no exact result can be expected.
        // What must hold is that the count is at least 1 and the active number lies between 1 and
        // the count.
        EXPECT_GE(count, 1);
        EXPECT_TRUE(active >= 1 && active <= count);
    }

    std::string nested = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 5000; ++i) {
        nested += "<array>";
    }
    // None of the 5000 arrays is closed, so the text is both very deep and incomplete.
    writeBytes(nested);
    EXPECT_EQ(reading(), std::make_pair(1, 1));

    // Binary lists: an array that contains itself, and a trailer claiming an absurd object count.
    const auto binary = [](std::string objects, std::uint8_t objectCount) {
        std::string bytes = "bplist00" + objects;
        // Taken before the table is appended, so it is the position where the table starts: 8
        // header bytes plus 2 object bytes give 10. It is stored in a single byte, so the objects
        // passed in must stay short.
        const auto tableOffset = static_cast<char>(bytes.size());
        for (std::uint8_t i = 0; i < objectCount; ++i) {
            // The header is 8 characters long, so offset 8 is the first object byte, and each
            // table entry points there.
            bytes.push_back(8);
        }
        std::string trailer(32, '\0');
        trailer[6] = 1;
        trailer[7] = 1;
        trailer[15] = static_cast<char>(objectCount);
        trailer[31] = tableOffset;
        return bytes + trailer;
    };
    // The length is given because the string would otherwise end at its zero byte. The XML text
    // further down passes 74 for the same reason.
    writeBytes(binary(std::string("\xA1\x00", 2), 1));
    EXPECT_EQ(reading(), std::make_pair(1, 1));
    // A string holding a NUL character aborted the process inside libplist.
    writeBytes(
        std::string("<plist version=\"1.0\"><dict><key>k</key><string>a\0b</string></dict></plist>", 74));
    EXPECT_EQ(reading(), std::make_pair(1, 1));
    std::string huge = binary(std::string("\xD0", 1), 1);
    for (int i = 8; i < 16; ++i) {
        // The trailer is the last 32 bytes, so this addresses its byte i. Bytes 8 to 15 hold the
        // object count, whose low byte the helper set at 15; filling all eight gives the largest
        // 64-bit number.
        huge[huge.size() - 32 + i] = '\xFF';
    }
    writeBytes(huge);
    EXPECT_EQ(reading(), std::make_pair(1, 1));
}

TEST_F(SpaceMonitorTest, ASpaceChangeRereadsAtOnceAndOnceMoreAfterTheLastOfABurstSettles) {
    write(preferences({monitorEntry(PropertyArray{space("A"), space("B"), space("C")}, "A")}));
    SpaceMonitor& monitor = SpaceMonitor::shared();
    EXPECT_EQ(*monitor.activeSpaceNumber, 1);
    EXPECT_EQ(mac.distributedNotificationCenter().observerCount(spaceChanged), 1u);
    std::vector<int> announced;
    // The sink is called at once with the present value, which is why the list checked at the end
    // starts with 1.
    auto handle = monitor.activeSpaceNumber.sink([&](int number) { announced.push_back(number); });

    write(preferences({monitorEntry(PropertyArray{space("A"), space("B"), space("C")}, "B")}));
    mac.distributedNotificationCenter().post(spaceChanged);
    EXPECT_EQ(*monitor.changeCount, 0); // handled on a later turn
    mac.loop().runPending();
    EXPECT_EQ(*monitor.changeCount, 1);
    EXPECT_EQ(*monitor.activeSpaceNumber, 2);

    // Taking the first change as time 0, the second comes at 0.125 and the third at 0.25. All
    // steps are exact binary fractions, so the sums carry no rounding error.
    mac.loop().advance(0.125);
    changeSpace();
    mac.loop().advance(0.125);
    changeSpace();
    EXPECT_EQ(*monitor.changeCount, 3);
    // The system writes its preferences late; only the re-read 0.4 s after the last change sees it.
    write(preferences({monitorEntry(PropertyArray{space("A"), space("B"), space("C")}, "C")}));
    // This reaches 0.625. A re-read left over from the first change would have run at 0.4 and
    // found C, so still reading 2 shows that later changes replaced it.
    mac.loop().advance(0.375);
    EXPECT_EQ(*monitor.activeSpaceNumber, 2);
    // This reaches 0.75, past the re-read due at 0.25 + 0.4 = 0.65, which finds C as the third
    // Space.
    mac.loop().advance(0.125);
    EXPECT_EQ(*monitor.activeSpaceNumber, 3);
    // Unchanged readings assign nothing.
    EXPECT_EQ(announced, (std::vector<int>{1, 2, 3}));
    // The re-read happens once per burst and does not schedule another.
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
}
