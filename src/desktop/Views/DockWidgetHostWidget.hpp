#pragma once

#include "Views/Widgets/DockWidgetTooltip.hpp"
#include "Views/Widgets/DockWidgetView.hpp"

#include <QWidget>
#include <memory>
#include <optional>

namespace korvane {

class DockTooltipPopup;
class X11Connection;

// Draws one widget row of a dock: a tile of the host view's size holding the widget kind's own
// widget, with the hover highlight laid over it (it takes no pointer events, so clicks reach the
// widget). The widget's tooltip shows in the popup items use, since a dock window is never active
// and Qt shows its own tooltips only in an active window.
class DockWidgetHostWidget final : public QWidget {
public:
    // `x`: the X server the dock is on, for the tooltip's window; none off X11.
    DockWidgetHostWidget(DockWidgetView view, const DockWidgetView::Environment& environment,
                         X11Connection* x, QWidget* parent = nullptr);
    ~DockWidgetHostWidget() override;

    const DockWidgetView& view() const { return *view_; }
    // The row's drop ring round the tile, over the widget's drawing, in `color`; none: no ring.
    void setDropRing(std::optional<Color> color);
    // A new host view for the same row (a new record, a hover change). The widget's own view and
    // what it keeps (the clock's and pet's tickers, the shelf's open popover) carry on while the
    // widget stays of the same kind; only a change of kind or of what a widget cannot take in place
    // builds its widget anew.
    void setView(DockWidgetView view, const DockWidgetView::Environment& environment);
    // The widget kind's own widget.
    QWidget* content() const { return content_; }
    // No compositor runs: the tooltip is drawn opaque and clipped to its capsule.
    void setTooltipOpaque(bool opaque) { tooltipOpaque_ = opaque; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class HoverOverlay;

    void applyTileSize();
    void replaceContent(const DockWidgetView::Environment& environment);
    // Shows or hides the popup as the tooltip says.
    void syncTooltip();
    // What the content names at `point`, in its coordinates.
    std::optional<DockWidgetTooltip::Tip> contentTooltipAt(Point point) const;

    std::optional<DockWidgetView> view_;
    QWidget* content_ = nullptr;
    HoverOverlay* overlay_ = nullptr;
    DockWidgetTooltip tooltip_;
    X11Connection* x_;
    std::unique_ptr<DockTooltipPopup> tooltipPopup_;
    bool tooltipOpaque_ = false;
};

} // namespace korvane
