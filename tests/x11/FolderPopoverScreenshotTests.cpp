/*
 * Shows a stack's popover on the X server and checks its layout, its colours and how its name
 * field treats a draft. The screenshot test builds a stack from real files, one of them a desktop
 * entry with a red icon, and counts matching pixels inside the popover's area. The name test needs
 * no screenshot: it sends key events straight to the field and records what the popover's callback
 * reports. In both, a view built from a DockItem is handed to the popover before it is shown.
 */
#include "EventLoopWait.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Screenshots.hpp"
#include "Views/FolderPopover.hpp"
#include "X11Test.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QWindow>
#include <fstream>

namespace korvane {
namespace {

class FolderPopoverScreenshotTest : public test::X11Test {
protected:
    QTemporaryDir folder_;
    DesktopPlatform platform_;

    DockItem child(const std::string& name) {
        const std::string path = folder_.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path) << name;
        return DockItem(DockItem::Kind::file(Url::fileUrl(path)), std::nullopt, std::nullopt);
    }
    // An application whose desktop entry names a plain red icon.
    DockItem redApplication() {
        // The icon is written first and the entry names it by its full path, so finding it does
        // not depend on an icon theme. The item points at the desktop entry, not at the image.
        QImage red(64, 64, QImage::Format_ARGB32);
        red.fill(Qt::red);
        const QString icon = folder_.filePath("red.png");
        red.save(icon);
        const std::string entry = folder_.filePath("red.desktop").toStdString();
        std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Red\nExec=true\nIcon="
                             << icon.toStdString() << "\n";
        return DockItem(DockItem::Kind::app(Url::fileUrl(entry)), std::nullopt, std::nullopt);
    }
};

// Counts the pixels of `area` that the predicate accepts. The area is in screen coordinates, as
// the image shows the whole screen.
int pixelsLike(const QImage& shot, const QRect& area, const std::function<bool(QRgb)>& like) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += like(shot.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

TEST_F(FolderPopoverScreenshotTest, aStacksPopoverShowsItsNameCountAndTheChildrensIcons) {
    DockStyle style = DockStyle::defaultStyle();
    style.iconSize = 64;
    // Six children in a fixed order, the application first. Their indexes, 0 to 5, are the model
    // rows used below.
    const DockItem stack(DockItem::Kind::stack("Projects"), std::nullopt, std::nullopt, 0,
                         {redApplication(), child("notes.txt"), child("plan.txt"), child("budget.txt"),
                          child("letters.txt"), child("todo.txt")});
    FolderPopover popover(platform_.scheduler(), nullptr);
    popover.setView(FolderPopoverView(stack, style, [](const DockItem&) {}));
    popover.move(40, 40);
    popover.show();
    ASSERT_TRUE(test::waitUntil(
        [&] { return popover.windowHandle() != nullptr && popover.windowHandle()->isExposed(); }));
    EXPECT_EQ(popover.nameField()->text(), "Projects");
    EXPECT_EQ(popover.width(), 294) << "(0.85 × 64 + 16) × 4 + 12 = 293.6";

    // Icons come on later turns of the loop; look again until the red one shows.
    QRect area;
    // Asks for a strong red with little green and blue, so edge pixels blended with the light
    // background are not counted.
    const auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; };
    const QImage shot =
        test::screenshotOfScreenShowing(folder_.path(), "folder-popover.png", [&](const QImage& image) {
            // Computed anew for each image, as the window may still be moved. The checks after the
            // screenshot use the last value.
            area = QRect(popover.mapToGlobal(QPoint(0, 0)), popover.size());
            // 400 pixels is a square of 20 by 20, well below the 64 by 64 source image, so a
            // scaled icon still passes.
            return pixelsLike(image, area, red) > 400;
        });
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(pixelsLike(shot, area, red), 400) << "the application's red icon";
    // The popover is drawn over the dark root: most of it is light.
    EXPECT_GT(pixelsLike(shot, area, [](QRgb p) { return qGray(p) > 150; }),
              area.width() * area.height() / 2);
    // Four columns: the fifth child starts the second row.
    const QListView& grid = *popover.grid();
    // The model is a flat list, so `row` is a child's index. Children in the same line of the grid
    // share the top of their rectangles.
    const auto top = [&](int row) { return grid.visualRect(grid.model()->index(row, 0)).top(); };
    // With four columns, indexes 0 to 3 fill the first line, and 4 and 5 stand together in the
    // second.
    EXPECT_EQ(top(4), top(5));
    EXPECT_GT(top(4), top(3));

    // A selected, current cell under the pointer draws no highlight.
    QListView& cells = *popover.grid();
    const QModelIndex second = cells.model()->index(1, 0);
    cells.setCurrentIndex(second);
    cells.selectionModel()->select(second, QItemSelectionModel::Select);
    // Moves the real pointer over the cell, so that hovering is tested along with selection.
    QCursor::setPos(cells.viewport()->mapToGlobal(cells.visualRect(second).center()));
    const QColor highlight = cells.palette().color(QPalette::Highlight);
    // Allows each channel to be up to 23 away from the palette's highlight, so a slightly altered
    // shade is still found.
    const auto lit = [&](QRgb p) {
        return std::abs(qRed(p) - highlight.red()) < 24 && std::abs(qGreen(p) - highlight.green()) < 24 &&
               std::abs(qBlue(p) - highlight.blue()) < 24;
    };
    // Drawn now, and handed to the server before the screenshot is taken.
    cells.viewport()->repaint();
    QCoreApplication::processEvents();
    // An absent highlight gives nothing to wait for, so this is a single shot and relies on the
    // repaint and the event pass before it.
    const QImage selected = test::screenshotOfScreen(folder_.path(), "folder-popover-selected.png");
    ASSERT_FALSE(selected.isNull());
    // Limited to the grid's viewport, so the highlight colour elsewhere in the popover does not
    // count.
    const QRect gridArea(cells.viewport()->mapToGlobal(QPoint(0, 0)), cells.viewport()->size());
    EXPECT_EQ(pixelsLike(selected, gridArea, lit), 0) << "no selection or hover highlight in the grid";
}

// Sends one key press per character directly to the widget, so neither keyboard focus nor the
// window manager matters. The event's text carries the character; the key code stays unknown.
void type(QWidget& field, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&field, &press);
    }
}

