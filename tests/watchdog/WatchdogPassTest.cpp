/*
 * Runs whole watchdog passes against a FakeEnvironment and a real temporary folder, then compares
 * everything a pass can leave behind: files, preferences, effects and log. Most of the behaviour
 * sits in one table, where a case gives the state before and after. The strings and file sets
 * above the table are its building blocks and must be declared before it, since they are
 * initialised in that order. Two tests at the end cover what the table does not: restoreDock()
 * called directly and a state file that cannot be replaced.
 */
#include "FakeEnvironment.hpp"
#include "FileAccess.hpp"
#include "TestSupport.hpp"
#include "Watchdog.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace korvane::watchdog::test {
namespace {

using Files = std::map<std::string, std::string>;

// The half second is exact in a double, so the differences to stored times below that end in .5 or
// .0 are exact too.
constexpr double now = 1700000000.5;
// Compared with the file character by character, so a change of spacing or number format in the
// written JSON fails the cases that use it.
const std::string stateNow = R"({"lastSeenRunning":1700000000.5})";
const std::string noticeNow = R"({"restoredAt":1700000000.5})";
// One key each of bool, double and int. It has no "orientation", so that key shows whether a
// restore leaves preferences outside the backup alone.
const std::string usableBackup = R"({"values":{"autohide":{"bool":{"_0":false}},)"
                                 R"("autohide-delay":{"double":{"_0":0.5}},"tilesize":{"int":{"_0":48}}}})";
// Counts as hidden because autohide is true and the delay of 1000000 is at or above the threshold
// of 999999.
const Preferences hiddenDock{
    {"autohide", true}, {"autohide-delay", 1000000.0}, {"orientation", std::string("left")}};
// What remains of hiddenDock after the fallback for an unusable backup: autohide is off, the delay
// is 0.5 and the unrelated key is untouched.
const Preferences resetDock{
    {"autohide", false}, {"autohide-delay", 0.5}, {"orientation", std::string("left")}};
// The order matters: the new values are synchronised before the Dock is restarted, so that it
// finds them when it starts again.
const std::vector<std::string> restartEffects{"synchronize", "/usr/bin/killall Dock"};

const std::string running = "debug: Korvane.app is running; nothing to do.";
// Also expected when there is no backup file or the domain cannot be opened, since a pass treats
// both as not hidden.
const std::string notHidden =
    "debug: Korvane.app is not running, but the Dock isn't in the hidden state; nothing to do.";
const std::string firstObservation =
    "info: First observation of Korvane.app absent while Dock is hidden; starting grace window.";
const std::string noBackup = "error: No usable Dock backup found; reset autohide to defaults instead.";

std::string restoring(const std::string& seconds) {
    return "default: Korvane.app absent for " + seconds + "s with the Dock still hidden — restoring it now.";
}

std::string waiting(const std::string& seconds) {
    return "info: Korvane.app absent for " + seconds + "s (< 150s grace); waiting.";
}

// Takes the files by value, so the shared sets such as backupOnly stay as they are and a case gets
// its own changed copy.
Files withState(Files files, const std::string& state) {
    files["watchdog-state.json"] = state;
    return files;
}

// The notice is added beside the other files; a restore removes neither the backup nor the stored
// time.
Files withNotice(Files files) {
    files["watchdog-restored-notice.json"] = noticeNow;
    return files;
}

// The cases fill these fields by position, so a new field or another order means changing every
// row of the table.
struct PassCase {
    const char* name;
    std::optional<bool> appRunning;        // nothing: whether it runs cannot be told
    std::optional<Files> filesBefore;      // nothing: no data folder
    std::optional<Preferences> dockBefore; // nothing: the domain cannot be opened
    std::optional<Files> filesAfter;
    std::optional<Preferences> dockAfter;
    std::vector<std::string> effects; // synchronisations and child processes, in order
    std::vector<std::string> log;     // "<level>: <message>"
};

void PrintTo(const PassCase& pass, std::ostream* out) {
    *out << pass.name;
}

const Files backupOnly{{"system-dock-backup.json", usableBackup}};
// 1700000000.5 - 1699999850.6 is about 149.9 s, just short of the 150 s grace; the log cuts it to
// 149.
const Files waitingFiles = withState(backupOnly, R"({"lastSeenRunning":1699999850.6})");
// 1700000000.5 - 1699999850.5 is exactly 150 s, which is already due: the pass waits only below
// 150.
const Files dueFiles = withState(backupOnly, R"({"lastSeenRunning":1699999850.5})");

// The stored time lies 10000.5 s back, well past the grace window, and is logged as 10000. That
// leaves the backup's contents as the only thing that differs between these cases.
Files dueWithBackup(const std::string& backup) {
    return withState({{"system-dock-backup.json", backup}}, R"({"lastSeenRunning":1699990000})");
}

Files restoredWithBackup(const std::string& backup) {
    return withNotice(dueWithBackup(backup));
}

// Seconds are cut towards zero, so a time stored 9.5 s ahead logs -9, not -10. Differences beyond
// 64 bits are held at the limits: a stored 1e300 logs the smallest integer and waits, -1e300 logs
// the largest and restores. The state file is written when the app runs or when no usable time is
// stored; while waiting it stays as it is, or the grace window would never end. A usable backup
// without auto-hide keys is applied first, and autohide is reset afterwards.
const PassCase passCases[] = {
    {"app running creates the data folder and stores now",
     true,
     std::nullopt,
     hiddenDock,
     Files{{"watchdog-state.json", stateNow}},
     hiddenDock,
     {},
     {running}},
    {"app running rewrites the stored time",
     true,
     dueFiles,
     hiddenDock,
     withState(backupOnly, stateNow),
     hiddenDock,
     {},
     {running}},
    // A due restore is held back while a lock file it cannot read may be the running app's.
    {"app that cannot be told running ends the pass without acting",
     std::nullopt,
     dueFiles,
     hiddenDock,
     dueFiles,
     hiddenDock,
     {},
     {}},
    {"no backup file never counts as hidden",
     false,
     Files{},
     hiddenDock,
     Files{},
     hiddenDock,
     {},
     {notHidden}},
    {"no data folder without the app creates nothing",
     false,
     std::nullopt,
     hiddenDock,
     std::nullopt,
     hiddenDock,
     {},
     {notHidden}},
    {"delay just below the threshold is not hidden",
     false,
     dueFiles,
     Preferences{{"autohide", true}, {"autohide-delay", 999998.99}},
     dueFiles,
     Preferences{{"autohide", true}, {"autohide-delay", 999998.99}},
     {},
     {notHidden}},
    {"autohide false is not hidden whatever the delay",
     false,
     dueFiles,
     Preferences{{"autohide", false}, {"autohide-delay", 1000000.0}},
     dueFiles,
     Preferences{{"autohide", false}, {"autohide-delay", 1000000.0}},
     {},
     {notHidden}},
    {"domain that cannot be opened is not hidden",
     false,
     dueFiles,
     std::nullopt,
     dueFiles,
     std::nullopt,
     {},
     {notHidden}},
    {"first observation at exactly the threshold starts the grace window",
     false,
     backupOnly,
     Preferences{{"autohide", true}, {"autohide-delay", 999999.0}},
     withState(backupOnly, stateNow),
     Preferences{{"autohide", true}, {"autohide-delay", 999999.0}},
     {},
     {firstObservation}},
    {"state with a string time starts the grace window anew",
     false,
     withState(backupOnly, R"({"lastSeenRunning":"1699990000"})"),
     hiddenDock,
     withState(backupOnly, stateNow),
     hiddenDock,
     {},
     {firstObservation}},
    {"state that is not JSON starts the grace window anew",
     false,
     withState(backupOnly, "{\"lastSeenRunning\":"),
     hiddenDock,
     withState(backupOnly, stateNow),
     hiddenDock,
     {},
     {firstObservation}},
    {"state without the member starts the grace window anew",
     false,
     withState(backupOnly, R"({"other":1})"),
     hiddenDock,
     withState(backupOnly, stateNow),
     hiddenDock,
     {},
     {firstObservation}},
    {"149.9 s waits and logs 149",
     false,
     waitingFiles,
     hiddenDock,
     waitingFiles,
     hiddenDock,
     {},
     {waiting("149")}},
    {"a stored time in the future waits with a negative count",
     false,
     withState(backupOnly, R"({"lastSeenRunning":1700000010})"),
     hiddenDock,
     withState(backupOnly, R"({"lastSeenRunning":1700000010})"),
     hiddenDock,
     {},
     {waiting("-9")}},
    {"a stored time far in the future logs the smallest count",
     false,
     withState(backupOnly, R"({"lastSeenRunning":1e300})"),
     hiddenDock,
     withState(backupOnly, R"({"lastSeenRunning":1e300})"),
     hiddenDock,
     {},
     {waiting("-9223372036854775808")}},
    {"exactly 150 s restores from a usable backup",
     false,
     dueFiles,
     hiddenDock,
     withNotice(dueFiles),
     Preferences{{"autohide", false},
                 {"autohide-delay", 0.5},
                 {"orientation", std::string("left")},
                 {"tilesize", std::int64_t{48}}},
     restartEffects,
     {restoring("150"), "default: Restored 3 Dock preference keys."}},
    {"a stored time far in the past logs the largest count",
     false,
     withState(backupOnly, R"({"lastSeenRunning":-1e300})"),
     hiddenDock,
     withNotice(withState(backupOnly, R"({"lastSeenRunning":-1e300})")),
     Preferences{{"autohide", false},
                 {"autohide-delay", 0.5},
                 {"orientation", std::string("left")},
                 {"tilesize", std::int64_t{48}}},
     restartEffects,
     {restoring("9223372036854775807"), "default: Restored 3 Dock preference keys."}},
    {"empty backup resets autohide",
     false,
     dueWithBackup(R"({"values":{}})"),
     hiddenDock,
     restoredWithBackup(R"({"values":{}})"),
     resetDock,
     restartEffects,
     {restoring("10000"), noBackup}},
    {"backup with a member that is not an object resets autohide",
     false,
     dueWithBackup(R"({"values":{"tilesize":{"int":{"_0":48}},"orientation":"left"}})"),
     hiddenDock,
     restoredWithBackup(R"({"values":{"tilesize":{"int":{"_0":48}},"orientation":"left"}})"),
     resetDock,
     restartEffects,
     {restoring("10000"), noBackup}},
    {"typeless backup resets autohide",
     false,
     dueWithBackup(R"({"values":{"tilesize":{"data":{"_0":48}}}})"),
     hiddenDock,
     restoredWithBackup(R"({"values":{"tilesize":{"data":{"_0":48}}}})"),
     resetDock,
     restartEffects,
     {restoring("10000"), noBackup}},
    {"backup without auto-hide keys also resets autohide",
     false,
     dueWithBackup(R"({"values":{"tilesize":{"int":{"_0":48}}}})"),
     hiddenDock,
     restoredWithBackup(R"({"values":{"tilesize":{"int":{"_0":48}}}})"),
     Preferences{{"autohide", false},
                 {"autohide-delay", 0.5},
                 {"orientation", std::string("left")},
                 {"tilesize", std::int64_t{48}}},
     restartEffects,
     {restoring("10000"), "default: Restored 1 Dock preference keys.",
      "default: Dock backup left the Dock hidden; reset autohide to defaults as well."}},
};

void writeFiles(const std::filesystem::path& folder, const Files& files) {
    // Runs for an empty set as well, so Files{} means an existing empty folder, unlike a case
    // without files, which has no folder.
    std::filesystem::create_directories(folder);
    for (const auto& [name, contents] : files) {
        // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
        // statement, before a pass reads the file.
        std::ofstream(folder / name, std::ios::binary) << contents;
    }
}

// Every entry of the folder, so that a stray temporary file shows up too.
std::optional<Files> folderContents(const std::filesystem::path& folder) {
    // Nothing and an empty map are different results: the first shows that a pass did not create
    // the folder.
    if (!std::filesystem::exists(folder)) {
        return std::nullopt;
    }
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // An entry that readWholeFile refuses, such as a folder, is still listed under its name
        // instead of being lost from the comparison.
        files[entry.path().filename().string()] = readWholeFile(entry.path()).value_or("<unreadable>");
    }
    return files;
}

