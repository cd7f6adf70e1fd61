#include "Compositor.hpp"
#include "EventLoopWait.hpp"
#include "Platform/ScreenSpace.hpp"
#include "Screenshots.hpp"
#include "Views/FolderPopover.hpp"
#include "Views/MenuBarPopover.hpp"
#include "Views/QtPreviewPanelWindow.hpp"
#include "Views/ShelfPopover.hpp"
#include "Views/ShellViewsHarness.hpp"
#include "Views/WindowPreview/FloatingDockPreviewPresenter.hpp"
#include "X11/X11Connection.hpp"
#include "X11Test.hpp"

#include <QImage>
#include <QPalette>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace korvane {
namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// The values of a 32-bit property of `window` as the server holds it; empty when it has none.
std::vector<std::uint32_t> property(X11Connection& x, xcb_window_t window, xcb_atom_t name) {
    std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> reply(xcb_get_property_reply(
        x.connection(), xcb_get_property(x.connection(), 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr));
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

bool holds(const std::vector<std::uint32_t>& values, std::uint32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

class PopoverWindowHintsTest : public test::X11Test {
protected:
    X11Connection& x() { return *shell.platform.x11(); }
    std::vector<std::uint32_t> read(const QWidget& window, xcb_atom_t name) {
        return property(x(), static_cast<xcb_window_t>(window.winId()), name);
    }

    // Whether the window manager lists `window` as a client, as `wmctrl -l` and taskbars read
    // it, and what its states say to those who list it.
    bool listedAndSkipped(const QWidget& window) {
        auto& ewmh = x().ewmh();
        const auto clients = property(x(), x().root(), ewmh._NET_CLIENT_LIST);
        const auto states = read(window, ewmh._NET_WM_STATE);
        return holds(clients, static_cast<std::uint32_t>(window.winId())) &&
               holds(states, ewmh._NET_WM_STATE_SKIP_TASKBAR) && holds(states, ewmh._NET_WM_STATE_SKIP_PAGER);
    }

    test::ShellViewsHarness shell;
    QTemporaryDir shots;
};

// While open, the stack's, the shelf's and the tray's popovers are windows the window manager
// lists, and they say, as the docks do, that taskbars and pagers leave them out; shown again
// after hiding (which loses the states) too.
TEST_F(PopoverWindowHintsTest, theStacksShelfsAndTraysPopoversStayOutOfTaskbarsAndPagers) {
    ASSERT_NE(shell.platform.x11(), nullptr);
    const DockItem stackItem(DockItem::Kind::stack("Projects"), std::nullopt, std::nullopt);
    FolderPopover stack(shell.platform.scheduler(), &x());
    stack.setView(FolderPopoverView(stackItem, DockStyle::defaultStyle(), [](const DockItem&) {}));
    ShelfWidgetView shelfView(
        DockItem(DockItem::Kind::widget(DockWidget::shelf()), std::nullopt, std::nullopt),
        DockStyle::defaultStyle(), DockEdge::bottom, [](const DockItem&) {});
    ShelfPopover shelf(&x());
    shelf.setView(&shelfView);
    auto trayView = std::make_shared<MenuBarView>(
        shell.registry, shell.presets, [] {}, [] {});
    MenuBarPopover tray(trayView, &x());
    tray.setAttribute(Qt::WA_DeleteOnClose, false);

    const std::pair<const char*, TransientPopover*> popovers[] = {
        {"stack", &stack}, {"shelf", &shelf}, {"tray", &tray}};
    for (const auto& [name, popover] : popovers) {
        for (const char* round : {"first show", "shown again"}) {
            SCOPED_TRACE(std::string(name) + ", " + round);
            popover->popUp(QPoint(300, 200));
            EXPECT_TRUE(test::waitUntil([&] { return listedAndSkipped(*popover); }))
                << "listed: "
                << holds(property(x(), x().root(), x().ewmh()._NET_CLIENT_LIST),
                         static_cast<std::uint32_t>(popover->winId()))
                << ", states: " << read(*popover, x().ewmh()._NET_WM_STATE).size();
            popover->hide();
            ASSERT_TRUE(test::waitUntil([&] {
                return !holds(property(x(), x().root(), x().ewmh()._NET_CLIENT_LIST),
                              static_cast<std::uint32_t>(popover->winId()));
            }));
        }
    }
}

bool differ(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
           std::abs(qBlue(a) - qBlue(b)) > tolerance;
}

// The preview popover is a popup to a compositor, not a normal window, and asks for no shadow of
// the compositor's own: picom drawing shadows leaves the screen around it as it was, where it drew
// a square shadow around the window's transparent corners. Its rounded corners show what lies
// beneath.
TEST_F(PopoverWindowHintsTest, thePreviewPopoverIsAPopupThatACompositorDrawsNoShadowAround) {
    ASSERT_NE(shell.platform.x11(), nullptr);
    std::string whyNot;
    const auto compositor = test::startCompositor(whyNot, test::CompositorShadows::on);
    ASSERT_TRUE(compositor) << whyNot;
    // A white window under where the panel opens, for the shadow to show on.
    QWidget backdrop;
    backdrop.setAutoFillBackground(true);
    backdrop.setPalette(QPalette(Qt::white));
    backdrop.setGeometry(200, 250, 1500, 780);
    backdrop.show();
    ASSERT_TRUE(test::waitUntil([&] { return backdrop.windowHandle()->isExposed(); }));
    // An application without windows: the panel opens with its empty state.
    const DockItem item(DockItem::Kind::app(Url::fileUrl("/nonexistent/editor.desktop", false)), std::nullopt,
                        std::nullopt);
    auto& presenter = FloatingDockPreviewPresenter::shared();
    auto& window = dynamic_cast<QtPreviewPanelWindow&>(shell.platform.shellHost().previewPanelWindow());
    presenter.showDorezOroz(item, Rect(900, 200, 44, 44), DockEdge::bottom);
    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); })) << "the panel shows";

    auto& ewmh = x().ewmh();
    EXPECT_EQ(read(window, ewmh._NET_WM_WINDOW_TYPE),
              std::vector<std::uint32_t>{ewmh._NET_WM_WINDOW_TYPE_TOOLTIP});
    EXPECT_EQ(read(window, x().atom("_COMPTON_SHADOW")), std::vector<std::uint32_t>{0});

    // Just outside each side of the panel, and far enough beyond it that no shadow reaches.
    const QRect panel = window.geometry();
    ASSERT_TRUE(backdrop.geometry().contains(panel.adjusted(-90, -90, 90, 90)))
        << "the panel opened at " << panel.x() << "," << panel.y();
    const struct {
        const char* side;
        QPoint near;
        QPoint far;
    } sides[] = {
        {"left", {panel.left() - 5, panel.center().y()}, {panel.left() - 80, panel.center().y()}},
        {"right", {panel.right() + 5, panel.center().y()}, {panel.right() + 80, panel.center().y()}},
        {"above", {panel.center().x(), panel.top() - 5}, {panel.center().x(), panel.top() - 80}},
        {"below", {panel.center().x(), panel.bottom() + 5}, {panel.center().x(), panel.bottom() + 80}},
    };
    const QPoint surface(panel.left() + 6, panel.center().y());
    const QPoint corner(panel.left() + 1, panel.top() + 1);
    // Until the compositor shows the panel blended: for a moment after the map it may show the
    // window's transparent corners black.
    const QImage shot = test::screenshotOfScreenShowing(
        shots.path(), "preview-popover-composited-shadows.png", [&](const QImage& image) {
            return differ(image.pixel(surface), image.pixel(sides[0].far), 10) &&
                   !differ(image.pixel(corner), image.pixel(sides[0].far), 30);
        });
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(differ(shot.pixel(surface), shot.pixel(sides[0].far), 10)) << "the panel is drawn";
    ASSERT_FALSE(differ(shot.pixel(corner), shot.pixel(sides[0].far), 30))
        << "the corner is #" << std::hex << (shot.pixel(corner) & 0xFFFFFF);
    for (const auto& side : sides) {
        EXPECT_FALSE(differ(shot.pixel(side.near), shot.pixel(side.far), 3))
            << side.side << ": #" << std::hex << (shot.pixel(side.near) & 0xFFFFFF) << " beside the panel, #"
            << (shot.pixel(side.far) & 0xFFFFFF) << " further away";
    }
    presenter.hide();
}

} // namespace
} // namespace korvane
