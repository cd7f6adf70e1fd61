#include "Views/DockBarWidget.hpp"

#include "Platform/ApplicationPaletteScheme.hpp"
#include "Platform/DesktopImages.hpp"
#include "Platform/DesktopItemProvider.hpp"
#include "Platform/DropMimeData.hpp"
#include "Platform/Platform.hpp"
#include "Views/AccessibleRole.hpp"
#include "Views/DockBackgroundPainter.hpp"
#include "Views/DockGlassBackground.hpp"
#include "Views/DockItemWidget.hpp"
#include "Views/DockTooltipPopup.hpp"
#include "Views/DockWidgetHostWidget.hpp"
#include "Views/DorezOrozView.hpp"
#include "Views/FolderPopover.hpp"
#include "Views/FrameClock.hpp"
#include "Views/PaletteFollower.hpp"
#include "Views/QtDockMenu.hpp"
#include "Views/ShelfWidget.hpp"
#include "Views/SystemColor.hpp"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace korvane {
namespace {

// Opacity of the system's tertiary label colour, the empty state's symbol, where the bar leaves it
// contrast to spare.
constexpr double tertiaryLabelOpacity = 0.26;
// The smallest text the empty state shrinks to before its words no longer fit: still legible.
constexpr int minimumEmptyStateTextSize = 8;

QRectF qRect(const Rect& rect) {
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

const QImage* qImage(const Image& image) {
    const auto* qt = dynamic_cast<const QtImage*>(image.representation());
    return qt != nullptr ? &qt->image() : nullptr;
}

// The symbol image tinted in one colour, fitted into a square of `side` centred on `center`.
void drawSymbol(QPainter& painter, const std::string& name, QPointF center, double side,
                const QColor& color) {
    // Held here: the image's pixels live only as long as this handle.
    const Image symbol = Platform::current().images().systemSymbol(name);
    const QImage* source = qImage(symbol);
    if (source == nullptr) {
        return;
    }
    const double ratio = painter.device()->devicePixelRatioF();
    const QSize pixels(static_cast<int>(side * ratio), static_cast<int>(side * ratio));
    QImage tinted = source->scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), color);
    }
    tinted.setDevicePixelRatio(ratio);
    const QSizeF size = tinted.deviceIndependentSize();
    painter.drawImage(
        QRectF(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height()),
        tinted);
}

} // namespace

DockBarWidget::DockBarWidget(QWidget* parent, Scheduler& loop, X11Connection* x)
    : QWidget(parent), loop_(loop), x_(x) {
    setAcceptDrops(true);
    // The colours a theme leaves to the system change with the desktop's palette.
    PaletteFollower::follow(*this, [this] {
        if (view_) {
            view_->refreshPalette();
            refresh(Redraw::always);
        }
    });
}

DockBarWidget::~DockBarWidget() {
    FrameClock::shared().stop(this);
    if (folderPopover_) {
        folderPopover_->onClosed = nullptr; // its closing no longer concerns a bar that is going
    }
    if (view_) {
        view_->state()->setNeedsDisplayHandler(nullptr);
    }
}

void DockBarWidget::setView(std::shared_ptr<DorezOrozView> view) {
    if (!view && view_) {
        // The panel closes: the view goes for good.
        view_->state()->setNeedsDisplayHandler(nullptr);
        view_->disappear();
    }
    // The pool lays every dock out again whenever any application launches, quits or comes to
    // the front; the same dock laid out the same is not drawn again.
    const bool sameDock = view_ && view && view_->config() == view->config();
    view_ = std::move(view);
    if (view_) {
        view_->state()->setNeedsDisplayHandler([guard = QPointer<DockBarWidget>(this)] {
            if (guard) {
                guard->scheduleRefresh();
            }
        });
    }
    refresh(sameDock ? Redraw::whenChanged : Redraw::always);
}

bool DockBarWidget::isFrameTimerRunning() const {
    return FrameClock::shared().isRunning(this);
}

