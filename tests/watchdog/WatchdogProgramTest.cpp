/*
 * Starts the built watchdog program as a real child process and judges it from outside, by its
 * exit status, its exact standard error and the files in its data folder. Each test makes a
 * temporary folder, points the program's HOME or XDG variables into it and passes both to
 * runProgram, which returns once the child has ended. A lock that the test itself holds in the
 * runtime folder stands for the running application.
 */
#include "FileAccess.hpp"
#include "SingleInstanceLock.hpp"
#include "TestSupport.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>

namespace korvane::watchdog::test {
namespace {

struct Outcome {
    int exitStatus;
    std::string standardError;
};

// Runs the program with nothing but the given environment, as the launch service would.
Outcome runProgram(const std::filesystem::path& root, std::vector<std::string> environment) {
    const std::filesystem::path errorFile = root / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = KORVANE_WATCHDOG_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    // These pointers lead into the strings of `environment`, which is this function's own copy, so
    // they stay valid through the spawn.
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal gives -1, so a crash can't pass for exit status 0.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readWholeFile(errorFile).value_or("")};
}

TEST(WatchdogProgram, recordsTheRunningApplicationInItsDataFolder) {
    TempFolder root;
    const std::filesystem::path runtime = root.path() / "run";
    // Kept in a local until the test ends, so the child finds the lock taken.
    std::optional<SingleInstanceLock> appLock = SingleInstanceLock::acquire(runtime).lock;
    ASSERT_TRUE(appLock);

    const Outcome outcome =
        runProgram(root.path(), {"HOME=" + root.path().string(), "XDG_RUNTIME_DIR=" + runtime.string()});

    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardError,
              "com.korvane.watchdog[watchdog] debug: Korvane.app is running; nothing to do.\n");
    // With no XDG_DATA_HOME passed, the data folder falls back to .local/share under HOME.
    const std::optional<std::string> state =
        readWholeFile(root.path() / ".local" / "share" / "Korvane" / "watchdog-state.json");
    ASSERT_TRUE(state);
    EXPECT_TRUE(nlohmann::json::parse(*state, nullptr, false)["lastSeenRunning"].is_number()) << *state;
}

TEST(WatchdogProgram, leavesEverythingAloneWithoutTheApplicationOrADock) {
    TempFolder root;
    const std::filesystem::path data = root.path() / "data";
    const std::filesystem::path korvane = data / "Korvane";
    std::filesystem::create_directories(korvane);
    writeFileAtomically(korvane / "system-dock-backup.json", R"({"values":{}})");

    const Outcome outcome = runProgram(
        root.path(), {"XDG_DATA_HOME=" + data.string(), "XDG_RUNTIME_DIR=" + (root.path() / "run").string()});

    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardError,
              "com.korvane.watchdog[watchdog] debug: Korvane.app is not running, but the "
              "Dock isn't in the hidden state; nothing to do.\n");
    // The one entry is the backup written above: the run added no state file.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(korvane), std::filesystem::directory_iterator()),
        1);
}

} // namespace
} // namespace korvane::watchdog::test
