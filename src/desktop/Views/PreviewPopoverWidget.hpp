#pragma once

#include "Foundation/Cancellable.hpp"
#include "Utilities/EasedValue.hpp"
#include "Views/PaintedElements.hpp"
#include "Views/WindowPreview/PreviewPopoverLayout.hpp"
#include "Views/WindowPreview/PreviewPopoverView.hpp"

#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

// Draws a PreviewPopoverView and forwards the pointer to it: entering and leaving, hovering over
// cards, clicks and the wheel that scrolls a strip longer than the panel. Assistive technologies
// see each card and its close button as buttons, and the empty state and the banner as text.
class PreviewPopoverWidget final : public QWidget, public PaintedElementSource {
public:
    explicit PreviewPopoverWidget(QWidget* parent);

    // Redraws whenever what the view shows changes; nullptr draws nothing.
    void setView(std::shared_ptr<PreviewPopoverView> view);
    const std::shared_ptr<PreviewPopoverView>& view() const { return view_; }
    // An opaque surface, as where transparency is reduced: without a compositor nothing blends the
    // panel's edge with what lies beneath, so the window is cut to drawnRegion() and the panel's
    // edge blends with the panel's own colour.
    void setReduceTransparency(bool reduce);
    // What the popover paints: its panel's rounded shape; nothing without a view.
    QRegion drawnRegion() const;

    std::vector<PaintedElement> paintedElements() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The panel's shadow (only where a compositor blends it) and its window-coloured fill, with
    // the hairline on top.
    void panelSurface(QPainter& painter, const QRectF& bounds) const;
    void panelHairline(QPainter& painter, const QRectF& bounds) const;
    void paintBanner(QPainter& painter, const PreviewPermissionBanner& banner) const;
    // The cards that show in `exposed`, cut to the strip area.
    void previewStrip(QPainter& painter, const PreviewPopoverLayout& layout, const QRect& exposed,
                      double now) const;
    void paintCard(QPainter& painter, const WindowPreviewCard& card, double now) const;
    // The line inside the card's edge: the accent colour and wider as hovering eases in.
    void selectionRing(QPainter& painter, const QRectF& frame,
                       const PreviewPopoverView::HoverLook& look) const;
    void loadingState(QPainter& painter, const QRectF& frame, double now) const;
    void emptyState(QPainter& painter, const PreviewPopoverLayout& layout) const;
    // Eases each card's hover look toward its state and keeps frames coming while anything moves.
    void stepAnimations(const PreviewPopoverLayout& layout, double now);
    void viewChanged();
    // The card under the pointer, where it rests now, is the hovered one.
    void pointerAt(QPointF point);

    std::shared_ptr<PreviewPopoverView> view_;
    Cancellable observation_;
    // The layout last painted: what the user sees, and presses on, while a change waits for paint.
    std::optional<PreviewPopoverLayout> painted_;
    std::map<std::string, EasedValue> hover_;
    QTimer frames_;
    double scrollOffset_ = 0;
    // Where the pointer rests inside the popover, none while it is outside: the cards may come or
    // move under a pointer that does not move.
    std::optional<QPointF> pointer_;
    bool reduceTransparency_ = false;
};

} // namespace korvane
