#include "EventLoopWait.hpp"
#include "Foundation/Logger.hpp"
#include "Platform/DesktopEventMonitors.hpp"
#include "Platform/DesktopHotKeys.hpp"
#include "Platform/QtScheduler.hpp"
#include "Platform/ScreenSpace.hpp"
#include "TestClient.hpp"
#include "X11Test.hpp"

#include <QProcess>
#include <QWindow>
#include <X11/keysym.h>
#include <memory>
#include <optional>
#include <xcb/xcb_keysyms.h>

namespace korvane {
namespace {

using test::runCommand;
using test::TestClient;
using test::X11Test;

constexpr std::uint16_t keyGrave = 0x32;
constexpr std::uint16_t keyTab = 0x30;
constexpr std::uint16_t keyK = 0x28;

TEST_F(X11Test, aGlobalMonitorSeesOnlyItsKeysAndLetsThemThrough) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
    auto x11 = X11Connection::fromQt();
    ASSERT_NE(x11, nullptr);
    X11KeyGrabs grabs(*x11);
    DesktopEventMonitors monitors(&grabs, nullptr);
    std::vector<MonitoredEvent> seen;
    // Another client holds Alt+Tab: a monitor that asks for it too keeps the chords it was granted,
    // and the log names the one refused. One that asks for nothing else is refused.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* tab = xcb_key_symbols_get_keycode(symbols, XK_Tab);
    ASSERT_NE(tab, nullptr);
    std::free(xcb_request_check(other, xcb_grab_key_checked(other, 1, x11->root(), XCB_MOD_MASK_1, tab[0],
                                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    std::free(tab);
    xcb_key_symbols_free(symbols);
    struct Recorder : LogSink {
        Recorder() { Logger::setSink(this); }
        ~Recorder() override { Logger::setSink(nullptr); }
        void write(const LogRecord& record) override { messages.push_back(record.message); }
        std::vector<std::string> messages;
    };
    auto recorder = std::make_optional<Recorder>();
    EXPECT_EQ(monitors.addGlobalMonitor({{keyTab, EventModifierFlag::option}},
                                        [&](const MonitoredEvent& event) { seen.push_back(event); }),
              std::nullopt);
    const auto token = monitors.addGlobalMonitor(
        {{keyTab, EventModifierFlag::option}, {keyGrave, EventModifierFlag::option}},
        [&](const MonitoredEvent& event) { seen.push_back(event); });
    const std::vector<std::string> messages = std::move(recorder->messages);
    recorder.reset();
    ASSERT_TRUE(token);
    const std::string refusal = "The global key monitor cannot watch Alt+Tab: another program holds them or "
                                "the keyboard lacks the key.";
    EXPECT_EQ(messages, (std::vector<std::string>{refusal, refusal}));

    ASSERT_EQ(QProcess::execute("xdotool", {"key", "a", "alt+b", "alt+grave"}), 0);
    ASSERT_TRUE(test::waitUntil([&] { return !seen.empty(); }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, EventType::keyDown);
    EXPECT_EQ(seen[0].keyCode, keyGrave);
    EXPECT_EQ(seen[0].modifierFlags, EventModifierFlag::option);

    // The press was handed on, not held: the keyboard is not frozen and later keys still arrive.
    DesktopHotKeys hotKeys(&grabs);
    int fired = 0;
    hotKeys.installEventHandler([&](const HotKeyEvent*) {
        ++fired;
        return HotKeyStatus::noErr;
    });
    HotKeyRef ref = 0;
    ASSERT_EQ(hotKeys.registerEventHotKey(keyK, 1u << 12 | 1u << 9, {1, 1}, ref), HotKeyStatus::noErr);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "alt+grave", "ctrl+shift+k"}), 0);
    ASSERT_TRUE(test::waitUntil([&] { return fired == 1; }));
    EXPECT_EQ(seen.size(), 2u);

    xcb_disconnect(other);
    monitors.removeMonitor(*token);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "alt+grave", "ctrl+shift+k"}), 0);
    ASSERT_TRUE(test::waitUntil([&] { return fired == 2; }));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(X11Test, aGlobalMouseMonitorSeesClicksOnTheDesktopWithWhereThePointerWas) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
    auto x11 = X11Connection::fromQt();
    ASSERT_NE(x11, nullptr);
    QtScheduler loop;
    X11PointerButtonWatch buttons(*x11, loop);
    DesktopEventMonitors monitors(nullptr, &buttons);
    std::vector<MonitoredEvent> seen;
    const auto token = monitors.addGlobalMouseMonitor(
        eventMask(EventType::leftMouseDown) | eventMask(EventType::leftMouseUp) |
            eventMask(EventType::rightMouseUp),
        [&](const MonitoredEvent& event) { seen.push_back(event); });
    ASSERT_TRUE(token);

    ASSERT_EQ(
        QProcess::execute("xdotool", {"mousemove", "300", "200", "click", "1", "click", "3", "click", "2"}),
        0);
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen[0].type, EventType::leftMouseDown);
    EXPECT_EQ(seen[1].type, EventType::leftMouseUp);
    EXPECT_EQ(seen[2].type, EventType::rightMouseUp) << "only the kinds asked for; the middle button is none";
    EXPECT_EQ(seen[0].locationInScreen, ScreenSpace::fromQt(QPointF(300, 200)));

    // A removed monitor sees no more; another one still does.
    int later = 0;
    const auto other = monitors.addGlobalMouseMonitor(eventMask(EventType::leftMouseUp),
                                                      [&](const MonitoredEvent&) { ++later; });
    ASSERT_TRUE(other);
    monitors.removeMonitor(*token);
    ASSERT_EQ(QProcess::execute("xdotool", {"click", "1"}), 0);
    ASSERT_TRUE(test::waitUntil([&] { return later == 1; }));
    EXPECT_EQ(seen.size(), 3u);
    monitors.removeMonitor(*other);
}

