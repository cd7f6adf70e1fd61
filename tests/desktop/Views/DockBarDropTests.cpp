/*
 * Sends synthetic Qt drags of files and links to a dock bar and checks what ends up in the dock
 * registry. The fixture registers a dock with a single stack and shows it, so a drop either adds
 * an item after the stack or a child inside it, depending on where it lands and what it carries.
 * Results are read back from the registry, after a wait on the event loop where a drop made them.
 * A changed record reaches the bar only when the test calls show() again, which builds a new view
 * from it.
 */
#include "EventLoopWait.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Views/DockBarHarness.hpp"
#include "Views/DockBarWidget.hpp"
#include "Views/DorezOrozView.hpp"
#include "Views/FolderPopover.hpp"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace korvane {
namespace {

using test::waitUntil;

// A dock bar of one stack, offscreen, in a registry of its own; drags reach it as Qt events.
class DockBarDropTest : public ::testing::Test, protected test::DockBarHostHarness {
protected:
    // The dock has to be registered before show(), which reads it back through stored().
    DockBarDropTest() {
        registry_.addDock(
            DockConfiguration({.name = "Work", .showUnpinnedRunningApps = false, .items = {stack_}}));
        show();
    }

    // Refers to the registry's own record, so each check reads the current state; a test that
    // edits the dock takes a copy and hands it back with updateDock.
    const DockConfiguration& stored() const { return registry_.docks->front(); }
    void show() {
        view_ = makeView(stored());
        host_.resize(400, 120);
        bar_.setGeometry(host_.rect());
        bar_.setView(view_);
    }
    // The temporary stream closes at the end of its statement, so the file is complete on disk
    // before its URL goes into a drag.
    Url file(const std::string& name) {
        const std::string path = data_.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path) << name;
        return Url::fileUrl(path);
    }
    static QUrl qUrl(const Url& url) { return QUrl(QString::fromStdString(url.absoluteString())); }
    QPointF rowCentre() const {
        const Rect& frame = bar_.currentLayout().rows.front().frame;
        return {frame.midX(), frame.midY()};
    }
    // Drags `mime` to `at` and lets go there, or leaves again.
    void drag(QMimeData& mime, QPointF at, bool drop) {
        // Qt's own order: an enter, a move, then either a drop or a leave. sendEvent delivers each
        // one before the next is built.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar_, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar_, &move);
        if (drop) {
            QDropEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&bar_, &event);
        } else {
            QDragLeaveEvent leave;
            QApplication::sendEvent(&bar_, &leave);
        }
    }

    DockItem stack_{DockItem::Kind::stack("Tools"), std::nullopt, std::nullopt};
};

// The point (2, 2) is in the corner of the 400 by 120 bar, off the stack's row, so both drops
// append to the dock rather than fill the stack.
TEST_F(DockBarDropTest, aUriListDroppedOnTheBarAddsItsFilesAndABrowsersLinkKeepsItsTitleOut) {
    const Url notes = file("notes.txt");
    QMimeData files;
    files.setUrls({qUrl(notes)});
    drag(files, {2, 2}, true);
    ASSERT_TRUE(waitUntil([&] { return stored().items.size() == 2; }));
    EXPECT_EQ(stored().items.back().kind, DockItem::Kind::file(notes));

    // A browser's link: the URL and its title, in UTF-16, under "text/x-moz-url".
    const QString pair = QStringLiteral("https://example.com/docs\nExample Docs");
    QMimeData link;
    // Two bytes for each UTF-16 unit, without a terminator: 24 units of URL, a newline and 12 of
    // title make 37 units, or 74 bytes.
    link.setData(QStringLiteral("text/x-moz-url"),
                 QByteArray(reinterpret_cast<const char*>(pair.utf16()), pair.size() * 2));
    drag(link, {2, 2}, true);
    ASSERT_TRUE(waitUntil([&] { return stored().items.size() == 3; }));
    EXPECT_EQ(stored().items.back().kind, DockItem::Kind::url(*Url::parse("https://example.com/docs")));
}

