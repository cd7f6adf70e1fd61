#include "EventLoopWait.hpp"
#include "Platform/DesktopPointer.hpp"
#include "Platform/DesktopScreens.hpp"
#include "Platform/QtScheduler.hpp"
#include "Platform/ScreenSpace.hpp"
#include "Views/DockAutoHideController.hpp"
#include "X11/X11Connection.hpp"
#include "X11Test.hpp"

#include <QCursor>
#include <QProcess>
#include <cstdlib>
#include <functional>
#include <memory>

namespace korvane {
namespace {

using test::X11Test;

// How many requests `read` sends on `connection`: the sequence numbers of two requests that do
// nothing, sent just before and just after, are that many plus one apart.
unsigned requestsDuring(xcb_connection_t* connection, const std::function<void()>& read) {
    const unsigned before = xcb_no_operation(connection).sequence;
    read();
    return xcb_no_operation(connection).sequence - before - 1;
}

// Raw pointer events reach korvane's loop, which tells the pointer: the reads below let it turn.
TEST_F(X11Test, pressedButtonsAreSeenOverOtherWindowsToo) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
    auto x11 = X11Connection::fromQt();
    ASSERT_NE(x11, nullptr);
    const DesktopPointer pointer(x11.get());
    // Over the bare root window: no window of this process is anywhere near.
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "700", "500"}), 0);
    EXPECT_EQ(pointer.state().pressedButtons, 0u);
    const auto afterwards = [&](const QStringList& xdotool, std::uint32_t pressed) {
        EXPECT_EQ(QProcess::execute("xdotool", xdotool), 0);
        EXPECT_TRUE(test::waitUntil([&] { return pointer.state().pressedButtons == pressed; }))
            << xdotool.join(' ').toStdString();
    };
    afterwards({"mousedown", "1"}, 1u);
    afterwards({"mousedown", "3"}, 3u);
    afterwards({"mouseup", "1", "mouseup", "3", "mousedown", "2"}, 4u);
    afterwards({"mouseup", "2"}, 0u);
}

// Sends a request that does nothing and takes its reply: every event the server made before it
// answered is then queued on the connection.
void roundTrip(xcb_connection_t* connection) {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Auto-hide reads the pointer twenty times a second, on the poll connection, so Qt's reader thread
// is not woken to take the reply. Once the loop has seen the mouse move or a button change, a read
// is one round trip; while the devices are still, a read waits for no answer: it takes the one to
// the question the read before it left, so a pointer a program moved (a warp, which makes no raw
// event) is seen one read late; while that answer is young, a read asks nothing.
TEST_F(X11Test, aReadAfterTheMouseMovedIsOneRoundTripAndAStillReadWaitsForNoAnswer) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
    auto x11 = X11Connection::fromQt();
    ASSERT_NE(x11, nullptr);
    // Answers are trusted for an hour and never asked again while the devices are still: however
    // slowly this test runs, the reads count as quick, and only a move makes a read ask.
    const DesktopPointer pointer(x11.get(), nullptr, std::chrono::hours(1), std::chrono::hours(1));
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "700", "500"}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"mousedown", "1"}), 0);

    Pointer::State state;
    ASSERT_NE(x11->pollConnection(), x11->connection());
    EXPECT_EQ(requestsDuring(x11->connection(), [&] { state = pointer.state(); }), 0u);
    EXPECT_EQ(state.pressedButtons, 1u);
    // Qt's own reading, in its global space, flipped to the core's.
    const Point placed{700, ScreenSpace::primaryHeight() - 500};
    EXPECT_EQ(state.location, ScreenSpace::fromQt(QPointF(QCursor::pos())));
    EXPECT_EQ(state.location, placed);

    // Through the input devices: a button let go, another pressed, a move. Reads before the loop
    // has seen it ask nothing and take the last answer; the read after asks once.
    const auto afterwards = [&](const QStringList& xdotool, const std::function<bool()>& seen) {
        EXPECT_EQ(QProcess::execute("xdotool", xdotool), 0);
        unsigned requests = 0;
        EXPECT_TRUE(test::waitUntil([&] {
            requests = requestsDuring(x11->pollConnection(), [&] { state = pointer.state(); });
            return seen() || requests != 0;
        }));
        EXPECT_TRUE(seen()) << xdotool.join(' ').toStdString();
        EXPECT_EQ(requests, 1u);
    };
    afterwards({"mouseup", "1"}, [&] { return state.pressedButtons == 0; });
    afterwards({"mousedown", "3"}, [&] { return state.pressedButtons == 2; });
    afterwards({"mouseup", "3"}, [&] { return state.pressedButtons == 0; });
    afterwards({"mousemove_relative", "40", "30"},
               [&] { return state.location == Point(740, placed.y - 30); });

    // Still, a read that may ask again leaves its question behind; a warp after it is seen by
    // the second read after.
    const DesktopPointer asking(x11.get(), nullptr, std::chrono::hours(1), std::chrono::milliseconds(0));
    EXPECT_EQ(asking.mouseLocation(), Point(740, placed.y - 30));
    EXPECT_EQ(asking.mouseLocation(), Point(740, placed.y - 30));
    roundTrip(x11->pollConnection());
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "100", "100"}), 0);
    roundTrip(x11->pollConnection());
    EXPECT_EQ(asking.mouseLocation(), Point(740, placed.y - 30));
    roundTrip(x11->pollConnection());
    EXPECT_EQ(asking.mouseLocation(), Point(100, ScreenSpace::primaryHeight() - 100));

    // A read that comes after its question's time asks afresh: the warp is seen at once.
    const DesktopPointer seldom(x11.get(), nullptr, std::chrono::milliseconds(0));
    EXPECT_EQ(seldom.mouseLocation(), Point(100, ScreenSpace::primaryHeight() - 100));
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "200", "150"}), 0);
    roundTrip(x11->pollConnection());
    EXPECT_EQ(seldom.mouseLocation(), Point(200, ScreenSpace::primaryHeight() - 150));

    // Read again while its answer is young, a still pointer asks nothing.
    const DesktopPointer resting(x11.get(), nullptr, std::chrono::hours(1), std::chrono::hours(1));
    EXPECT_EQ(resting.mouseLocation(), Point(200, ScreenSpace::primaryHeight() - 150));
    roundTrip(x11->pollConnection());
    for (int read = 0; read < 3; ++read) {
        EXPECT_EQ(requestsDuring(x11->pollConnection(), [&] { state = resting.state(); }), 0u);
        EXPECT_EQ(state.location, Point(200, ScreenSpace::primaryHeight() - 150));
    }
}

