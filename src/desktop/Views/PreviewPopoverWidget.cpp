#include "Views/PreviewPopoverWidget.hpp"

#include "Platform/DesktopImages.hpp"
#include "Utilities/DockPreviewLayout.hpp"
#include "Views/SymbolGlyph.hpp"
#include "Views/WindowPreview/PreviewPopoverView.hpp"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>

namespace korvane {
namespace {

QRectF toQt(const Rect& rect) {
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

QColor label(const QPalette& palette, double opacity) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

const QImage* qtImage(const Image& image) {
    const auto* qt = dynamic_cast<const QtImage*>(image.representation());
    return qt != nullptr ? &qt->image() : nullptr;
}

void drawImage(QPainter& painter, const QRectF& target, const Image& image) {
    if (const QImage* source = qtImage(image); source != nullptr && !source->isNull()) {
        painter.drawImage(target, *source);
    }
}

// Scaled to fill the area with its aspect ratio kept, cut to the area.
void drawFilled(QPainter& painter, const QRectF& area, const QImage& image) {
    const QSizeF scaled = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(area.center().x() - scaled.width() / 2, area.center().y() - scaled.height() / 2,
                        scaled.width(), scaled.height());
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

// A still progress ring: three quarters of a circle.
void drawProgress(QPainter& painter, const QPointF& centre, const QPalette& palette) {
    painter.save();
    painter.setPen(QPen(label(palette, 0.45), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(centre.x() - 8, centre.y() - 8, 16, 16), 90 * 16, -270 * 16);
    painter.restore();
}

} // namespace

PreviewPopoverWidget::PreviewPopoverWidget(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

void PreviewPopoverWidget::setView(std::shared_ptr<PreviewPopoverView> view) {
    observation_.cancel();
    const bool sameModel = view_ && view && view_->model() == view->model();
    view_ = std::move(view);
    if (!sameModel) {
        scrollOffset_ = 0;
    }
    if (view_) {
        observation_ = view_->observe([this] { update(); });
        scrollOffset_ = std::clamp(scrollOffset_, 0.0, view_->maxScrollOffset());
    }
    update();
}

void PreviewPopoverWidget::setOpaque(bool opaque) {
    opaque_ = opaque;
    update();
}

void PreviewPopoverWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    if (opaque_) {
        painter.fillRect(rect(), colors.color(QPalette::Window).darker(115));
    }
    if (!view_) {
        return;
    }
    const PreviewPopoverLayout layout = view_->layout(scrollOffset_);
    QPainterPath panel;
    const QRectF bounds(0, 0, layout.size.width, layout.size.height);
    panel.addRoundedRect(bounds, DockPreviewMetrics::panelCornerRadius,
                         DockPreviewMetrics::panelCornerRadius);
    painter.fillPath(panel, colors.color(QPalette::Window));
    painter.setPen(QPen(label(colors, 0.10), 0.5));
    painter.drawPath(panel);
    if (layout.banner) {
        paintBanner(painter, *layout.banner);
    }
    if (layout.content != PreviewPopoverLayout::Content::cards) {
        paintState(painter, layout);
        return;
    }
    painter.save();
    painter.setClipRect(toQt(layout.contentArea));
    for (const auto& card : layout.cards) {
        paintCard(painter, card, layout.appIcon);
    }
    painter.restore();
}

void PreviewPopoverWidget::paintBanner(QPainter& painter, const PreviewPopoverLayout::Banner& banner) const {
    const QRectF frame = toQt(banner.frame);
    painter.save();
    const double symbolSide = 16;
    painter.drawPixmap(QPointF(frame.left() + 5, frame.center().y() - symbolSide / 2),
                       symbolPixmap(PreviewPopoverLayout::Banner::symbolName, symbolSide, QColor(255, 149, 0),
                                    devicePixelRatioF()));
    const QRectF button = toQt(banner.buttonFrame);
    painter.setPen(label(palette(), 0.6));
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    painter.setFont(small);
    painter.drawText(
        QRectF(frame.left() + 30, frame.top(), button.left() - frame.left() - 38, frame.height()),
        Qt::AlignVCenter | Qt::TextWordWrap, QString::fromStdString(banner.message));
    QPainterPath shape;
    shape.addRoundedRect(button, 5, 5);
    if (banner.isButtonProminent) {
        painter.fillPath(shape, palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::HighlightedText));
    } else {
        painter.fillPath(shape, palette().color(QPalette::Button));
        painter.setPen(QPen(label(palette(), 0.25), 1));
        painter.drawPath(shape);
        painter.setPen(palette().color(QPalette::ButtonText));
    }
    painter.drawText(button, Qt::AlignCenter, QString::fromStdString(banner.buttonTitle));
    painter.restore();
}

void PreviewPopoverWidget::paintCard(QPainter& painter, const PreviewPopoverLayout::Card& card,
                                     const Image& appIcon) const {
    const QPalette& colors = palette();
    const QRectF frame = toQt(card.frame);
    QPainterPath shape;
    shape.addRoundedRect(frame, DockPreviewMetrics::cardCornerRadius, DockPreviewMetrics::cardCornerRadius);
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillRect(toQt(card.titleBar), label(colors, 0.07));
    drawImage(painter, toQt(card.iconFrame), appIcon);
    painter.setPen(label(colors, 1));
    const QRectF titleFrame = toQt(card.titleFrame);
    const QString title = fontMetrics().elidedText(QString::fromStdString(card.title), Qt::ElideRight,
                                                   static_cast<int>(titleFrame.width()));
    painter.drawText(titleFrame, Qt::AlignVCenter | Qt::AlignLeft, title);
    const QRectF close = toQt(card.closeButton);
    painter.setPen(Qt::NoPen);
    painter.setBrush(label(colors, card.isHovered ? 0.12 : 0.06));
    painter.drawEllipse(close);
    painter.setPen(QPen(label(colors, 0.6), 1.5));
    const QPointF c = close.center();
    painter.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
    painter.drawLine(c + QPointF(-3, 3), c + QPointF(3, -3));
    const QRectF thumbnailArea = toQt(card.thumbnailArea);
    painter.fillRect(thumbnailArea, label(colors, 0.04));
    const QImage* thumbnail = card.thumbnail ? qtImage(*card.thumbnail) : nullptr;
    if (thumbnail != nullptr && !thumbnail->isNull()) {
        drawFilled(painter, thumbnailArea, *thumbnail);
    } else {
        drawProgress(painter, thumbnailArea.center(), colors);
    }
    painter.restore();
    const double ring = card.isHovered ? 2 : 1;
    painter.setPen(QPen(card.isHovered ? colors.color(QPalette::Highlight) : label(colors, 0.12), ring));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2),
                            DockPreviewMetrics::cardCornerRadius, DockPreviewMetrics::cardCornerRadius);
}

void PreviewPopoverWidget::paintState(QPainter& painter, const PreviewPopoverLayout& layout) const {
    const QRectF frame = toQt(layout.stateFrame);
    if (layout.content == PreviewPopoverLayout::Content::loading) {
        drawProgress(painter, frame.center(), palette());
        return;
    }
    const double icon = PreviewPopoverView::emptyIconSize;
    const double textHeight = fontMetrics().height();
    const double top = frame.center().y() - (icon + 8 + textHeight) / 2;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawImage(painter, QRectF(frame.center().x() - icon / 2, top, icon, icon), layout.appIcon);
    painter.setPen(label(palette(), 0.6));
    painter.drawText(QRectF(frame.left(), top + icon + 8, frame.width(), textHeight), Qt::AlignCenter,
                     QString::fromStdString(layout.emptyText));
}

void PreviewPopoverWidget::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (view_) {
        view_->pointerEntered();
    }
}

void PreviewPopoverWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (view_) {
        view_->pointerExited();
    }
}

void PreviewPopoverWidget::mouseMoveEvent(QMouseEvent* event) {
    if (view_) {
        view_->pointerMoved({event->position().x(), event->position().y()}, scrollOffset_);
    }
}

void PreviewPopoverWidget::mousePressEvent(QMouseEvent* event) {
    if (!view_ || event->button() != Qt::LeftButton) {
        return;
    }
    // The click may hide the popover and replace the view: keep this one alive while it acts.
    const auto view = view_;
    view->click({event->position().x(), event->position().y()}, scrollOffset_);
}

void PreviewPopoverWidget::wheelEvent(QWheelEvent* event) {
    if (!view_) {
        return;
    }
    const QPoint delta = event->angleDelta();
    const double step = -(delta.y() != 0 ? delta.y() : delta.x()) / 2.0;
    scrollOffset_ = std::clamp(scrollOffset_ + step, 0.0, view_->maxScrollOffset());
    update();
}

} // namespace korvane
