/*
 * Connects a ScreenRectReader's view to Qt: events of this widget and its parent become calls on
 * the view, which reads rectangles back through the HostView methods. followSuperview() keeps an
 * event filter on the current parent, and eventFilter() turns that parent's layout changes into
 * layout(). Rectangles within the widget tree keep Qt's top-left origin, and only screenRect()
 * converts to the screen's space.
 */
#include "Views/ScreenRectReaderWidget.hpp"

#include "Platform/ScreenSpace.hpp"

#include <QEvent>
#include <cmath>

namespace korvane {
namespace {

Rect fromLocal(const QRect& rect) {
    return {static_cast<double>(rect.x()), static_cast<double>(rect.y()), static_cast<double>(rect.width()),
            static_cast<double>(rect.height())};
}

// Each value is rounded to the nearest pixel by itself, halves away from zero: x 10.5 becomes 11
// and a width of 20.4 becomes 20.
QRect toLocal(const Rect& rect) {
    return {static_cast<int>(std::lround(rect.minX())), static_cast<int>(std::lround(rect.minY())),
            static_cast<int>(std::lround(rect.width())), static_cast<int>(std::lround(rect.height()))};
}

} // namespace

ScreenRectReaderWidget::ScreenRectReaderWidget(const ScreenRectReader& reader, QWidget* over)
    : QWidget(over), view_(reader.makeNSView(*this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    followSuperview();
    raise();
}

void ScreenRectReaderWidget::updateReader(const ScreenRectReader& reader) {
    reader.updateNSView(*view_);
}

void ScreenRectReaderWidget::followSuperview() {
    // The filter leaves the old parent first, so that a parent this widget has left no longer
    // triggers layouts. The guarded pointer is null if that parent was deleted.
    if (superview_) {
        superview_->removeEventFilter(this);
    }
    superview_ = parentWidget();
    if (superview_) {
        superview_->installEventFilter(this);
    }
    view_->viewDidMoveToSuperview();
}

bool ScreenRectReaderWidget::event(QEvent* event) {
    // Qt handles the event first, so the view is told once the widget's own state is up to date.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
        followSuperview();
        break;
    case QEvent::Show:
        // Shown only within a shown window: it has come into one.
        view_->viewDidMoveToWindow();
        break;
    default:
        break;
    }
    return handled;
}

bool ScreenRectReaderWidget::eventFilter(QObject* watched, QEvent* event) {
    // Placed again within its window; a window that moves keeps its layout.
    const bool laidOut = event->type() == QEvent::Resize ||
                         (event->type() == QEvent::Move && superview_ != nullptr && !superview_->isWindow());
    if (watched == superview_ && laidOut) {
        view_->layout();
    }
    // The event is only observed: the base class's answer lets the parent still receive it.
    return QWidget::eventFilter(watched, event);
}

std::optional<Rect> ScreenRectReaderWidget::superviewBounds() const {
    const QWidget* superview = parentWidget();
    return superview != nullptr ? std::optional(fromLocal(superview->rect())) : std::nullopt;
}

Rect ScreenRectReaderWidget::frame() const {
    return fromLocal(geometry());
}

void ScreenRectReaderWidget::setFrame(const Rect& frame) {
    setGeometry(toLocal(frame));
}

Rect ScreenRectReaderWidget::bounds() const {
    return fromLocal(rect());
}

// Qt calls a child visible only when its ancestors are shown too, so a hidden window counts as
// none.
bool ScreenRectReaderWidget::isInWindow() const {
    return isVisible();
}

Rect ScreenRectReaderWidget::screenRect(const Rect& bounds) const {
    const QRect local = toLocal(bounds);
    // Only the corner is mapped, as the size is the same in global coordinates: bounds of 0,0 and
    // 200 by 40 in a widget at global 100,50 give 100,50 and 200 by 40 before the conversion.
    return ScreenSpace::fromQt(QRectF(QRect(mapToGlobal(local.topLeft()), local.size())));
}

} // namespace korvane