// A panel that takes every frame at once.
class StillPanel : public DockPanelWindow {
public:
    explicit StillPanel(Screen screen) : screen_(std::move(screen)) {}
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame, bool, bool) override { frame_ = frame; }
    void setLevel(int) override {}
    void orderFrontRegardless() override {}
    void setCustomAnimationDuration(double) override {}
    std::optional<Screen> screen() const override { return screen_; }
    void closePopovers() override {}
    bool showsPopover() const override { return false; }

private:
    Screen screen_;
    Rect frame_;
};

// The pointer as auto-hide sees it, counting its polls.
class CountedPointer : public Pointer {
public:
    explicit CountedPointer(const Pointer& pointer) : pointer_(pointer) {}
    Point mouseLocation() const override { return state().location; }
    State state() const override {
        ++reads;
        return pointer_.state();
    }
    mutable int reads = 0;

private:
    const Pointer& pointer_;
};

// An auto-hiding dock left alone with a still pointer still comes back when the pointer, moved
// after that still spell, rests at the screen's edge, and hides when it leaves.
TEST_F(X11Test, anAutoHidingDockSeesAPointerMovedAfterAStillSpell) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
    auto x11 = X11Connection::fromQt();
    ASSERT_NE(x11, nullptr);
    QtScheduler loop;
    NotificationCenter notifications;
    const DesktopScreens screens(notifications, x11.get());
    const Screen screen = screens.screens().front();
    const DesktopPointer desktopPointer(x11.get());
    const CountedPointer pointer(desktopPointer);
    const auto panel = std::make_shared<StillPanel>(screen);
    DockAutoHideController controller(
        loop, pointer, screens, {[](const Screen&) { return false; }, [](const Screen&) { return false; }});
    const int width = static_cast<int>(screen.frame.width());
    const int height = static_cast<int>(screen.frame.height());
    const Rect rest(screen.frame.midX() - 100, 8, 200, 70);
    ASSERT_EQ(
        QProcess::execute("xdotool", {"mousemove", QString::number(width / 2), QString::number(height / 2)}),
        0);
    controller.start(panel, rest, screen.frame, screen.visibleFrame, DockEdge::bottom,
                     DockAutoHideController::Settings(0.1, 20, false, false), "Still");
    ASSERT_TRUE(test::waitUntil([&] { return controller.isHidden(); }));

    const int readsBefore = pointer.reads;
    ASSERT_TRUE(test::waitUntil([&] { return pointer.reads >= readsBefore + 10; }));

    // Put at the edge by a program, then led away through the input devices.
    ASSERT_EQ(
        QProcess::execute("xdotool", {"mousemove", QString::number(width / 2), QString::number(height - 2)}),
        0);
    EXPECT_TRUE(test::waitUntil([&] { return !controller.isHidden() && panel->frame() == rest; }));
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove_relative", "--", "0", QString::number(-height / 2)}),
              0);
    EXPECT_TRUE(test::waitUntil([&] { return controller.isHidden(); }));
    controller.stop(false);
}

} // namespace
} // namespace korvane
