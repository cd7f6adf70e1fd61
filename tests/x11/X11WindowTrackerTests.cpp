#include "EventLoopWait.hpp"
#include "Platform/QtScheduler.hpp"
#include "TestClient.hpp"
#include "X11/PropertyBounds.hpp"
#include "X11/X11WindowTracker.hpp"
#include "X11Test.hpp"

#include <unistd.h>

namespace korvane {
namespace {

using test::ChildProcess;
using test::runCommand;
using test::TestClient;
using test::waitUntil;
using test::X11Test;

const WindowFacts* windowOf(const X11WindowTracker& tracker, pid_t pid) {
    for (const auto* window : tracker.frontToBack()) {
        if (window->pid == pid) {
            return window;
        }
    }
    return nullptr;
}

// The "Absolute upper-left" corner xwininfo reports for a window.
Point xwininfoOrigin(std::uint32_t window) {
    const std::string info = runCommand({"xwininfo", "-id", std::to_string(window)});
    const auto number = [&](const std::string& label) {
        const auto at = info.find(label);
        return at == std::string::npos ? -1.0 : std::stod(info.substr(at + label.size()));
    };
    return {number("Absolute upper-left X:"), number("Absolute upper-left Y:")};
}

// A tracker of the test's own X connection.
class X11WindowTrackerTest : public X11Test {
protected:
    std::unique_ptr<X11Connection> x = X11Connection::fromQt();
    QtScheduler loop;
    X11WindowTracker tracker{*x, loop};
};

TEST_F(X11WindowTrackerTest, trackerFollowsAnXtermFromMapToExit) {
    auto xterm = ChildProcess::start({"xterm", "-geometry", "80x24+100+120", "-title", "korvane-a"});
    ASSERT_TRUE(xterm);
    ASSERT_TRUE(waitUntil([&] { return windowOf(tracker, xterm->pid()) != nullptr; }));
    const std::uint32_t id = windowOf(tracker, xterm->pid())->id;
    // The window is listed as soon as openbox takes it in, before openbox has framed it, placed it
    // and put it on a desktop: each of these reaches the tracker as an event of its own.
    EXPECT_TRUE(waitUntil([&] {
        const WindowFacts* w = tracker.window(id);
        return w != nullptr && w->desktop == 0U && w->frame.size.height > w->client.size.height &&
               w->client.origin == xwininfoOrigin(id);
    })) << "openbox puts the window on the first desktop, under a title bar, where xwininfo sees it";
    const WindowFacts* window = tracker.window(id);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->className, "XTerm");
    EXPECT_EQ(window->instanceName, "xterm");
    EXPECT_EQ(window->title, "korvane-a");
    EXPECT_EQ(window->type, WindowFacts::Type::normal);
    EXPECT_FALSE(window->hidden);
    EXPECT_TRUE(window->frame.contains(window->client));

    runCommand({"xdotool", "set_window", "--name", "renamed", std::to_string(id)});
    EXPECT_TRUE(
        waitUntil([&] { return tracker.window(id) != nullptr && tracker.window(id)->title == "renamed"; }));
    runCommand({"xdotool", "windowminimize", std::to_string(id)});
    EXPECT_TRUE(waitUntil([&] { return tracker.window(id) != nullptr && tracker.window(id)->hidden; }));

