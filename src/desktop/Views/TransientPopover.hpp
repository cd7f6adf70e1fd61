#pragma once

#include "Views/PopoverDismissal.hpp"

#include <QFrame>

namespace korvane {

class X11Connection;

// A popover window beside a dock's row or tile: frameless, above the others, and closing as its
// PopoverDismissal decides (a click outside, Escape, its anchor leaving the screen). It is no Qt
// popup: a popup holds the pointer, so a drag that another application starts would close it and
// never reach it. The window only reports its showing and hiding, and, while it shows, every drag
// that comes over one of korvane's windows and every menu that opens. Like the docks, it stays out
// of taskbars and pagers, where it would show as a window of its own while open.
class TransientPopover : public QFrame {
public:
    // Without an X connection (offscreen tests) the window manager's hints are left out.
    explicit TransientPopover(X11Connection* x, QWidget* parent = nullptr);

    // Shows the popover with its top-left corner at `topLeft` (Qt's global space) and gives it the
    // keyboard, for its fields and Escape.
    void popUp(QPoint topLeft);
    // What the popover is anchored to left the screen.
    void anchorHidden() { dismissal_.anchorHidden(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    X11Connection* x_;
    PopoverDismissal dismissal_;
};

} // namespace korvane
