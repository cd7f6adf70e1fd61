#pragma once

#include "Views/MenuBarView.hpp"
#include "Views/TransientPopover.hpp"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace korvane {

// The menu-bar popover on this desktop: a frameless window above the others that draws a
// MenuBarView and forwards clicks and shortcuts to it. It takes the focus when shown and closes as
// every transient popover does (Escape, a click anywhere outside it, a dock's window included),
// and also when another window takes the focus. It is no Qt popup: Qt closes popups whenever
// another of korvane's windows is shown, and "New Dock…" shows one.
class MenuBarPopover : public TransientPopover {
public:
    MenuBarPopover(std::shared_ptr<MenuBarView> view, X11Connection* x);

    // Shows the popover beside `anchor` (the tray icon, in Qt's global space), on the side of the
    // screen's middle; near the pointer when there is no anchor.
    void showAnchored(const std::optional<QRect>& anchor);

    MenuBarView& view() const { return *view_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    // The popover's four parts, top to bottom; `spacing` stands between a row's parts.
    QHBoxLayout* header(int spacing);
    QVBoxLayout* docksSection(int spacing);
    QVBoxLayout* presetsSection();
    QVBoxLayout* footerSection();
    QHBoxLayout* dockRow(const MenuBarDockRow& row, int spacing);

    std::shared_ptr<MenuBarView> view_;
    QVBoxLayout* content_;
    QPointer<QWidget> body_;
    // Whether it has had the focus since it was last shown.
    bool activated_ = false;
};

} // namespace korvane
