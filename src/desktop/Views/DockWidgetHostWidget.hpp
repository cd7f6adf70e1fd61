#pragma once

#include "Views/Widgets/DockWidgetView.hpp"

#include <QWidget>

namespace korvane {

// Draws one widget row of a dock: a tile of the host view's size holding the widget kind's own
// widget, with the hover highlight laid over it (it takes no pointer events, so clicks reach the
// widget).
class DockWidgetHostWidget final : public QWidget {
public:
    DockWidgetHostWidget(DockWidgetView view, const DockWidgetView::Environment& environment,
                         QWidget* parent = nullptr);

    const DockWidgetView& view() const { return view_; }
    void setHovered(bool hovered);
    // The widget kind's own widget.
    QWidget* content() const { return content_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class HoverOverlay;

    DockWidgetView view_;
    QWidget* content_ = nullptr;
    HoverOverlay* overlay_ = nullptr;
};

} // namespace korvane
