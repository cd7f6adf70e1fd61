#include "EventLoopWait.hpp"
#include "HostFixture.hpp"
#include "Platform/DesktopImages.hpp"
#include "Services/ThumbnailCache.hpp"
#include "Services/WindowEnumerator.hpp"
#include "Utilities/WindowPreviewActions.hpp"

#include <set>

namespace korvane {
namespace {

using test::ChildProcess;
using test::waitUntil;

class WindowPreviewServicesTest : public test::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xterm"}));
    }

    std::int32_t startTerminal(const std::string& title) {
        clients.push_back(*ChildProcess::start({"xterm", "-T", title, "-geometry", "80x24"}));
        return clients.back().pid();
    }
    // The process's preview-eligible windows, once it has `count`.
    std::vector<SystemWindow> previewWindows(std::int32_t pid, std::size_t count) {
        std::vector<SystemWindow> windows;
        waitUntil([&] {
            std::optional<std::vector<SystemWindow>> answer;
            WindowEnumerator::shared().invalidate();
            WindowEnumerator::shared().previewWindows(pid,
                                                      [&](std::vector<SystemWindow> list) { answer = list; });
            waitUntil([&] { return answer.has_value(); });
            windows = answer.value_or(std::vector<SystemWindow>{});
            return windows.size() == count;
        });
        return windows;
    }

    std::vector<ChildProcess> clients;
};

TEST_F(WindowPreviewServicesTest, terminalsAreListedCapturedFocusedMinimizedAndClosed) {
    startHost();
    const std::int32_t first = startTerminal("first terminal");
    const std::int32_t second = startTerminal("second terminal");
    const auto firstWindows = previewWindows(first, 1);
    const auto secondWindows = previewWindows(second, 1);
    ASSERT_EQ(firstWindows.size(), 1U);
    ASSERT_EQ(secondWindows.size(), 1U);
    const SystemWindow terminal = firstWindows.front();
    EXPECT_EQ(terminal.title, "first terminal");
    EXPECT_TRUE(terminal.isOnScreen);

    // A thumbnail: scaled down on the server, and showing the terminal, not a blank. The window is
    // listed once the window manager takes it on, which on a busy machine may come before it maps
    // the window and the terminal draws: until then a capture has no image (the full-size fallback
    // may catch the window mapped a moment later) or a blank one.
    const auto size = ThumbnailCache::captureSize(terminal.frame);
    std::optional<Image> image;
    const auto colours = [&] {
        std::set<QRgb> seen;
        const QImage& pixels = static_cast<const QtImage*>(image->representation())->image();
        for (int y = 0; y < pixels.height(); y += 2) {
            for (int x = 0; x < pixels.width(); x += 2) {
                seen.insert(pixels.pixel(x, y));
            }
        }
        return seen.size();
    };
    const auto scaledAndDrawn = [&] {
        return !image->isEmpty() && image->size().width <= size.width &&
               image->size().height <= size.height && colours() > 1;
    };
    EXPECT_TRUE(waitUntil([&] {
        image.reset();
        ThumbnailCache::shared().thumbnail(terminal.windowID, true, [&](std::optional<Image> captured) {
            image = captured.value_or(Image());
        });
        return waitUntil([&] { return image.has_value(); }) && scaledAndDrawn();
    }));
    ASSERT_TRUE(image.has_value());
    ASSERT_FALSE(image->isEmpty());
    EXPECT_LE(image->size().width, size.width);
    EXPECT_LE(image->size().height, size.height);
    EXPECT_GT(colours(), 1U) << "a blank thumbnail";
    EXPECT_EQ(ThumbnailCache::shared().count(), 1U);

    // Focus, minimize and close go through the window manager and report what it did.
    EXPECT_TRUE(WindowPreviewActions::focusWindow(terminal));
    EXPECT_TRUE(waitUntil([&] {
        const auto front = host->workspace().frontmostApplication();
        return front && front->processIdentifier == first;
    }));
    EXPECT_TRUE(WindowPreviewActions::minimizeWindow(secondWindows.front()));
    EXPECT_FALSE(previewWindows(second, 1).front().isOnScreen);
    EXPECT_TRUE(WindowPreviewActions::closeWindow(terminal));
    EXPECT_TRUE(waitUntil([&] { return !clients.front().isRunning(); }));
    EXPECT_TRUE(previewWindows(first, 0).empty());
    EXPECT_FALSE(WindowPreviewActions::closeWindow(terminal)) << "a window that is gone";
}

} // namespace
} // namespace korvane
