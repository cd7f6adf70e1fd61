#include "LinuxEnvironment.hpp"

#include "../shared/DataFolderCases.hpp"
#include "SingleInstanceLock.hpp"
#include "TestSupport.hpp"
#include "XdgFolders.hpp"

#include <gtest/gtest.h>

namespace korvane::watchdog::test {
namespace {

TEST(LinuxEnvironment, dataHomeFollowsTheRuleTheApplicationFollows) {
    for (const auto& c : korvane::testing::dataFolderCases) {
        EXPECT_EQ(dataHomeFrom(c.xdgDataHome, c.home, c.passwordHome), c.dataHome) << c.name;
    }
}

TEST(LinuxEnvironment, dataFolderIsKorvaneInTheDataHome) {
    ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", "/x/data");
    EXPECT_EQ(LinuxEnvironment().dataFolder(), std::filesystem::path("/x/data/Korvane"));
    ScopedEnvironmentVariable noDataHome("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironmentVariable noHome("HOME", std::nullopt);
    // Without HOME the password database still names the user's home.
    EXPECT_EQ(LinuxEnvironment().dataFolder(),
              std::filesystem::path(passwordHome()) / ".local/share/Korvane");
}

TEST(LinuxEnvironment, dockDomainNeverOpens) {
    EXPECT_EQ(LinuxEnvironment().openPreferenceDomain("com.apple.dock"), nullptr);
}

TEST(LinuxEnvironment, appCountsAsRunningExactlyWhileItHoldsItsLock) {
    TempFolder runtime;
    ScopedEnvironmentVariable runtimeDir("XDG_RUNTIME_DIR", runtime.path().string());
    LinuxEnvironment environment;
    EXPECT_FALSE(environment.isAppRunning()) << "no lock file yet";

    std::optional<SingleInstanceLock> lock =
        SingleInstanceLock::acquire(SingleInstanceLock::defaultRuntimeFolder());
    ASSERT_TRUE(lock);
    EXPECT_TRUE(environment.isAppRunning());
    EXPECT_TRUE(environment.isAppRunning()) << "asking does not take the lock away";

    lock.reset();
    EXPECT_FALSE(environment.isAppRunning()) << "lock file left behind, but released";
    EXPECT_TRUE(SingleInstanceLock::acquire(runtime.path())) << "asking left no lock behind";
}

TEST(LinuxEnvironment, childProcessIsWaitedFor) {
    TempFolder folder;
    const std::filesystem::path marker = folder.path() / "marker";
    // The child writes only after a pause, so the file exists on return only if the call waited.
    LinuxEnvironment().runAndWait("/bin/sh", {"-c", "sleep 0.2 && : > \"$1\"", "sh", marker.string()});
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST(LinuxEnvironment, childProcessThatCannotStartIsIgnored) {
    TempFolder folder;
    LinuxEnvironment().runAndWait(folder.path() / "missing", {"Dock"});
    SUCCEED();
}

} // namespace
} // namespace korvane::watchdog::test