// Splits the log into lines and strips the common prefix, so the expected texts start at the
// level, as in "debug: ...". A line without the prefix fails the running test.
std::vector<std::string> logLines(const std::string& output) {
    const std::string prefix = "com.korvane.watchdog[watchdog] ";
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) {
        // rfind with position 0 can match only at the start of the line, so this is a test for a
        // prefix.
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
        // A line shorter than the prefix would make substr throw, so the start is capped at the
        // line's length and the text becomes empty.
        lines.push_back(line.substr(std::min(prefix.size(), line.size())));
    }
    return lines;
}

class WatchdogPass : public ::testing::TestWithParam<PassCase> {};

TEST_P(WatchdogPass, leavesTheExpectedFilesPreferencesEffectsAndLog) {
    const PassCase& pass = GetParam();
    TempFolder root;
    FakeEnvironment environment;
    environment.clock = now;
    environment.appRunning = pass.appRunning;
    // Neither "share" nor "Korvane" exists yet, so the case that creates the data folder has to
    // create its parent too.
    environment.folder = root.path() / "share" / "Korvane";
    // A copy: the pass changes the environment's map, and the case in the table keeps its starting
    // values.
    environment.dock = pass.dockBefore;
    if (pass.filesBefore) {
        writeFiles(*environment.folder, *pass.filesBefore);
    }

    Watchdog(environment).run();

    // Compares the whole folder, so a file too many fails as surely as a missing or changed one.
    EXPECT_EQ(folderContents(*environment.folder), pass.filesAfter);
    // Compared as text so that a value of the wrong type shows up and a failure prints readable
    // preferences.
    EXPECT_EQ(describe(environment.dock), describe(pass.dockAfter));
    EXPECT_EQ(environment.effects, pass.effects);
    EXPECT_EQ(logLines(environment.logOutput.str()), pass.log);
}