void pressReturn(QWidget& field) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&field, &press);
}

TEST_F(FolderPopoverScreenshotTest, aNameTypedButNotCommittedLastsOnlyForItsShowing) {
    const DockItem stack(DockItem::Kind::stack("Projects"), std::nullopt, std::nullopt);
    // The callback refers to this vector, which is declared before the popover and so outlives it.
    std::vector<std::string> renames;
    const auto view = [&] {
        return FolderPopoverView(stack, DockStyle::defaultStyle(),
                                 [&](const DockItem& changed) { renames.push_back(changed.label()); });
    };
    FolderPopover popover(platform_.scheduler(), nullptr);
    popover.setView(view());
    popover.show();
    type(*popover.nameField(), "Drafts");
    // The stack is stored again while shown: the draft stays.
    popover.setView(view());
    // The field's cursor stands at the end of its text, so the typed letters follow the name
    // instead of replacing it.
    EXPECT_EQ(popover.nameField()->text(), "ProjectsDrafts");

    // Setting the view between hiding and showing is what separates this case from the one above:
    // the same call kept the draft while the popover was shown.
    popover.hide();
    popover.setView(view());
    popover.show();
    EXPECT_EQ(popover.nameField()->text(), "Projects");
    pressReturn(*popover.nameField());
    // Exactly one report, with the stored name, shows two things: Return commits even an unchanged
    // name, and neither typing nor hiding had reported the draft.
    EXPECT_EQ(renames, std::vector<std::string>{"Projects"});
}

} // namespace
} // namespace korvane