    xterm->stop();
    EXPECT_TRUE(waitUntil([&] { return tracker.window(id) == nullptr; }));
}

TEST_F(X11WindowTrackerTest, trackerReadsAbsurdAndVanishingWindowsWithoutHarm) {
    TestClient client;

    // Gone before korvane can read it.
    const xcb_window_t fleeting = client.createWindow({10, 10, 100, 100});
    client.map(fleeting);
    client.destroy(fleeting);

    const xcb_window_t absurd = client.createWindow({50, 50, 200, 100});
    const std::string title("one\0two\0\0three", 14);
    client.setText(absurd, "_NET_WM_NAME", title);
    client.setCardinals(absurd, "_NET_WM_PID", {0});
    // 52 MB of icon: a header claiming an enormous icon, then zeros, in several requests.
    const std::vector<std::uint32_t> chunk(13 * 1024 * 1024 / 4, 0);
    client.setCardinals(absurd, "_NET_WM_ICON", {0xFFFFFFFF, 0xFFFFFFFF});
    for (int i = 0; i < 4; ++i) {
        client.setProperty(absurd, "_NET_WM_ICON", XCB_ATOM_CARDINAL, 32, chunk.data(),
                           static_cast<std::uint32_t>(chunk.size()), true);
    }
    client.map(absurd);

    ASSERT_TRUE(waitUntil([&] { return tracker.window(absurd) != nullptr; }));
    const WindowFacts* window = tracker.window(absurd);
    EXPECT_EQ(tracker.window(fleeting), nullptr);
    EXPECT_EQ(window->title, "onetwothree");
    EXPECT_EQ(window->pid, ::getpid()) << "the server names the process the client left out";
    // The absurd icon is refused (openbox may put its own default icon in its place).
    EXPECT_LE(window->iconWidth, 256);
    EXPECT_EQ(window->iconPixels.size(), std::size_t(window->iconWidth) * std::size_t(window->iconHeight));

    // A sane icon after the absurd one is read again on its change.
    std::vector<std::uint32_t> icon{2, 2, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    client.setCardinals(absurd, "_NET_WM_ICON", icon);
    client.sync();
    ASSERT_TRUE(waitUntil([&] { return tracker.window(absurd) && tracker.window(absurd)->iconWidth == 2; }));
    EXPECT_EQ(tracker.window(absurd)->iconPixels, std::vector<std::uint32_t>(icon.begin() + 2, icon.end()));
}

// Each property change reads only what it alters; a fact read from two properties, or one whose
// property goes away, must still come out as a full read would give it.
TEST_F(X11WindowTrackerTest, trackerReadsOnlyTheChangedPropertyYetStaysCurrent) {
    TestClient client;
    const xcb_window_t window = client.createWindow({60, 60, 200, 100});
    client.setText(window, "WM_NAME", "plain name");
    client.setText(window, "_NET_WM_NAME", "net name");
    client.setAtoms(window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_UTILITY"});
    client.setText(window, "_GTK_APPLICATION_ID", "org.example.Gtk");
    client.setText(window, "_KDE_NET_WM_DESKTOP_FILE", "/usr/share/applications/kde-app.desktop");
    client.setCardinals(window, "_NET_WM_ICON", {1, 1, 0xFF00FF00});
    client.map(window);
    ASSERT_TRUE(waitUntil([&] { return tracker.window(window) != nullptr; }));
    const auto facts = [&] { return *tracker.window(window); };
    EXPECT_EQ(facts().title, "net name");
    EXPECT_EQ(facts().type, WindowFacts::Type::utility);
    EXPECT_EQ(facts().applicationId, "org.example.Gtk");
    EXPECT_EQ(facts().iconWidth, 1);

    const auto remove = [&](const char* name) {
        xcb_delete_property(client.connection(), window, client.atom(name));
        client.sync();
    };
    remove("_NET_WM_NAME");
    EXPECT_TRUE(waitUntil([&] { return facts().title == "plain name"; })) << "the other name takes over";
    remove("_GTK_APPLICATION_ID");
    EXPECT_TRUE(waitUntil([&] { return facts().applicationId == "kde-app"; }));
    remove("_NET_WM_WINDOW_TYPE");
    EXPECT_TRUE(waitUntil([&] { return facts().type == WindowFacts::Type::normal; }));
    client.setCardinals(window, "WM_TRANSIENT_FOR", {x->root()});
    client.sync();
    EXPECT_TRUE(waitUntil([&] { return facts().type == WindowFacts::Type::dialog; }))
        << "a transient window without a type is a dialog";
    remove("_NET_WM_ICON");
    EXPECT_TRUE(waitUntil([&] { return facts().iconPixels.empty() || facts().iconWidth != 1; }))
        << "the icon that went is not kept (openbox may give its own)";

    runCommand({"xdotool", "windowminimize", std::to_string(window)});
    EXPECT_TRUE(waitUntil([&] { return facts().hidden; }));
    runCommand({"xdotool", "windowactivate", std::to_string(window)});
    EXPECT_TRUE(waitUntil([&] { return !facts().hidden; })) << "a state that went is cleared";
    EXPECT_EQ(facts().title, "plain name") << "other facts are kept";
}

// A window is covered only by a shown window stacked above it that overlaps it.
// A client animating its icon: the rewrites that come in one turn of the loop (here all of them,
// made while the loop was held) are read once, not once each, and the last one stands.
TEST_F(X11WindowTrackerTest, trackerReadsAnIconRewrittenManyTimesInATurnOnce) {
    TestClient client;
    const xcb_window_t window = client.createWindow({60, 60, 200, 100});
    client.setCardinals(window, "_NET_WM_ICON", {1, 1, 0xFF000000});
    client.map(window);
    ASSERT_TRUE(waitUntil([&] { return tracker.window(window) != nullptr; }));
    // The requests this process has sent the server so far, as its sequence numbers count them.
    const auto requestsSent = [&] {
        const auto cookie = xcb_get_input_focus(x->connection());
        xcb_discard_reply(x->connection(), cookie.sequence);
        return cookie.sequence;
    };
    const unsigned before = requestsSent();
    constexpr std::uint32_t rewrites = 500;
    constexpr std::uint32_t side = 64;
    std::vector<std::uint32_t> icon(2 + side * side);
    icon[0] = icon[1] = side;
    for (std::uint32_t i = 1; i <= rewrites; ++i) {
        std::fill(icon.begin() + 2, icon.end(), 0xFF000000 | i);
        client.setCardinals(window, "_NET_WM_ICON", icon);
    }
    client.sync();
    EXPECT_TRUE(waitUntil([&] {
        const WindowFacts* facts = tracker.window(window);
        return facts != nullptr && facts->iconWidth == int{side} &&
               facts->iconPixels.front() == (0xFF000000 | rewrites);
    })) << "the last icon is taken";
    // A read for each rewrite would be 500 requests.
    EXPECT_LT(requestsSent() - before, 50U);
}

TEST_F(X11WindowTrackerTest, trackerTellsWhetherAWindowIsCovered) {
    TestClient client;
    const xcb_window_t below = client.createWindow({0, 0, 200, 200});
    const xcb_window_t over = client.createWindow({0, 0, 200, 200});
    const xcb_window_t apart = client.createWindow({0, 0, 200, 200});
    const std::pair<xcb_window_t, const char*> places[] = {{below, "100"}, {over, "150"}, {apart, "900"}};
    for (const auto& [window, x] : places) {
        client.map(window);
        ASSERT_TRUE(waitUntil([&] { return tracker.window(window) != nullptr; }));
        runCommand({"xdotool", "windowmove", "--sync", std::to_string(window), x, "100"});
        runCommand({"xdotool", "windowactivate", "--sync", std::to_string(window)});
        ASSERT_TRUE(waitUntil([&] {
            const auto front = tracker.frontToBack();
            return !front.empty() && front.front()->id == window &&
                   front.front()->frame.contains(Point{std::stod(x) + 10, 110});
        })) << "each window comes on top at its place";
    }
    EXPECT_TRUE(tracker.isCovered(below));
    EXPECT_FALSE(tracker.isCovered(over)) << "the window above it lies apart";
    EXPECT_FALSE(tracker.isCovered(apart));
    EXPECT_TRUE(tracker.isCovered(0x7FFFFFF)) << "a window not managed has no known place";

    runCommand({"xdotool", "windowminimize", std::to_string(over)});
    EXPECT_TRUE(waitUntil([&] { return !tracker.isCovered(below); })) << "a hidden window covers nothing";
}

// The stacking list runs bottom to top: of one longer than korvane follows, the top is kept.
TEST_F(X11WindowTrackerTest, trackerKeepsTheTopOfAStackingListPastItsBound) {
    TestClient client;
    // Two windows more than the bound, as another program may list them; never mapped, so the
    // window manager restacks nothing and leaves the list as it is written here.
    std::vector<std::uint32_t> stack;
    for (std::uint32_t i = 0; i < PropertyBounds::clientWindows + 2; ++i) {
        stack.push_back(client.createWindow({0, 0, 10, 10}));
    }
    client.setProperty(x->root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, 32, stack.data(),
                       static_cast<std::uint32_t>(stack.size()));
    client.sync();

    ASSERT_TRUE(waitUntil([&] { return tracker.window(stack.back()) != nullptr; }))
        << "the top-most window is followed";
    const auto windows = tracker.frontToBack();
    ASSERT_EQ(windows.size(), PropertyBounds::clientWindows);
    EXPECT_EQ(windows.front()->id, stack.back());
    EXPECT_EQ(windows.back()->id, stack[2]) << "the list is taken from its top down to the bound";
    EXPECT_EQ(tracker.window(stack[0]), nullptr);
    EXPECT_EQ(tracker.window(stack[1]), nullptr);
}

} // namespace
} // namespace korvane
