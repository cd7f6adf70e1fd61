#pragma once

#include "Foundation/Cancellable.hpp"
#include "Views/WindowPreview/PreviewPopoverLayout.hpp"

#include <QWidget>
#include <memory>

namespace korvane {

class PreviewPopoverView;

// Draws a PreviewPopoverView and forwards the pointer to it: entering and leaving, hovering over
// cards, clicks and the wheel that scrolls a strip longer than the panel.
class PreviewPopoverWidget final : public QWidget {
public:
    explicit PreviewPopoverWidget(QWidget* parent);

    // Redraws whenever what the view shows changes; nullptr draws nothing.
    void setView(std::shared_ptr<PreviewPopoverView> view);
    const std::shared_ptr<PreviewPopoverView>& view() const { return view_; }
    // Without a compositor the corners cannot be see-through: the whole window is painted.
    void setOpaque(bool opaque);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void paintBanner(QPainter& painter, const PreviewPopoverLayout::Banner& banner) const;
    void paintCard(QPainter& painter, const PreviewPopoverLayout::Card& card, const Image& appIcon) const;
    void paintState(QPainter& painter, const PreviewPopoverLayout& layout) const;

    std::shared_ptr<PreviewPopoverView> view_;
    Cancellable observation_;
    double scrollOffset_ = 0;
    bool opaque_ = false;
};

} // namespace korvane
