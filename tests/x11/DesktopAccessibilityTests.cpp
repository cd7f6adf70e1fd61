/*
 * Drives the desktop host's accessibility interface against windows of real X programs and checks
 * the results by reading attributes back. A test calls `startHost()` first, since the helpers go
 * through `host`; `startWindow` then launches a program and finds its window element, on which the
 * test sets attributes and performs actions. Position, size and minimizing are read back at once,
 * so those requests must have taken effect by the time they return, while main and focus changes
 * are waited for.
 */
#include "EventLoopWait.hpp"
#include "HostFixture.hpp"
#include "TestClient.hpp"

namespace korvane {
namespace {

using test::ChildProcess;
using test::waitUntil;

class DesktopAccessibilityTest : public test::HostTest {
protected:
    // The window element of the first window of a process started now.
    AXUIElement startWindow(const std::vector<std::string>& argv) {
        clients.push_back(*ChildProcess::start(argv));
        const AXUIElement application = host->accessibility().createApplication(clients.back().pid());
        AXValue windows;
        // The program maps its window some time after it starts, so the list is polled until it
        // has an entry. A timeout is not reported here: it leads to the empty element below, which
        // the tests' handle checks are there to catch.
        waitUntil([&] {
            return host->accessibility().copyAttributeValue(application, "AXWindows", windows) ==
                       AXErrorCode::success &&
                   windows.get<AXValueArray>() != nullptr && !windows.get<AXValueArray>()->empty();
        });
        const auto* list = windows.get<AXValueArray>();
        return list != nullptr && !list->empty() ? *list->front().get<AXUIElement>() : AXUIElement{};
    }
    // Drops the error code, so a test that cares why a read failed calls `copyAttributeValue`
    // itself.
    AXValue attribute(AXUIElement element, const std::string& name) const {
        AXValue value;
        host->accessibility().copyAttributeValue(element, name, value);
        return value;
    }

    // Keeps the process handles for the length of the test, as a program is stopped when its
    // handle goes.
    std::vector<ChildProcess> clients;
};

TEST_F(DesktopAccessibilityTest, windowsMoveResizeMinimizeRaiseAndCloseWhereAsked) {
    startHost();
    Accessibility& ax = host->accessibility();
    EXPECT_TRUE(ax.isProcessTrusted());
    const AXUIElement first = startWindow({"xterm", "-title", "first"});
    const AXUIElement second = startWindow({"xterm", "-title", "second"});
    ASSERT_NE(first.handle, 0U);
    ASSERT_NE(second.handle, 0U);
    EXPECT_EQ(attribute(first, "AXTitle"), AXValue("first"));
    // Waiting for the second window to become main settles the start, so that the focus the first
    // one gains later comes from the raise.
    ASSERT_TRUE(waitUntil([&] { return attribute(second, "AXMain") == AXValue(true); }));

    EXPECT_EQ(ax.setAttributeValue(first, "AXPosition", Point{200, 150}), AXErrorCode::success);
    EXPECT_EQ(attribute(first, "AXPosition"), AXValue(Point{200, 150}));
    EXPECT_EQ(ax.setAttributeValue(first, "AXSize", Size{600, 400}), AXErrorCode::success);
    const auto size = *attribute(first, "AXSize").get<Size>();
    // A tolerance of 24 accepts widths from 576 to 624.
    EXPECT_NEAR(size.width, 600, 24) << "the terminal rounds to its character cells";
    EXPECT_NEAR(size.height, 400, 24);
    // Read again because resizing must leave the window where the move put it.
    EXPECT_EQ(attribute(first, "AXPosition"), AXValue(Point{200, 150}));

    EXPECT_EQ(ax.performAction(first, "AXRaise"), AXErrorCode::success);
    EXPECT_TRUE(waitUntil([&] { return attribute(first, "AXFocused") == AXValue(true); }));
    EXPECT_EQ(ax.setAttributeValue(first, "AXMinimized", true), AXErrorCode::success);
    EXPECT_EQ(attribute(first, "AXMinimized"), AXValue(true));
    EXPECT_EQ(ax.setAttributeValue(first, "AXMinimized", false), AXErrorCode::success);
    EXPECT_EQ(attribute(first, "AXMinimized"), AXValue(false));

    // The close button is an element of its own, reached through the window's attribute, and is
    // pressed like any other.
    const AXValue closeButton = attribute(second, "AXCloseButton");
    ASSERT_TRUE(closeButton.is<AXUIElement>());
    EXPECT_EQ(ax.performAction(*closeButton.get<AXUIElement>(), "AXPress"), AXErrorCode::success);
    // The element outlives its window: reading it now yields an empty value, and the direct call
    // below shows the error behind it.
    EXPECT_EQ(attribute(second, "AXTitle"), AXValue());
    AXValue gone;
    EXPECT_EQ(ax.copyAttributeValue(second, "AXTitle", gone), AXErrorCode::invalidUIElement);
}

TEST_F(DesktopAccessibilityTest, aRequestTheWindowManagerDoesNotCarryOutFails) {
    startHost();
    // xclock never takes the focus: asking to make it the focused window cannot succeed.
    const AXUIElement clock = startWindow({"xclock"});
    ASSERT_NE(clock.handle, 0U);
    // The request itself is valid, so the refusal is reported as not completed rather than as a
    // bad argument, unlike the negative width below.
    EXPECT_EQ(host->accessibility().setAttributeValue(clock, "AXFocused", true), AXErrorCode::cannotComplete);
    EXPECT_EQ(attribute(clock, "AXFocused"), AXValue(false));
    // The window manager keeps a window at least one pixel in size.
    EXPECT_EQ(host->accessibility().setAttributeValue(clock, "AXSize", Size{-5, 10}),
              AXErrorCode::illegalArgument);
}

} // namespace
} // namespace korvane
