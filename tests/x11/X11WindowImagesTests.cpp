/*
 * Captures real windows through X11WindowImages and judges the results by their size and pixels.
 * The fixture starts xterms of a plain colour, so a capture that took in another window would show
 * as the wrong colour. Those tests cover, minimize, resize and close the windows; the last one
 * creates its own windows to compare exact pixel values with and without alpha. Changes to windows
 * happen in other processes, so the tests poll for their effect before they check it.
 */
#include "EventLoopWait.hpp"
#include "TestClient.hpp"
#include "X11/X11WindowImages.hpp"
#include "X11Test.hpp"

#include <QProcess>
#include <cstdlib>
#include <memory>

namespace korvane {
namespace {

// The share of pixels close to `rgb` (0xRRGGBB).
double shareOf(const QImage& image, QRgb rgb) {
    int close = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The three channel differences are summed and the comparison adds 0 or 1. Against
            // pure red, (240, 20, 20) differs by 55 and counts, while (230, 20, 20) differs by 65
            // and does not.
            close += std::abs(qRed(pixel) - qRed(rgb)) + std::abs(qGreen(pixel) - qGreen(rgb)) +
                         std::abs(qBlue(pixel) - qBlue(rgb)) <
                     60;
        }
    }
    return double(close) / (image.width() * image.height());
}

class X11WindowImagesTest : public test::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        // A failed ASSERT inside requirePrograms returns only from that function; this wrapper
        // makes SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xterm", "xdotool"}));
        x11 = X11Connection::fromQt();
        ASSERT_NE(x11, nullptr);
        images = std::make_unique<X11WindowImages>(*x11);
        ASSERT_TRUE(images->isAvailable());
    }

    // An xterm of one colour at a place of the screen; its client window's id.
    xcb_window_t terminal(const char* colour, const char* geometry) {
        auto started = test::ChildProcess::start({"xterm", "-bg", colour, "-geometry", geometry});
        EXPECT_TRUE(started);
        if (!started) {
            return XCB_NONE;
        }
        // --sync makes xdotool wait until a visible window of this process exists, so the id
        // returned belongs to a window already on screen.
        QProcess search;
        search.start("xdotool",
                     {"search", "--sync", "--onlyvisible", "--pid", QString::number(started->pid())});
        search.waitForFinished(30'000);
        clients.push_back(std::move(*started));
        // With no output, the first piece is empty and toUInt gives 0, which is XCB_NONE, so the
        // callers' check catches a search that found nothing.
        return search.readAllStandardOutput().split('\n').front().toUInt();
    }

    bool isViewable(xcb_window_t window) {
        // The reply is null for a window that no longer exists, which counts as not viewable.
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(x11->connection(),
                                            xcb_get_window_attributes(x11->connection(), window), nullptr),
            &std::free);
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // Members are destroyed in reverse order, so images, built on *x11, goes before the
    // connection.
    std::unique_ptr<X11Connection> x11;
    std::unique_ptr<X11WindowImages> images;
    std::vector<test::ChildProcess> clients;
};

TEST_F(X11WindowImagesTest, aCoveredWindowShowsItsOwnContentAndAMinimizedOneKeepsItsLastImage) {
    const xcb_window_t red = terminal("red", "80x24+100+100");
    ASSERT_NE(red, XCB_NONE);
    // Named while visible, as the switcher and previews see windows before they are minimized.
    ASSERT_TRUE(images->capture(red));
    // Starts further up and left with more rows and columns, so it lies over the red one; copying
    // the screen there would give blue.
    const xcb_window_t blue = terminal("blue", "100x30+50+50");
    ASSERT_NE(blue, XCB_NONE);

    const auto covered = images->capture(red);
    ASSERT_TRUE(covered);
    EXPECT_GT(shareOf(*covered, qRgb(255, 0, 0)), 0.8);

    const auto thumbnail = images->capture(red, 160, 160);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width(), 160);
    EXPECT_LT(thumbnail->height(), 160); // the window's proportions are kept
    // Rounding the height to a whole pixel shifts the ratio by little: 484x316 scales to 160x104,
    // giving 0.650 against 0.653.
    EXPECT_NEAR(double(thumbnail->height()) / thumbnail->width(),
                double(covered->height()) / covered->width(), 0.02);
    EXPECT_GT(shareOf(*thumbnail, qRgb(255, 0, 0)), 0.8);

    ASSERT_EQ(QProcess::execute("xdotool", {"windowminimize", QString::number(red)}), 0);
    // xdotool only asks for the minimizing; the capture must wait until the window is really
    // unmapped.
    ASSERT_TRUE(test::waitUntil([&] { return !isViewable(red); }));
    const auto minimized = images->capture(red);
    ASSERT_TRUE(minimized);
    EXPECT_EQ(minimized->size(), covered->size());
    EXPECT_GT(shareOf(*minimized, qRgb(255, 0, 0)), 0.8);
}

