#include "Compositor.hpp"
#include "EventLoopWait.hpp"
#include "HostFixture.hpp"
#include "Screenshots.hpp"
#include "TestClient.hpp"
#include "Views/FolderPopover.hpp"
#include "Views/ShelfPopover.hpp"
#include "Views/ShelfWidget.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>

namespace korvane {
namespace {

// Files dragged from another X client reach the stack popover and the shelf while its popover
// shows; the popovers stay open through the drag and close at a click on the bare desktop. Run
// with and without a compositing manager.
class PopoverDragHostTest : public test::HostTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool", "xwininfo"}));
        if (GetParam()) {
            std::string whyNot;
            compositor = test::startCompositor(whyNot);
            ASSERT_TRUE(compositor) << whyNot;
        }
        startHost();
        file = home.filePath("report.txt").toStdString();
        std::ofstream(file) << "report";
        ASSERT_NO_FATAL_FAILURE(startDragSource());
    }
    void TearDown() override {
        // A test that failed amid a drag leaves no button held for the next.
        QProcess::execute("xdotool", {"mouseup", "1"});
        if (source.state() != QProcess::NotRunning) {
            source.kill();
            source.waitForFinished();
        }
    }

    QString shotName(const char* what) const {
        return QString("%1-%2.png").arg(what, GetParam() ? "composited" : "plain");
    }

    // The drag source, a window of another client showing on the desktop; `sourceCentre` is where
    // to press on it.
    void startDragSource() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        source.setProcessEnvironment(environment);
        source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        source.setProgram(KORVANE_DRAG_SOURCE);
        source.setArguments({QString::fromStdString(file)});
        source.start();
        ASSERT_TRUE(source.waitForStarted());
        QString id;
        ASSERT_TRUE(test::waitUntil([&] {
            id = QString::fromStdString(
                     test::runCommand({"xdotool", "search", "--onlyvisible", "--name", "^Drag source$"}))
                     .trimmed();
            return !id.isEmpty();
        }));
        sourceCentre = absoluteFrame(id).center();
    }

    // Where the server shows the window `id`, inside its frame.
    static QRect absoluteFrame(const QString& id) {
        const QString info = QString::fromStdString(test::runCommand({"xwininfo", "-id", id.toStdString()}));
        const auto value = [&](const char* name) {
            return QRegularExpression(QString("%1:\\s+(-?\\d+)").arg(name)).match(info).captured(1).toInt();
        };
        return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                     value("Height"));
    }

    static void xdotool(const QStringList& arguments) {
        ASSERT_EQ(QProcess::execute("xdotool", arguments), 0) << arguments.join(' ').toStdString();
    }
    static void moveTo(QPoint at) {
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    }

    // Presses on the drag source and drags its file to `target`, moving on there until `arrived`
    // holds (the source starts its drag after a move and tells the target at later ones), then
    // releases. Fails at once if the popover the file is meant for closes meanwhile (`arrived` is
    // asked only while `popoverOpen` holds).
    void dragFileTo(QPoint target, const std::function<bool()>& arrived,
                    const std::function<bool()>& popoverOpen) {
        moveTo(sourceCentre);
        xdotool({"mousedown", "1"});
        moveTo(sourceCentre + QPoint(40, 0));
        int step = 0;
        ASSERT_TRUE(test::waitUntil([&] {
            moveTo(target + QPoint(step++ % 2, 0));
            return !popoverOpen() || arrived();
        })) << "the drag source says: "
            << source.readAllStandardOutput().toStdString();
        ASSERT_TRUE(popoverOpen()) << "the popover closed during the drag";
        xdotool({"mouseup", "1"});
        ASSERT_TRUE(test::waitUntil([&] {
            ended += QString::fromUtf8(source.readAllStandardOutput());
            return ended.contains("drag ended");
        }));
        EXPECT_TRUE(ended.contains("drag ended: copied")) << ended.toStdString();
    }

    // A click on the bare desktop, far from every window the test shows.
    static void clickDesktop() {
        moveTo(QPoint(1700, 900));
        xdotool({"click", "1"});
    }

    // Where the server shows `widget`'s window: Qt may not have heard yet where the window
    // manager's frame put it.
    static QRect onScreen(const QWidget& widget) { return absoluteFrame(QString::number(widget.winId())); }

    // Whether most of `widget` shows light on screen, as the popovers draw themselves over the dark
    // root; the screenshot is kept under `name`.
    bool showsLight(const QWidget& widget, const QString& name) const {
        // The shelf places its popover where Qt believes the tile is, which may lag behind the
        // window manager's framing: only the part on the screen counts.
        const QRect area = onScreen(widget) & QGuiApplication::primaryScreen()->geometry();
        const auto light = [&](const QImage& image) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    count += qGray(image.pixel(x, y)) > 150 ? 1 : 0;
                }
            }
            return count > area.width() * area.height() / 2;
        };
        const QImage shot = test::screenshotOfScreenShowing(home.path(), name, light);
        return !shot.isNull() && light(shot);
    }

    std::optional<test::ChildProcess> compositor;
    std::string file;
    QProcess source;
    QPoint sourceCentre;
    QString ended;
};

