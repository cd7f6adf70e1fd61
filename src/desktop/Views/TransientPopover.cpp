#include "Views/TransientPopover.hpp"

#include "Platform/Platform.hpp"
#include "Platform/ScreenSpace.hpp"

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
    case QEvent::Move:
    case QEvent::Resize:
        if (isVisible()) {
            dismissal_.shown(ScreenSpace::fromQt(QRectF(geometry())));
        }
        break;
    case QEvent::Hide:
        dismissal_.hidden();
        break;
    case QEvent::DragEnter:
        dismissal_.dragEntered();
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

} // namespace korvane
