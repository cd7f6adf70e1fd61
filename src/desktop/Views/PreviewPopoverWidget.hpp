#pragma once

#include "Foundation/Cancellable.hpp"
#include "Utilities/EasedValue.hpp"
#include "Views/PaintedElements.hpp"
#include "Views/WindowPreview/PreviewPopoverLayout.hpp"

#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

namespace korvane {

class PreviewPopoverView;

// Draws a PreviewPopoverView and forwards the pointer to it: entering and leaving, hovering over
// cards, clicks and the wheel that scrolls a strip longer than the panel. Assistive technologies
// see each card and its close button as buttons, and the empty state and the banner as text.
class PreviewPopoverWidget final : public QWidget, public PaintedElementSource {
public:
    explicit PreviewPopoverWidget(QWidget* parent);

    // Redraws whenever what the view shows changes; nullptr draws nothing.
    void setView(std::shared_ptr<PreviewPopoverView> view);
    const std::shared_ptr<PreviewPopoverView>& view() const { return view_; }
    // Without a compositor nothing blends the panel's edge with what lies beneath: the window is
    // cut to drawnRegion(), and the panel's edge blends with the panel's own colour.
    void setOpaque(bool opaque);
    // What the popover paints: its panel's rounded shape; nothing without a view.
    QRegion drawnRegion() const;
    // Whether frames follow each other now: a hover eases or a progress ring turns.
    bool isAnimating() const { return frames_.isActive(); }
    // How far each card's hover look has gone, 0 to 1, by card.
    double hoverLevel(const std::string& cardID) const;

    std::vector<PaintedElement> paintedElements() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void paintBanner(QPainter& painter, const PreviewPopoverLayout::Banner& banner) const;
    void paintCard(QPainter& painter, const PreviewPopoverLayout::Card& card, const Image& appIcon,
                   double now) const;
    void paintState(QPainter& painter, const PreviewPopoverLayout& layout, double now) const;
    // Eases each card's hover look toward its state and keeps frames coming while anything moves.
    void stepAnimations(const PreviewPopoverLayout& layout, double now);
    void viewChanged();

    std::shared_ptr<PreviewPopoverView> view_;
    Cancellable observation_;
    std::map<std::string, EasedValue> hover_;
    QTimer frames_;
    double scrollOffset_ = 0;
    bool opaque_ = false;
};

} // namespace korvane