void DockBarWidget::setOpaque(bool opaque) {
    opaque_ = opaque;
    refresh();
}

void DockBarWidget::scheduleRefresh() {
    if (refreshPending_) {
        return;
    }
    refreshPending_ = true;
    // A view's change (an icon resolved again for a new view of the same dock) need not change
    // what is drawn.
    QTimer::singleShot(0, this, [this] {
        if (refreshPending_) {
            refresh(Redraw::whenChanged);
        }
    });
}

void DockBarWidget::refresh(Redraw redraw) {
    if (redraw == Redraw::frame && view_ && !refreshPending_ && layout_.isAnimating &&
        !layout_.movesBesidesRunningDots &&
        std::none_of(rows_.begin(), rows_.end(), [](const auto& row) { return row.second->isReturning(); })) {
        stepRunningDots();
        return;
    }
    refreshPending_ = false;
    DockBarLayout layout =
        view_ ? view_->layout({static_cast<double>(width()), static_cast<double>(height())}, loop_.now())
              : DockBarLayout();
    // The rows apart from the rest: a pointer moving over the bar changes a row or two of it.
    std::vector<DockBarLayout::Row> previous = std::exchange(layout_.rows, {});
    std::vector<DockBarLayout::Row> rows = std::exchange(layout.rows, {});
    // Whether something still moves draws nothing of its own.
    const bool animating = std::exchange(layout.isAnimating, layout_.isAnimating);
    const bool movesMore = std::exchange(layout.movesBesidesRunningDots, layout_.movesBesidesRunningDots);
    const bool sameGround = layout == layout_;
    layout.isAnimating = animating;
    layout.movesBesidesRunningDots = movesMore;
    layout_ = std::move(layout);
    layout_.rows = std::move(rows);
    const bool sameRows =
        std::equal(previous.begin(), previous.end(), layout_.rows.begin(), layout_.rows.end(),
                   [](const DockBarLayout::Row& a, const DockBarLayout::Row& b) { return a.id == b.id; });
    const std::vector<RowChange> changes = rowChanges(previous, sameRows);
    // A frame in which running dots alone come or go moves nothing else: no row, region or anchor.
    const bool dotsOnly = redraw != Redraw::always && sameGround && sameRows &&
                          std::none_of(changes.begin(), changes.end(),
                                       [](RowChange change) { return change == RowChange::more; });
    const bool changed = redraw == Redraw::always || !sameGround || !sameRows ||
                         std::any_of(changes.begin(), changes.end(),
                                     [](RowChange change) { return change != RowChange::none; });
    if (redraw == Redraw::always && view_) {
        // The bar's layers follow its style and the desktop's palette, which redraw it whole.
        glassBody_ = DockGlassBackground(view_->config().style).body();
    }
    if (redraw == Redraw::always || !sameGround) {
        syncAccessibility(); // what it says comes from the ground: the collapse button, the empty state
    }
    syncRows(changes, sameRows);
    syncCollapseTooltip();
    if (changed && !dotsOnly) {
        updateRegions();
    }
    syncFolderPopover();
    if (changed && !dotsOnly) {
        followPopoverAnchors(); // the rows may have moved within the bar
    }
    // Drawn again: everything when more than rows changed, else where the changed rows were and are.
    const bool whole = redraw == Redraw::always || !sameGround || !sameRows;
    QRegion dirty;
    bool returning = false;
    for (std::size_t i = 0; i < layout_.rows.size(); ++i) {
        const DockBarLayout::Row& row = layout_.rows[i];
        DockItemWidget* widget = rows_.at(row.id);
        const bool redrawn = !whole && (widget->isReturning() || changes[i] != RowChange::none);
        // A running dot that comes or goes redraws its few pixels, not its row.
        const bool dotOnly = redrawn && !widget->isReturning() && changes[i] == RowChange::runningDot;
        const auto bounds = [&](const DockBarLayout::Row& drawn) {
            return (dotOnly ? widget->runningDotBounds(drawn) : widget->paintedBounds(drawn)).toAlignedRect();
        };
        if (redrawn) {
            dirty += bounds(previous[i]);
        }
        widget->stepReturn(loop_.uptime());
        if (redrawn) {
            dirty += bounds(row);
        }
        returning = returning || widget->isReturning();
    }
    const bool moving = layout_.isAnimating || returning;
    if (redraw == Redraw::frame && (whole || !dirty.isEmpty())) {
        // Drawn within the frame's own turn of the loop: a frame waits for no other turn.
        repaint(whole ? QRegion(rect()) : dirty);
    } else if (whole) {
        update();
    } else if (!dirty.isEmpty()) {
        update(dirty);
    }
    FrameClock& clock = FrameClock::shared();
    // Running dots fading while nothing else moves step at a third of the pace; anything else at full.
    const auto pace = layout_.movesBesidesRunningDots || returning ? FrameClock::Pace::everyFrame
                                                                   : FrameClock::Pace::everyThirdFrame;
    if (moving && (!clock.isRunning(this) || clock.pace(this) != pace)) {
        clock.start(
            this, [this] { refresh(Redraw::frame); }, pace);
    } else if (!moving && clock.isRunning(this)) {
        clock.stop(this);
    }
}

