/*
 * Stacks two children in one dock tile: a content widget picked by the type of view it gets, and
 * above it a mouse-transparent overlay that paints the hover tint and the drop ring. The
 * constructor and setView store the view first, since tile size, content and highlight are all
 * read from it. Pointer events on the content are watched by eventFilter and reported to tooltip_,
 * whose callback, syncTooltip, shows or hides the popup. Replacing the content repeats the filter,
 * geometry and stacking steps for the new widget.
 */
#include "Views/DockWidgetHostWidget.hpp"

#include "Views/AccessibleRole.hpp"
#include "Views/ClockWidget.hpp"
#include "Views/DockBackgroundPainter.hpp"
#include "Views/DockTooltipPopup.hpp"
#include "Views/DockWidgetTilePainter.hpp"
#include "Views/LiveDockWidget.hpp"
#include "Views/MochlingWidget.hpp"
#include "Views/PaletteFollower.hpp"
#include "Views/ShelfWidget.hpp"
#include "Views/SpaceIndicatorWidget.hpp"
#include "Views/TileTooltipSource.hpp"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <cmath>

namespace korvane {

// The highlight over the tile, faded in and out with an ease-out curve.
class DockWidgetHostWidget::HoverOverlay final : public QWidget {
public:
    explicit HoverOverlay(QWidget* parent) : QWidget(parent) {
        // Hover events pass through as well as clicks, so the content gets the Enter and Leave
        // that drive the tooltip.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    void setDropRing(std::optional<Color> color) {
        if (color != dropRing_) {
            dropRing_ = color;
            update();
        }
    }

    // The highlight's colour and shape anew (a new palette, a new style), at the opacity it shows.
    void restyle(const DockWidgetView::HoverHighlight& highlight) {
        // highlight.opacity is left out on purpose: what is painted is opacity_, so a fade under
        // way goes on undisturbed.
        highlight_.color = highlight.color;
        highlight_.shape = highlight.shape;
        update();
    }

    // Takes the place of QWidget::show here: it sets the highlight, while the overlay becomes
    // visible along with its parent. Colour and shape switch at once; only the opacity is
    // animated.
    void show(const DockWidgetView::HoverHighlight& highlight) {
        highlight_ = highlight;
        if (highlight.animationDuration <= 0) {
            opacity_ = highlight.opacity;
            update();
            return;
        }
        auto* fade = new QVariantAnimation(this);
        // Starts from the opacity painted now rather than from 0, so leaving a tile tinted at 0.2
        // fades from 0.2 down.
        fade->setStartValue(opacity_);
        fade->setEndValue(highlight.opacity);
        // Seconds to milliseconds: 0.15 becomes 150.
        fade->setDuration(static_cast<int>(std::lround(highlight.animationDuration * 1000)));
        fade->setEasingCurve(QEasingCurve::OutQuad);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            opacity_ = value.toDouble();
            update();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (opacity_ > 0) {
            painter.fillPath(DockBackgroundPainter::chromePath(rect(), highlight_.shape),
                             DockBackgroundPainter::qColor(highlight_.color, opacity_));
        }
        // Independent of the tint, so the ring shows on a tile that is not hovered, and lies over
        // the tint when both are drawn.
        if (dropRing_) {
            DockBackgroundPainter::paintDropRing(painter, rect(), highlight_.shape,
                                                 DockBackgroundPainter::qColor(*dropRing_));
        }
    }

private:
    DockWidgetView::HoverHighlight highlight_;
    // The opacity on screen, which moves toward highlight_.opacity during a fade.
    double opacity_ = 0;
    std::optional<Color> dropRing_;
};

namespace {

// Takes the content by value because the visitor moves the view out of it and into the new widget,
// which leaves the variant holding a null pointer.
QWidget* makeContentWidget(DockWidgetView::Content content, Scheduler& loop, X11Connection* x,
                           QWidget* parent) {
    return std::visit(
        [&loop, x, parent](auto& view) -> QWidget* {
            using View = std::decay_t<decltype(*view)>;
            // The choice is made at compile time, so each constructor call is compiled only for
            // its own view type. A view type without a branch here falls to the last one and must
            // be accepted by LiveDockWidget.
            if constexpr (std::is_same_v<View, ClockWidgetView>) {
                return new ClockWidget(std::move(view), parent);
            } else if constexpr (std::is_same_v<View, ShelfWidgetView>) {
                return new ShelfWidget(std::move(view), loop, x, parent);
            } else if constexpr (std::is_same_v<View, MochlingWidgetView>) {
                return new MochlingWidget(std::move(view), parent);
            } else if constexpr (std::is_same_v<View, SpaceIndicatorWidgetView>) {
                return new SpaceIndicatorWidget(std::move(view), parent);
            } else {
                return new LiveDockWidget(std::move(view), parent);
            }
        },
        content);
}

} // namespace

DockWidgetHostWidget::DockWidgetHostWidget(DockWidgetView view,
                                           const DockWidgetView::Environment& environment, X11Connection* x,
                                           QWidget* parent)
    : QWidget(parent), view_(std::move(view)), tooltip_(environment.loop, [this] { syncTooltip(); }), x_(x) {
    setAttribute(Qt::WA_TranslucentBackground);
    // One element that holds the widget's own.
    setAccessibleRole(*this, QAccessible::Grouping);
    setAccessibleName(QString::fromStdString(view_->accessibilityLabel()));
    applyTileSize();
    // Made before the content, because replaceContent ends by raising it.
    overlay_ = new HoverOverlay(this);
    replaceContent(environment);
    overlay_->show(view_->hoverHighlight());
    PaletteFollower::follow(*overlay_, [this] { overlay_->restyle(view_->hoverHighlight()); });
}

// Defined here, where DockTooltipPopup is a complete type, as the unique_ptr must be able to
// delete it.
DockWidgetHostWidget::~DockWidgetHostWidget() = default;

// Only watches: apart from ToolTip, events go on to the content as usual.
bool DockWidgetHostWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != content_) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        // The cast holds for both cases, as QEnterEvent and QMouseEvent derive from
        // QSinglePointEvent. The position is in the content's coordinates, the same ones the tip's
        // frame uses.
        tooltip_.pointerMoved(
            DockWidgetTilePainter::point(static_cast<QSinglePointEvent*>(event)->position()));
        break;
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::MouseButtonPress:
    case QEvent::DragEnter:
        tooltip_.pointerLeft();
        break;
    case QEvent::ToolTip:
        // Drawn by the popup above; Qt's own would double it where the window happens to be active.
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// A content that implements TileTooltipSource answers point by point, and its answer is final even
// when it is none. For any other content the plain Qt tooltip text stands for the whole widget,
// and an empty text means no tip.
std::optional<DockWidgetTooltip::Tip> DockWidgetHostWidget::contentTooltipAt(Point point) const {
    if (const auto* source = dynamic_cast<const TileTooltipSource*>(content_)) {
        return source->tooltipAt(point);
    }
    if (content_->toolTip().isEmpty()) {
        return std::nullopt;
    }
    return DockWidgetTooltip::Tip{content_->toolTip().toStdString(),
                                  DockWidgetTilePainter::rect(content_->rect())};
}

