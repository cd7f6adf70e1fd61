#include "Views/TransientPopover.hpp"

#include "Platform/Platform.hpp"
#include "Platform/ScreenSpace.hpp"

#include <QApplication>
#include <QEvent>

namespace korvane {

TransientPopover::TransientPopover(QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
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
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
        if (isVisible()) {
            dismissal_.shown(ScreenSpace::fromQt(QRectF(geometry())));
        }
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
    // Qt hands a drag to the window under it first, whether or not a widget there takes drops.
    if (event->type() == QEvent::DragEnter && watched->isWindowType()) {
        dismissal_.dragEntered();
    }
    return false;
}

} // namespace korvane
