/*
 * Starts korvane first and a tray afterwards, then stops the tray and starts another, checking
 * each time that a korvane window ends up inside a window of the running tray. WindowTree answers
 * this over its own xcb connection: it lists the windows below the root, picks those of a process
 * by their pid property, and climbs from a match through its parents. Nothing is cached, so the
 * test can poll the same question until the answer changes or the time runs out. SetUp checks the
 * connection before a test asks anything of it.
 */
#include "EventLoopWait.hpp"
#include "KorvaneEnvironment.hpp"
#include "Screenshots.hpp"
#include "X11/XcbReply.hpp"
#include "X11Test.hpp"

#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace korvane {
namespace {

// Asks the test's X server which windows hold what: a window's process (`_NET_WM_PID`), its title
// and whether it lies inside another process's window.
class WindowTree {
public:
    // A null display name makes xcb take the display from DISPLAY. xcb_connect does not return
    // null on failure but a connection in an error state, which isConnected reports and which
    // still has to be disconnected.
    WindowTree() : connection_(xcb_connect(nullptr, nullptr)) {}
    // A copy would disconnect the same connection a second time.
    WindowTree(const WindowTree&) = delete;
    WindowTree& operator=(const WindowTree&) = delete;
    ~WindowTree() { xcb_disconnect(connection_); }

    bool isConnected() const { return xcb_connection_has_error(connection_) == 0; }

    // Whether a viewable window of `process` lies inside a window of `container`: an XEmbed tray
    // reparents each icon it takes into its own panel and maps it there.
    bool embeds(pid_t container, pid_t process) {
        for (const xcb_window_t window : descendants(root())) {
            // The climb through the parents costs several round trips, so it comes last and runs
            // only for viewable windows of `process`.
            if (pidOf(window) == process && isViewable(window) && hasAncestorOf(window, container)) {
                return true;
            }
        }
        return false;
    }

    // Whether a viewable window of `process` is titled `title`.
    bool showsWindowTitled(pid_t process, const std::string& title) {
        for (const xcb_window_t window : descendants(root())) {
            if (pidOf(window) == process && isViewable(window) && titleOf(window) == title) {
                return true;
            }
        }
        return false;
    }

private:
    // The root of the first screen; windows on further screens are not looked at.
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root; }

