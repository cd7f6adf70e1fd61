/*
 * Checks the code that brings back a system Dock hidden through its preferences: recognising the
 * hidden state, writing saved values back, restarting the Dock, retiring the watchdog agent and
 * reporting notices at launch. The fixture's replacer works on simulated preference domains, child
 * processes and login items and on a data folder holding the backup and notice files. Tests
 * prepare these, call the replacer and then read back the domain, the log and the recorded
 * requests. State carries on from one block to the next within a test, so later blocks often
 * depend on what earlier ones left behind.
 */
#include "../../shared/BackupIntegerCases.hpp"
#include "Foundation/FileIO.hpp"
#include "Services/SystemDockReplacer.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

constexpr const char* watchdogPlist = "com.korvane.watchdog.plist";
constexpr const char* restored = "System Dock restored.";
constexpr const char* resetWithoutBackup = "No system Dock backup found — reset autohide to defaults.";
// Each saved value is wrapped in the name of its type with the payload under "_0", which lets a
// restore tell a Bool from an integer and an integer from a double.
constexpr const char* usableBackup = R"({"values": {"autohide": {"bool": {"_0": false}},
                                                    "autohide-delay": {"double": {"_0": 0.5}},
                                                    "tilesize": {"int": {"_0": 48}}}})";

class SystemDockReplacerTest : public ::testing::Test {
protected:
    // Data files are written straight into this folder, so it has to exist before any test body
    // runs.
    void SetUp() override { std::filesystem::create_directories(mac.dataFolder()); }

    void writeData(const char* name, const std::string& text) {
        writeFileAtomically(mac.dataFolder() / name, text);
    }
    // Sets both values that make the Dock count as hidden: auto-hide on, and a delay of 1000000,
    // which is above the threshold of 999999 tested below.
    void hideDock() {
        dock.set("autohide", true);
        dock.set("autohide-delay", 1000000.0);
    }
    std::optional<PropertyValue> dockValue(const char* key) const { return dock.object(key); }
    std::vector<SystemDockReplacer::SafetyNotice> launchChecks() {
        return replacer.checkForSafetyNoticesOnLaunch();
    }

    // Members are initialised in the order they are declared. The two references and the replacer
    // are all made from the simulated Mac, so it has to stay first.
    SimulatedMac mac;
    SimUserDefaults& dock = mac.userDefaults().domain("com.apple.dock");
    UserDefaults& standard = mac.userDefaults().standard();
    SystemDockReplacer replacer{mac.dataFolder(),     "com.apple.dock", standard,         mac.userDefaults(),
                                mac.childProcesses(), mac.loginItems(), mac.application()};
};

} // namespace

