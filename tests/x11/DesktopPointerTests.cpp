#include "EventLoopWait.hpp"
#include "Platform/DesktopPointer.hpp"
#include "X11/X11Connection.hpp"
#include "X11Test.hpp"

#include <QProcess>

namespace korvane {
namespace {

using test::X11Test;

TEST_F(X11Test, pressedButtonsAreSeenOverOtherWindowsToo) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
    auto x11 = X11Connection::fromQt();
    ASSERT_NE(x11, nullptr);
    const DesktopPointer pointer(x11.get());
    // Over the bare root window: no window of this process is anywhere near.
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "700", "500"}), 0);
    EXPECT_EQ(pointer.pressedMouseButtons(), 0u);

    ASSERT_EQ(QProcess::execute("xdotool", {"mousedown", "1"}), 0);
    EXPECT_EQ(pointer.pressedMouseButtons(), 1u);
    ASSERT_EQ(QProcess::execute("xdotool", {"mousedown", "3"}), 0);
    EXPECT_EQ(pointer.pressedMouseButtons(), 3u);
    ASSERT_EQ(QProcess::execute("xdotool", {"mouseup", "1"}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"mouseup", "3"}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"mousedown", "2"}), 0);
    EXPECT_EQ(pointer.pressedMouseButtons(), 4u);
    ASSERT_EQ(QProcess::execute("xdotool", {"mouseup", "2"}), 0);
    EXPECT_EQ(pointer.pressedMouseButtons(), 0u);
}

} // namespace
} // namespace korvane
