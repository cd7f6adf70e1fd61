/*
 * Paints a tile with a stack of file icons and turns clicks, drags and drops into calls on a view
 * object that holds the state. Painting, dragging out and tooltips share stackLayout(), so the
 * areas that react match the icons drawn. The view's showsContents says whether the popover should
 * be up: syncPopover() applies it to the popover, and onClosed clears it when the popover hides.
 * The drop highlight eases on the loop's clock, and the shared frame clock repaints the tile until
 * it settles.
 */
#include "Views/ShelfWidget.hpp"

#include "Platform/DesktopItemProvider.hpp"
#include "Platform/DropMimeData.hpp"
#include "Platform/Platform.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Views/DockWidgetTile.hpp"
#include "Views/DockWidgetTilePainter.hpp"
#include "Views/FileDragSource.hpp"
#include "Views/FrameClock.hpp"
#include "Views/MonospacedDigits.hpp"
#include "Views/ShelfPopover.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace korvane {
namespace {

// Used both for measuring in stackLayout() and for painting, so the space reserved fits the text
// drawn.
QFont overflowLabelFont(const ShelfWidgetView& view) {
    return monospacedDigits(DockWidgetTilePainter::font(view.overflowFontSize(), QFont::DemiBold));
}

} // namespace

ShelfWidget::ShelfWidget(std::unique_ptr<ShelfWidgetView> view, Scheduler& loop, X11Connection* x,
                         QWidget* parent)
    : QWidget(parent)
    , view_(std::move(view))
    , loop_(loop)
    , x_(x)
    , dragSource_(new FileDragSource(*this, [this](QPoint point) { return fileAt(point); })) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
    setAccessibleName(QString::fromStdString(view_->accessibilityLabel()));
    // paintEvent() asks the view for the icons again, so a repaint is all an icon override needs.
    iconOverrides_ = AppIconOverrideStore::shared().revision.sinkChanges([this](std::int64_t) { update(); });
}

ShelfWidget::~ShelfWidget() {
    // The frame callback captures this and must not run once the widget is gone.
    FrameClock::shared().stop(this);
}

void ShelfWidget::showEvent(QShowEvent* event) {
    view_->appear();
    QWidget::showEvent(event);
}

double ShelfWidget::highlightLevel() const {
    return highlight_.value(loop_.uptime());
}

// Returns null for a popover that exists but is hidden; the object itself is kept for the next
// opening.
ShelfPopover* ShelfWidget::popover() const {
    return popover_ && popover_->isVisible() ? popover_.get() : nullptr;
}

// Brings the popover in line with showsContents. It is created on first need and reused; when it
// is already up, this refreshes its content and place.
void ShelfWidget::syncPopover() {
    if (!view_->showsContents) {
        if (popover_ && popover_->isVisible()) {
            popover_->hide();
        }
        return;
    }
    if (!popover_) {
        popover_ = std::make_unique<ShelfPopover>(x_);
        popover_->onClosed = [this] { view_->showsContents = false; };
    }
    // Comes before popUp(), because popoverPlace() computes from the size hint of the new content.
    popover_->setView(view_.get());
    popover_->popUp(popoverPlace());
}

void ShelfWidget::followAnchor() {
    if (ShelfPopover* shown = popover()) {
        // Moves the window only when its place has changed.
        if (const QPoint at = popoverPlace(); shown->pos() != at) {
            shown->move(at);
        }
    }
}

// Needs popover_ to exist, as it reads its size hint.
QPoint ShelfWidget::popoverPlace() const {
    // Beside the tile on the edge that carries the arrow, so it opens away from the screen edge.
    constexpr int gap = 6;
    const QRect tile(mapToGlobal(QPoint(0, 0)), size());
    const QSize size = popover_->sizeHint();
    QPoint at;
    switch (view_->popoverArrowEdge()) {
    case ShelfWidgetView::ArrowEdge::top:
        // Centred on the tile and clear of it by the gap: for a tile at x 600, y 1000 and 48 wide,
        // a popover of 260 by 300 lands at x 623 - 130 = 493 and y 1000 - 6 - 300 = 694.
        at = {tile.center().x() - size.width() / 2, tile.top() - gap - size.height()};
        break;
    case ShelfWidgetView::ArrowEdge::bottom:
        at = {tile.center().x() - size.width() / 2, tile.bottom() + gap};
        break;
    case ShelfWidgetView::ArrowEdge::leading:
        at = {tile.left() - gap - size.width(), tile.center().y() - size.height() / 2};
        break;
    case ShelfWidgetView::ArrowEdge::trailing:
        at = {tile.right() + gap, tile.center().y() - size.height() / 2};
        break;
    }
    return at;
}

void ShelfWidget::setView(std::unique_ptr<ShelfWidgetView> view) {
    // The new view takes over from the old one while that still exists; the next line destroys it.
    view->carryOn(*view_);
    view_ = std::move(view);
    setAccessibleName(QString::fromStdString(view_->accessibilityLabel()));
    // An open popover still points to the view just destroyed. syncPopover() gives it the new one,
    // or hides it if the new view does not show its contents.
    if (popover_ && popover_->isVisible()) {
        syncPopover();
    }
    update();
}

void ShelfWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DockStyle& style = view_->style;
    DockWidgetTilePainter::paintBackground(painter, rect(),
                                           DockWidgetTileBackground{style}.body(highlightLevel()));
    const std::vector<ShelfFileIcon> stacked = view_->stackedIcons();
    if (stacked.empty()) {
        // The symbol sits in a centred square: on a 48-pixel tile a side of 20 spans 14 to 34.
        const double side = view_->emptyTrayFontSize();
        DockWidgetTilePainter::paintSymbol(
            painter, QRectF(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
            ShelfWidgetView::emptyTraySymbol, DockWidgetTile::labelColor(style),
            ShelfWidgetView::emptyTrayOpacity);
        return;
    }
    // The icons in the layout and in stacked share their index, so the layout needs a place for
    // each stacked icon.
    const ShelfWidgetView::StackLayout layout = stackLayout();
    // Drawn from the lowest stacking order up: the newest lies underneath, the oldest on top.
    for (std::size_t i = stacked.size(); i-- > 0;) {
        DockWidgetTilePainter::paintImage(painter, DockWidgetTilePainter::qRect(layout.icons[i]),
                                          stacked[i].icon);
    }
    if (view_->overflowCount() > 0) {
        DockWidgetTilePainter::paintLine(painter, DockWidgetTilePainter::qRect(layout.overflow),
                                         QString::fromStdString(view_->overflowText()),
                                         overflowLabelFont(*view_), DockWidgetTile::labelColor(style), 1, 1);
    }
}

// Computed afresh on each call, so hit tests follow the current tile size and overflow text. The
// text is measured here because the view's layout takes its width as an input.
ShelfWidgetView::StackLayout ShelfWidget::stackLayout() const {
    const double overflowWidth = QFontMetricsF(overflowLabelFont(*view_))
                                     .horizontalAdvance(QString::fromStdString(view_->overflowText()));
    return view_->stackLayout(DockWidgetTilePainter::rect(rect()), overflowWidth);
}

std::optional<Url> ShelfWidget::fileAt(QPoint point) const {
    const auto index = stackLayout().indexAt(DockWidgetTilePainter::point(point));
    // Relies on stackedFiles() having the same order as the layout's icons. A point beside the
    // icons yields no file.
    return index ? view_->stackedFiles()[*index].fileURL() : std::nullopt;
}

std::optional<DockWidgetTooltip::Tip> ShelfWidget::tooltipAt(Point point) const {
    return view_->tooltipAt(stackLayout(), DockWidgetTilePainter::rect(rect()), point);
}

void ShelfWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release, since a press may still turn into a drag. A release outside the tile, or
    // one that ends a drag, does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        !dragSource_->dragged()) {
        view_->click();
        syncPopover();
    }
}

void ShelfWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The popover is a window of its own, so hiding the tile would not take it away.
    closePopover();
}

void ShelfWidget::closePopover() {
    if (ShelfPopover* shown = popover()) {
        shown->anchorHidden();
    }
}

void ShelfWidget::dragEnterEvent(QDragEnterEvent* event) {
    // Only files land on the shelf: anything else neither lights it up nor is taken.
    if (DropMimeData::carriesFiles(*event->mimeData())) {
        // Once the enter event is accepted, Qt reports the leave or the drop, and either one turns
        // the highlight off again.
        event->acceptProposedAction();
        setDropTargeted(true);
    }
}

void ShelfWidget::dragLeaveEvent(QDragLeaveEvent*) {
    setDropTargeted(false);
}

void ShelfWidget::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the highlight is cleared here, whether or not the
    // drop is taken.
    setDropTargeted(false);
    std::vector<std::shared_ptr<ItemProvider>> providers;
    for (const QUrl& url : DropMimeData::urls(*event->mimeData())) {
        providers.push_back(std::make_shared<DesktopItemProvider>(url, loop_));
    }
    if (view_->receive(providers, loop_)) {
        event->acceptProposedAction();
    } else {
        // The source must not take a refused drop for a move and delete what it dragged.
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

// Records the state in the view and eases the highlight towards 1 or 0, reading the same clock as
// highlightLevel().
void ShelfWidget::setDropTargeted(bool targeted) {
    view_->isDropTargeted = targeted;
    const double now = loop_.uptime();
    highlight_.setTarget(targeted ? 1 : 0, now, EaseOut{view_->highlightAnimationDuration()});
    if (highlight_.isMoving(now)) {
        // Each frame while the highlight eases.
        FrameClock::shared().start(this, [this] {
            if (!highlight_.isMoving(loop_.uptime())) {
                FrameClock::shared().stop(this);
            }
            // Also runs on the frame that stops the clock, so the final value gets painted.
            update();
        });
    }
    // Covers the case in which nothing is moving and no frame callback was started.
    update();
}

} // namespace korvane
