#pragma once

#include "Foundation/Geometry.hpp"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace korvane {

// The menu-bar item on this desktop: a tray icon (StatusNotifierItem where the desktop offers it,
// the XEmbed tray otherwise) showing the dock symbol. A click runs the action.
class TrayStatusItem {
public:
    // nullptr when the desktop has no tray.
    static std::unique_ptr<TrayStatusItem> create(const QString& toolTip, std::function<void()> onClick);
    ~TrayStatusItem();

    // The icon's frame in the global bottom-left space; nullopt while the tray reports none.
    std::optional<Rect> frame() const;

private:
    explicit TrayStatusItem(std::unique_ptr<QSystemTrayIcon> icon);
    std::unique_ptr<QSystemTrayIcon> icon_;
};

} // namespace korvane
