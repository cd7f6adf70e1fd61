#include "Views/DockTooltipPopup.hpp"

#include "Views/DockBackgroundPainter.hpp"
#include "Views/DockItemTooltip.hpp"
#include "Views/DockWidgetTilePainter.hpp"
#include "Views/DockWindowHints.hpp"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace korvane {
namespace {

QFont tooltipFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(static_cast<int>(DockItemTooltip::fontSize));
    font.setWeight(QFont::Medium);
    return font;
}

// Room around the capsule for its shadow.
int shadowMargin() {
    return static_cast<int>(std::ceil(DockItemTooltip::shadowRadius + DockItemTooltip::shadowOffset.height));
}

} // namespace

DockTooltipPopup::DockTooltipPopup(X11Connection* x)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint)
    , x_(x) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(tooltipFont(font()));
    if (x_ != nullptr) {
        // Qt makes the X window anew at a top-level's first show and maps it at once, before it
        // can be shaped: under the pointer that would be an enter and a leave that end the hover
        // the popup is for. That first show happens here, off every screen, out of the pointer's
        // reach.
        setGeometry(-10000, -10000, 1, 1);
        show();
        hide();
        takeNoPointer();
    }
}

void DockTooltipPopup::takeNoPointer() {
    if (x_ == nullptr || windowHandle() == nullptr || windowHandle()->handle() == nullptr) {
        return;
    }
    const WId window = windowHandle()->winId();
    if (window != shaped_) {
        DockWindowHints hints(*x_, static_cast<xcb_window_t>(window));
        hints.setInputRegion({});
        // It draws its own soft shadow round the capsule, inside its window.
        hints.applyPopupHints();
        shaped_ = window;
    }
}

void DockTooltipPopup::showFor(const QString& text, const QRect& anchor, DockEdge edge, bool opaque,
                               double scale, Placement placement) {
    const bool changed = text != text_ || opaque != opaque_ || scale != scale_;
    text_ = text;
    opaque_ = opaque;
    scale_ = scale;
    const QFontMetricsF metrics(font());
    const Size capsule{std::ceil(metrics.horizontalAdvance(text_) + 2 * DockItemTooltip::horizontalPadding),
                       std::ceil(metrics.height() + 2 * DockItemTooltip::verticalPadding)};
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    const int margin = shadowMargin();
    // The window with the capsule's shadow stays on the screen, not just the capsule.
    const Rect visible =
        DockWidgetTilePainter::rect(
            (screen != nullptr ? screen : QGuiApplication::primaryScreen())->availableGeometry())
            .insetBy(margin, margin);
    const Rect anchorFrame = DockWidgetTilePainter::rect(anchor);
    const Rect frame = placement == Placement::besideButton
                           ? DockItemTooltip::frameBeside(anchorFrame, capsule, edge, visible)
                           : DockItemTooltip::frame(anchorFrame, capsule, edge, visible);
    const QRect geometry(static_cast<int>(std::lround(frame.origin.x)) - margin,
                         static_cast<int>(std::lround(frame.origin.y)) - margin,
                         static_cast<int>(capsule.width) + 2 * margin,
                         static_cast<int>(capsule.height) + 2 * margin);
    if (geometry != this->geometry()) {
        setGeometry(geometry);
    }
    if (opaque_) {
        // Nothing blends the window's corners with what lies below: clip it to what it draws.
        const QRectF drawn = this->capsule();
        setMask(DockBackgroundPainter::chromeRegion(drawn, RoundedRectangle{drawn.height() / 2}));
    } else if (!mask().isEmpty()) {
        clearMask();
    }
    if (changed) {
        update();
    }
    show();
    // Qt may make a new X window in a later show too, without telling the widget.
    takeNoPointer();
}

QRectF DockTooltipPopup::capsule() const {
    const int margin = shadowMargin();
    const QRectF full = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    const QSizeF size = full.size() * scale_;
    return {full.center().x() - size.width() / 2, full.center().y() - size.height() / 2, size.width(),
            size.height()};
}

void DockTooltipPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int margin = shadowMargin();
    const QRectF full = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    // Drawn at full size and scaled about the centre, so the text shrinks with the capsule.
    painter.translate(full.center());
    painter.scale(scale_, scale_);
    painter.translate(-full.center());
    const QRectF capsule = full;
    const double radius = capsule.height() / 2;
    // A soft shadow from a few widening, fading outlines; none where nothing blends it.
    const QRectF shadow =
        capsule.translated(DockItemTooltip::shadowOffset.width, DockItemTooltip::shadowOffset.height);
    const int shadowSteps = opaque_ ? 0 : 4;
    for (int step = shadowSteps; step >= 1; --step) {
        const double grow = DockItemTooltip::shadowRadius * step / shadowSteps;
        QPainterPath path;
        path.addRoundedRect(shadow.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
        painter.fillPath(path,
                         DockBackgroundPainter::qColor(DockItemTooltip::shadowColor, 1.0 / shadowSteps / 2));
    }
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    painter.fillPath(path, DockBackgroundPainter::qColor(DockItemTooltip::capsuleColor));
    painter.setPen(DockBackgroundPainter::qColor(DockItemTooltip::textColor));
    painter.drawText(capsule, Qt::AlignCenter, text_);
}

} // namespace korvane
