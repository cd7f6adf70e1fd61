#pragma once

#include "Views/MenuBarView.hpp"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace korvane {

// The menu-bar popover on this desktop: a frameless popup window that draws a MenuBarView and
// forwards clicks and shortcuts to it. As a popup it closes when the user clicks elsewhere or the
// application loses focus.
class MenuBarPopover : public QWidget {
public:
    explicit MenuBarPopover(std::shared_ptr<MenuBarView> view);

    // Shows the popover beside `anchor` (the tray icon, in Qt's global space), on the side of the
    // screen's middle; near the pointer when there is no anchor.
    void showAnchored(const std::optional<QRect>& anchor);

    MenuBarView& view() const { return *view_; }

private:
    void rebuild();

    std::shared_ptr<MenuBarView> view_;
    QVBoxLayout* content_;
    QPointer<QWidget> body_;
};

} // namespace korvane
