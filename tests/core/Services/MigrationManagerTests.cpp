/*
 * Runs the config migration on real files in a simulated data folder and compares what is left on
 * disk and in the log. A test writes config.json, calls runIfNeeded and reads back the config and
 * the backups folder. The outcomes fall into three groups: the file is upgraded after a backup, it
 * is left alone, or an exception is thrown with the config unchanged. The clock and time zone are
 * fixed before each test because the backup names carry the time.
 */
#include "Foundation/FileIO.hpp"
#include "Foundation/Json.hpp"
#include "Services/MigrationManager.hpp"
#include "SimulatedMac.hpp"

#include <fstream>
#include <gtest/gtest.h>

using namespace korvane;

namespace {

// The members are built in order, and migration takes data, which comes from mac, so this order
// has to stay.
class MigrationManagerTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    std::filesystem::path data = mac.dataFolder();
    MigrationManager migration{data, mac.scheduler()};

    void SetUp() override {
        // Backup names hold the wall-clock time, so both the zone and the clock are pinned.
        // 2026-03-04T05:06:07Z then gives the suffix 20260304_050607 on a machine in any zone.
        setenv("TZ", "UTC", 1);
        tzset();
        mac.loop().setWallClock(*Date::fromIso8601("2026-03-04T05:06:07Z"));
    }
    // Makes the folder first, since tests call this before the migration has created anything. The
    // temporary stream closes at the end of its statement, so the text is on disk when the
    // migration reads it.
    void writeConfig(const std::string& text) {
        std::filesystem::create_directories(data);
        std::ofstream(data / "config.json") << text;
    }
    std::string config() { return readFile(data / "config.json"); }
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    // The iterator throws when the backups folder does not exist.
    std::vector<std::string> backups() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(data / "backups")) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(MigrationManagerTest, WithoutALegacyFileOnlyTheBackupsFolderIsMade) {
    migration.runIfNeeded();
    EXPECT_TRUE(std::filesystem::is_directory(data / "backups"));
    EXPECT_FALSE(std::filesystem::exists(data / "config.json"));
    EXPECT_TRUE(mac.log().contains("No existing config — skipping migration.", "persistence"));
}

TEST_F(MigrationManagerTest, VersionOneIsBackedUpThenUpgraded) {
    // The backup is compared with this text byte for byte, while the upgraded config is compared
    // as parsed JSON, where spacing does not matter.
    const std::string original =
        R"({"schemaVersion": 1, "extra": {"ratio": 0.5, "count": 3, "flag": false}, "docks": [{"name": "A"}, {"name": "B", "showOnAllSpaces": false}]})";
    writeConfig(original);
    migration.runIfNeeded();

    EXPECT_EQ(backups(), std::vector<std::string>{"config_v1_20260304_050607.json"});
    EXPECT_EQ(readFile(data / "backups/config_v1_20260304_050607.json"), original);
    const Json upgraded = parseJson(config());
    EXPECT_EQ(upgraded["schemaVersion"], 2);
    // Dock A has no showOnAllSpaces and gets true; dock B keeps its explicit false. Both gain
    // their own schemaVersion.
    EXPECT_EQ(upgraded["docks"][0], (Json{{"name", "A"}, {"showOnAllSpaces", true}, {"schemaVersion", 2}}));
    EXPECT_EQ(upgraded["docks"][1], (Json{{"name", "B"}, {"showOnAllSpaces", false}, {"schemaVersion", 2}}));
    // Untouched values keep their JSON types.
    EXPECT_TRUE(upgraded["extra"]["ratio"].is_number_float());
    EXPECT_TRUE(upgraded["extra"]["count"].is_number_integer());
    EXPECT_TRUE(upgraded["extra"]["flag"].is_boolean());
    for (const char* line :
         {"Migrating config from schema v1 → v2.", "Backed up config to config_v1_20260304_050607.json.",
          "Migration to v2 succeeded.", "Migration complete. Config is now v2."}) {
        EXPECT_TRUE(mac.log().contains(line, "persistence")) << line;
    }

    // Clearing the log leaves just the second run's lines, and the backup count of 1 shows that
    // this run copied nothing.
    mac.log().clear();
    MigrationManager(data, mac.scheduler()).runIfNeeded(); // the next start
    EXPECT_TRUE(mac.log().contains("Config schema v2 is current — no migration needed."));
    EXPECT_EQ(backups().size(), 1u);
}

