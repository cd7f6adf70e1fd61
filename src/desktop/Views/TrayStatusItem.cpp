#include "Views/TrayStatusItem.hpp"

#include "Platform/ScreenSpace.hpp"
#include "Platform/SymbolName.hpp"
#include "Platform/ThemeIcons.hpp"
#include "Views/SymbolGlyph.hpp"
#include "X11/X11Connection.hpp"
#include "X11/XcbReply.hpp"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>
#include <algorithm>

namespace korvane {
namespace {

// The dock symbol in a dark grey with a light rim around it: the tray's panel may be light or dark
// (an XEmbed icon cannot learn which), and one of the two always stands out.
QIcon dockSymbolIcon() {
    const QColor body(46, 52, 54);
    const QColor rim(255, 255, 255, 210);
    constexpr const char* symbol = namedSymbol("dock.rectangle");
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48}) {
        // The rim takes a pixel on every side at the smallest sizes, more at the larger.
        const int rimWidth = std::max(1, size / 16);
        const int side = size - 2 * rimWidth;
        const QImage rimImage = tintedSymbolImage(symbol, side, rim);
        const QImage bodyImage = tintedSymbolImage(symbol, side, body);
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        for (int dx = -rimWidth; dx <= rimWidth; ++dx) {
            for (int dy = -rimWidth; dy <= rimWidth; ++dy) {
                painter.drawImage(rimWidth + dx, rimWidth + dy, rimImage);
            }
        }
        painter.drawImage(rimWidth, rimWidth, bodyImage);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

std::unique_ptr<TrayStatusItem> TrayStatusItem::create(const QString& toolTip, std::function<void()> onClick,
                                                       X11Connection* x11) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return nullptr;
    }
    auto icon = std::make_unique<QSystemTrayIcon>(dockSymbolIcon());
    icon->setToolTip(toolTip);
    QObject::connect(icon.get(), &QSystemTrayIcon::activated,
                     [onClick = std::move(onClick)](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                             onClick();
                         }
                     });
    icon->show();
    return std::unique_ptr<TrayStatusItem>(new TrayStatusItem(std::move(icon), x11));
}

TrayStatusItem::TrayStatusItem(std::unique_ptr<QSystemTrayIcon> icon, X11Connection* x11)
    : icon_(std::move(icon)), x11_(x11) {
    // The symbol's theme image may still have been on its way: its stand-in showed until now.
    ThemeIcons::followArrivals(*icon_, [tray = icon_.get()] { tray->setIcon(dockSymbolIcon()); });
}

TrayStatusItem::~TrayStatusItem() = default;

std::optional<Rect> TrayStatusItem::frame() const {
    if (QWidget* window = xembedWindow()) {
        return xembedFrame(*window);
    }
    const QRect geometry = icon_->geometry();
    if (geometry.isEmpty()) {
        return std::nullopt;
    }
    return ScreenSpace::fromQt(QRectF(geometry));
}

QWidget* TrayStatusItem::xembedWindow() const {
    if (x11_ == nullptr) {
        return nullptr;
    }
    // Qt draws an XEmbed icon in a window of its own; a StatusNotifierItem has none (the tray
    // draws it, and Qt's geometry is all there is to know).
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0 &&
            widget->testAttribute(Qt::WA_WState_Created)) {
            return widget;
        }
    }
    return nullptr;
}

std::optional<Rect> TrayStatusItem::xembedFrame(const QWidget& window) const {
    // Asked of the server: the window is a child of the root until the tray reparents it into
    // its panel, and Qt learns of the new place only when the events reach it. Until the tray
    // has taken it in, it lies at the screen's origin, where no click reaches it.
    xcb_connection_t* connection = x11_->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto treeCookie = xcb_query_tree(connection, id);
    const auto attributesCookie = xcb_get_window_attributes(connection, id);
    const auto tree = takeReply(xcb_query_tree_reply, connection, treeCookie);
    const auto attributes = takeReply(xcb_get_window_attributes_reply, connection, attributesCookie);
    // Taken in and shown: the tray maps the icon only once it has placed it in its panel.
    if (tree == nullptr || tree->parent == x11_->root() || attributes == nullptr ||
        attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
        return std::nullopt;
    }
    const auto origin = takeReply(xcb_translate_coordinates_reply, connection,
                                  xcb_translate_coordinates(connection, id, x11_->root(), 0, 0));
    if (origin == nullptr || window.width() <= 0 || window.height() <= 0) {
        return std::nullopt;
    }
    const double ratio = window.devicePixelRatioF();
    return ScreenSpace::fromQt(
        QRectF(origin->dst_x / ratio, origin->dst_y / ratio, window.width(), window.height()));
}

} // namespace korvane
