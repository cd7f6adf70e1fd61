/*
 * Opens a dock bar's context menu on a real X server and checks, from a screenshot, that the menu
 * is really painted. The test builds the services a dock view needs, shows the bar in a window of
 * its own, sends it a right-click event and waits for the popup. It then counts lit and unlit
 * pixels within the menu's rectangle, so each stage must be on screen before the next begins.
 */
#include "EventLoopWait.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Screenshots.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "Views/DockBarWidget.hpp"
#include "Views/DockPanelPresentation.hpp"
#include "Views/DockPreviewPresenter.hpp"
#include "Views/DorezOrozView.hpp"
#include "X11Test.hpp"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QWindow>

namespace korvane {
namespace {

class DockMenuScreenshotTest : public test::X11Test {
protected:
    QTemporaryDir folder_;
    DesktopPlatform platform_;
};

TEST_F(DockMenuScreenshotTest, rightClickingTheBarOpensItsMenuOnScreen) {
    // These locals are declared before the bar, so they are destroyed after it, and the view's
    // environment is built from them.
    ScreenMonitor screens(platform_.screens(), platform_.notificationCenter());
    DockRegistry registry(screens, folder_.path().toStdString(), platform_.scheduler(),
                          platform_.userDefaults().standard());
    RunningAppsMonitor runningApps(platform_.workspace(), platform_.scheduler());
    SystemDockReader systemDock(platform_.distributedNotificationCenter(), platform_.scheduler());
    DockPanelPresentation presentation(true);
    NullDockPreviewPresenter previews;
    const DockConfiguration dock({.name = "Work",
                                  .showUnpinnedRunningApps = false,
                                  .items = {DockItem(DockItem::Kind::file(Url::fileUrl("/usr/share", true)),
                                                     std::nullopt, std::nullopt)}});
    registry.addDock(dock);
    DockBarWidget bar(nullptr, platform_.scheduler(), platform_.x11());
    // The flags are set before show(), since changing them on a visible widget hides it. Staying
    // on top keeps ordinary windows from covering the bar.
    bar.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    bar.setView(std::make_shared<DorezOrozView>(
        dock,
        DorezOrozView::Environment{registry, runningApps, systemDock, presentation,
                                   AppIconOverrideStore::shared(), previews, platform_.scheduler()},
        DockBarState::make(AppIconOverrideStore::shared())));
    bar.setGeometry(40, 40, 200, 120);
    bar.show();
    // The window handle is null until the native window exists, and only an exposed window is on
    // screen.
    ASSERT_TRUE(
        test::waitUntil([&] { return bar.windowHandle() != nullptr && bar.windowHandle()->isExposed(); }));

    // The event carries the same point twice, in the bar's coordinates and the screen's, so it
    // must be mapped after the bar is placed.
    const QPoint at = bar.mapToGlobal(QPoint(20, 60));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 60), at);
    QApplication::sendEvent(&bar, &event);
    QMenu* menu = nullptr;
    // Looked up afresh on each pass, as the popup may not be open yet; a popup that is no QMenu
    // gives null and the wait goes on.
    ASSERT_TRUE(test::waitUntil([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->windowHandle() != nullptr && menu->windowHandle()->isExposed();
    }));
    // Drawn once the loop has run a few frames; a busy machine takes longer.
    const QRect area = menu->geometry();
    // The condition asks for more than half of the menu's area to be lit: a menu of 200 by 180 has
    // 36000 pixels and needs over 18000.
    const QImage shot =
        test::screenshotOfScreenShowing(folder_.path(), "dock-menu.png", [&](const QImage& image) {
            return test::litPixels(image, area) > area.width() * area.height() / 2;
        });
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(area.height(), 8 * menu->fontMetrics().height()) << "every entry of the menu is listed";
    // Both bounds are needed: a menu not painted could fail the first, while a blank light face
    // passes it and fails the next, which wants more unlit pixels than the menu is wide, over 200
    // for a width of 200.
    EXPECT_GT(test::litPixels(shot, area), area.width() * area.height() / 2)
        << "the menu's light face is drawn";
    // Its entries' text is drawn on that face.
    EXPECT_GT(area.width() * area.height() - test::litPixels(shot, area), area.width());
    // Closes the popup while the bar and its services still exist.
    menu->close();
}

} // namespace
} // namespace korvane
