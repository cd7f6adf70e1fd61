/*
 * Feeds hand-made window facts to RunningApplicationList and checks the applications it derives
 * from them. update() groups windows by process and asks the reader callback for the facts of a
 * process it doesn't know; processRead() hands those facts in, and owner() finds the application
 * behind a window. The first test answers the callback at once, the second later and in two steps,
 * with an update() after each to see the result.
 */
#include "X11/RunningApplicationList.hpp"

#include <QTemporaryDir>
#include <fstream>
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
    // The callback needs the list that is still being constructed, so it goes through this
    // pointer. It must be set before the first update(), which is what triggers the reads.
    RunningApplicationList* handIn = nullptr;
    RunningApplicationList list(
        index,
        [&](std::int32_t pid) {
            ++reads;
            ProcessFacts facts;
            facts.executable = "/usr/bin/program" + std::to_string(pid);
            handIn->processRead(pid, facts);
        },
        /*ownPid=*/99);
    handIn = &list;

    // Process 10 has windows 1 and 3, and 99 is the list's own process. That leaves 10, 20, 30 and
    // 40, the four applications expected below, in the order of their first windows.
    std::vector<WindowFacts> windows{window(1, 10, "Editor"), window(2, 20, "Editor"),
                                     window(3, 10, "Editor"), window(4, 99, "Korvane"),
                                     window(5, 30, "Panel")};
    windows[1].hidden = true;
    windows[4].type = WindowFacts::Type::dock;
    windows.push_back(window(6, 40, "Tool"));
    windows.back().skipTaskbar = true;
    // These pointers refer into windows, so they are taken after the last push_back, which could
    // move the elements. The title changed further down reaches the list through the same
    // pointers.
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
    // The index is empty, so no desktop entry can supply an identifier, and the URL above comes
    // from the executable.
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

// A process is read elsewhere: its windows count once its facts are in, and facts read further
// (the entry its launcher names) match them again.
TEST(RunningApplicationList, aProcessCountsOnceItsFactsAreInAndIsMatchedAgainAsMoreCome) {
    QTemporaryDir folder;
    // The temporary stream closes at the end of this statement, so the entry is on disk before
    // load() reads the folder.
    std::ofstream(folder.filePath("org.example.Clock.desktop").toStdString())
        << "[Desktop Entry]\nType=Application\nName=Clock\nExec=clock\n";
    const auto index = DesktopEntryIndex::load({folder.path().toStdString()});
    std::vector<std::int32_t> asked;
    RunningApplicationList list(
        index, [&](std::int32_t pid) { asked.push_back(pid); }, /*ownPid=*/99);
    const WindowFacts clock = window(1, 10, "XClock");
    const WindowFacts unowned = window(2, 0, "Unowned");

    // The one application is that of window 2, whose pid is 0. Window 1 has no owner until process
    // 10 has been read.
    EXPECT_EQ(list.update({&clock, &unowned}).size(), 1U) << "a window of no process needs no reading";
    EXPECT_EQ(asked, (std::vector<std::int32_t>{10}));
    EXPECT_EQ(list.owner(1), nullptr);
    list.update({&clock, &unowned});
    EXPECT_EQ(asked.size(), 1U) << "asked once";

    ProcessFacts facts;
    facts.executable = "/usr/bin/xclock";
    // Only the path is known at this step. Without the parsed entry the name still comes from the
    // window class, "XClock"; once launchedEntry is filled in below, it becomes "Launched".
    facts.launchedDesktopFile = folder.filePath("elsewhere.desktop").toStdString();
    ASSERT_TRUE(list.processRead(10, facts));
    list.update({&clock, &unowned});
    ASSERT_NE(list.owner(1), nullptr);
    EXPECT_EQ(list.owner(1)->application.localizedName, "XClock");

    facts.launchedEntry = DesktopEntry::parse("[Desktop Entry]\nType=Application\nName=Launched\nExec=x\n",
                                              facts.launchedDesktopFile);
    ASSERT_TRUE(list.processRead(10, facts));
    list.update({&clock, &unowned});
    EXPECT_EQ(list.owner(1)->application.localizedName, "Launched");

    // Without window 1 in the update, the list forgets process 10, so a late processRead() for it
    // returns false.
    list.update({&unowned});
    EXPECT_FALSE(list.processRead(10, facts)) << "facts of a process whose windows are gone are dropped";
}

} // namespace
} // namespace korvane
