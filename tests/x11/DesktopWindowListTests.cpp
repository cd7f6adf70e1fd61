/*
 * Checks the window list that DesktopWindowList builds from the X11 window tracker: its order, its
 * entries and its filtering by option. The fixture joins an event loop, an X connection, a tracker
 * and the list, each built on the one before. Tests start xterms or a raw X client, let the window
 * manager act on them, and poll until the tracker has caught up. The helpers reduce property
 * dictionaries to plain numbers, so that whole lists can be compared with the expected window ids.
 */
#include "EventLoopWait.hpp"
#include "Platform/DesktopWindowList.hpp"
#include "Platform/QtScheduler.hpp"
#include "TestClient.hpp"
#include "X11Test.hpp"

namespace korvane {
namespace {

using test::ChildProcess;
using test::runCommand;
using test::TestClient;
using test::waitUntil;
using test::X11Test;

// Gives -1 when the value is not a 64-bit integer, so a wrongly typed entry fails the comparison
// instead of dereferencing null.
std::int64_t number(const PropertyDictionary& entry, const char* key) {
    const auto* value = entry.at(key).get<std::int64_t>();
    return value != nullptr ? *value : -1;
}

// Keeps the list's order, which the tests compare. A missing list and an empty one both come out
// as an empty vector.
std::vector<std::int64_t> numbers(const std::optional<std::vector<PropertyDictionary>>& list) {
    std::vector<std::int64_t> result;
    for (const auto& entry : list.value_or(std::vector<PropertyDictionary>{})) {
        result.push_back(number(entry, WindowInfoKey::number));
    }
    return result;
}

// The frontmost window of the process, or 0, which is no X window's id, while the tracker has
// none.
std::uint32_t windowOf(const X11WindowTracker& tracker, pid_t pid) {
    for (const auto* window : tracker.frontToBack()) {
        if (window->pid == pid) {
            return window->id;
        }
    }
    return 0;
}

// Members are destroyed in reverse order of declaration, so the list goes before the tracker it
// points to, and the tracker before the connection and the loop it was given.
class DesktopWindowListTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xterm", "wmctrl", "xdotool"}));
        x = X11Connection::fromQt();
        tracker = std::make_unique<X11WindowTracker>(*x, loop);
        // The owner name of an entry comes from this function, here the window's class. That is
        // why the test below expects "XTerm", not the name of the program.
        list = std::make_unique<DesktopWindowList>(tracker.get(),
                                                   [](const WindowFacts& w) { return w.className; });
    }
    // Returns 0 if no window shows up in time, as the wait's own result is dropped; callers have
    // to check. The processes stay in `terms` in starting order, so terms[1] is the second xterm
    // started.
    std::uint32_t startXterm(const std::string& geometry) {
        terms.push_back(*ChildProcess::start({"xterm", "-geometry", geometry}));
        const pid_t pid = terms.back().pid();
        waitUntil([&] { return windowOf(*tracker, pid) != 0; });
        return windowOf(*tracker, pid);
    }
    std::optional<std::vector<PropertyDictionary>> onScreen() const {
        return list->copyWindowInfo(WindowListOption::onScreenOnly, nullWindowID);
    }

    QtScheduler loop;
    std::unique_ptr<X11Connection> x;
    std::unique_ptr<X11WindowTracker> tracker;
    std::unique_ptr<DesktopWindowList> list;
    std::vector<ChildProcess> terms;
};

TEST_F(DesktopWindowListTest, listsWindowsFrontToBackWithFramesOwnersAndOnScreenState) {
    const std::uint32_t a = startXterm("80x24+40+60");
    const std::uint32_t b = startXterm("60x20+300+200");
    ASSERT_NE(a, 0U);
    ASSERT_NE(b, 0U);
    // The newest window comes to the front.
    EXPECT_TRUE(waitUntil([&] {
        return numbers(list->copyWindowInfo(WindowListOption::all, nullWindowID)) ==
               std::vector<std::int64_t>{b, a};
    }));

    // The list is held by value, because `first` and `bounds` refer into it until the end of the
    // test.
    const auto entries = *onScreen();
    const auto& first = entries.front();
    EXPECT_EQ(number(first, WindowInfoKey::ownerPID), terms[1].pid());
    EXPECT_EQ(*first.at(WindowInfoKey::ownerName).get<std::string>(), "XTerm");
    EXPECT_EQ(number(first, WindowInfoKey::layer), DesktopWindowList::normalLayer);
    EXPECT_EQ(first.at(WindowInfoKey::isOnscreen), PropertyValue(true));
    const auto& bounds = *first.at(WindowInfoKey::bounds).get<PropertyDictionary>();
    const Rect frame = tracker->window(b)->frame;
    EXPECT_EQ(bounds.at("X"), PropertyValue(frame.origin.x));
    EXPECT_EQ(bounds.at("Width"), PropertyValue(frame.size.width));

    runCommand({"wmctrl", "-i", "-a", std::to_string(a)});
    EXPECT_TRUE(waitUntil([&] { return numbers(onScreen()) == std::vector<std::int64_t>{a, b}; }));
    // The order is now a, b. Below a, without a itself, leaves b; above b with includingWindow
    // added gives a and then b.
    EXPECT_EQ(numbers(list->copyWindowInfo(WindowListOption::onScreenBelowWindow, a)),
              std::vector<std::int64_t>{b});
    EXPECT_EQ(numbers(list->copyWindowInfo(
                  WindowListOption::onScreenAboveWindow | WindowListOption::includingWindow, b)),
              (std::vector<std::int64_t>{a, b}));

    runCommand({"xdotool", "windowminimize", std::to_string(b)});
    EXPECT_TRUE(waitUntil([&] { return numbers(onScreen()) == std::vector<std::int64_t>{a}; }));
    // Desktops are numbered from 0 here, so this sends a to the second one. With b already
    // minimized, nothing is left on screen.
    runCommand({"wmctrl", "-i", "-r", std::to_string(a), "-t", "1"});
    EXPECT_TRUE(waitUntil([&] { return onScreen()->empty(); }));
    // Naming a window with includingWindow alone finds it even while it is minimized, and the
    // entry reports it as off screen.
    EXPECT_EQ(
        list->copyWindowInfo(WindowListOption::includingWindow, b)->front().at(WindowInfoKey::isOnscreen),
        PropertyValue(false));
}

TEST_F(DesktopWindowListTest, dockWindowsSitOnAHigherLayer) {
    // A managed terminal first: openbox may still be starting up when the session reports it.
    ASSERT_NE(startXterm("40x10+0+200"), 0U);
    TestClient client;
    const xcb_window_t dock = client.createWindow({0, 0, 400, 40});
    // The type is set before the window is mapped, so it is already there when the window manager
    // first handles the window.
    client.setAtoms(dock, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    client.map(dock);
    ASSERT_TRUE(waitUntil([&] { return tracker->window(dock) != nullptr; }));
    // Copied out, since the list it comes from is a temporary that ends with this statement.
    const auto entry = list->copyWindowInfo(WindowListOption::includingWindow, dock)->front();
    EXPECT_EQ(number(entry, WindowInfoKey::layer), DesktopWindowList::dockLayer);
}

} // namespace
} // namespace korvane
