/*
 * Puts a clock, a shelf and two pets into a plain Qt window and judges from a screenshot whether
 * each one drew something. The services that the widgets share are built first and passed along in
 * one environment. Screenshots are taken again until a predicate accepts one. That predicate also
 * records where the window is and what its background colour is, and the later checks use these
 * values to measure the accepted image.
 */
#include "EventLoopWait.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Screenshots.hpp"
#include "Services/MochlingStore.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/SpaceMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "Views/DockWidgetHostWidget.hpp"
#include "X11Test.hpp"

#include <QHBoxLayout>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <fstream>

namespace korvane {
namespace {

class DockWidgetsScreenshotTest : public test::X11Test {
protected:
    // Declared before the platform, so the folder and the staged files in it outlive the platform.
    QTemporaryDir folder_;
    DesktopPlatform platform_;

    DockItem stagedFile(const std::string& name) {
        const std::string path = folder_.filePath(QString::fromStdString(name)).toStdString();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before an item refers to it.
        std::ofstream(path) << "staged";
        return DockItem(DockItem::Kind::file(Url::fileUrl(path)), std::nullopt, std::nullopt);
    }
};

// Where the X server has the window's top-left corner: Qt learns of the window manager's
// placement only later, xwininfo asks the server.
QPoint serverPosition(const QWidget& window) {
    QProcess info;
    info.start("xwininfo", {"-id", QString::number(window.winId())});
    // Waits at most 30 seconds. If xwininfo gives no usable output, no line matches and the
    // position stays at (0, 0).
    info.waitForFinished(30'000);
    QPoint at;
    for (const QString& line : QString::fromLocal8Bit(info.readAllStandardOutput()).split('\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith("Absolute upper-left X:")) {
            // From "Absolute upper-left X:  40", the part after the first colon is trimmed and
            // read as 40.
            at.setX(trimmed.section(':', 1).trimmed().toInt());
        } else if (trimmed.startsWith("Absolute upper-left Y:")) {
            at.setY(trimmed.section(':', 1).trimmed().toInt());
        }
    }
    return at;
}

// One colour channel beyond the tolerance is enough. With a tolerance of 60 against a grey of 236,
// a channel value of 176 still counts as background and 175 does not.
bool differ(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
           std::abs(qBlue(a) - qBlue(b)) > tolerance;
}

// Pixels inside `area` that differ clearly from `background`.
int drawnPixels(const QImage& shot, const QRect& area, QRgb background) {
    // QRect's bottom() and right() are the last row and column inside the area, hence the
    // inclusive bounds.
    int drawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            drawn += differ(shot.pixel(x, y), background, 60) ? 1 : 0;
        }
    }
    return drawn;
}

TEST_F(DockWidgetsScreenshotTest, aDockWithAClockAShelfAndTwoPetsDrawsThemAll) {
    // These services and the environment are declared before the dock, so they are destroyed after
    // it and after the widgets that were given them.
    RunningAppsMonitor runningApps(platform_.workspace(), platform_.scheduler());
    SystemDockReader systemDock(platform_.distributedNotificationCenter(), platform_.scheduler());
    MochlingStore pets(platform_.scheduler());
    const DockWidgetView::Environment environment{
        platform_.scheduler(),  systemDock, runningApps,
        SpaceMonitor::shared(), pets,       AppIconOverrideStore::shared()};
    DockStyle style = DockStyle::defaultStyle();
    style.iconSize = 64;

    QWidget dock;
    // Without a frame, the corner that xwininfo reports is also the corner of the dock's own
    // contents, so tile positions can be added to it directly.
    dock.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    dock.setAutoFillBackground(true);
    QPalette palette = dock.palette();
    palette.setColor(QPalette::Window, QColor(236, 236, 236));
    dock.setPalette(palette);
    auto* row = new QHBoxLayout(&dock);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);

    const auto add = [&](DockWidget widget, std::vector<DockItem> children = {}) {
        DockItem item(DockItem::Kind::widget(widget), std::nullopt, std::nullopt, 0, std::move(children));
        // Adding the host to the layout makes it a child of `dock`, which deletes it; the returned
        // pointer is for looking at it.
        auto* host =
            new DockWidgetHostWidget(DockWidgetView(
                                         item, widget, style, Orientation::horizontal, DockEdge::bottom,
                                         false, [](const DockItem&) {}, systemDock),
                                     environment, platform_.x11());
        row->addWidget(host);
        return host;
    };
    auto* clock =
        add(DockWidget::clock({DockWidget::ClockConfiguration::Format::digital24, true, true, "UTC"}));
    auto* shelf = add(DockWidget::shelf(), {stagedFile("notes.txt"), stagedFile("plan.txt"),
                                            stagedFile("todo.txt"), stagedFile("list.txt")});
    auto* pet = add(DockWidget::pet({DockWidget::PetConfiguration::Species::cat, "Pimlo"}));
    // The dog's idle faces hold a katakana middle dot, drawn from a fallback font.
    auto* dog = add(DockWidget::pet({DockWidget::PetConfiguration::Species::dog, "Rufus"}));
    dock.move(40, 40);
    dock.show();
    ASSERT_TRUE(
        test::waitUntil([&] { return dock.windowHandle() != nullptr && dock.windowHandle()->isExposed(); }));
    // Painted once the window manager has placed it and the loop has run a few frames: look
    // again until the dock's light background and every tile's content show.
    const std::vector<QWidget*> tiles{clock, shelf, pet, dog};
    // Both are written by the screenshot predicate and read by tileDrawn, so they have to be set
    // before tileDrawn is called.
    QRgb background = 0;
    QPoint origin;
    const auto tileDrawn = [&](const QImage& shot, const QWidget* tile) {
        const QRect area(origin + tile->mapTo(&dock, QPoint(0, 0)), tile->size());
        // More than a fortieth of the tile must stand out from the background: a tile of 128 by 64
        // pixels would need over 204 such pixels. Sparse text passes, while a few stray pixels do
        // not.
        return drawnPixels(shot, area, background) > area.width() * area.height() / 40;
    };
    const QImage shot =
        test::screenshotOfScreenShowing(folder_.path(), "widgets.png", [&](const QImage& image) {
            // Read again for each image, because the window manager may place the window between
            // two attempts.
            origin = serverPosition(dock);
            // The layout keeps a margin of 10 pixels, so the point (3, 3) lies outside the tiles
            // and shows the dock's own background.
            background = image.pixel(origin + QPoint(3, 3));
            return qGray(background) > 200 &&
                   std::all_of(tiles.begin(), tiles.end(),
                               [&](const QWidget* tile) { return tileDrawn(image, tile); });
        });
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(qGray(background), 200)
        << "the dock's light background at " << dock.mapToGlobal(QPoint(3, 3)).x() << ","
        << dock.mapToGlobal(QPoint(3, 3)).y();
    for (const auto* tile : tiles) {
        EXPECT_TRUE(tileDrawn(shot, tile)) << tile->accessibleName().toStdString() << " draws its content";
    }
    // The clock's tile is as long as two icon cells (24-hour with seconds), the shelf's 2.2, the pet's 1.2.
    EXPECT_EQ(clock->width(), 128);
    // 2.2 × 64 is 140.8 and 1.2 × 64 is 76.8, which come out as the whole widths 141 and 77.
    EXPECT_EQ(shelf->width(), 141);
    EXPECT_EQ(pet->width(), 77);
    EXPECT_EQ(dog->width(), 77);
}

} // namespace
} // namespace korvane
