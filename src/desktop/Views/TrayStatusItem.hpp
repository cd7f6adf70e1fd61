#pragma once

#include "Foundation/Geometry.hpp"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;
class QWidget;

namespace korvane {

class X11Connection;

// The menu-bar item on this desktop: a tray icon (StatusNotifierItem where the desktop offers it,
// the XEmbed tray otherwise) showing the dock symbol. A click runs the action.
class TrayStatusItem {
public:
    // nullptr when the desktop has no tray. `x11`: the X server, when Qt runs on one.
    static std::unique_ptr<TrayStatusItem> create(const QString& toolTip, std::function<void()> onClick,
                                                  X11Connection* x11);
    ~TrayStatusItem();

    // The icon's frame in the global bottom-left space; nullopt while the tray reports none, and
    // while an XEmbed tray has not taken the icon in yet: until then the icon's window lies at the
    // screen's origin, where no click reaches it and no popover belongs.
    std::optional<Rect> frame() const;

private:
    TrayStatusItem(std::unique_ptr<QSystemTrayIcon> icon, X11Connection* x11);
    // Qt's window of an XEmbed icon, when the icon is one.
    QWidget* xembedWindow() const;
    // Where the tray put that window; nullopt until it has taken it in.
    std::optional<Rect> xembedFrame(const QWidget& window) const;

    std::unique_ptr<QSystemTrayIcon> icon_;
    X11Connection* x11_;
};

} // namespace korvane