TEST_P(PopoverDragHostTest, aFileDraggedFromAnotherClientLandsInTheOpenStackPopover) {
    const DockItem stack(DockItem::Kind::stack("Projects"), std::nullopt, std::nullopt);
    std::vector<DockItem> updates;
    FolderPopover popover(host->scheduler(), nullptr);
    popover.setView(FolderPopoverView(stack, DockStyle::defaultStyle(),
                                      [&](const DockItem& changed) { updates.push_back(changed); }));
    popover.popUp(QPoint(700, 300));
    ASSERT_TRUE(test::waitUntil([&] { return popover.windowHandle()->isExposed(); }));

    // The popover drops its view when it closes.
    ASSERT_NO_FATAL_FAILURE(dragFileTo(
        onScreen(popover).center(), [&] { return popover.view()->isDropTargeted; },
        [&] { return popover.view() != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return !updates.empty(); }));
    ASSERT_EQ(updates.back().children.size(), 1u);
    EXPECT_EQ(updates.back().children[0].fileURL(), Url::fileUrl(file));
    ASSERT_TRUE(popover.isVisible()) << "the drag began with a press in another client";
    EXPECT_FALSE(popover.view()->isDropTargeted);

    // Shown as the dock shows it once the stack is stored.
    popover.setView(FolderPopoverView(updates.back(), DockStyle::defaultStyle(), [](const DockItem&) {}));
    // Drawn now, and handed to the server before the screenshot is taken.
    popover.repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(showsLight(popover, shotName("stack-popover-after-drop")));

    // Keys go to the window X has the focus in: the popover, once the window manager gave it.
    const auto clickThenType = [&](const QString& key) {
        xdotool({"click", "1"});
        ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == popover.windowHandle(); }))
            << "the click did not focus it";
        xdotool({"key", key});
    };
    // A click inside, on the name field, keeps it open: the field then takes typing, and Escape
    // closes it.
    moveTo(onScreen(popover).topLeft() +
           popover.nameField()->mapTo(&popover, popover.nameField()->rect().center()));
    ASSERT_NO_FATAL_FAILURE(clickThenType("s"));
    EXPECT_TRUE(test::waitUntil([&] { return popover.nameField()->text() == "Projectss"; }));
    EXPECT_TRUE(popover.isVisible());
    xdotool({"key", "Escape"});
    EXPECT_TRUE(test::waitUntil([&] { return !popover.isVisible(); }));

    // Shown again, as the dock reuses it: the field takes typing once more. The click lands away
    // from the first one, which would otherwise make a double click that selects the name.
    popover.setView(FolderPopoverView(updates.back(), DockStyle::defaultStyle(), [](const DockItem&) {}));
    popover.popUp(QPoint(700, 300));
    ASSERT_TRUE(test::waitUntil([&] { return popover.windowHandle()->isExposed(); }));
    const QRect field = popover.nameField()->rect();
    moveTo(onScreen(popover).topLeft() +
           popover.nameField()->mapTo(&popover, QPoint(field.right() - 4, field.center().y())));
    ASSERT_NO_FATAL_FAILURE(clickThenType("t"));
    EXPECT_TRUE(test::waitUntil([&] { return popover.nameField()->text() == "Projectst"; }))
        << popover.nameField()->text().toStdString();
    clickDesktop();
    EXPECT_TRUE(test::waitUntil([&] { return !popover.isVisible(); }));
}

TEST_P(PopoverDragHostTest, aFileDraggedOntoTheShelfFromAnotherClientKeepsItsPopoverOpen) {
    DockItem item(DockItem::Kind::widget(DockWidget::shelf()), std::nullopt, std::nullopt);
    std::unique_ptr<ShelfWidget> shelf;
    std::function<std::unique_ptr<ShelfWidgetView>(const DockItem&)> view;
    view = [&](const DockItem& record) {
        return std::make_unique<ShelfWidgetView>(
            record, DockStyle::defaultStyle(), DockEdge::bottom, [&](const DockItem& changed) {
                item = changed;
                // As the dock does: stored, then drawn anew on a
                // later turn, not inside the view that changed.
                host->scheduler().post([&, changed] { shelf->setView(view(changed)); });
            });
    };
    shelf = std::make_unique<ShelfWidget>(view(item), host->scheduler(), nullptr);
    shelf->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    shelf->resize(64, 64);
    shelf->move(800, 700);
    shelf->show();
    ASSERT_TRUE(test::waitUntil([&] { return shelf->windowHandle()->isExposed(); }));
    const QPoint tile = onScreen(*shelf).center();
    // A click on the tile opens the popover beside it.
    moveTo(tile);
    xdotool({"click", "1"});
    ASSERT_TRUE(test::waitUntil([&] { return shelf->popover() != nullptr; }));
    ShelfPopover& popover = *shelf->popover();
    ASSERT_TRUE(test::waitUntil([&] { return popover.windowHandle()->isExposed(); }));

    ASSERT_NO_FATAL_FAILURE(dragFileTo(
        tile, [&] { return shelf->view().isDropTargeted; }, [&] { return shelf->popover() != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return item.children.size() == 1; }));
    EXPECT_EQ(item.children[0].fileURL(), Url::fileUrl(file));
    EXPECT_EQ(shelf->popover(), &popover) << "the drag began with a press in another client";
    // The popover lists the file once the shelf is drawn anew.
    EXPECT_TRUE(test::waitUntil([&] { return shelf->view().popoverListsFiles(); }));

    EXPECT_TRUE(showsLight(popover, shotName("shelf-popover-after-drop")));

    clickDesktop();
    EXPECT_TRUE(test::waitUntil([&] { return shelf->popover() == nullptr; }));
    EXPECT_FALSE(shelf->view().showsContents);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutCompositor, PopoverDragHostTest, ::testing::Bool());

} // namespace
} // namespace korvane