// The loop of the watch, counting the work posted to it.
class CountingScheduler : public Scheduler {
public:
    Date now() const override { return loop_.now(); }
    double uptime() const override { return loop_.uptime(); }
    void post(std::function<void()> work) override {
        ++posted;
        loop_.post(std::move(work));
    }
    Cancellable after(double seconds, std::function<void()> work) override {
        return loop_.after(seconds, std::move(work));
    }
    Cancellable every(double seconds, std::function<void()> work) override {
        return loop_.every(seconds, std::move(work));
    }

    int posted = 0;

private:
    QtScheduler loop_;
};

// A spinning wheel or a stuck device presses thousands of times a second, faster than korvane
// handles them (here all at once, while the test handles no events). The wheel's presses are no
// clicks and ask X nothing; of the clicks waiting, only the last is asked where it went. Neither
// the requests to X nor the work posted grows with the flood, and a click right after it is seen,
// with its window.
TEST_F(X11Test, aFloodOfPressesAsksXAndPostsNoMoreForEachOfThemAndAClickAfterItIsSeen) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
    auto x11 = X11Connection::fromQt();
    ASSERT_NE(x11, nullptr);
    CountingScheduler loop;
    X11PointerButtonWatch buttons(*x11, loop);
    DesktopEventMonitors monitors(nullptr, &buttons);
    QWindow own;
    own.setGeometry(300, 500, 200, 100);
    own.show();
    ASSERT_TRUE(test::waitUntil([&] { return own.isExposed(); }));
    std::vector<MonitoredEvent> seen;
    const auto token = monitors.addGlobalMouseMonitor(
        eventMask(EventType::leftMouseDown) | eventMask(EventType::leftMouseUp),
        [&](const MonitoredEvent& event) { seen.push_back(event); });
    ASSERT_TRUE(token);
    xcb_connection_t* c = x11->connection();
    // The number of the next request korvane sends.
    const auto nextRequest = [&] {
        const auto cookie = xcb_get_input_focus(c);
        xcb_discard_reply(c, cookie.sequence);
        return cookie.sequence + 1;
    };
    // Waits until korvane has handed on every event X sent so far.
    const auto handled = [&] {
        bool done = false;
        x11->afterEventsSentSoFar([&] { loop.post([&] { done = true; }); });
        return test::waitUntil([&] { return done; });
    };
    // Over the bare desktop, where a press goes to no window.
    runCommand({"xdotool", "mousemove", "--sync", "1700", "900"});
    ASSERT_TRUE(handled());

    constexpr int clicks = 2000;
    // Sideways turns of the wheel, both ways: up and down over the desktop switch openbox's desktops.
    for (const int button : {6, 7, 1}) {
        SCOPED_TRACE("button " + std::to_string(button));
        seen.clear();
        const auto requestsBefore = nextRequest();
        const int postedBefore = loop.posted;
        const std::string sent =
            runCommand({KORVANE_BUTTON_FLOOD, std::to_string(button), std::to_string(clicks)});
        ASSERT_EQ(sent.rfind(std::to_string(clicks) + " clicks", 0), 0u) << sent;
        ASSERT_TRUE(handled());
        // A few a turn of the loop, which handles many of the events at once; not a few a click.
        EXPECT_LT(nextRequest() - requestsBefore, clicks / 4u);
        if (button == 1) {
            EXPECT_LT(loop.posted - postedBefore, clicks / 4);
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.back().type, EventType::leftMouseUp) << "the last click is handed on whole";
        } else {
            // The wheel's are no clicks: nothing is posted for them (the one post is the test's
            // own, once the events were handled) nor handed on.
            EXPECT_EQ(loop.posted - postedBefore, 1);
            EXPECT_TRUE(seen.empty());
        }
    }

    seen.clear();
    runCommand({"xdotool", "mousemove", "--window", std::to_string(own.winId()), "--sync", "100", "50",
                "click", "1"});
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[0].type, EventType::leftMouseDown);
    EXPECT_EQ(seen[0].windowNumber, own.winId());
    EXPECT_EQ(seen[1].type, EventType::leftMouseUp);
    monitors.removeMonitor(*token);
}

