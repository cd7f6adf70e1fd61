#include "LinuxEnvironment.hpp"

#include "SingleInstanceLock.hpp"
#include "TestSupport.hpp"

#include <gtest/gtest.h>

namespace korvane::watchdog::test {
namespace {

struct DataFolderCase {
    const char* name;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::optional<std::filesystem::path> expected;
};

const DataFolderCase dataFolderCases[] = {
    {"XDG data home wins", "/x/data", "/home/u", "/x/data/Korvane"},
    {"home without XDG data home", std::nullopt, "/home/u", "/home/u/.local/share/Korvane"},
    {"relative XDG data home is ignored", "data", "/home/u", "/home/u/.local/share/Korvane"},
    {"empty XDG data home is ignored", "", "/home/u", "/home/u/.local/share/Korvane"},
    {"neither names a folder", std::nullopt, std::nullopt, std::nullopt},
    {"relative home names no folder", std::nullopt, "home", std::nullopt},
};

TEST(LinuxEnvironment, dataFolderFollowsTheXdgRules) {
    for (const DataFolderCase& folderCase : dataFolderCases) {
        ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", folderCase.xdgDataHome);
        ScopedEnvironmentVariable home("HOME", folderCase.home);
        EXPECT_EQ(LinuxEnvironment().dataFolder(), folderCase.expected) << folderCase.name;
    }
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
