/*
 * Hosts the preview popover in a window of its own and keeps three things in step: the popover's
 * content, the window's cut and its opacity. Content and frames are handed on to the popover,
 * which fills the window. A change of compositor arrives through setOpaque(), which has the
 * popover repainted for it and then cuts or uncuts the window in applyShape(). One animation
 * drives the opacity, and a direct alpha, a new fade or hiding stops it first.
 */
#include "Views/QtPreviewPanelWindow.hpp"

#include "Platform/ScreenSpace.hpp"
#include "Views/CompositorWatcher.hpp"
#include "Views/DockWindowHints.hpp"
#include "Views/PreviewPopoverWidget.hpp"
#include "X11/X11Connection.hpp"

#include <QPropertyAnimation>
#include <cmath>

namespace korvane {

QtPreviewPanelWindow::QtPreviewPanelWindow(X11Connection* x)
    // Out of the window manager's hands, as a tooltip is: a managed window, however far above,
    // stays beneath a focused full-screen window, over which a dock may be kept and show its
    // previews.
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , x_(x)
    , popover_(new PreviewPopoverWidget(this))
    , fade_(new QPropertyAnimation(this, "windowOpacity", this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Korvane Window Previews"));
    if (x_ != nullptr) {
        compositor_ = std::make_unique<CompositorWatcher>(*x_);
        compositorChanges_ = compositor_->onChange([this](bool running) { setOpaque(!running); });
        setOpaque(!compositor_->isRunning());
    }
}

QtPreviewPanelWindow::~QtPreviewPanelWindow() = default;

void QtPreviewPanelWindow::showEvent(QShowEvent* event) {
    if (x_ != nullptr) {
        // Sent before the map, when a compositor reads them.
        DockWindowHints(*x_, static_cast<xcb_window_t>(winId())).applyPopupHints();
    }
    QWidget::showEvent(event);
}

// The cut is taken last, once the view and its rounded size are in place, so it fits the new
// content and not the previous one.
void QtPreviewPanelWindow::setContent(std::shared_ptr<PreviewPopoverView> content, Size size) {
    popover_->setView(std::move(content));
    popover_->resize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
    applyShape();
}

void QtPreviewPanelWindow::setOpaque(bool opaque) {
    opaque_ = opaque;
    popover_->setReduceTransparency(opaque);
    applyShape();
}

void QtPreviewPanelWindow::applyShape() {
    // An empty region stands for an uncut window, so a window that was never cut matches the
    // initial shape_ and returns early.
    const QRegion shape = opaque_ ? popover_->drawnRegion() : QRegion();
    if (shape == shape_) {
        return;
    }
    shape_ = shape;
    if (shape.isEmpty()) {
        clearMask();
    } else {
        setMask(shape);
    }
}

void QtPreviewPanelWindow::setFrame(const Rect& frame, bool display) {
    frame_ = frame;
    const QRect target = ScreenSpace::toQt(frame).toRect();
    setGeometry(target);
    // rect() already has the new size here, and starts at 0,0 because the popover is placed within
    // the window.
    popover_->setGeometry(rect());
    if (display) {
        popover_->repaint();
    }
}

void QtPreviewPanelWindow::orderFrontRegardless() {
    show();
    raise();
}

void QtPreviewPanelWindow::orderOut() {
    fade_->stop();
    hide();
}

// A fade still running would overwrite this value at its next step.
void QtPreviewPanelWindow::setAlpha(double alpha) {
    fade_->stop();
    setWindowOpacity(alpha);
}

void QtPreviewPanelWindow::animateAlpha(double alpha, double seconds, Curve curve) {
    fade_->stop();
    fade_->setDuration(static_cast<int>(std::lround(seconds * 1000)));
    // Starting from the present opacity lets a fade interrupted at 0.4 go on from there without a
    // jump.
    fade_->setStartValue(windowOpacity());
    fade_->setEndValue(alpha);
    fade_->setEasingCurve(curve == Curve::easeIn ? QEasingCurve::InQuad : QEasingCurve::OutQuad);
    fade_->start();
}

} // namespace korvane