// korvane's own window, watched for losing activation beside a test client's windows, with the
// press and active-window watches the monitors take their cause from.
class ActivationLossTest : public X11Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
        session = test::currentXSession();
        ASSERT_NE(session, nullptr);
        x11 = X11Connection::fromQt();
        ASSERT_NE(x11, nullptr);
        grabs.emplace(*x11);
        buttons.emplace(*x11, loop);
        windows.emplace(*x11, loop);
        monitors.emplace(&*grabs, &*buttons, &*windows, &loop);
    }
    void TearDown() override {
        if (token) {
            monitors->removeMonitor(*token);
        }
    }

    // Starts the activation-loss monitor, then shows korvane's window.
    void watchOwnWindow() {
        token = monitors->addActivationLossMonitor([this](bool byPress) { seen.push_back(byPress); });
        ASSERT_TRUE(token);
        own.setGeometry(300, 500, 200, 100);
        own.show();
        ownId = static_cast<xcb_window_t>(own.winId());
    }

    test::XSession* session = nullptr;
    std::unique_ptr<X11Connection> x11;
    QtScheduler loop;
    std::optional<X11KeyGrabs> grabs;
    std::optional<X11PointerButtonWatch> buttons;
    std::optional<X11WindowTracker> windows;
    std::optional<DesktopEventMonitors> monitors;
    TestClient client;
    std::optional<EventMonitorToken> token;
    std::vector<bool> seen;
    QWindow own;
    xcb_window_t ownId = 0;
};