TEST_F(SystemDockReplacerTest, StuckHiddenNeedsTheBackupAndTheHidingValues) {
    struct Case {
        const char* what;
        bool backup;
        PropertyValue autohide;
        PropertyValue delay;
        bool stuck;
    };
    // All three conditions must hold: a backup file, auto-hide on and a delay of at least 999999.
    // The delay may be stored as an integer or a double, so the integer 999999 counts while
    // 999998.99 does not.
    const std::vector<Case> cases{
        {"as the earlier version left it", true, true, 1000000.0, true},
        {"exactly at the threshold", true, true, std::int64_t{999999}, true},
        {"just below it", true, true, 999998.99, false},
        {"auto-hide off", true, false, 1000000.0, false},
        {"no backup file", false, true, 1000000.0, false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(mac.dataFolder() / "system-dock-backup.json");
        if (c.backup) {
            // An empty object is no usable backup, but recognising the hidden state asks only
            // whether the file exists.
            writeData("system-dock-backup.json", "{}");
        }
        dock.set("autohide", c.autohide);
        dock.set("autohide-delay", c.delay);
        EXPECT_EQ(replacer.isDockStuckHiddenByKorvane(), c.stuck) << c.what;
        replacer.restoreIfNeededOnLaunch();
        // The restart of the Dock is the visible sign that a restore ran, so it must happen
        // exactly in the stuck cases.
        EXPECT_EQ(mac.childProcesses().runs().size(), c.stuck ? 1u : 0u) << c.what;
        // Empties the record of runs so that the next round counts its own. Assigning into the
        // existing object keeps it in the place the replacer was given.
        mac.childProcesses() = SimChildProcesses{};
    }
    // The last case left the hiding values in the domain, so the missing folder, and with it the
    // missing backup, is the reason for the answer.
    EXPECT_FALSE(SystemDockReplacer(mac.dataFolder() / "nowhere", "com.apple.dock", standard,
                                    mac.userDefaults(), mac.childProcesses(), mac.loginItems(),
                                    mac.application())
                     .isDockStuckHiddenByKorvane());
}

TEST_F(SystemDockReplacerTest, RestoresTheSavedValuesWithTheirTypesRestartsTheDockAndRetiresTheAgent) {
    writeData("system-dock-backup.json", usableBackup);
    hideDock();
    mac.loginItems().agents[watchdogPlist] = ServiceStatus::enabled;

    replacer.restoreIfNeededOnLaunch();
    EXPECT_EQ(dockValue("autohide"), PropertyValue(false));
    EXPECT_EQ(dockValue("autohide-delay"), PropertyValue(0.5));
    EXPECT_EQ(dockValue("tilesize"), PropertyValue(std::int64_t{48}));
    // The type is checked apart from the value, because the saved integer 48 must come back as an
    // integer and not as a double.
    EXPECT_TRUE(dockValue("tilesize")->is<std::int64_t>());
    EXPECT_GE(dock.synchronizeCount(), 1);
    EXPECT_EQ(mac.childProcesses().runs(),
              (std::vector<SimChildProcesses::Run>{{"/usr/bin/killall", std::vector<std::string>{"Dock"}}}));
    EXPECT_EQ(mac.loginItems().agentStatus(watchdogPlist), ServiceStatus::notRegistered);
    for (const char* line : {"Restored 3 system Dock preference keys.", "killall Dock exited with status 0.",
                             "Watchdog agent unregistered.", restored}) {
        EXPECT_TRUE(mac.log().contains(line, "dock")) << line;
    }
    // The restored values no longer hide the Dock, so the next launch does not repeat the restore
    // although the backup file is kept.
    EXPECT_FALSE(replacer.isDockStuckHiddenByKorvane());
    EXPECT_FALSE(replacer.isSystemDockHidden());
    EXPECT_TRUE(std::filesystem::exists(mac.dataFolder() / "system-dock-backup.json"));
}

TEST_F(SystemDockReplacerTest, ABackupWithoutTheAutoHideKeysStillBringsTheDockBack) {
    // The backup is usable but names neither auto-hide key, so writing it back would leave the
    // delay at 1000000.
    writeData("system-dock-backup.json", R"({"values": {"tilesize": {"int": {"_0": 64}},
                                                         "orientation": {"string": {"_0": "left"}}}})");
    hideDock();

    replacer.restoreIfNeededOnLaunch();
    EXPECT_EQ(dockValue("tilesize"), PropertyValue(std::int64_t{64}));
    EXPECT_EQ(dockValue("orientation"), PropertyValue("left"));
    // These two come from the reset that follows when the Dock is still hidden after the restore.
    // The log counts just the 2 keys taken from the backup.
    EXPECT_EQ(dockValue("autohide"), PropertyValue(false));
    EXPECT_EQ(dockValue("autohide-delay"), PropertyValue(0.5));
    EXPECT_TRUE(mac.log().contains("Restored 2 system Dock preference keys."));
    EXPECT_TRUE(mac.log().contains(
        "System Dock backup left the Dock hidden — reset autohide to defaults as well.", "dock"));
    EXPECT_FALSE(replacer.isDockStuckHiddenByKorvane()) << "the next launch has nothing left to restore";

    // A backup that does not leave the Dock hidden gets no such reset.
    mac.log().clear();
    dock.set("autohide", true);
    // A delay of 2.0 is far below the threshold, so auto-hide is treated as the user's own choice
    // and stays on. The launch check would not act on these values, so the restore is forced.
    dock.set("autohide-delay", 2.0);
    replacer.restoreSystemDock(true);
    EXPECT_EQ(dockValue("autohide"), PropertyValue(true));
    EXPECT_FALSE(
        mac.log().contains("System Dock backup left the Dock hidden — reset autohide to defaults as well."));
}

TEST_F(SystemDockReplacerTest, IntegersInTheBackupReadAsTheWatchdogReadsThem) {
    for (const auto& c : korvane::testing::backupIntegerCases) {
        // The case's number is inserted into the JSON as raw text, which allows spellings that a
        // value of an integer type could not hold.
        writeData("system-dock-backup.json",
                  std::string(R"({"values": {"tilesize": {"int": {"_0": )") + c.json + "}}}}");
        // Set again in each round, so that 36 afterwards means nothing was written and not that an
        // earlier case left it.
        dock.set("tilesize", std::int64_t{36});
        replacer.restoreSystemDock(true);
        // A value that is no integer makes the whole file unusable, so the old value stays.
        EXPECT_EQ(dockValue("tilesize"), PropertyValue(c.value.value_or(36))) << c.json;
    }
}

