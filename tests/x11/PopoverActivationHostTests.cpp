#include "EventLoopWait.hpp"
#include "HostFixture.hpp"
#include "Screenshots.hpp"
#include "TestClient.hpp"
#include "Views/FolderPopover.hpp"
#include "Views/ShelfPopover.hpp"
#include "Views/ShelfWidget.hpp"

#include <QGuiApplication>
#include <QProcess>
#include <QWindow>

namespace korvane {
namespace {

// The stack and shelf popovers close when another window becomes active from the keyboard (another
// program's activation, the window manager's switching), as at a click elsewhere, and when the
// window they are anchored to moves or hides.
class PopoverActivationHostTest : public test::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool", "xterm", "xwininfo"}));
        startHost();
        terminal = test::ChildProcess::start({"xterm", "-T", "Other", "-geometry", "40x10+1200+100"});
        ASSERT_TRUE(terminal);
        ASSERT_TRUE(test::waitUntil([&] {
            terminalId = QString::fromStdString(
                             test::runCommand({"xdotool", "search", "--onlyvisible", "--name", "^Other$"}))
                             .trimmed();
            return !terminalId.isEmpty();
        }));
    }

    // The popover is active, as it is once it opens.
    static bool active(const QWidget& popover) {
        return popover.isVisible() && QGuiApplication::focusWindow() == popover.windowHandle();
    }
    // Whether X maps `popover`'s window.
    static bool mapped(const QWidget& popover) {
        return test::runCommand({"xwininfo", "-id", std::to_string(popover.winId())}).find("IsViewable") !=
               std::string::npos;
    }

    void activateTerminal() {
        ASSERT_EQ(QProcess::execute("xdotool", {"windowactivate", "--sync", terminalId}), 0);
    }

    std::optional<test::ChildProcess> terminal;
    QString terminalId;
};

TEST_F(PopoverActivationHostTest, aKeyboardSwitchToAnotherWindowClosesTheStackAndShelfPopovers) {
    const DockItem stack(DockItem::Kind::stack("Projects"), std::nullopt, std::nullopt);
    FolderPopover folder(host->scheduler());
    folder.setView(FolderPopoverView(stack, DockStyle::defaultStyle(), [](const DockItem&) {}));
    int folderClosed = 0;
    folder.onClosed = [&] { ++folderClosed; };
    folder.popUp(QPoint(700, 300));
    ASSERT_TRUE(test::waitUntil([&] { return active(folder) && mapped(folder); }));
    ASSERT_NO_FATAL_FAILURE(activateTerminal());
    EXPECT_TRUE(test::waitUntil([&] { return !folder.isVisible() && !mapped(folder); }))
        << "the stack popover closes";
    EXPECT_EQ(folderClosed, 1);
    test::screenshotOfScreen(home.path(), "stack-popover-after-keyboard-switch.png");

    // The shelf's popover, opened by a click on its tile, and the window manager's own switching.
    DockItem item(DockItem::Kind::widget(DockWidget::shelf()), std::nullopt, std::nullopt);
    ShelfWidget shelf(std::make_unique<ShelfWidgetView>(item, DockStyle::defaultStyle(), DockEdge::bottom,
                                                        [](const DockItem&) {}),
                      host->scheduler());
    shelf.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    shelf.setGeometry(800, 700, 64, 64);
    shelf.show();
    ASSERT_TRUE(test::waitUntil([&] { return shelf.windowHandle()->isExposed(); }));
    for (const bool altTab : {false, true}) {
        SCOPED_TRACE(altTab ? "Alt+Tab" : "another program's activation");
        ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "--window", QString::number(shelf.winId()), "32",
                                                "32", "click", "1"}),
                  0);
        ASSERT_TRUE(test::waitUntil([&] { return shelf.popover() != nullptr; }));
        ShelfPopover& popover = *shelf.popover();
        ASSERT_TRUE(test::waitUntil([&] { return active(popover) && mapped(popover); }));
        if (altTab) {
            // openbox's default binding: the next window in its focus order becomes the active one.
            ASSERT_EQ(QProcess::execute("xdotool", {"key", "alt+Tab"}), 0);
        } else {
            ASSERT_NO_FATAL_FAILURE(activateTerminal());
        }
        EXPECT_TRUE(test::waitUntil([&] { return shelf.popover() == nullptr && !mapped(popover); }))
            << "the shelf popover closes";
        EXPECT_FALSE(shelf.view().showsContents);
        test::screenshotOfScreen(home.path(), altTab ? "shelf-popover-after-alt-tab.png"
                                                     : "shelf-popover-after-keyboard-switch.png");
    }
}

// The window a popover is anchored to, a dock's, moving or hiding (sliding away to hide, ordered out)
// closes the popover, which would point at nothing.
TEST_F(PopoverActivationHostTest, thePopoverClosesWhenItsAnchorsWindowMovesOrHides) {
    QWidget dock(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                              Qt::WindowDoesNotAcceptFocus);
    dock.setAttribute(Qt::WA_ShowWithoutActivating);
    auto* row = new QWidget(&dock);
    row->setGeometry(10, 10, 40, 40);
    dock.setGeometry(600, 900, 300, 60);
    dock.show();
    ASSERT_TRUE(test::waitUntil([&] { return dock.windowHandle()->isExposed(); }));
    const DockItem stack(DockItem::Kind::stack("Projects"), std::nullopt, std::nullopt);
    FolderPopover folder(host->scheduler());
    folder.setView(FolderPopoverView(stack, DockStyle::defaultStyle(), [](const DockItem&) {}));
    for (const bool hides : {false, true}) {
        SCOPED_TRACE(hides ? "hidden" : "moved");
        folder.popUp(QPoint(600, 500), row);
        ASSERT_TRUE(test::waitUntil([&] { return active(folder); }));
        if (hides) {
            dock.hide();
        } else {
            dock.move(600, 1000);
        }
        EXPECT_TRUE(test::waitUntil([&] { return !folder.isVisible(); }));
        dock.show();
    }
    // Anything else happening to the dock leaves it open.
    folder.popUp(QPoint(600, 500), row);
    ASSERT_TRUE(test::waitUntil([&] { return active(folder); }));
    dock.update();
    row->move(50, 10);
    EXPECT_FALSE(test::waitUntil([&] { return !folder.isVisible(); }, std::chrono::milliseconds(500)));
}

} // namespace
} // namespace korvane