// An activation-loss monitor hears whether a press made the other window active. On a busy machine
// the window manager handles a press late and makes its window active only once the click is over;
// that is still the press's doing. A window made active from the keyboard is not, though the last
// press went to it.
TEST_F(ActivationLossTest, anActivationLossTellsAWindowAPressMadeActiveFromOneTheKeyboardDid) {
    const xcb_window_t left = client.createWindow({100, 100, 300, 200});
    const xcb_window_t right = client.createWindow({600, 100, 300, 200});
    for (const xcb_window_t window : {left, right}) {
        client.map(window);
        ASSERT_TRUE(test::waitUntil([&] {
            const WindowFacts* facts = windows->window(window);
            return facts != nullptr && facts->frame.size.height > facts->client.size.height;
        })) << "openbox frames the window";
    }
    ASSERT_NO_FATAL_FAILURE(watchOwnWindow());
    const auto activate = [](std::uint32_t window) {
        runCommand({"xdotool", "windowactivate", "--sync", std::to_string(window)});
    };
    ASSERT_TRUE(test::waitUntil([&] {
        activate(ownId);
        return windows->activeWindow() == ownId;
    })) << "korvane's window is made active first";
    ASSERT_TRUE(seen.empty());

    // The window manager is held while the left window is clicked (where it placed the window), so
    // the click is over before it makes the window active.
    const Rect area = windows->window(left)->client;
    runCommand({"xdotool", "mousemove", "--sync", std::to_string(static_cast<int>(area.midX())),
                std::to_string(static_cast<int>(area.midY()))});
    const std::uint64_t presses = buttons->lastPress().number;
    session->pauseWindowManager(true);
    runCommand({"xdotool", "click", "1"});
    const bool pressRead = test::waitUntil([&] { return buttons->lastPress().number > presses; });
    session->pauseWindowManager(false);
    ASSERT_TRUE(pressRead);
    ASSERT_TRUE(test::waitUntil([&] { return windows->activeWindow() == left; }));
    ASSERT_TRUE(test::waitUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<bool>{true}) << "the click made the window active";

    // The window manager may name the active window again: that is no change.
    int reads = 0;
    const Cancellable reading = windows->observe([&](const X11WindowTracker::Event& event) {
        reads += event.change == X11WindowTracker::Change::activeWindow ? 1 : 0;
    });
    client.setProperty(x11->root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, 32, &left, 1);
    client.sync();
    ASSERT_TRUE(test::waitUntil([&] { return reads == 1; }));
    activate(right);
    ASSERT_TRUE(test::waitUntil([&] { return windows->activeWindow() == right && seen.size() >= 2; }));
    EXPECT_EQ(seen, (std::vector<bool>{true, false})) << "the keyboard made the right one active";
    activate(left);
    ASSERT_TRUE(test::waitUntil([&] { return windows->activeWindow() == left && seen.size() >= 3; }));
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false}))
        << "the keyboard made the left one active, though the last press went to it";
}

// On a busy machine korvane may read the active window only once its window has been made active
// and another one after it: the read shows only the other, yet korvane's window lost activation.
// The test handles no events while the window manager moves the activation twice.
TEST_F(ActivationLossTest, aWindowMadeActiveAndLeftBeforeKorvaneReadsTheChangeStillLostActivation) {
    const xcb_window_t other = client.createWindow({100, 100, 300, 200});
    client.map(other);
    own.setGeometry(300, 500, 200, 100);
    own.show();
    ownId = static_cast<xcb_window_t>(own.winId());
    const auto activate = [](std::uint32_t window) {
        runCommand({"xdotool", "windowactivate", "--sync", std::to_string(window)});
    };
    ASSERT_TRUE(test::waitUntil([&] {
        activate(other);
        return own.isExposed() && windows->activeWindow() == other;
    })) << "both windows show, the other one active";
    token = monitors->addActivationLossMonitor([this](bool byPress) { seen.push_back(byPress); });
    ASSERT_TRUE(token);

    activate(ownId);
    activate(other);
    ASSERT_TRUE(test::waitUntil([&] { return !seen.empty(); })) << "korvane's window was active in between";
    EXPECT_EQ(seen, std::vector<bool>{false});
}