TEST_F(MigrationManagerTest, DocksThatAreNotAllObjectsStayAsTheyAre) {
    // The number 1 in the list keeps the whole list from being upgraded: even the object beside it
    // gets no new keys. The top-level version still moves to 2.
    writeConfig(R"({"schemaVersion": 1, "docks": [1, {"name": "A"}]})");
    migration.runIfNeeded();
    EXPECT_EQ(parseJson(config()), parseJson(R"({"schemaVersion": 2, "docks": [1, {"name": "A"}]})"));
    // A whole number written as 1.0 counts as version 1, whereas 1.5 is refused as undecodable in
    // a later test.
    writeConfig(R"({"schemaVersion": 1.0})");
    migration.runIfNeeded();
    EXPECT_EQ(parseJson(config()), parseJson(R"({"schemaVersion": 2})"));
}

TEST_F(MigrationManagerTest, VersionsWithoutAStepFailAfterTheBackup) {
    // Both values decode as integers, so the run gets as far as the backup and fails when it looks
    // for a step from that version.
    for (const std::int64_t version : {0, -4}) {
        const std::string original = R"({"schemaVersion": )" + std::to_string(version) + "}";
        writeConfig(original);
        try {
            migration.runIfNeeded();
            FAIL() << "version " << version << " must fail";
        } catch (const MigrationError& e) {
            EXPECT_EQ(e.fromVersion(), version);
            EXPECT_EQ(std::string(e.what()),
                      "No migration path defined from schema version " + std::to_string(version) + ".");
        }
        EXPECT_EQ(config(), original);
        EXPECT_TRUE(std::filesystem::exists(
            data / ("backups/config_v" + std::to_string(version) + "_20260304_050607.json")));
        EXPECT_TRUE(
            mac.log().contains("No migration defined from v" + std::to_string(version) + ".", "persistence"));
    }
}

TEST_F(MigrationManagerTest, UndecodableFilesFailWithoutABackup) {
    // In turn: a version as text, no version, a top level that is no object, text that is no JSON,
    // and a fractional version.
    for (const char* text :
         {R"({"schemaVersion": "1"})", R"({"docks": []})", "[1]", "not json", R"({"schemaVersion": 1.5})"}) {
        writeConfig(text);
        EXPECT_THROW(migration.runIfNeeded(), DecodingError) << text;
        EXPECT_EQ(config(), text);
    }
    // Listing would throw without the folder, so this also shows that the backups folder is made
    // before the config is decoded.
    EXPECT_TRUE(backups().empty());
}

TEST_F(MigrationManagerTest, NewerVersionsAreLeftAlone) {
    writeConfig(R"({"schemaVersion": 7})");
    migration.runIfNeeded();
    EXPECT_EQ(config(), R"({"schemaVersion": 7})");
    EXPECT_TRUE(backups().empty());
}

TEST_F(MigrationManagerTest, AFailedBackupLeavesTheConfigUntouched) {
    writeConfig(R"({"schemaVersion": 1})");
    // A directory that is not empty occupies the exact name the backup would take, so the backup
    // cannot be written. The error has to come before the config is rewritten, or the old contents
    // would be lost without a copy.
    std::filesystem::create_directories(data / "backups/config_v1_20260304_050607.json/occupied");
    EXPECT_THROW(migration.runIfNeeded(), FileError);
    EXPECT_EQ(config(), R"({"schemaVersion": 1})");
}