TEST_F(SystemDockReplacerTest, AnyUnusableBackupResetsAutoHideInstead) {
    // A backup counts as a whole or not at all. In the last case the tile size of 64 is well
    // formed, but the Bool payload is the number 0, so the file is dropped and the tile size stays
    // at 36. A file with an empty set of values is treated like a missing one.
    const std::vector<std::pair<const char*, std::optional<std::string>>> backups{
        {"missing", std::nullopt},
        {"empty values", R"({"values": {}})"},
        {"not JSON", "values: autohide"},
        {"no values", R"({"autohide": {"bool": {"_0": false}}})"},
        {"values of another type", R"({"values": []})"},
        {"two case names", R"({"values": {"autohide": {"bool": {"_0": false}, "int": {"_0": 0}}}})"},
        {"no case name", R"({"values": {"autohide": {"boolean": {"_0": false}}}})"},
        {"payload of the wrong type", R"({"values": {"tilesize": {"int": {"_0": "48"}}}})"},
        {"a fraction for an integer", R"({"values": {"tilesize": {"int": {"_0": 48.5}}}})"},
        {"a number too large for a double", R"({"values": {"autohide-delay": {"double": {"_0": 1e999}}}})"},
        {"payload missing", R"({"values": {"tilesize": {"int": {}}}})"},
        {"one bad entry among good ones",
         R"({"values": {"tilesize": {"int": {"_0": 64}}, "autohide": {"bool": {"_0": 0}}}})"},
    };
    for (const auto& [what, text] : backups) {
        std::filesystem::remove(mac.dataFolder() / "system-dock-backup.json");
        if (text) {
            writeData("system-dock-backup.json", *text);
        }
        // The hiding values and the tile size are put back each round, because the restore before
        // has already reset the first two.
        hideDock();
        dock.set("tilesize", std::int64_t{36});
        mac.log().clear();
        replacer.restoreSystemDock(true);
        EXPECT_EQ(dockValue("autohide"), PropertyValue(false)) << what;
        EXPECT_EQ(dockValue("autohide-delay"), PropertyValue(0.5)) << what;
        // The reset touches the two auto-hide keys and nothing else.
        EXPECT_EQ(dockValue("tilesize"), PropertyValue(std::int64_t{36})) << what;
        EXPECT_TRUE(mac.log().contains(resetWithoutBackup, "dock")) << what;
        EXPECT_TRUE(mac.log().contains(restored)) << what;
    }
    // The runs are not cleared between rounds, so the total shows one restart for each case.
    EXPECT_EQ(mac.childProcesses().runs().size(), backups.size());
}

TEST_F(SystemDockReplacerTest, ADomainThatDoesNotOpenStopsTheRestoreEarly) {
    writeData("system-dock-backup.json", usableBackup);
    mac.userDefaults().setUnopenable("com.apple.dock");
    mac.loginItems().agents[watchdogPlist] = ServiceStatus::enabled;

    // With the domain closed the values cannot be read, so the answer is no, even though a backup
    // exists.
    EXPECT_FALSE(replacer.isDockStuckHiddenByKorvane());
    replacer.restoreSystemDock(true);
    EXPECT_TRUE(mac.log().contains("Could not open com.apple.dock preferences domain for restore.", "dock"));
    EXPECT_FALSE(mac.log().contains(restored));
    // The restore stops before the restart and before the agent is touched, so the agent stays
    // registered.
    EXPECT_TRUE(mac.childProcesses().runs().empty());
    EXPECT_TRUE(mac.loginItems().unregisterRequests().empty());
    EXPECT_FALSE(replacer.isSystemDockHidden());
}

TEST_F(SystemDockReplacerTest, AnUnforcedRestoreOnAFreshInstanceDoesNothing) {
    writeData("system-dock-backup.json", usableBackup);
    hideDock();
    // Without force, the restore depends on the instance having hidden the Dock itself. This one
    // has not, so even a good backup and a hidden Dock lead to no action and no log line.
    replacer.restoreSystemDock(false);
    EXPECT_TRUE(mac.log().records().empty());
    EXPECT_TRUE(mac.childProcesses().runs().empty());
    EXPECT_EQ(dockValue("autohide"), PropertyValue(true));
}

