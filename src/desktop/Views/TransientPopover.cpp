#include "Views/TransientPopover.hpp"

#include "Platform/Platform.hpp"
#include "Views/DockWindowHints.hpp"

#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace korvane {

TransientPopover::TransientPopover(X11Connection* x, QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , x_(x)
    , dismissal_(Platform::current().eventMonitors(), [this] { hide(); }) {}

void TransientPopover::popUp(QPoint topLeft) {
    move(topLeft);
    show();
    raise();
    activateWindow();
}

bool TransientPopover::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        qApp->installEventFilter(this);
        if (x_ != nullptr) {
            // Before the map, where the window manager reads them; an unmapped window has lost them.
            DockWindowHints(*x_, static_cast<xcb_window_t>(winId())).setStates(false);
        }
        dismissal_.shown(winId());
        break;
    case QEvent::Hide:
        qApp->removeEventFilter(this);
        dismissal_.hidden();
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

bool TransientPopover::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWindowType()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter:
        // Qt hands a drag to the window under it first, whether or not a widget there takes drops.
        dismissal_.dragEntered();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        // A menu (the context menu, a field's edit menu) takes the clicks while it shows.
        if (static_cast<QWindow*>(watched)->type() == Qt::Popup) {
            dismissal_.setMenuOpen(event->type() == QEvent::Show);
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace korvane