    xcb_atom_t atom(const char* name) {
        // The 0 asks the server to create the atom if no client has named it yet, so XCB_ATOM_NONE
        // stands for a failed request.
        const auto reply =
            takeReply(xcb_intern_atom_reply, connection_,
                      xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // Depth first, each window before those below it and without `window` itself: if the root
    // holds A and B, and A holds C, the result is A, C, B. A window destroyed between being listed
    // and being queried gives no reply and adds nothing below it.
    std::vector<xcb_window_t> descendants(xcb_window_t window) {
        std::vector<xcb_window_t> found;
        const auto tree = takeReply(xcb_query_tree_reply, connection_, xcb_query_tree(connection_, window));
        if (!tree) {
            return found;
        }
        // `children` points into the reply, so `tree` has to live until the loop ends.
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            found.push_back(children[i]);
            const auto below = descendants(children[i]);
            found.insert(found.end(), below.begin(), below.end());
        }
        return found;
    }

    std::optional<xcb_window_t> parentOf(xcb_window_t window) {
        const auto tree = takeReply(xcb_query_tree_reply, connection_, xcb_query_tree(connection_, window));
        // The root has no parent, and a window that is gone gives no reply; both end a climb.
        if (!tree || tree->parent == XCB_WINDOW_NONE) {
            return std::nullopt;
        }
        return tree->parent;
    }

    bool hasAncestorOf(xcb_window_t window, pid_t process) {
        // Starts at the parent, so the window's own pid does not count, and stops at the root. For
        // an icon inside a panel that lies directly below the root, only the panel is checked.
        // Windows between them that carry no pid are passed over.
        for (auto parent = parentOf(window); parent && *parent != root(); parent = parentOf(*parent)) {
            if (pidOf(*parent) == process) {
                return true;
            }
        }
        return false;
    }

    pid_t pidOf(xcb_window_t window) {
        const auto reply =
            takeReply(xcb_get_property_reply, connection_,
                      xcb_get_property(connection_, 0, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1));
        // The request reads at most one 32-bit unit, and the length here is in bytes, so a pid
        // gives 4. A property that is missing or of another type gives 0 bytes, and the window
        // then reads as process 0.
        if (!reply || xcb_get_property_value_length(reply.get()) != 4) {
            return 0;
        }
        return static_cast<pid_t>(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())));
    }

    std::string titleOf(xcb_window_t window) {
        // The 256 counts 32-bit units, so at most 1024 bytes of a title are read. The value has no
        // terminating zero, which is why the string is built with its length.
        const auto reply = takeReply(
            xcb_get_property_reply, connection_,
            xcb_get_property(connection_, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 256));
        if (!reply) {
            return {};
        }
        return {static_cast<const char*>(xcb_get_property_value(reply.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
    }

    bool isViewable(xcb_window_t window) {
        const auto attributes = takeReply(xcb_get_window_attributes_reply, connection_,
                                          xcb_get_window_attributes(connection_, window));
        // Viewable means that the window and all its ancestors are mapped; a mapped icon inside an
        // unmapped panel does not count.
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    xcb_connection_t* connection_;
};

class KorvaneTrayTest : public test::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"trayer"}));
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(windows_.isConnected());
    }

    void TearDown() override {
        if (korvane_.state() != QProcess::NotRunning) {
            korvane_.kill();
            korvane_.waitForFinished();
        }
    }

    // Both trays of the test start here, so the restarted one runs with the same arguments as the
    // first.
    static std::optional<test::ChildProcess> startTray() {
        return test::ChildProcess::start({"trayer", "--edge", "top", "--align", "right", "--widthtype",
                                          "request", "--height", "24", "--SetDockType", "true"});
    }

    QTemporaryDir home_;
    QProcess korvane_;
    // Connects as the fixture is constructed, which is before SetUp runs.
    WindowTree windows_;
};

// At login korvane often starts before the panel that holds the tray: its item comes as soon as
// the tray does, and comes back when the tray restarts.
TEST_F(KorvaneTrayTest, aTrayStartedAfterKorvaneTakesItsIconAndSoDoesARestartedOne) {
    korvane_.setProcessEnvironment(test::korvaneEnvironment(home_, "xcb"));
    korvane_.setProcessChannelMode(QProcess::ForwardedChannels);
    korvane_.start(KORVANE_EXECUTABLE, {});
    ASSERT_TRUE(korvane_.waitForStarted(60'000));
    // Read only after waitForStarted, as processId is 0 while no process runs.
    const auto korvane = static_cast<pid_t>(korvane_.processId());
    // The first launch opens the onboarding window after the tray item was asked for: from then on
    // korvane has found no tray.
    ASSERT_TRUE(test::waitUntil([&] { return windows_.showsWindowTitled(korvane, "Welcome to Korvane"); },
                                std::chrono::seconds(60)));

    auto tray = startTray();
    ASSERT_TRUE(tray);
    EXPECT_TRUE(
        test::waitUntil([&] { return windows_.embeds(tray->pid(), korvane); }, std::chrono::seconds(60)))
        << "the tray started after korvane holds no korvane icon";
    test::screenshotOfScreen(home_.path(), "tray-after-korvane.png");

    // The first tray goes before the next one comes, since a screen's tray selection has one owner
    // at a time. The wait below reads the pid from `tray` anew, so only an icon inside the new
    // process's windows satisfies it.
    tray->stop();
    tray = startTray();
    ASSERT_TRUE(tray);
    EXPECT_TRUE(
        test::waitUntil([&] { return windows_.embeds(tray->pid(), korvane); }, std::chrono::seconds(60)))
        << "a restarted tray holds no korvane icon";
}

} // namespace
} // namespace korvane