void DockWidgetHostWidget::syncTooltip() {
    const auto& tip = tooltip_.shown();
    if (!tip) {
        if (tooltipPopup_) {
            tooltipPopup_->hide();
        }
        return;
    }
    // Made at the first tip and then reused, so a tile that never shows one has no extra window.
    if (!tooltipPopup_) {
        tooltipPopup_ = std::make_unique<DockTooltipPopup>(x_);
    }
    // Rounds outward to whole pixels: a frame from 10.4 to 30.6 becomes 10 to 31, so the anchor
    // covers all of it.
    const QRect frame = DockWidgetTilePainter::qRect(tip->frame).toAlignedRect();
    tooltipPopup_->showFor(QString::fromStdString(tip->text),
                           QRect(content_->mapToGlobal(frame.topLeft()), frame.size()), view_->edge,
                           tooltipOpaque_);
}

void DockWidgetHostWidget::setDropRing(std::optional<Color> color) {
    overlay_->setDropRing(color);
}

void DockWidgetHostWidget::setView(DockWidgetView view, const DockWidgetView::Environment& environment) {
    // Compared before the emplace below, which destroys the old view.
    const bool sameContent = view.item == view_->item && view.widget == view_->widget &&
                             view.style == view_->style && view.orientation == view_->orientation &&
                             view.edge == view_->edge && view.reduceMotion == view_->reduceMotion;
    const bool sameKind = view.widget.tag() == view_->widget.tag();
    const bool hoverChanged = view.isHovered != view_->isHovered;
    view_.emplace(std::move(view));
    // Also for the same record: the live Dock's span follows the system Dock.
    applyTileSize();
    if (!sameContent) {
        setAccessibleName(QString::fromStdString(view_->accessibilityLabel()));
        auto* shelf = dynamic_cast<ShelfWidget*>(content_);
        auto* clock = dynamic_cast<ClockWidget*>(content_);
        // Both tests are needed: the tag says the record kept its kind, the cast that the widget
        // on screen can take the new data in place. A clock record without a configuration falls
        // through to a rebuild.
        if (sameKind && shelf != nullptr) {
            shelf->setView(std::get<std::unique_ptr<ShelfWidgetView>>(view_->widgetContent(environment)));
        } else if (sameKind && clock != nullptr && view_->widget.clockConfiguration()) {
            clock->update(*view_->widget.clockConfiguration(), view_->style);
        } else {
            replaceContent(environment);
        }
    }
    if (hoverChanged) {
        // Only a real hover change starts a fade; other updates refresh colour and shape without
        // touching the opacity.
        overlay_->show(view_->hoverHighlight());
    } else {
        overlay_->restyle(view_->hoverHighlight());
    }
}

void DockWidgetHostWidget::applyTileSize() {
    const Size size = view_->tileSize();
    setFixedSize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
}

// Needs view_ and overlay_ to be set. The old content may be null, as on the constructor's call.
void DockWidgetHostWidget::replaceContent(const DockWidgetView::Environment& environment) {
    if (content_ != nullptr) {
        // Hidden now, so a ticker stops at once; deleted later, as this may run inside its handler.
        content_->removeEventFilter(this);
        content_->hide();
        content_->deleteLater();
    }
    content_ = makeContentWidget(view_->widgetContent(environment), environment.loop, x_, this);
    tooltip_.setLookup([this](Point point) { return contentTooltipAt(point); });
    // Without tracking, Qt sends moves only while a button is held, and the tooltip could not
    // follow the pointer.
    content_->setMouseTracking(true);
    content_->installEventFilter(this);
    // Set by hand, since the tile may keep its size and then no resizeEvent comes to do it.
    content_->setGeometry(rect());
    // A child added to a parent that is already visible stays hidden until shown.
    content_->show();
    // A new child starts on top of its siblings and would cover the highlight and the ring.
    overlay_->raise();
}

void DockWidgetHostWidget::resizeEvent(QResizeEvent* event) {
    // No layout manages the children; the null checks cover a resize before the constructor has
    // made them.
    if (content_ != nullptr) {
        content_->setGeometry(rect());
    }
    if (overlay_ != nullptr) {
        overlay_->setGeometry(rect());
    }
    QWidget::resizeEvent(event);
}

} // namespace korvane