TEST_F(SystemDockReplacerTest, RestartAndUnregisterFailuresAreLoggedAndTheRestoreGoesOn) {
    // An agent still waiting for approval counts as registered, so the restore tries to remove it.
    mac.loginItems().agents[watchdogPlist] = ServiceStatus::requiresApproval;
    mac.loginItems().unregisterFailure = "Operation not permitted";
    // An empty status means that the command could not be started, and the text gives the reason.
    // Below, a status of 1 means that it ran and failed, which is logged by another line.
    mac.childProcesses().results["/usr/bin/killall"] = {std::nullopt, "No such file or directory"};
    replacer.restoreSystemDock(true);
    EXPECT_TRUE(mac.log().contains("Failed to restart Dock: No such file or directory.", "dock"));
    EXPECT_TRUE(mac.log().contains("Failed to unregister watchdog agent: Operation not permitted.", "dock"));
    // Neither failure stops the restore, so its closing line must still appear.
    EXPECT_TRUE(mac.log().contains(restored));

    // A Dock that killall did not find exits non-zero; nothing else changes.
    mac.log().clear();
    mac.childProcesses().results["/usr/bin/killall"] = {1, {}};
    replacer.restoreSystemDock(true);
    EXPECT_TRUE(mac.log().contains("killall Dock exited with status 1."));
    EXPECT_TRUE(mac.log().contains(restored));
}

TEST_F(SystemDockReplacerTest, TheAgentIsUnregisteredOnlyWhenRegisteredAndTheRetiredOptionIsOff) {
    replacer.restoreSystemDock(true);
    EXPECT_TRUE(mac.loginItems().unregisterRequests().empty()) << "never registered";
    EXPECT_FALSE(mac.log().contains("Watchdog agent unregistered."));

    mac.loginItems().agents[watchdogPlist] = ServiceStatus::enabled;
    // The option is on for a stored Bool or number but not for text, so "YES" reads as off and the
    // integer 1 as on.
    standard.set(SystemDockReplacer::preferenceKey, std::string("YES"));
    EXPECT_FALSE(replacer.isEnabled()) << "text is no Bool";
    standard.set(SystemDockReplacer::preferenceKey, std::int64_t{1});
    EXPECT_TRUE(replacer.isEnabled());
    // A forced restore still runs while the option is on, but it leaves the agent registered.
    replacer.restoreSystemDock(true);
    EXPECT_TRUE(mac.loginItems().unregisterRequests().empty()) << "the retired option still reads as on";

    writeData("system-dock-backup.json", usableBackup);
    hideDock();
    // The backup and the hiding values would normally start a restore at launch. The option alone
    // holds it back.
    replacer.restoreIfNeededOnLaunch();
    EXPECT_EQ(dockValue("autohide"), PropertyValue(true)) << "no launch restore while the option reads as on";
}

TEST_F(SystemDockReplacerTest, TheWatchdogsNoticeIsConsumedOnlyWhenItHoldsATime) {
    // Equal to the simulated system's version, so the check for a system update has nothing to do
    // and the log stays empty to the end.
    standard.set("systemDockReplacerLastValidatedOSVersion", "14.5.0");
    const auto notice = mac.dataFolder() / "watchdog-restored-notice.json";

    writeData("watchdog-restored-notice.json", R"({"restoredAt": 1767225000, "by": "watchdog"})");
    EXPECT_EQ(launchChecks(),
              std::vector{SystemDockReplacer::SafetyNotice::watchdogRestoredDock(Date(1767225000))});
    // Reporting the notice deletes its file, so it is shown once. The additional "by" key does not
    // matter.
    EXPECT_FALSE(std::filesystem::exists(notice));

    writeData("watchdog-restored-notice.json", R"({"restoredAt": 1767225000.25})");
    // Fractions of a second are kept. Using at(0) makes an empty result throw instead of reading
    // past the end.
    EXPECT_EQ(launchChecks().at(0).restoredAt(), Date(1767225000.25));

    // A notice without a number under "restoredAt", or one that is not a JSON object, is not
    // reported and its file is left alone.
    for (const char* text : {R"({"restoredAt": "1767225000"})", R"({"restoredAt": null})", R"({"other": 1})",
                             "[1767225000]", "restoredAt=1"}) {
        writeData("watchdog-restored-notice.json", text);
        EXPECT_TRUE(launchChecks().empty()) << text;
        EXPECT_TRUE(std::filesystem::exists(notice)) << text;
    }
    EXPECT_TRUE(mac.log().records().empty());
}

