#include "ArrivedImages.hpp"
#include "EventLoopWait.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Screenshots.hpp"
#include "Views/FolderPopover.hpp"
#include "Views/Settings/DockItemRowWidget.hpp"
#include "Views/ShelfPopover.hpp"

#include <QBuffer>
#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// These run with QT_SCALE_FACTOR=2 (their own ctest entries): every point is two device pixels.
class HighDensityPopoverTest : public ::testing::Test {
protected:
    // A child whose own icon is a checkerboard of single red and blue pixels, `pixels` a side: drawn
    // at its device size it stays red and blue; scaled anywhere on the way, it blurs to purple.
    static DockItem checkeredChild(const std::string& name, int pixels) {
        QImage checker(pixels, pixels, QImage::Format_ARGB32);
        for (int y = 0; y < pixels; ++y) {
            for (int x = 0; x < pixels; ++x) {
                checker.setPixel(x, y, (x + y) % 2 == 0 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
            }
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        checker.save(&buffer, "PNG");
        return DockItem(DockItem::Kind::file(Url::fileUrl("/tmp/" + name)), std::nullopt,
                        Bytes(png.begin(), png.end()));
    }
    // Pixels of `area` that are plainly the checkerboard's red or blue.
    static int purePixels(const QImage& shot, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                const bool red = qRed(p) > 220 && qGreen(p) < 30 && qBlue(p) < 30;
                const bool blue = qBlue(p) > 220 && qGreen(p) < 30 && qRed(p) < 30;
                count += red || blue ? 1 : 0;
            }
        }
        return count;
    }

    DesktopPlatform platform;
};

TEST_F(HighDensityPopoverTest, aStacksIconsAreDrawnAtTheScreensDevicePixels) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2) << "run with QT_SCALE_FACTOR=2";
    DockStyle style = DockStyle::defaultStyle();
    style.iconSize = 64; // cells of 54 points: 108 device pixels
    const DockItem stack(DockItem::Kind::stack("Sharp"), std::nullopt, std::nullopt, 0,
                         {checkeredChild("checker.png", 108)});
    FolderPopover popover(platform.scheduler(), nullptr);
    popover.setView(FolderPopoverView(stack, style, [](const DockItem&) {}));
    popover.show();
    const QListView& grid = *popover.grid();
    const QRect cell(grid.viewport()->mapTo(&popover, grid.visualRect(grid.model()->index(0, 0)).topLeft()),
                     grid.visualRect(grid.model()->index(0, 0)).size());
    QImage shot;
    const auto icon = [&] {
        shot = popover.grab().toImage();
        return purePixels(shot, QRect(cell.topLeft() * 2, cell.size() * 2)) > 0;
    };
    ASSERT_TRUE(test::waitUntil(icon)) << "the icon never came";
    test::keepScreenshot(shot, QStringLiteral("folder-popover-scale-2.png"));
    EXPECT_EQ(shot.devicePixelRatio(), 2);
    // Nearly all of its 108 × 108 pixels stay red or blue.
    EXPECT_GT(purePixels(shot, QRect(cell.topLeft() * 2, cell.size() * 2)), 108 * 108 * 9 / 10);
}

TEST_F(HighDensityPopoverTest, aShelfsRowIconsAreDrawnAtTheScreensDevicePixels) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2) << "run with QT_SCALE_FACTOR=2";
    DockItem shelf(DockItem::Kind::widget(DockWidget::shelf()), std::nullopt, std::nullopt);
    shelf.children = {checkeredChild("notes.txt", 40)};
    ShelfWidgetView view(shelf, DockStyle::defaultStyle(), DockEdge::bottom, [](const DockItem&) {});
    ShelfPopover popover(nullptr);
    popover.setView(&view);
    popover.show();
    QImage shot;
    // The icon is read away from the loop: the row draws it once it has come.
    ASSERT_TRUE(test::waitUntil([&] {
        shot = popover.grab().toImage();
        return purePixels(shot, shot.rect()) > 40 * 40 * 9 / 10;
    }));
    test::keepScreenshot(shot, QStringLiteral("shelf-popover-scale-2.png"));
    // The row's 20-point icon: nearly all of its 40 × 40 pixels stay red or blue.
    EXPECT_GT(purePixels(shot, shot.rect()), 40 * 40 * 9 / 10);
}

TEST_F(HighDensityPopoverTest, aDockEditorRowsIconIsDrawnAtTheScreensDevicePixels) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2) << "run with QT_SCALE_FACTOR=2";
    const DockConfiguration dock({});
    DockItemRowWidget row(
        [&](const DockItem& item) {
            return DockItemEditorRow(
                item, [] {}, [](const DockItem&) {}, AppIconOverrideStore::shared(), platform.dialogs(),
                [&] { return &dock; });
        },
        nullptr);
    const DockItem item = checkeredChild("row.txt", 2 * DockItemRowWidget::iconSize);
    // The editor shows rows again when icons arrive; here the icon is waited for first.
    test::whenArrived(platform.images(), [&] { return item.resolvedIcon(); });
    row.showItem(item, 0);
    row.show();
    const QImage shot = row.grab().toImage();
    test::keepScreenshot(shot, QStringLiteral("dock-editor-row-scale-2.png"));
    // Nearly all of the icon's 48 × 48 pixels stay red or blue.
    EXPECT_GT(purePixels(shot, shot.rect()), 48 * 48 * 9 / 10);
}

} // namespace
} // namespace korvane
