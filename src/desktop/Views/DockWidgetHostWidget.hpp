#pragma once

#include "Views/Widgets/DockWidgetView.hpp"

#include <QWidget>
#include <optional>

namespace korvane {

// Draws one widget row of a dock: a tile of the host view's size holding the widget kind's own
// widget, with the hover highlight laid over it (it takes no pointer events, so clicks reach the
// widget).
class DockWidgetHostWidget final : public QWidget {
public:
    DockWidgetHostWidget(DockWidgetView view, const DockWidgetView::Environment& environment,
                         QWidget* parent = nullptr);

    const DockWidgetView& view() const { return *view_; }
    void setHovered(bool hovered);
    // The row's drop ring round the tile, over the widget's drawing, in `color`; none: no ring.
    void setDropRing(std::optional<Color> color);
    // A new host view for the same row (a new record, a hover change). The widget's own view and
    // what it keeps (the clock's and pet's tickers, the shelf's open popover) carry on while the
    // widget stays of the same kind; only a change of kind or of what a widget cannot take in place
    // builds its widget anew.
    void setView(DockWidgetView view, const DockWidgetView::Environment& environment);
    // The widget kind's own widget.
    QWidget* content() const { return content_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class HoverOverlay;

    void applyTileSize();
    void replaceContent(const DockWidgetView::Environment& environment);

    std::optional<DockWidgetView> view_;
    QWidget* content_ = nullptr;
    HoverOverlay* overlay_ = nullptr;
};

} // namespace korvane
