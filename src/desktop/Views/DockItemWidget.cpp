/*
 * Paints one row of a dock bar through the bar's own painter and turns the pointer's input on the
 * row into calls on the bar's view. Painting and bounds work from the same layout row in bar
 * coordinates: `paintRow` moves and scales the painter, and `painted` applies the same transform
 * to rectangles, so the two must change together. After a drag that springs back,
 * `mouseReleaseEvent` stores the start in `return_` and `stepReturn` turns it into
 * `returnOffset_`, which both of them add. `stepReturn` therefore has to run before a frame's
 * bounds are taken and its rows painted.
 */
#include "Views/DockItemWidget.hpp"

#include "Platform/DesktopImages.hpp"
#include "Platform/ScreenSpace.hpp"
#include "Views/AccessibleRole.hpp"
#include "Views/DockBackgroundPainter.hpp"
#include "Views/DockBarWidget.hpp"
#include "Views/DockItemView.hpp"
#include "Views/DockTooltipPopup.hpp"
#include "Views/DockWidgetHostWidget.hpp"
#include "Views/DorezOrozView.hpp"
#include "Views/QtDockMenu.hpp"

#include <QBitmap>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace korvane {
namespace {

QRectF qRect(const Rect& rect) {
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

// The dot's circle with its shadow.
QRectF runningDotArea(const Rect& dot) {
    // This is the shadow's ellipse alone; it covers the dot too as long as the offset is no larger
    // than the radius on either axis. With a radius of 2, a dot 4 wide gives an area 8 wide.
    const double blur = DockItemView::runningDotShadowRadius;
    return qRect(dot)
        .translated(DockItemView::runningDotShadowOffset.width, DockItemView::runningDotShadowOffset.height)
        .adjusted(-blur, -blur, blur, blur);
}

// The rectangle an image of `source` size takes when fitted into `frame`, keeping its aspect.
QRectF fitted(QSizeF source, const QRectF& frame) {
    // An empty source has no aspect to keep, and scaling it would divide by zero.
    if (source.isEmpty()) {
        return frame;
    }
    // A 100 x 50 source in a 40 x 40 frame becomes 40 x 20 and is centred, 10 below the frame's
    // top.
    const QSizeF size = source.scaled(frame.size(), Qt::KeepAspectRatio);
    return {frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(),
            size.height()};
}

// The count badge (BadgeView) and the stack badge (FolderBadge): the same capsule of their own
// sizes and colours; only the count badge has a border.
template <class Badge> QFont badgeFont(const QFont& base) {
    QFont font = base;
    // Pixel sizes are whole numbers, so a fraction in the badge's font size is cut off.
    font.setPixelSize(static_cast<int>(Badge::fontSize));
    font.setBold(true);
    return font;
}

// The capsule of a badge whose top-trailing corner is `topTrailing`.
template <class Badge> QRectF badgeCapsule(const QFont& base, const QString& text, const Point& topTrailing) {
    const QFontMetricsF metrics(badgeFont<Badge>(base));
    // Short text still gets the minimum side: with a minimum of 16 and padding of 4, text 6 wide
    // gives 16, not 14, while text 20 wide gives 28. The anchor is the right-hand corner, so a
    // longer text grows the capsule to the left.
    const double width =
        std::max(Badge::minimumSide, metrics.horizontalAdvance(text) + 2 * Badge::horizontalPadding);
    const double height = std::max(Badge::minimumSide, metrics.height());
    return {topTrailing.x - width, topTrailing.y, width, height};
}

// Takes its capsule from `badgeCapsule`, as `paintedBounds` does, so the bounds match what is
// drawn. It leaves the painter's font, pen and brush changed; the restore at the end of `paintRow`
// undoes that.
template <class Badge>
void paintBadge(QPainter& painter, const QFont& base, const QString& text, const QColor& fill,
                const Point& topTrailing) {
    const QRectF capsule = badgeCapsule<Badge>(base, text, topTrailing);
    const double radius = capsule.height() / 2;
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    painter.fillPath(path, fill);
    // Decided at compile time: a badge type without a `borderWidth` member compiles without this
    // block.
    if constexpr (requires { Badge::borderWidth; }) {
        // A stroke lies half on each side of its path. Moving the path in by half the width keeps
        // the border's outer edge on the capsule: a border 2 wide is drawn along a path 1 inside.
        const double inset = Badge::borderWidth / 2;
        QPainterPath border;
        border.addRoundedRect(capsule.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
        painter.setPen(QPen(DockBackgroundPainter::qColor(Badge::borderColor), Badge::borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(border);
    }
    painter.setFont(badgeFont<Badge>(base));
    painter.setPen(DockBackgroundPainter::qColor(Badge::textColor));
    painter.drawText(capsule, Qt::AlignCenter, text);
}

} // namespace

DockItemWidget::DockItemWidget(DockBarWidget& bar, std::string rowID)
    : QWidget(&bar), bar_(bar), rowID_(std::move(rowID)) {}

// Defined here, where DockTooltipPopup is a complete type, because the header only declares it and
// `tooltip_` has to delete it.
DockItemWidget::~DockItemWidget() = default;

// Scales again only when the source image or the pixel size differs from the last call. The
// reference is to the one cached pixmap, so a later call with another size changes what it refers
// to. The aspect is kept, so the pixmap can be narrower or lower than `pixels`.
const QPixmap& DockItemWidget::scaledIcon(const DockBarLayout::Cell& cell, QSize pixels) {
    // Null when the icon is not held as a QtImage; the result is then a null pixmap, which both
    // callers check for.
    const auto* source = dynamic_cast<const QtImage*>(cell.icon.representation());
    if (source != iconSource_ || pixels != iconPixels_) {
        iconSource_ = source;
        iconPixels_ = pixels;
        // The mask was made from the old pixmap, so it goes with it and `iconRegion` makes it
        // again when asked.
        iconMask_ = QRegion();
        icon_ = source == nullptr || pixels.isEmpty()
                    ? QPixmap()
                    : QPixmap::fromImage(
                          source->image().scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return icon_;
}

// Covers the icon in the cell's icon frame; the row's offset, scale and spring-back are not
// applied.
QRegion DockItemWidget::iconRegion(const DockBarLayout::Cell& cell) {
    const QRectF frame = qRect(cell.iconFrame);
    const double ratio = devicePixelRatioF();
    const QPixmap& icon = scaledIcon(cell, (frame.size() * ratio).toSize());
    if (icon.isNull()) {
        return QRegion();
    }
    const QRectF target = fitted(QSizeF(icon.size()) / ratio, frame);
    // The mask is in device pixels and matches bar coordinates only at a ratio of 1. At other
    // ratios the icon's whole rectangle stands in for its shape.
    if (ratio != 1) {
        return QRegion(target.toAlignedRect());
    }
    // The mask is made once per scaled icon and kept at the origin, so an icon that only moves
    // costs a translation. An empty mask counts as not made yet.
    if (iconMask_.isEmpty()) {
        iconMask_ = QRegion(QBitmap::fromImage(icon.toImage().createAlphaMask(Qt::ThresholdAlphaDither)));
    }
    return iconMask_.translated(target.topLeft().toPoint());
}

// Clears the offset first, so a row without a return, or one whose spring has just settled, sits
// exactly in its place.
void DockItemWidget::stepReturn(double uptime) {
    returnOffset_ = {};
    if (!return_) {
        return;
    }
    const double elapsed = uptime - return_->startedAt;
    if (return_->spring.isSettled(1, 0, elapsed)) {
        return_.reset();
        return;
    }
    // The spring runs from 1 to 0 and its value is the share of the way still to go: let go at
    // (40, -100), a value of 0.25 leaves the row at (10, -25).
    const double remaining = return_->spring.value(1, 0, elapsed);
    returnOffset_ = {return_->from.width * remaining, return_->from.height * remaining};
}

QRectF DockItemWidget::paintedBounds(const DockBarLayout::Row& row) const {
    // Joins everything in the row's unmoved, unscaled coordinates; `painted` transforms the union
    // once at the end. A part added to `paintRow` needs its area added here, or its old pixels may
    // stay behind when the row changes.
    QRectF area = qRect(row.frame);
    if (row.separator) {
        area |= qRect(row.separator->frame);
    }
    if (row.dropRing) {
        area |= qRect(row.dropRingFrame);
    }
    if (row.cell) {
        const DockBarLayout::Cell& cell = *row.cell;
        area |= qRect(cell.iconFrame) | qRect(cell.blockFrame);
        if (cell.badgeText) {
            area |= badgeCapsule<BadgeView>(font(), QString::fromStdString(*cell.badgeText),
                                            cell.badgeTopTrailing);
        }
        if (cell.folderBadgeText) {
            area |= badgeCapsule<FolderBadge>(font(), QString::fromStdString(*cell.folderBadgeText),
                                              cell.badgeTopTrailing);
        }
        if (cell.runningDot) {
            area |= runningDotArea(*cell.runningDot);
        }
    }
    return painted(row, area);
}

QRectF DockItemWidget::runningDotBounds(const DockBarLayout::Row& row) const {
    // Returns before `painted`, whose edge would make even an empty rectangle cover some pixels.
    if (!row.cell || !row.cell->runningDot) {
        return {};
    }
    return painted(row, runningDotArea(*row.cell->runningDot));
}

QRectF DockItemWidget::painted(const DockBarLayout::Row& row, const QRectF& area) const {
    const QPointF center = qRect(row.frame).center();
    QTransform transform;
    // The calls apply to a point from last to first: scale about the row's centre, then shift by
    // an offset that is not scaled itself. With the centre at x 50, scale 2 and offset 5, x 60
    // goes to 70 and then to 75.
    transform.translate(row.offset.width + returnOffset_.width, row.offset.height + returnOffset_.height);
    transform.translate(center.x(), center.y());
    transform.scale(row.scale, row.scale);
    transform.translate(-center.x(), -center.y());
    // Antialiased edges and lines reach a little past what they outline.
    constexpr double edge = 2;
    // The edge is added after the transform, so it stays 2 bar pixels at every scale.
    return transform.mapRect(area).adjusted(-edge, -edge, edge, edge);
}

// `area` only decides whether the icon is drawn; the other parts are drawn regardless, and nothing
// here clips to it. The painter is shared with the bar's other rows, hence the save and restore
// around the transform and opacity.
void DockItemWidget::paintRow(QPainter& painter, const DockBarLayout::Row& row, const QRect& area) {
    painter.save();
    const QPointF center = qRect(row.frame).center();
    painter.translate(row.offset.width + returnOffset_.width, row.offset.height + returnOffset_.height);
    painter.translate(center);
    painter.scale(row.scale, row.scale);
    painter.translate(-center);
    painter.setOpacity(row.opacity);
    if (row.separator) {
        const SeparatorView& separator = row.separator->view;
        const double radius = separator.shape().cornerRadius;
        QPainterPath path;
        path.addRoundedRect(qRect(row.separator->frame), radius, radius);
        painter.fillPath(path, DockBackgroundPainter::qColor(separator.color()));
    }
    if (row.cell) {
        // A running dot that fades redraws its few pixels alone: the icon is not drawn to be clipped.
        iconColumn(painter, *row.cell, painted(row, qRect(row.cell->iconFrame)).intersects(area));
    }
    // A widget's ring is drawn by its host, over the tile's own drawing.
    if (row.dropRing && !row.widget) {
        DockBackgroundPainter::paintDropRing(painter, qRect(row.dropRingFrame), *row.dropRing,
                                             DockBackgroundPainter::qColor(row.dropRingColor));
    }
    painter.restore();
}

void DockItemWidget::iconView(QPainter& painter, const DockBarLayout::Cell& cell) {
    const QRectF frame = qRect(cell.iconFrame);
    // The pixmap is made in device pixels and its size divided back for drawing: 40 wide at a
    // ratio of 1.5 is scaled to 60 and drawn 40 wide, so it stays sharp.
    const double ratio = painter.device()->devicePixelRatioF();
    const QPixmap& icon = scaledIcon(cell, (frame.size() * ratio).toSize());
    if (!icon.isNull()) {
        painter.drawPixmap(fitted(QSizeF(icon.size()) / ratio, frame), icon, QRectF(icon.rect()));
    }
}

void DockItemWidget::iconColumn(QPainter& painter, const DockBarLayout::Cell& cell, bool withIcon) {
    if (withIcon) {
        iconView(painter, cell);
    }
    // Badges come after the icon so that they lie over it. Both hang from the same corner, so a
    // row with both would show the stack badge on top.
    if (cell.badgeText) {
        paintBadge<BadgeView>(painter, font(), QString::fromStdString(*cell.badgeText),
                              DockBackgroundPainter::qColor(BadgeView::fillColor), cell.badgeTopTrailing);
    }
    if (cell.folderBadgeText) {
        paintBadge<FolderBadge>(painter, font(), QString::fromStdString(*cell.folderBadgeText),
                                DockBackgroundPainter::qColor(cell.folderBadgeColor), cell.badgeTopTrailing);
    }
    if (cell.runningDot) {
        const QRectF dot = qRect(*cell.runningDot);
        painter.save();
        // `setOpacity` replaces the current value, so the row's opacity is multiplied in: a row at
        // 0.5 with a dot at 0.4 draws the dot at 0.2.
        painter.setOpacity(painter.opacity() * cell.runningDotOpacity);
        const double blur = DockItemView::runningDotShadowRadius;
        painter.setPen(Qt::NoPen);
        painter.setBrush(DockBackgroundPainter::qColor(DockItemView::runningDotShadowColor));
        // The same ellipse as `runningDotArea` works out; if they differ, redrawing the dot alone
        // misses part of its shadow.
        painter.drawEllipse(dot.translated(DockItemView::runningDotShadowOffset.width,
                                           DockItemView::runningDotShadowOffset.height)
                                .adjusted(-blur, -blur, blur, blur));
        painter.setBrush(DockBackgroundPainter::qColor(cell.runningDotColor));
        painter.drawEllipse(dot);
        painter.restore();
    }
}

void DockItemWidget::syncWidget(const DockBarLayout::Row& row) {
    const DorezOrozView* view = bar_.view();
    if (view == nullptr || !row.widget || !row.widgetTile) {
        if (host_ != nullptr) {
            // Deletion waits for the event loop, so the host is hidden now, and the pointer is
            // cleared so that a later widget row makes a new one.
            host_->hide();
            host_->deleteLater();
            host_ = nullptr;
        }
        return;
    }
    DockWidgetView widget = view->widgetView(row);
    if (host_ == nullptr) {
        host_ = new DockWidgetHostWidget(std::move(widget), view->widgetEnvironment(), bar_.x11(), this);
        // A child made after its parent is already showing stays hidden until it is shown itself.
        host_->show();
    } else {
        host_->setView(std::move(widget), view->widgetEnvironment());
    }
    // The tile is in bar coordinates but a child is placed relative to this widget, taken to sit
    // at the row frame's aligned rectangle. A frame at 10.6 aligns to 10, so a tile at 14.6 lands
    // at 4.6, rounded to 5.
    const QPointF tile = qRect(*row.widgetTile).topLeft() - qRect(row.frame).toAlignedRect().topLeft();
    host_->move(tile.toPoint());
    host_->setDropRing(row.dropRing ? std::optional<Color>(row.dropRingColor) : std::nullopt);
}

void DockItemWidget::syncAccessibility(const DockBarLayout::Row& row) {
    switch (row.kind) {
    case DockBarLayout::Row::Kind::item:
        setAccessibleRole(*this, QAccessible::Button);
        break;
    case DockBarLayout::Row::Kind::separator:
        setAccessibleRole(*this, QAccessible::Separator);
        break;
    case DockBarLayout::Row::Kind::widget:
        setAccessibleRole(*this, QAccessible::Grouping); // the host inside names the widget
        break;
    }
    const QString name = row.cell ? QString::fromStdString(row.cell->accessibilityLabel) : QString();
    syncAccessibleName(*this, name);
}

void DockItemWidget::hoverTooltip(const DockBarLayout::Row& row, DockEdge edge, bool opaque) {
    // Comes before the early return below, since a widget row's host needs the setting even when
    // the row has no tooltip of its own.
    if (host_ != nullptr) {
        host_->setTooltipOpaque(opaque);
    }
    if (!row.cell || !row.cell->tooltip) {
        if (tooltip_) {
            tooltip_->hide();
        }
        return;
    }
    // Made at the row's first tooltip and afterwards only hidden, so the next hover uses the same
    // window.
    if (!tooltip_) {
        tooltip_ = std::make_unique<DockTooltipPopup>(bar_.x11());
    }
    // The anchor follows the row's offset but not its scale or its spring-back.
    const QRectF block = qRect(row.cell->blockFrame).translated(row.offset.width, row.offset.height);
    const QRect global(bar_.mapToGlobal(block.topLeft().toPoint()), block.size().toSize());
    if (!qFuzzyCompare(tooltip_->windowOpacity(), row.cell->tooltip->opacity)) {
        tooltip_->setWindowOpacity(row.cell->tooltip->opacity);
    }
    tooltip_->showFor(QString::fromStdString(row.cell->tooltip->text), global, edge, opaque,
                      row.cell->tooltip->scale);
}

void DockItemWidget::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (auto* view = bar_.view()) {
        // Where the event says the pointer entered: a read of the pointer now may still give
        // where it was before a jump (a warp makes no motion to tell of it).
        view->pointerEnteredRow(rowID_, ScreenSpace::fromQt(event->globalPosition()));
        // Put off to the next turn of the loop, so leaving one row and entering its neighbour make
        // a single refresh.
        bar_.scheduleRefresh();
    }
}

void DockItemWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (auto* view = bar_.view()) {
        view->pointerExitedRow(rowID_);
        bar_.scheduleRefresh();
    }
}

void DockItemWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Kept in global coordinates, so the distance dragged stays right if the row itself moves
        // under the pointer.
        pressedAt_ = event->globalPosition().toPoint();
    }
    // Accepted for every button: an ignored press would go on to the bar, the parent widget.
    event->accept();
}

void DockItemWidget::mouseMoveEvent(QMouseEvent* event) {
    auto* view = bar_.view();
    if (view == nullptr || !pressedAt_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint moved = event->globalPosition().toPoint() - *pressedAt_;
    // The view decides when a press has become a drag out of the dock.
    view->rowDragChanged(rowID_, {static_cast<double>(moved.x()), static_cast<double>(moved.y())});
    // Refreshes at once instead of scheduling, so the row is laid out for this move before the
    // next one is handled.
    bar_.refresh();
}

void DockItemWidget::mouseReleaseEvent(QMouseEvent* event) {
    auto* view = bar_.view();
    if (view == nullptr || event->button() != Qt::LeftButton || !pressedAt_) {
        return;
    }
    const QPoint moved = event->globalPosition().toPoint() - *pressedAt_;
    pressedAt_.reset();
    // Read before `rowDragEnded`, which may change the drag's state. A row no longer in the state
    // counts as not dragged.
    const auto row = view->state()->rows.find(rowID_);
    const bool dragged = row != view->state()->rows.end() && row->second.drag.isDragging();
    if (dragged) {
        const Size translation{static_cast<double>(moved.x()), static_cast<double>(moved.y())};
        // A spring comes back only when the row is to return. Pressed at (100, 900) and let go at
        // (140, 800), it starts from (40, -100), and `stepReturn` takes it from there.
        if (const auto spring = view->rowDragEnded(rowID_, translation)) {
            return_ = Return{translation, *spring, bar_.uptime()};
        }
    } else if (rect().contains(event->position().toPoint())) {
        // Alt is this desktop's Option: Alt-click removes an item that can be removed.
        view->rowClicked(rowID_, event->modifiers().testFlag(Qt::AltModifier));
    }
    bar_.scheduleRefresh();
}

void DockItemWidget::contextMenuEvent(QContextMenuEvent* event) {
    if (auto* view = bar_.view()) {
        QtDockMenu::popup(view->itemContextMenu(rowID_), event->globalPos());
    }
    // Accepted even without a view, or the event would go on to the bar, which has a background
    // menu of its own.
    event->accept();
}

} // namespace korvane
