#include "X11/RunningApplicationList.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

WindowFacts window(std::uint32_t id, std::int32_t pid, std::string className) {
    WindowFacts facts;
    facts.id = id;
    facts.pid = pid;
    facts.className = std::move(className);
    return facts;
}

TEST(RunningApplicationList, groupsEachProcessesWindowsAndLeavesKorvaneOut) {
    const DesktopEntryIndex index;
    int reads = 0;
    RunningApplicationList list(
        index,
        [&](std::int32_t pid) {
            ++reads;
            ProcessFacts facts;
            facts.executable = "/usr/bin/program" + std::to_string(pid);
            return facts;
        },
        /*ownPid=*/99);

    std::vector<WindowFacts> windows{window(1, 10, "Editor"), window(2, 20, "Editor"),
                                     window(3, 10, "Editor"), window(4, 99, "Korvane"),
                                     window(5, 30, "Panel")};
    windows[1].hidden = true;
    windows[4].type = WindowFacts::Type::dock;
    windows.push_back(window(6, 40, "Tool"));
    windows.back().skipTaskbar = true;
    std::vector<const WindowFacts*> frontToBack;
    for (const auto& w : windows) {
        frontToBack.push_back(&w);
    }

    const auto& applications = list.update(frontToBack);
    ASSERT_EQ(applications.size(), 4U);
    EXPECT_EQ(applications[0].application.processIdentifier, 10);
    EXPECT_EQ(applications[0].windows, (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(applications[0].application.activationPolicy, RunningApplication::ActivationPolicy::regular);
    EXPECT_EQ(applications[0].application.bundleUrl, Url::fileUrl("/usr/bin/program10"));
    EXPECT_EQ(applications[0].application.bundleIdentifier, std::nullopt);
    EXPECT_EQ(applications[1].application.processIdentifier, 20) << "two processes of one class are two";
    EXPECT_TRUE(applications[1].hidden);
    EXPECT_FALSE(applications[0].hidden);
    EXPECT_EQ(applications[2].application.activationPolicy, RunningApplication::ActivationPolicy::accessory)
        << "only a dock window";
    EXPECT_EQ(applications[3].application.activationPolicy, RunningApplication::ActivationPolicy::accessory)
        << "only a window kept off the taskbar";
    EXPECT_EQ(list.owner(4), nullptr);
    EXPECT_EQ(list.owner(3)->application.processIdentifier, 10);

    // A title change matches nothing again and reads no process again.
    const int readsBefore = reads;
    windows[0].title = "changed";
    list.update(frontToBack);
    EXPECT_EQ(reads, readsBefore);
}

} // namespace
} // namespace korvane