TEST_F(SystemDockReplacerTest, LaunchChecksRecordTheSystemVersionAndProbeTheDomainOnlyAfterAnUpdate) {
    // First launch: the version is recorded, and no probe runs even with the retired option on.
    standard.set(SystemDockReplacer::preferenceKey, true);
    EXPECT_TRUE(launchChecks().empty());
    EXPECT_EQ(standard.stringForKey("systemDockReplacerLastValidatedOSVersion"), "14.5.0");
    // The probe synchronizes the domain, so a count of 0 proves that it did not run.
    EXPECT_EQ(dock.synchronizeCount(), 0);

    // Unchanged version: nothing is written.
    const PropertyDictionary before = standard.dictionaryRepresentation();
    EXPECT_TRUE(launchChecks().empty());
    // The whole domain is compared, so a stray write to any key would be noticed.
    EXPECT_EQ(standard.dictionaryRepresentation(), before);

    // An update with a working domain: the probe leaves no trace and the new version is recorded.
    mac.application().version = {15, 0, 0};
    EXPECT_TRUE(launchChecks().empty());
    EXPECT_EQ(standard.stringForKey("systemDockReplacerLastValidatedOSVersion"), "15.0.0");
    // The count goes from 0 to 2 in this one check, so the probe synchronizes twice, and its
    // scratch key must be gone afterwards.
    EXPECT_EQ(dock.synchronizeCount(), 2);
    EXPECT_FALSE(dock.object("__korvaneValidationScratch"));

    // An update with a domain that no longer opens turns the option off and restores the Dock.
    mac.application().version = {15, 1, 0};
    mac.userDefaults().setUnopenable("com.apple.dock");
    // Puts both notices into one launch to fix their order: the watchdog's comes first, then the
    // one about the failed check.
    writeData("watchdog-restored-notice.json", R"({"restoredAt": 10})");
    EXPECT_EQ(launchChecks(),
              (std::vector{SystemDockReplacer::SafetyNotice::watchdogRestoredDock(Date(10)),
                           SystemDockReplacer::SafetyNotice::disabledAfterOSUpdateValidationFailure()}));
    EXPECT_TRUE(mac.log().contains(
        "com.apple.dock preferences domain failed round-trip validation after an OS update "
        "— disabling Hide macOS Dock as a precaution.",
        "dock"));
    // The option is stored as false and not removed.
    EXPECT_EQ(standard.object(SystemDockReplacer::preferenceKey), PropertyValue(false));
    // Turning the option off leads to a restore, which stops early because the same domain does
    // not open.
    EXPECT_TRUE(mac.log().contains("Could not open com.apple.dock preferences domain for restore."));
    // The version is recorded even after a failed check, so the same update is not examined again
    // at the next launch.
    EXPECT_EQ(standard.stringForKey("systemDockReplacerLastValidatedOSVersion"), "15.1.0");

    // With the option off, an update is only recorded.
    mac.application().version = {15, 2, 0};
    // The domain still does not open, but with the option off no probe runs, so there is no
    // notice.
    EXPECT_TRUE(launchChecks().empty());
    EXPECT_EQ(standard.stringForKey("systemDockReplacerLastValidatedOSVersion"), "15.2.0");
}

TEST(SystemDockReplacerSafetyNotice, EqualityAndHashFollowCaseAndDate) {
    using Notice = SystemDockReplacer::SafetyNotice;
    const std::hash<Notice> hash;
    EXPECT_EQ(Notice::watchdogRestoredDock(Date(5)), Notice::watchdogRestoredDock(Date(5)));
    EXPECT_NE(Notice::watchdogRestoredDock(Date(5)), Notice::watchdogRestoredDock(Date(6)));
    // The second notice has no date, so a date of 0 must not be taken for a missing one; the case
    // itself has to be compared.
    EXPECT_NE(Notice::watchdogRestoredDock(Date(0)), Notice::disabledAfterOSUpdateValidationFailure());
    // Equal notices must have equal hashes for use in hashed containers. Unequal ones may share a
    // hash, so that is not tested.
    EXPECT_EQ(hash(Notice::watchdogRestoredDock(Date(5))), hash(Notice::watchdogRestoredDock(Date(5))));
}