void DockBarWidget::stepRunningDots() {
    // Where each dot was drawn before it moves.
    struct Dot {
        std::optional<Rect> circle;
        double opacity = 1;
        QRect bounds;
    };
    std::vector<Dot> before;
    before.reserve(layout_.rows.size());
    for (const DockBarLayout::Row& row : layout_.rows) {
        if (row.cell) {
            before.push_back({row.cell->runningDot, row.cell->runningDotOpacity,
                              rows_.at(row.id)->runningDotBounds(row).toAlignedRect()});
        } else {
            before.emplace_back();
        }
    }
    view_->stepRunningDots(layout_, loop_.now());
    QRegion dirty;
    for (std::size_t i = 0; i < layout_.rows.size(); ++i) {
        const DockBarLayout::Row& row = layout_.rows[i];
        if (!row.cell ||
            (row.cell->runningDot == before[i].circle && row.cell->runningDotOpacity == before[i].opacity)) {
            continue;
        }
        dirty += before[i].bounds;
        dirty += rows_.at(row.id)->runningDotBounds(row).toAlignedRect();
    }
    if (!dirty.isEmpty()) {
        repaint(dirty);
    }
    if (!layout_.isAnimating) {
        FrameClock::shared().stop(this);
    }
}

void DockBarWidget::syncAccessibility() {
    // The bar holds its rows; collapsed, it is the button that expands it; empty, it says so.
    setAccessibleRole(*this, layout_.collapseButton ? QAccessible::Button : QAccessible::Grouping);
    QString name;
    if (layout_.collapseButton) {
        name = QString::fromStdString(layout_.collapseButton->accessibilityLabel);
    } else if (layout_.emptyState) {
        name = QString::fromUtf8(DockBarLayout::EmptyState::accessibilityLabel);
    }
    syncAccessibleName(*this, name);
}

std::vector<DockBarWidget::RowChange>
DockBarWidget::rowChanges(const std::vector<DockBarLayout::Row>& previous, bool sameRows) const {
    std::vector<RowChange> changes(layout_.rows.size(), RowChange::more);
    if (!sameRows) {
        return changes;
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const DockBarLayout::Row& row = layout_.rows[i];
        if (previous[i] == row) {
            changes[i] = RowChange::none;
        } else if (previous[i].differsOnlyInRunningDot(row)) {
            changes[i] = RowChange::runningDot;
        }
    }
    return changes;
}