// A dropped file is typed by its name and what it is, never by opening it: a FIFO named as a
// document does not hold the drop, and a desktop entry saved without its ending is a file.
TEST_F(DockBarDropTest, aDroppedFileIsTypedByItsNameWithoutBeingOpened) {
    const auto write = [&](const char* name) {
        const std::string path = data_.filePath(QString::fromLatin1(name)).toStdString();
        std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true\n";
        return Url::fileUrl(path);
    };
    const Url unnamed = write("Viewer");
    const Url named = write("viewer.desktop");
    const std::string pipe = data_.filePath(QStringLiteral("pipe.txt")).toStdString();
    // Opening a FIFO to read blocks until something opens it to write, and nothing here does, so a
    // drop that opened the file would hang instead of finishing.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    QMimeData files;
    files.setUrls({qUrl(unnamed), qUrl(Url::fileUrl(pipe)), qUrl(named)});
    drag(files, {2, 2}, true);
    // The stack and the three files, which keep the order of the URL list. The first and last have
    // the same contents, so their names alone make one a file and the other an application.
    ASSERT_TRUE(waitUntil([&] { return stored().items.size() == 4; }));
    EXPECT_EQ(stored().items[1].kind, DockItem::Kind::file(unnamed));
    EXPECT_EQ(stored().items[2].kind, DockItem::Kind::file(Url::fileUrl(pipe)));
    EXPECT_EQ(stored().items[3].kind, DockItem::Kind::app(named));
}

TEST_F(DockBarDropTest, aDragOfFilesRingsTheRowUnderItAndADropThereFillsTheStack) {
    const Url plan = file("plan.txt");
    QMimeData files;
    files.setUrls({qUrl(plan)});
    drag(files, rowCentre(), false);
    EXPECT_FALSE(view_->isDropTargetRow(stack_.id().uuidString())) << "leaving clears the row";

    // Sent by hand instead of through drag(), so that the state between the enter and the drop can
    // be examined.
    QDragEnterEvent enter(rowCentre().toPoint(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar_, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view_->isDropTargetRow(stack_.id().uuidString()));
    // The view knows its target row at once; the layout is brought up to date here before its ring
    // is read.
    bar_.refresh();
    EXPECT_TRUE(bar_.currentLayout().rows.front().dropRing.has_value());

    QDropEvent drop(rowCentre(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar_, &drop);
    ASSERT_TRUE(waitUntil([&] { return stored().items.front().children.size() == 1; }));
    EXPECT_EQ(stored().items.front().children.front().kind, DockItem::Kind::file(plan));
    // The file went into the stack and was not added beside it as well.
    EXPECT_EQ(stored().items.size(), 1u);
}

// The same spot where a file fills the stack: a web link there becomes a new item of the dock, and
// the stack stays empty.
TEST_F(DockBarDropTest, aLinkDroppedOnARowIsTheBarsDrop) {
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("https://example.com/news"))});
    drag(link, rowCentre(), true);
    ASSERT_TRUE(waitUntil([&] { return stored().items.size() == 2; }));
    EXPECT_EQ(stored().items.back().kind, DockItem::Kind::url(*Url::parse("https://example.com/news")));
    EXPECT_TRUE(stored().items.front().children.empty());
}

TEST_F(DockBarDropTest, anOpenStackShowsItsPopoverWhichClosesWhenTheStackGoes) {
    DockConfiguration dock = stored();
    dock.items.front().children = {
        DockItem(DockItem::Kind::file(file("a.txt")), std::nullopt, std::nullopt),
        DockItem(DockItem::Kind::url(*Url::parse("https://example.com")), std::nullopt, std::nullopt)};
    // The record is changed first and shown second, since show() builds its view from what the
    // registry holds.
    registry_.updateDock(dock);
    show();
    view_->setFolderPresented(stack_.id(), true);
    bar_.refresh();
    FolderPopover* popover = bar_.folderPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->nameField()->text(), "Tools");
    EXPECT_EQ(popover->model()->rowCount(), 2);
    // A child drags out its file; a link drags out nothing.
    std::unique_ptr<QMimeData> out(popover->model()->mimeData({popover->model()->index(0)}));
    EXPECT_EQ(out->urls(), QList<QUrl>{qUrl(*dock.items.front().children[0].fileURL())});
    // The caller owns what mimeData returns, so reset frees the file's data as it takes the
    // link's.
    out.reset(popover->model()->mimeData({popover->model()->index(1)}));
    EXPECT_FALSE(out->hasUrls());

    // Return renames the stack in the dock.
    popover->nameField()->setText("Renamed");
    // setText does not emit textEdited, which Qt keeps for edits by the user, so the signal is
    // emitted here before Return as typing would do.
    emit popover->nameField()->textEdited("Renamed");
    emit popover->nameField()->returnPressed();
    EXPECT_EQ(stored().items.front().kind, DockItem::Kind::stack("Renamed"));

    dock = stored();
    dock.items.clear();
    registry_.updateDock(dock);
    show();
    // Both have to go with the stack: the popover itself and the shared record of which folder is
    // open.
    EXPECT_EQ(bar_.folderPopover(), nullptr);
    EXPECT_EQ(*presentation_.openFolderItemID, std::nullopt);
}

} // namespace
} // namespace korvane
