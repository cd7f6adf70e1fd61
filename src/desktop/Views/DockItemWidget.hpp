#pragma once

#include "Utilities/Spring.hpp"
#include "Views/DockBarLayout.hpp"

#include <QPixmap>
#include <QPoint>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

class DockBarWidget;
class DockTooltipPopup;
class DockWidgetHostWidget;

// One row of a dock bar: it takes the pointer over the row's slot (enter, leave, click, drag
// out) and hands it to the bar view, and draws what the view's layout decided for the row (the
// icon scaled and bounced, badges, the running dot, a separator's rule, rings, the tooltip). The
// bar paints the rows in their drawing order, so a magnified icon overlaps its neighbours. A
// widget row holds the widget host as a child on its tile; the host's widget takes its own clicks.
class DockItemWidget final : public QWidget {
public:
    DockItemWidget(DockBarWidget& bar, std::string rowID);
    ~DockItemWidget() override;

    const std::string& rowID() const { return rowID_; }

    // Draws the row into the bar's painter where it reaches `area` (bar coordinates).
    void paintRow(QPainter& painter, const DockBarLayout::Row& row, const QRect& area);
    // Where paintRow draws `row` (bar coordinates): a row that changed is drawn again there alone.
    QRectF paintedBounds(const DockBarLayout::Row& row) const;
    // What paintRow draws of the row's running dot, its shadow included; empty without one.
    QRectF runningDotBounds(const DockBarLayout::Row& row) const;
    // Puts the widget host of a widget row on the row's tile, or takes it away from a row that no
    // longer holds a widget.
    void syncWidget(const DockBarLayout::Row& row);
    DockWidgetHostWidget* widgetHost() const { return host_; }
    // What assistive technologies see: an item's cell is a button named by its label.
    void syncAccessibility(const DockBarLayout::Row& row);
    // Shows, moves or hides the row's tooltip popup.
    void hoverTooltip(const DockBarLayout::Row& row, DockEdge edge, bool opaque);
    // The shape of the icon as drawn in `frame` (bar coordinates): its opaque pixels.
    QRegion iconRegion(const DockBarLayout::Cell& cell);
    // Moves the spring back after a drag that did not remove the row to `uptime`; ends it once
    // it has settled.
    void stepReturn(double uptime);
    // The icon still springs back to its place.
    bool isReturning() const { return return_.has_value(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The row's own menu.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A drag let go: the icon springs back from where it was released.
    struct Return {
        Size from;
        Spring spring;
        double startedAt;
    };

    const QPixmap& scaledIcon(const DockBarLayout::Cell& cell, QSize pixels);
    // The icon block (the icon unless `withIcon` is false, and badges) over the running-indicator
    // slot.
    void iconColumn(QPainter& painter, const DockBarLayout::Cell& cell, bool withIcon);
    // The icon, scaled and bounced into the cell's icon frame.
    void iconView(QPainter& painter, const DockBarLayout::Cell& cell);

    DockBarWidget& bar_;
    std::string rowID_;
    // The icon scaled once per size, not at every frame.
    const void* iconSource_ = nullptr;
    QSize iconPixels_;
    QPixmap icon_;
    QRegion iconMask_;
    std::unique_ptr<DockTooltipPopup> tooltip_;
    DockWidgetHostWidget* host_ = nullptr;
    std::optional<QPoint> pressedAt_;
    std::optional<Return> return_;
    // The part of the way back still to go, as of the last step.
    // `area` of the row as paintRow moves and scales it, with its antialiased edges.
    QRectF painted(const DockBarLayout::Row& row, const QRectF& area) const;
    Size returnOffset_;
};

} // namespace korvane