void DockBarWidget::syncRows(const std::vector<RowChange>& changes, bool sameRows) {
    const DockEdge edge = view_ ? view_->config().dockEdge : DockEdge(DockEdge::bottom);
    for (std::size_t i = 0; i < layout_.rows.size(); ++i) {
        const DockBarLayout::Row& row = layout_.rows[i];
        auto& widget = rows_[row.id];
        const bool isNew = widget == nullptr;
        if (isNew) {
            widget = new DockItemWidget(*this, row.id);
            widget->show();
        }
        // A row laid out as before, or whose running dot alone changed, is left as it is; a widget
        // row's host shows what it reads elsewhere, so it is told at every refresh.
        if (isNew || changes[i] == RowChange::more || row.widget) {
            // A widget's tile is a child of the row, not painted by the bar: the row itself moves
            // while it slides. Cells move only in the bar's painting, so a dragged cell keeps its
            // place under the pointer.
            const QRectF frame = qRect(row.frame);
            widget->setGeometry(
                (row.widget ? frame.translated(row.offset.width, row.offset.height) : frame).toAlignedRect());
            widget->syncWidget(row);
            widget->syncAccessibility(row);
        }
        // Placed in global space: it follows the window too.
        widget->hoverTooltip(row, edge, opaque_);
    }
    if (sameRows) {
        return; // the same rows as before: none to take away
    }
    std::unordered_set<std::string_view> live;
    live.reserve(layout_.rows.size());
    for (const auto& row : layout_.rows) {
        live.insert(row.id);
    }
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (live.contains(it->first)) {
            ++it;
            continue;
        }
        // Later: the row may be the one whose click removed it.
        it->second->hide();
        it->second->deleteLater();
        it = rows_.erase(it);
    }
}

void DockBarWidget::syncCollapseTooltip() {
    if (!view_ || !layout_.collapseButton || !layout_.collapseButton->tooltip) {
        if (collapseTooltip_) {
            collapseTooltip_->hide();
        }
        return;
    }
    if (!collapseTooltip_) {
        collapseTooltip_ = std::make_unique<DockTooltipPopup>(x_);
    }
    const QRect button = qRect(layout_.collapseButton->frame).toAlignedRect();
    collapseTooltip_->showFor(QString::fromStdString(*layout_.collapseButton->tooltip),
                              QRect(mapToGlobal(button.topLeft()), button.size()), view_->config().dockEdge,
                              opaque_, 1, DockTooltipPopup::Placement::besideButton);
}

FolderPopover* DockBarWidget::folderPopover() const {
    return folderPopover_ && folderPopover_->isVisible() ? folderPopover_.get() : nullptr;
}

void DockBarWidget::syncFolderPopover() {
    const auto presented = std::find_if(layout_.rows.begin(), layout_.rows.end(),
                                        [](const DockBarLayout::Row& row) { return row.isFolderPresented; });
    auto content = view_ && presented != layout_.rows.end() ? view_->folderPopover() : std::nullopt;
    if (!content) {
        // No stack is open, or the open one has gone from the dock.
        if (folderPopover_ && folderPopover_->isVisible()) {
            folderPopover_->hide();
        }
        return;
    }
    if (!folderPopover_) {
        folderPopover_ = std::make_unique<FolderPopover>(loop_, x_);
        folderPopover_->onClosed = [this] {
            if (view_ && folderPopover_->view()) {
                view_->folderPresentedBinding(folderPopover_->view()->item.id()).set(false);
            }
        };
    }
    folderPopover_->setView(std::move(*content));
    if (!folderPopover_->isVisible()) {
        folderPopover_->popUp(folderPopoverPlace(*presented));
    }
}

QPoint DockBarWidget::folderPopoverPlace(const DockBarLayout::Row& presented) const {
    // Beside the row on the dock's inner side, kept on the row's screen.
    constexpr int gap = 6;
    const QRect row(mapToGlobal(qRect(presented.frame).toAlignedRect().topLeft()),
                    qRect(presented.frame).toAlignedRect().size());
    const QSize size = folderPopover_->size();
    QPoint at;
    switch (layout_.folderArrowEdge) {
    case DockEdge::top:
        at = {row.center().x() - size.width() / 2, row.top() - gap - size.height()};
        break;
    case DockEdge::bottom:
        at = {row.center().x() - size.width() / 2, row.bottom() + gap};
        break;
    case DockEdge::left:
        at = {row.left() - gap - size.width(), row.center().y() - size.height() / 2};
        break;
    case DockEdge::right:
        at = {row.right() + gap, row.center().y() - size.height() / 2};
        break;
    }
    if (const QScreen* shown = screen()) {
        const QRect area = shown->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    }
    return at;
}