// The window manager names the active window a moment after it moves the keyboard focus, so
// korvane may read a change after its own window took the focus: a window made active before
// that (a program started a moment before took the focus late, or the window manager gave it back
// as a popover hid) took nothing from korvane. Another window named while the focus stays in
// korvane's (the window manager late, or naming it before it moves the focus) counts once the
// focus leaves. The test makes the changes, the window manager held, before korvane handles them.
TEST_F(ActivationLossTest, anotherWindowMadeActiveCountsWhenNamedAfterKorvanesTookTheFocusOnceTheFocusLeft) {
    const xcb_window_t earlier = client.createWindow({100, 100, 300, 200});
    const xcb_window_t later = client.createWindow({600, 100, 300, 200});
    own.setGeometry(300, 500, 200, 100);
    own.show();
    ownId = static_cast<xcb_window_t>(own.winId());
    ASSERT_TRUE(test::waitUntil([&] { return own.isExposed(); }));
    const auto name = [&](xcb_window_t window) {
        client.setProperty(x11->root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, 32, &window, 1);
        client.sync();
    };
    const auto focus = [&](xcb_window_t window) {
        xcb_set_input_focus(client.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        client.sync();
    };
    // Waits until korvane has handled everything X sent so far.
    const auto handled = [&] {
        bool done = false;
        x11->afterEventsSentSoFar([&] { loop.post([&] { done = true; }); });
        return test::waitUntil([&] { return done; });
    };
    session->pauseWindowManager(true);
    // korvane's window is not active when the watch starts.
    focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    const bool unfocused = handled();
    token = monitors->addActivationLossMonitor([this](bool byPress) { seen.push_back(byPress); });

    name(earlier);
    focus(ownId);
    const bool earlierHandled =
        handled() && test::waitUntil([&] { return windows->activeWindow() == earlier; });
    const std::vector<bool> afterEarlier = seen;
    name(later);
    const bool laterHandled = handled() && test::waitUntil([&] { return windows->activeWindow() == later; });
    const std::vector<bool> afterLater = seen;
    focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    const bool told = test::waitUntil([&] { return !seen.empty(); });
    session->pauseWindowManager(false);
    ASSERT_TRUE(unfocused);
    ASSERT_TRUE(token);
    ASSERT_TRUE(earlierHandled);
    EXPECT_TRUE(afterEarlier.empty()) << "the window made active before korvane's took nothing from it";
    ASSERT_TRUE(laterHandled);
    EXPECT_TRUE(afterLater.empty()) << "the focus was still korvane's";
    ASSERT_TRUE(told);
    EXPECT_EQ(seen, std::vector<bool>{false}) << "the window made active after korvane's took it";
}

// The window manager may name the active window again just before a press makes another window
// active, and the read the first change asks for may already show the second: the press made it
// active all the same. The test names the windows itself, with the window manager held, so the
// press and the second change come while korvane handles the first.
TEST_F(ActivationLossTest, aPressRightAfterTheActiveWindowIsNamedAgainIsTheCauseOfTheNextChange) {
    const xcb_window_t other = client.createWindow({100, 100, 300, 200});
    ASSERT_NO_FATAL_FAILURE(watchOwnWindow());
    const auto name = [&](xcb_window_t window) {
        client.setProperty(x11->root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, 32, &window, 1);
        client.sync();
    };
    // Over the bare desktop, where no window manager's grab holds the press.
    runCommand({"xdotool", "mousemove", "--sync", "1700", "900"});
    session->pauseWindowManager(true);
    name(ownId);
    const bool ownRead = test::waitUntil([&] { return windows->activeWindow() == ownId; });

    bool pressed = false;
    const Cancellable pressing = x11->subscribe(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t& event) {
        const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (pressed || property.window != x11->root() || property.atom != x11->ewmh()._NET_ACTIVE_WINDOW) {
            return;
        }
        pressed = true;
        runCommand({"xdotool", "mousedown", "1"});
        // The window manager moves the focus away from korvane's window, then names the other.
        xcb_set_input_focus(client.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                            XCB_CURRENT_TIME);
        name(other);
    });
    name(ownId);
    const bool told = test::waitUntil([&] { return !seen.empty(); });
    runCommand({"xdotool", "mouseup", "1"});
    session->pauseWindowManager(false);
    ASSERT_TRUE(ownRead);
    ASSERT_TRUE(told);
    EXPECT_EQ(seen, std::vector<bool>{true});
}

} // namespace
} // namespace korvane
