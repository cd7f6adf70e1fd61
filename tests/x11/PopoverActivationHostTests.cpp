#include "EventLoopWait.hpp"
#include "HostFixture.hpp"
#include "Views/FolderPopover.hpp"

#include <QGuiApplication>
#include <QWindow>

namespace korvane {
namespace {

// The stack and shelf popovers close when the window they are anchored to moves or hides.
class PopoverActivationHostTest : public test::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        startHost();
    }

    // The popover is active, as it is once it opens.
    static bool active(const QWidget& popover) {
        return popover.isVisible() && QGuiApplication::focusWindow() == popover.windowHandle();
    }
};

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