void DockBarWidget::followPopoverAnchors() {
    const auto presented = std::find_if(layout_.rows.begin(), layout_.rows.end(),
                                        [](const DockBarLayout::Row& row) { return row.isFolderPresented; });
    if (FolderPopover* popover = folderPopover(); popover != nullptr && presented != layout_.rows.end()) {
        if (const QPoint at = folderPopoverPlace(*presented); popover->pos() != at) {
            popover->move(at);
        }
    }
    for (ShelfWidget* shelf : shelves()) {
        shelf->followAnchor();
    }
}

void DockBarWidget::updateRegions() {
    QRegion input;
    QRegion drawn;
    if (view_) {
        const QRectF bar = qRect(layout_.barFrame);
        input = QRegion(qRect(layout_.hitFrame).toAlignedRect());
        if (opaque_) {
            if (chromeRegion_.isEmpty() || bar != chromeBar_ || !(layout_.chrome == chromeShape_)) {
                chromeBar_ = bar;
                chromeShape_ = layout_.chrome;
                chromeRegion_ = DockBackgroundPainter::chromeRegion(bar, layout_.chrome);
            }
            drawn = chromeRegion_;
        }
        for (const auto& row : layout_.rows) {
            if (!row.cell) {
                continue;
            }
            const QRectF icon = qRect(row.cell->iconFrame).translated(row.offset.width, row.offset.height);
            if (opaque_ && !bar.contains(icon)) {
                drawn += rows_.at(row.id)->iconRegion(*row.cell).translated(
                    static_cast<int>(row.offset.width), static_cast<int>(row.offset.height));
            }
        }
    }
    if (input != inputRegion_ || drawn != drawnRegion_) {
        inputRegion_ = input;
        drawnRegion_ = drawn;
        if (onRegionsChanged) {
            onRegionsChanged();
        }
    }
}

void DockBarWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    closePopovers();
}

std::vector<ShelfWidget*> DockBarWidget::shelves() const {
    // The shelf is the one widget with a popover; it sits inside its row's tile. It has no
    // meta-object of its own, so it is told apart by its C++ type. Only widget rows have a tile.
    std::vector<ShelfWidget*> found;
    for (const auto& [id, row] : rows_) {
        if (const DockWidgetHostWidget* host = row->widgetHost()) {
            for (QWidget* child : host->findChildren<QWidget*>()) {
                if (auto* shelf = dynamic_cast<ShelfWidget*>(child)) {
                    found.push_back(shelf);
                }
            }
        }
    }
    return found;
}

void DockBarWidget::closePopovers() {
    if (FolderPopover* popover = folderPopover()) {
        popover->anchorHidden();
    }
    for (ShelfWidget* shelf : shelves()) {
        shelf->closePopover();
    }
}

bool DockBarWidget::showsPopover() const {
    const auto all = shelves();
    return folderPopover() != nullptr || std::any_of(all.begin(), all.end(), [](const ShelfWidget* shelf) {
               return shelf->popover() != nullptr;
           });
}

void DockBarWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

