#include "EventLoopWait.hpp"
#include "Platform/DesktopScreenCapture.hpp"
#include "Platform/DesktopWindowList.hpp"
#include "Platform/QtScheduler.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(DesktopScreenCapture, IsNeverGrantedAndAnswersContentRequestsWithAnErrorOnALaterTurn) {
    QtScheduler scheduler;
    DesktopScreenCapture capture(scheduler);
    EXPECT_FALSE(capture.preflightScreenCaptureAccess());
    EXPECT_FALSE(capture.requestScreenCaptureAccess());
    EXPECT_FALSE(capture.preflightScreenCaptureAccess());

    std::optional<ShareableContentResult> answer;
    capture.getShareableContent(true, false,
                                [&](ShareableContentResult result) { answer = std::move(result); });
    EXPECT_FALSE(answer); // never inside the request
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->content);
    EXPECT_FALSE(answer->errorDescription.empty());
}

TEST(DesktopWindowList, ListsNoWindowsRatherThanFailing) {
    const DesktopWindowList list;
    const auto windows = list.copyWindowInfo(WindowListOption::onScreenOnly, nullWindowID);
    ASSERT_TRUE(windows);
    EXPECT_TRUE(windows->empty());
}

} // namespace
} // namespace korvane
