/*
 * Checks screen capture when there is no X server to talk to, and the conversion of window-list
 * entries into shareable windows. The first test builds the scheduler, window list, entries,
 * images and workspace before the capture object that takes them, and waits on the event loop
 * because the answers arrive through callbacks. The other two need no loop: one calls the static
 * conversion on a hand-built dictionary, the other reads a window list that has to be present but
 * empty.
 */
#include "EventLoopWait.hpp"
#include "Platform/DesktopScreenCapture.hpp"
#include "Platform/DesktopWindowList.hpp"
#include "Platform/DesktopWorkspace.hpp"
#include "Platform/QtScheduler.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(DesktopScreenCapture, WithoutAnXServerIsNeverGrantedAndAnswersWithAnErrorOnALaterTurn) {
    QtScheduler scheduler;
    const DesktopWindowList windows;
    const DesktopEntryIndex entries;
    DesktopImages images(scheduler);
    const DesktopWorkspace workspace(scheduler, entries, images);
    DesktopScreenCapture capture(scheduler, nullptr, windows, workspace);
    EXPECT_FALSE(capture.preflightScreenCaptureAccess());
    EXPECT_FALSE(capture.requestScreenCaptureAccess());
    // Asking again after the request shows that the request itself does not turn the access into a
    // granted one.
    EXPECT_FALSE(capture.preflightScreenCaptureAccess());

    std::optional<ShareableContentResult> answer;
    capture.getShareableContent(true, false,
                                [&](ShareableContentResult result) { answer = std::move(result); });
    EXPECT_FALSE(answer); // never inside the request
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->content);
    EXPECT_FALSE(answer->errorDescription.empty());

    std::optional<ScreenshotResult> screenshot;
    capture.captureWindowImage(SCWindow{}, 320, 180,
                               [&](ScreenshotResult result) { screenshot = std::move(result); });
    ASSERT_TRUE(test::waitUntil([&] { return screenshot.has_value(); }));
    EXPECT_FALSE(screenshot->image);
    EXPECT_FALSE(screenshot->errorDescription.empty());
    EXPECT_FALSE(capture.createWindowImage(1));
}

TEST(DesktopScreenCapture, aWindowListEntryBecomesAShareableWindowWithItsOwner) {
    RunningApplication editor;
    editor.processIdentifier = 42;
    editor.bundleIdentifier = "org.example.Editor";
    editor.localizedName = "Editor";
    // The owner's name differs in case from the application's localizedName, and Y is an integer
    // among reals, so the checks below show which name wins and that both number types are read.
    PropertyDictionary entry{
        {WindowInfoKey::number, std::int64_t{7}},
        {WindowInfoKey::ownerPID, std::int64_t{42}},
        {WindowInfoKey::ownerName, "editor"},
        {WindowInfoKey::name, "notes.txt"},
        {WindowInfoKey::layer, std::int64_t{0}},
        {WindowInfoKey::isOnscreen, false},
        {WindowInfoKey::bounds,
         PropertyDictionary{{"X", 10.0}, {"Y", std::int64_t{20}}, {"Width", 300.0}, {"Height", 200.0}}}};
    const auto window = DesktopScreenCapture::shareableWindow(entry, {editor});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowID, 7u);
    EXPECT_EQ(window->frame, Rect(10, 20, 300, 200));
    EXPECT_EQ(window->title, "notes.txt");
    EXPECT_FALSE(window->isOnScreen);
    EXPECT_EQ(window->owningApplication, (SCRunningApplication{42, "org.example.Editor", "Editor"}));

    // An owner no running application stands for keeps the list's name and an empty identifier.
    entry.erase(WindowInfoKey::name);
    const auto unknown = DesktopScreenCapture::shareableWindow(entry, {});
    ASSERT_TRUE(unknown);
    // A missing name gives no title at all, which is not the same as an empty one.
    EXPECT_EQ(unknown->title, std::nullopt);
    EXPECT_EQ(unknown->owningApplication, (SCRunningApplication{42, "", "editor"}));

    // Without a window number there is nothing to identify the window by, so no window comes back.
    entry.erase(WindowInfoKey::number);
    EXPECT_FALSE(DesktopScreenCapture::shareableWindow(entry, {}));
}

TEST(DesktopWindowList, ListsNoWindowsRatherThanFailing) {
    const DesktopWindowList list;
    const auto windows = list.copyWindowInfo(WindowListOption::onScreenOnly, nullWindowID);
    ASSERT_TRUE(windows);
    EXPECT_TRUE(windows->empty());
}

} // namespace
} // namespace korvane
