#include "EventLoopWait.hpp"
#include "HostFixture.hpp"
#include "Screenshots.hpp"
#include "TestClient.hpp"
#include "Views/FolderPopover.hpp"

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

TEST_F(PopoverActivationHostTest, aKeyboardSwitchToAnotherWindowClosesTheStackPopover) {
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
