#include "Platform/DesktopPlatform.hpp"
#include "Views/FileDragSource.hpp"
#include "Views/ShelfPopover.hpp"
#include "Views/ShelfWidget.hpp"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <optional>

namespace korvane {
namespace {

// Files drag out of the shelf, from its tile and from its popover's rows, as URL lists; the
// shelf keeps them.
class ShelfDragTest : public ::testing::Test {
protected:
    std::unique_ptr<ShelfWidget> tile(const std::vector<std::string>& paths) {
        DockItem shelf(DockItem::Kind::widget(DockWidget::shelf()), std::nullopt, std::nullopt);
        for (const auto& path : paths) {
            shelf.children.push_back(
                DockItem(DockItem::Kind::file(Url::fileUrl(path)), std::nullopt, std::nullopt));
        }
        auto view = std::make_unique<ShelfWidgetView>(shelf, DockStyle::defaultStyle(), DockEdge::bottom,
                                                      [this](const DockItem&) { ++updates; });
        auto widget = std::make_unique<ShelfWidget>(std::move(view), platform.scheduler(), nullptr);
        widget->resize(64, 64);
        return widget;
    }

    static void send(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                     Qt::MouseButtons held) {
        QMouseEvent event(type, at, widget.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }

    // Presses on `widget` at `at` and moves well past the drag distance with the button held; the
    // URLs of the drag that started, nullopt when none did.
    static std::optional<QList<QUrl>> dragFrom(QWidget& widget, QPoint at, QWidget& source) {
        send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(widget, QEvent::MouseMove, at + QPoint(QApplication::startDragDistance() + 5, 0), Qt::NoButton,
             Qt::LeftButton);
        // The drag lives until the loop deletes it.
        QDrag* drag = source.findChild<QDrag*>();
        if (drag == nullptr) {
            return std::nullopt;
        }
        const QList<QUrl> urls = drag->mimeData()->urls();
        delete drag;
        return urls;
    }

    DesktopPlatform platform;
    int updates = 0;
};

TEST_F(ShelfDragTest, aDragOfferedForAFileIsItsUrlList) {
    const auto data = FileDragSource::mimeData(Url::fileUrl("/tmp/a b.txt"));
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/uri-list")));
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt"))});
}

TEST_F(ShelfDragTest, theTileDragsOutTheFileUnderThePressAndStaysAsItWas) {
    auto shelf = tile({"/etc/hostname"});
    const auto urls = dragFrom(*shelf, QPoint(32, 32), *shelf);
    ASSERT_TRUE(urls);
    EXPECT_EQ(*urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/etc/hostname"))});
    // The release that ends the drag is no click: the popover stays closed.
    send(*shelf, QEvent::MouseButtonRelease, QPoint(40, 32), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(shelf->popover(), nullptr);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(shelf->view().files().size(), 1u);

    // Off the icons, and on an empty shelf, there is nothing to drag.
    EXPECT_FALSE(dragFrom(*shelf, QPoint(2, 2), *shelf));
    auto empty = tile({});
    EXPECT_FALSE(dragFrom(*empty, QPoint(32, 32), *empty));
}

TEST_F(ShelfDragTest, aPopoverRowDragsOutItsFile) {
    auto shelf = tile({"/etc/hostname", "/etc/passwd"});
    ShelfPopover popover(nullptr);
    popover.setView(&shelf->view());
    // Each row's name label carries the file's full label as its tooltip.
    QLabel* name = nullptr;
    for (auto* label : popover.findChildren<QLabel*>()) {
        if (label->toolTip() == QStringLiteral("passwd") && label->pixmap().isNull()) {
            name = label;
        }
    }
    ASSERT_NE(name, nullptr);
    const auto urls = dragFrom(*name, QPoint(2, 2), popover);
    ASSERT_TRUE(urls);
    EXPECT_EQ(*urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/etc/passwd"))});
    EXPECT_EQ(updates, 0);
}

TEST_F(ShelfDragTest, onlyAFileDragLightsTheTileUpAndARefusedDropIsRefused) {
    auto shelf = tile({});
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("https://example.com/page"))});
    QDragEnterEvent enter(QPoint(32, 32), Qt::CopyAction | Qt::MoveAction, &link, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(shelf.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(shelf->view().isDropTargeted);

    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QStringLiteral("/etc/hostname"))});
    QDragEnterEvent fileEnter(QPoint(32, 32), Qt::CopyAction | Qt::MoveAction, &file, Qt::LeftButton,
                              Qt::NoModifier);
    QApplication::sendEvent(shelf.get(), &fileEnter);
    EXPECT_TRUE(fileEnter.isAccepted());
    EXPECT_TRUE(shelf->view().isDropTargeted);

    // What finally lands holds no file: the source hears that nothing happened, not a move.
    QDropEvent drop(QPointF(32, 32), Qt::CopyAction | Qt::MoveAction, &link, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    drop.accept();
    QApplication::sendEvent(shelf.get(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction);
    EXPECT_FALSE(shelf->view().isDropTargeted);
    EXPECT_EQ(updates, 0);
}

} // namespace
} // namespace korvane
