/*
 * Runs LinuxEnvironment against the real system: environment variables, lock files in temporary
 * folders and child processes. The lock tests play both sides, taking the lock through
 * SingleInstanceLock as the application would and asking through isAppRunning() or
 * probeInstanceLock(). The answer has three values: held, not held, and nothing when the lock's
 * state cannot be told. Variables are changed through scoped guards, so each test puts back what
 * it changed.
 */
#include "LinuxEnvironment.hpp"

#include "InstanceLockProbe.hpp"
#include "SingleInstanceLock.hpp"
#include "TestSupport.hpp"
#include "XdgFolders.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace korvane::watchdog::test {
namespace {

TEST(LinuxEnvironment, dataFolderIsKorvaneInTheDataHome) {
    ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", "/x/data");
    EXPECT_EQ(LinuxEnvironment().dataFolder(), std::filesystem::path("/x/data/Korvane"));
    // This guard remembers "/x/data" and the first one the value from before the test; destroyed
    // in reverse order, they end with the original value.
    ScopedEnvironmentVariable noDataHome("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironmentVariable noHome("HOME", std::nullopt);
    // Without HOME the password database still names the user's home.
    EXPECT_EQ(LinuxEnvironment().dataFolder(),
              std::filesystem::path(xdg::passwordHome()) / ".local/share/Korvane");
}

TEST(LinuxEnvironment, dockDomainNeverOpens) {
    EXPECT_EQ(LinuxEnvironment().openPreferenceDomain("com.apple.dock"), nullptr);
}

TEST(LinuxEnvironment, appCountsAsRunningExactlyWhileItHoldsItsLock) {
    TempFolder runtime;
    // Set before the environment is asked, so that isAppRunning() and xdg::runtimeFolder() both
    // lead to this test's folder and not to the user's real lock.
    ScopedEnvironmentVariable runtimeDir("XDG_RUNTIME_DIR", runtime.path().string());
    LinuxEnvironment environment;
    EXPECT_EQ(environment.isAppRunning(), false) << "no lock file yet";

    std::optional<SingleInstanceLock> lock = SingleInstanceLock::acquire(xdg::runtimeFolder()).lock;
    ASSERT_TRUE(lock);
    EXPECT_EQ(environment.isAppRunning(), true);
    EXPECT_EQ(environment.isAppRunning(), true) << "asking does not take the lock away";

    // Releases the lock but leaves its file, so the next answer shows that the file's existence
    // alone does not count.
    lock.reset();
    EXPECT_EQ(environment.isAppRunning(), false) << "lock file left behind, but released";
    EXPECT_TRUE(SingleInstanceLock::acquire(runtime.path()).lock) << "asking left no lock behind";
}

TEST(LinuxEnvironment, aLockFileThatCannotBeReadLeavesItUntold) {
    TempFolder runtime;
    ScopedEnvironmentVariable runtimeDir("XDG_RUNTIME_DIR", runtime.path().string());
    // A FIFO takes the lock file's name, and the answer must be nothing rather than false, which
    // would claim that the application is absent.
    ASSERT_EQ(::mkfifo((runtime.path() / "com.korvane.app.lock").c_str(), S_IRUSR | S_IWUSR), 0);
    EXPECT_EQ(LinuxEnvironment().isAppRunning(), std::nullopt);
}

// Neither a FIFO under the lock's name nor a folder the application would refuse makes the probe
// wait or count the application as running; each is named in the answer.
TEST(LinuxEnvironment, aLockNameOrFolderTheApplicationWouldRefuseSaysSoAtOnce) {
    TempFolder root;
    const std::filesystem::path fifo = root.path() / "fifo";
    std::filesystem::create_directory(fifo);
    ASSERT_EQ(::mkfifo((fifo / "com.korvane.app.lock").c_str(), S_IRUSR | S_IWUSR), 0);
    const std::filesystem::path shared = root.path() / "shared";
    std::filesystem::create_directory(shared);
    // Set explicitly because the umask limits the mode a folder is created with.
    std::filesystem::permissions(shared, std::filesystem::perms::all);
    const std::filesystem::path linked = root.path() / "linked";
    std::filesystem::create_directory_symlink(fifo, linked);
    const std::filesystem::path linkedLock = root.path() / "linked-lock";
    std::filesystem::create_directory(linkedLock);
    // The target "elsewhere" does not exist, so the link under the lock's name dangles.
    std::filesystem::create_symlink(root.path() / "elsewhere", linkedLock / "com.korvane.app.lock");

    struct Case {
        std::filesystem::path folder;
        uid_t user;
        std::string problem;
    };
    // The fifo folder appears twice: for its owner the lock file is the problem, while for user id
    // + 1 the folder's ownership is reported. Passing another id tests this without a second
    // account. A missing folder is no problem at all, merely a lock nobody holds.
    const Case cases[] = {
        {fifo, ::getuid(), "com.korvane.app.lock is not a regular file"},
        {linkedLock, ::getuid(), "com.korvane.app.lock cannot be opened"},
        {shared, ::getuid(), "can be written by other users"},
        {linked, ::getuid(), "cannot be opened as a folder"},
        {fifo, ::getuid() + 1, "belongs to user " + std::to_string(::getuid())},
        {root.path() / "missing", ::getuid(), ""},
    };
    for (const Case& c : cases) {
        const InstanceLockState state = probeInstanceLock(c.folder, c.user);
        EXPECT_FALSE(state.held) << c.folder;
        // Needed beside the search below, because find("") succeeds in any text and would let the
        // "missing" case pass with an unexpected problem.
        EXPECT_EQ(state.problem.empty(), c.problem.empty()) << state.problem;
        EXPECT_NE(state.problem.find(c.problem), std::string::npos) << state.problem;
    }
    // In the words the application uses when it refuses to start there.
    for (const auto& folder : {fifo, linkedLock}) {
        EXPECT_EQ(probeInstanceLock(folder).problem, SingleInstanceLock::acquire(folder).problem) << folder;
    }
}

TEST(LinuxEnvironment, childProcessIsWaitedFor) {
    TempFolder folder;
    // The argument after the script becomes $0 and the marker's path becomes $1, so the path needs
    // no quoting inside the script.
    const std::filesystem::path marker = folder.path() / "marker";
    // The child writes only after a pause, so the file exists on return only if the call waited.
    LinuxEnvironment().runAndWait("/bin/sh", {"-c", "sleep 0.2 && : > \"$1\"", "sh", marker.string()});
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST(LinuxEnvironment, childProcessThatCannotStartIsIgnored) {
    TempFolder folder;
    // The test passes by getting past this call: a program that does not exist must neither throw
    // nor end the process.
    LinuxEnvironment().runAndWait(folder.path() / "missing", {"Dock"});
    SUCCEED();
}

} // namespace
} // namespace korvane::watchdog::test
