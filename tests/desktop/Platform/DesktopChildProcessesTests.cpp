/*
 * Runs real programs through DesktopChildProcesses and checks that arguments reach them unsplit
 * and unexpanded, and that the result holds either an exit status or the reason for not starting.
 */
#include "Platform/DesktopChildProcesses.hpp"

#include <gtest/gtest.h>

using namespace korvane;

TEST(DesktopChildProcesses, RunsTheProgramWithItsArgumentsAsWordsAndReportsTheExitStatus) {
    DesktopChildProcesses processes;
    // `test` compares its arguments exactly as given: a shell would have split and run them.
    EXPECT_EQ(processes.runAndWait("/usr/bin/test", {"a; exit 0", "=", "a; exit 0"}),
              (ChildProcessResult{0, {}}));
    // Both strings stay literal, so they differ and the status is 1, which is a result and not a
    // launch failure.
    EXPECT_EQ(processes.runAndWait("/usr/bin/test", {"$HOME", "=", "*"}), (ChildProcessResult{1, {}}));
    EXPECT_EQ(processes.runAndWait("/bin/sh", {"-c", "exit 7"}), (ChildProcessResult{7, {}}));
}

TEST(DesktopChildProcesses, AProgramThatCannotStartIsReportedWithTheReason) {
    DesktopChildProcesses processes;
    const ChildProcessResult result = processes.runAndWait("/nonexistent/killall", {"Dock"});
    EXPECT_EQ(result.terminationStatus, std::nullopt);
    EXPECT_FALSE(result.launchFailure.empty());
}