TEST_F(X11WindowImagesTest, aResizedWindowIsCapturedAtItsNewSizeAndAVanishedOneGivesNothing) {
    const xcb_window_t window = terminal("red", "80x24+100+100");
    ASSERT_NE(window, XCB_NONE);
    const auto before = images->capture(window);
    ASSERT_TRUE(before);
    ASSERT_EQ(QProcess::execute("xdotool", {"windowsize", QString::number(window), "600", "450"}), 0);
    // Declared outside the lambda so that the checks below use the very capture that ended the
    // wait.
    std::optional<QImage> after;
    ASSERT_TRUE(test::waitUntil([&] {
        after = images->capture(window);
        return after && after->size() != before->size();
    }));
    EXPECT_NEAR(after->width(), 600, 12); // xterm rounds to whole character cells
    EXPECT_GT(shareOf(*after, qRgb(255, 0, 0)), 0.8);

    EXPECT_FALSE(images->capture(0x7FFFFFF)); // no such window
    clients.clear();
    EXPECT_TRUE(test::waitUntil([&] { return !images->capture(window); }));
}

// The pixel as the image holds it: premultiplied where the image has alpha.
QRgb rawPixel(const QImage& image, int x, int y) {
    // QImage::pixel would undo the premultiplication: for 0x80000040 it gives a blue near 127
    // instead of the stored 64. Reading the scan line this way needs a format of 32 bits per
    // pixel.
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

TEST_F(X11WindowImagesTest, anOpaqueWindowGivesAnOpaqueImageAndAnArgbWindowKeepsItsAlpha) {
    test::TestClient client;
    struct Case {
        const char* what;
        bool argb;
        std::uint32_t pixel; // as the window's visual holds it
        QRgb expected;       // premultiplied, as the image holds it
    };
    // At alpha 0x80, about half, navy's blue of 0x80 is stored as 0x40. The opaque window's pixel
    // has no alpha byte, so the image must supply 0xFF.
    const Case cases[] = {
        {"a navy window of the screen's depth", false, 0x000080, 0xFF000080},
        {"a half-transparent navy ARGB window", true, 0x80000040, 0x80000040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const xcb_window_t window = client.createWindow({100, 100, 300, 200}, c.pixel, c.argb);
        ASSERT_NE(window, XCB_NONE);
        client.map(window);
        ASSERT_TRUE(test::waitUntil([&] { return isViewable(window); }));
        for (const int side : {0, 120}) {
            SCOPED_TRACE(side == 0 ? "full size" : "thumbnail");
            std::optional<QImage> image;
            QRgb middle = 0;
            EXPECT_TRUE(test::waitUntil([&] {
                image = images->capture(window, side, side);
                // A failed capture counts as 0, which matches neither case, so the wait goes on.
                middle = image ? rawPixel(*image, image->width() / 2, image->height() / 2) : 0;
                return middle == c.expected;
            })) << std::hex
                << "the middle holds " << middle;
            // The middle pixel alone would miss stray alpha elsewhere, such as at the edges of a
            // scaled image. The ARGB case is left out because its alpha is meant to be 0x80.
            if (image && !c.argb) {
                int seeThrough = 0;
                for (int y = 0; y < image->height(); ++y) {
                    for (int x = 0; x < image->width(); ++x) {
                        seeThrough += qAlpha(rawPixel(*image, x, y)) != 255;
                    }
                }
                EXPECT_EQ(seeThrough, 0) << "pixels of an opaque window's image that are not opaque";
            }
        }
        client.destroy(window);
    }
}

} // namespace
} // namespace korvane