void DockBarWidget::paintEvent(QPaintEvent* event) {
    if (!view_ || !glassBody_) {
        return;
    }
    const QRect area = event->rect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const SystemAppearance& appearance = Platform::current().systemAppearance();
    const QRectF bar = qRect(layout_.barFrame);
    painter.setOpacity(layout_.contentOpacity);
    if (!opaque_) {
        paintShadow(painter, area);
    }
    DockBackgroundPainter::paint(painter, bar, *glassBody_, appearance, layout_.colorScheme, opaque_, area);
    if (layout_.collapseButton) {
        paintCollapseButton(painter);
        return;
    }
    if (layout_.dropRingOpacity > 0) {
        DockBackgroundPainter::paintDropRing(
            painter, bar, layout_.chrome,
            DockBackgroundPainter::qColor(appearance.controlAccentColor(), layout_.dropRingOpacity));
    }
    if (layout_.emptyState) {
        paintEmptyState(painter);
    }
    // The rows that reach the area drawn, in drawing order: the hovered row last, over its
    // neighbours.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < layout_.rows.size(); ++i) {
        const auto& row = layout_.rows[i];
        if (rows_.at(row.id)->paintedBounds(row).intersects(area)) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return layout_.rows[a].zIndex < layout_.rows[b].zIndex;
    });
    for (const std::size_t index : order) {
        const auto& row = layout_.rows[index];
        rows_.at(row.id)->paintRow(painter, row, area);
    }
}

void DockBarWidget::paintShadow(QPainter& painter, const QRect& area) const {
    const double spread = layout_.shadow.radius / 2;
    const double ratio = devicePixelRatioF();
    // A layer of the area alone, on whole device pixels of the window.
    const QRect pixels = QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect();
    const QPointF origin = QPointF(pixels.topLeft()) / ratio;
    QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter shade(&layer);
    shade.translate(-origin);
    DockBackgroundPainter::paintShadow(shade, qRect(layout_.barFrame), layout_.chrome, layout_.shadow);
    // The window is as large as the bar and its magnification band, not its shadow: what reaches
    // an edge fades out over the shadow's spread before it, where the window would cut it square.
    shade.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    const QRectF all(rect());
    const QRectF bands[] = {{all.left(), all.top(), spread, all.height()},
                            {all.right() - spread, all.top(), spread, all.height()},
                            {all.left(), all.top(), all.width(), spread},
                            {all.left(), all.bottom() - spread, all.width(), spread}};
    const QLineF inwards[] = {{all.left(), 0, all.left() + spread, 0},
                              {all.right(), 0, all.right() - spread, 0},
                              {0, all.top(), 0, all.top() + spread},
                              {0, all.bottom(), 0, all.bottom() - spread}};
    for (int edge = 0; edge < 4; ++edge) {
        QLinearGradient fade(inwards[edge].p1(), inwards[edge].p2());
        fade.setColorAt(0, Qt::transparent);
        fade.setColorAt(1, Qt::black);
        shade.fillRect(bands[edge], fade);
    }
    shade.end();
    painter.drawImage(origin, layer);
}

void DockBarWidget::paintEmptyState(QPainter& painter) const {
    using EmptyState = DockBarLayout::EmptyState;
    const QRectF frame = qRect(layout_.emptyState->frame);
    const SystemAppearance& appearance = Platform::current().systemAppearance();
    const Color label = layout_.colorScheme.labelColor(appearance.labelColor());
    // Read on the bar as it shows where nothing blends it with the desktop: a compositor lets the
    // desktop behind show through, which no colour can be chosen for.
    const Color bar = DockBackgroundPainter::opaqueColor(*glassBody_, appearance, layout_.colorScheme);
    const ColorScheme scheme =
        layout_.colorScheme.apply(ApplicationPaletteScheme::shownBy(QGuiApplication::palette()));
    const QString text = QString::fromUtf8(EmptyState::text);
    // The text wraps between words to the frame's width (a vertical bar is narrower than it is
    // long), and gives up a point at a time where a word alone is still too wide.
    constexpr int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    QFont font = this->font();
    QRectF textBounds;
    for (int size = static_cast<int>(EmptyState::textSize); size >= minimumEmptyStateTextSize; --size) {
        font.setPixelSize(size);
        textBounds = QFontMetricsF(font).boundingRect(QRectF(0, 0, frame.width(), 1e4), flags, text);
        if (textBounds.width() <= frame.width()) {
            break;
        }
    }
    const double height = EmptyState::symbolSize + EmptyState::spacing + textBounds.height();
    const double top = frame.center().y() - height / 2;
    drawSymbol(painter, EmptyState::symbolName, {frame.center().x(), top + EmptyState::symbolSize / 2},
               EmptyState::symbolSize,
               DockBackgroundPainter::qColor(SystemColor::faintSymbol(label, bar, tertiaryLabelOpacity)));
    painter.setFont(font);
    painter.setPen(DockBackgroundPainter::qColor(SystemColor::secondaryLabel(label, bar, scheme)));
    painter.drawText(QRectF(frame.left(), top + EmptyState::symbolSize + EmptyState::spacing, frame.width(),
                            textBounds.height()),
                     flags, text);
}

