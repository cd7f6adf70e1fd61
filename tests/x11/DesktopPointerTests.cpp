#include "Platform/DesktopPointer.hpp"
#include "Platform/ScreenSpace.hpp"
#include "X11/X11Connection.hpp"
#include "X11Test.hpp"

#include <QCursor>
#include <QProcess>
#include <functional>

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

TEST_F(X11Test, pressedButtonsAreSeenOverOtherWindowsToo) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
    auto x11 = X11Connection::fromQt();
    ASSERT_NE(x11, nullptr);
    const DesktopPointer pointer(x11.get());
    // Over the bare root window: no window of this process is anywhere near.
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "700", "500"}), 0);
    EXPECT_EQ(pointer.state().pressedButtons, 0u);

    ASSERT_EQ(QProcess::execute("xdotool", {"mousedown", "1"}), 0);
    EXPECT_EQ(pointer.state().pressedButtons, 1u);
    ASSERT_EQ(QProcess::execute("xdotool", {"mousedown", "3"}), 0);
    EXPECT_EQ(pointer.state().pressedButtons, 3u);
    ASSERT_EQ(QProcess::execute("xdotool", {"mouseup", "1"}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"mouseup", "3"}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"mousedown", "2"}), 0);
    EXPECT_EQ(pointer.state().pressedButtons, 4u);
    ASSERT_EQ(QProcess::execute("xdotool", {"mouseup", "2"}), 0);
    EXPECT_EQ(pointer.state().pressedButtons, 0u);
}

// Auto-hide reads the pointer twenty times a second; each read costs one round trip, not two, and
// on the poll connection, so Qt's reader thread is not woken to take the reply.
TEST_F(X11Test, oneReadOfThePointerIsOneRequestBesideQtsConnectionAndAgreesWithQt) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
    auto x11 = X11Connection::fromQt();
    ASSERT_NE(x11, nullptr);
    const DesktopPointer pointer(x11.get());
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "700", "500"}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"mousedown", "1"}), 0);

    Pointer::State state;
    ASSERT_NE(x11->pollConnection(), x11->connection());
    EXPECT_EQ(requestsDuring(x11->connection(), [&] { state = pointer.state(); }), 0u);
    EXPECT_EQ(requestsDuring(x11->pollConnection(), [&] { state = pointer.state(); }), 1u);
    EXPECT_EQ(state.pressedButtons, 1u);
    // Qt's own reading, in its global space, flipped to the core's.
    const Point expected = ScreenSpace::fromQt(QPointF(QCursor::pos()));
    EXPECT_EQ(state.location, expected);
    const Point placed{700, ScreenSpace::primaryHeight() - 500};
    EXPECT_EQ(state.location, placed);
    Point location;
    EXPECT_EQ(requestsDuring(x11->pollConnection(), [&] { location = pointer.mouseLocation(); }), 1u);
    EXPECT_EQ(location, expected);
    ASSERT_EQ(QProcess::execute("xdotool", {"mouseup", "1"}), 0);
}

} // namespace
} // namespace korvane