INSTANTIATE_TEST_SUITE_P(Passes, WatchdogPass, ::testing::ValuesIn(passCases),
                         [](const ::testing::TestParamInfo<PassCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "149.9 s waits and logs 149" becomes "149_9_s_waits_and_logs_149".
                             // Names must still differ after this, because the suite needs unique
                             // ones.
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // may hold, hence the cast.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

TEST(WatchdogRestore, stopsBeforeAnyChangeWhenTheDomainCannotBeOpened) {
    TempFolder root;
    FakeEnvironment environment;
    environment.folder = root.path();
    writeFiles(root.path(), backupOnly);

    // Called directly because run() would not get this far: it takes a domain that cannot be
    // opened for a Dock that is not hidden. The environment's dock is left unset, so opening it
    // gives null.
    Watchdog(environment).restoreDock();

    // The files are as before, so no notice claims a restore that did not happen, and the empty
    // effects show that the Dock was not restarted.
    EXPECT_EQ(folderContents(root.path()), backupOnly);
    EXPECT_TRUE(environment.effects.empty());
    EXPECT_EQ(logLines(environment.logOutput.str()),
              std::vector<std::string>{"error: Could not open com.apple.dock preferences domain."});
}

TEST(WatchdogState, folderInPlaceOfTheStateFileCountsAsNoTimeAndLeavesNoTemporaryFile) {
    // A folder standing where the state file belongs can be neither read nor replaced: the pass treats
    // it as no stored time, and the failed write leaves nothing behind.
    TempFolder root;
    FakeEnvironment environment;
    environment.clock = now;
    environment.folder = root.path();
    environment.dock = hiddenDock;
    writeFiles(root.path(), backupOnly);
    // Takes the state file's name with a folder, while appRunning keeps its default of false, so
    // the pass goes on to look for a stored time.
    std::filesystem::create_directory(root.path() / "watchdog-state.json");

    Watchdog(environment).run();

    // The folder is still there and reads as "<unreadable>"; a temporary file left by the failed
    // write would appear as a third entry.
    EXPECT_EQ(folderContents(root.path()),
              (Files{{"system-dock-backup.json", usableBackup}, {"watchdog-state.json", "<unreadable>"}}));
    // The failed write adds no line of its own: the log holds just the message for a first
    // observation.
    EXPECT_EQ(logLines(environment.logOutput.str()), std::vector<std::string>{firstObservation});
}

} // namespace
} // namespace korvane::watchdog::test