void DockBarWidget::paintCollapseButton(QPainter& painter) const {
    const auto& button = *layout_.collapseButton;
    const SystemAppearance& appearance = Platform::current().systemAppearance();
    const QRectF frame = qRect(button.frame);
    drawSymbol(painter, DockBarLayout::CollapseButton::symbolName, frame.center(), button.symbolSize,
               DockBackgroundPainter::qColor(
                   button.symbolColor.value_or(layout_.colorScheme.labelColor(appearance.labelColor()))));
    if (button.ringOpacity > 0) {
        DockBackgroundPainter::paintDropRing(
            painter, frame, layout_.chrome,
            DockBackgroundPainter::qColor(appearance.controlAccentColor(), button.ringOpacity));
    }
}

void DockBarWidget::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (view_) {
        view_->handleCollapseHover(true);
        scheduleRefresh();
    }
}

void DockBarWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (view_) {
        view_->handleCollapseHover(false);
        scheduleRefresh();
    }
}

void DockBarWidget::mousePressEvent(QMouseEvent* event) {
    // Taken, so the release comes back here.
    event->accept();
}

void DockBarWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (view_ && layout_.collapseButton && event->button() == Qt::LeftButton &&
        qRect(layout_.collapseButton->frame).contains(event->position())) {
        view_->collapseButtonClicked();
        scheduleRefresh();
    }
}

void DockBarWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (!view_ || DropMimeData::urls(*event->mimeData()).isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    view_->setDropTargeted(true);
    dragMoveEvent(static_cast<QDragMoveEvent*>(event));
}

void DockBarWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!view_) {
        return;
    }
    event->acceptProposedAction();
    const auto row = targetRow(*event);
    const auto targeted = view_->state()->dropTargetRowID;
    if (row == targeted) {
        return;
    }
    if (row) {
        view_->dropBinding(*row).set(true);
    } else {
        view_->dropBinding(*targeted).set(false);
    }
}

void DockBarWidget::dragLeaveEvent(QDragLeaveEvent*) {
    endDrag();
}

void DockBarWidget::dropEvent(QDropEvent* event) {
    if (!view_) {
        return;
    }
    const auto row = targetRow(*event);
    DockBarDrops::Providers providers;
    for (const QUrl& url : DropMimeData::urls(*event->mimeData())) {
        providers.push_back(std::make_shared<DesktopItemProvider>(url, loop_));
    }
    const auto view = view_; // the drop may replace the view
    endDrag();
    if (row ? view->handleDrop(*row, providers) : view->handleDrop(providers)) {
        event->acceptProposedAction();
    }
}

std::optional<std::string> DockBarWidget::targetRow(const QDropEvent& event) const {
    // A row is a target only for a drag that carries files; anything else is the bar's.
    if (!DropMimeData::carriesFiles(*event.mimeData())) {
        return std::nullopt;
    }
    return DockBarDrops::rowAt(layout_, {event.position().x(), event.position().y()});
}

void DockBarWidget::endDrag() {
    if (view_) {
        view_->setDropTargeted(false);
        if (const auto row = view_->state()->dropTargetRowID) {
            view_->dropBinding(*row).set(false);
        }
    }
}

void DockBarWidget::contextMenuEvent(QContextMenuEvent* event) {
    if (view_) {
        QtDockMenu::popup(view_->dockContextMenu(), event->globalPos());
    }
    event->accept();
}

} // namespace korvane
