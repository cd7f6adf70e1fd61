/*
 * Paints a popover of window previews from the layout its view works out, and hands the pointer's
 * doings back to that view. setView subscribes to the view, and each change it announces runs
 * through viewChanged, which replays the resting pointer, asks for a repaint and tells assistive
 * technologies. paintEvent then fetches a fresh layout for the current scroll offset, steps the
 * hover easing, draws panel, banner and content in that order, and keeps the layout in painted_
 * for the next press. The frame timer only asks for repaints; painting itself decides whether it
 * goes on running.
 */
#include "Views/PreviewPopoverWidget.hpp"

#include "Platform/DesktopImages.hpp"
#include "Platform/Platform.hpp"
#include "Utilities/DockPreviewLayout.hpp"
#include "Utilities/ProgressSpinner.hpp"
#include "Views/AccessibleFactory.hpp"
#include "Views/DockBackgroundPainter.hpp"
#include "Views/ProgressRingPainter.hpp"
#include "Views/SymbolGlyph.hpp"
#include "Views/WindowPreview/PreviewPopoverView.hpp"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

QRectF toQt(const Rect& rect) {
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

// The opacity replaces the palette colour's own alpha, it does not scale it. Text, hairlines and
// faint fills all come from this one palette entry, so they turn with light and dark together.
QColor label(const QPalette& palette, double opacity) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// Gives nullptr where the representation is missing or is not a QtImage. The pointer leads into
// that representation, so it must not be kept longer than the representation lives.
const QImage* qtImage(const Image& image) {
    const auto* qt = dynamic_cast<const QtImage*>(image.representation());
    return qt != nullptr ? &qt->image() : nullptr;
}

// Stretches the image to fill the target; a missing or null image leaves the target as it was.
void drawImage(QPainter& painter, const QRectF& target, const Image& image) {
    if (const QImage* source = qtImage(image); source != nullptr && !source->isNull()) {
        painter.drawImage(target, *source);
    }
}

// Drawn at `target`, cut to the area.
void drawCut(QPainter& painter, const QRectF& area, const QRectF& target, const QImage& image) {
    painter.save();
    // Intersecting keeps the rounded clip that paintCard has set. Replacing it would let the
    // thumbnail spill over the card's round corners.
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

// The clock for hover easing and progress rings. paintEvent reads it once and passes it on, so
// everything in one frame stands at the same moment.
double uptime() {
    return Platform::current().scheduler().uptime();
}

// Mixes each channel in a straight line, alpha included: share 0 gives `from`, 1 gives `to`. From
// alpha 0.12 to alpha 1, a share of 0.5 gives 0.12 + 0.88 * 0.5 = 0.56.
QColor mixed(const QColor& from, const QColor& to, double share) {
    const auto mix = [share](float a, float b) { return static_cast<float>(a + (b - a) * share); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

QPainterPath continuous(const QRectF& rect, double radius) {
    return DockBackgroundPainter::chromePath(rect, RoundedRectangle{radius});
}

// The banner's message: the callout size, a little smaller than the popover's text.
QFont bannerFont(const QFont& base) {
    // Both measuring the message in setView and drawing it in paintBanner go through this font. If
    // only one of them changed, the text would no longer fit the frame laid out for it. A 10-point
    // base gives 9 points.
    QFont small = base;
    small.setPointSizeF(base.pointSizeF() * 0.9);
    return small;
}

} // namespace

PreviewPopoverWidget::PreviewPopoverWidget(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory();
    // Without tracking, Qt reports moves only while a button is held, and hovering over cards
    // would go unnoticed.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // The panel never becomes the active window, where Qt would otherwise keep tooltips back.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // The interval is given in seconds and the timer wants whole milliseconds.
    frames_.setInterval(static_cast<int>(std::lround(ProgressSpinner::frameInterval * 1000)));
    connect(&frames_, &QTimer::timeout, this, [this] { update(); });
}

// The pointer is replayed first, so a card that has just come or moved under a resting pointer is
// already judged by the new content when the repaint comes.
void PreviewPopoverWidget::viewChanged() {
    if (pointer_) {
        pointerAt(*pointer_);
    }
    update();
    paintedElementsChanged(this);
}

// The point is kept even while there is no view: a view set later receives it through viewChanged.
void PreviewPopoverWidget::pointerAt(QPointF point) {
    pointer_ = point;
    if (view_) {
        view_->pointerMoved({point.x(), point.y()}, scrollOffset_);
    }
}

// Swaps the view, or clears it with nullptr. The old subscription is cancelled first, so the
// outgoing view can no longer call in during the change. A new view on the same model keeps the
// scroll offset and the hover levels, so the strip neither jumps back nor fades anew; another
// model starts both afresh.
void PreviewPopoverWidget::setView(std::shared_ptr<PreviewPopoverView> view) {
    observation_.cancel();
    const bool sameModel = view_ && view && view_->model() == view->model();
    view_ = std::move(view);
    // The last painted layout belongs to the outgoing view. Until the next paint, a press falls
    // back to a layout fetched from the new one.
    painted_.reset();
    if (!sameModel) {
        scrollOffset_ = 0;
        hover_.clear();
    }
    if (view_) {
        // Lends the view this widget's font metrics: the height of the message wrapped to `width`.
        // The rectangle's height of 10'000 merely leaves room for the lines to wrap.
        view_->measureText = [this](const std::string& text, double width) {
            return static_cast<double>(QFontMetrics(bannerFont(font()))
                                           .boundingRect(QRect(0, 0, static_cast<int>(width), 10'000),
                                                         Qt::TextWordWrap, QString::fromStdString(text))
                                           .height());
        };
        observation_ = view_->observe([this] { viewChanged(); });
        // An offset kept from the previous view may lie beyond the new strip's end: 300 kept with
        // a maximum of 120 becomes 120.
        scrollOffset_ = std::clamp(scrollOffset_, 0.0, view_->maxScrollOffset());
    }
    // Also runs without a view, so the old panel is wiped and its elements are withdrawn.
    viewChanged();
}

void PreviewPopoverWidget::setReduceTransparency(bool reduce) {
    reduceTransparency_ = reduce;
    update();
}

QRegion PreviewPopoverWidget::drawnRegion() const {
    if (!view_) {
        return {};
    }
    return DockBackgroundPainter::chromeRegion(QRectF(0, 0, view_->size().width, view_->size().height),
                                               PreviewPopoverView::panelShape());
}

// Draws from a layout fetched anew each time, so nothing cached can lag behind the view.
void PreviewPopoverWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    if (reduceTransparency_) {
        // Under the window's cut edge, so its pixels there are the panel's, not black.
        painter.fillRect(rect(), colors.color(QPalette::Window));
    }
    if (!view_) {
        // With nothing to draw, nothing can move, and a timer left running would repaint an empty
        // widget over and over.
        frames_.stop();
        return;
    }
    const double now = uptime();
    PreviewPopoverLayout layout = view_->layout(scrollOffset_);
    // Has to come before the drawing, since paintCard reads the hover levels this step brings up
    // to date.
    stepAnimations(layout, now);
    panelSurface(painter, QRectF(0, 0, layout.size.width, layout.size.height));
    if (layout.banner) {
        paintBanner(painter, *layout.banner);
    }
    switch (layout.content) {
    case PreviewPopoverLayout::Content::cards:
        previewStrip(painter, layout, event->rect(), now);
        break;
    case PreviewPopoverLayout::Content::empty:
        emptyState(painter, layout);
        break;
    case PreviewPopoverLayout::Content::loading:
        loadingState(painter, toQt(layout.stateFrame), now);
        break;
    }
    // Stored last, once the drawing no longer needs it. mousePressEvent tests against this copy.
    painted_ = std::move(layout);
}

void PreviewPopoverWidget::panelSurface(QPainter& painter, const QRectF& bounds) const {
    const RoundedRectangle shape = PreviewPopoverView::panelShape();
    const QPainterPath panel = DockBackgroundPainter::chromePath(bounds, shape);
    if (!reduceTransparency_) {
        // Behind the translucent surface and cut with it to the panel's shape. On an opaque
        // surface it would not show.
        painter.save();
        painter.setClipPath(panel, Qt::IntersectClip);
        DockBackgroundPainter::paintShadow(painter, bounds, shape, PreviewPopoverView::panelShadow);
        painter.restore();
    }
    // The window colour: opaque where transparency is reduced, else as translucent as the docks
    // draw their material (there is no blur here).
    QColor surface = palette().color(QPalette::Window);
    surface.setAlphaF(static_cast<float>(reduceTransparency_ ? 1 : PreviewPopoverView::materialOpacity()));
    painter.fillPath(panel, surface);
    panelHairline(painter, bounds);
}

void PreviewPopoverWidget::panelHairline(QPainter& painter, const QRectF& bounds) const {
    // Inside the panel's edge: its outline inset by half the line's width.
    const double hairline = PreviewPopoverView::hairlineWidth;
    painter.save();
    painter.setPen(QPen(label(palette(), PreviewPopoverView::hairlineOpacity), hairline, Qt::SolidLine,
                        Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks by the same half width, so the line's curve stays parallel to the panel's
    // edge: with a line of 1 and a corner of 12, the inset is 0.5 and the radius 11.5.
    painter.drawPath(continuous(bounds.adjusted(hairline / 2, hairline / 2, -hairline / 2, -hairline / 2),
                                PreviewPopoverView::panelShape().cornerRadius - hairline / 2));
    painter.restore();
}

void PreviewPopoverWidget::previewStrip(QPainter& painter, const PreviewPopoverLayout& layout,
                                        const QRect& exposed, double now) const {
    painter.save();
    // Keeps cards that are partly scrolled out from being drawn over the rest of the panel.
    painter.setClipRect(toQt(layout.contentArea));
    // The view returns indices into layout.cards, so cards outside the exposed rectangle cost no
    // drawing.
    for (const std::size_t card : PreviewPopoverView::cardsShownIn(
             layout, Rect(exposed.x(), exposed.y(), exposed.width(), exposed.height()))) {
        paintCard(painter, layout.cards[card], now);
    }
    painter.restore();
}

// Builds a new map from the cards in this layout and carries over the level of each one already
// known. Cards that have gone drop out by not being copied, so the map cannot grow over time. The
// result also decides whether the frame timer runs.
void PreviewPopoverWidget::stepAnimations(const PreviewPopoverLayout& layout, double now) {
    bool moving = layout.content == PreviewPopoverLayout::Content::loading;
    std::map<std::string, EasedValue> levels;
    for (const auto& card : layout.cards) {
        auto found = hover_.find(card.id);
        EasedValue level = found != hover_.end() ? found->second : EasedValue();
        level.setTarget(card.isHovered ? 1 : 0, now, card.hoverEase());
        levels.emplace(card.id, level);
    }
    // Only what shows asks for frames: a card scrolled away turns no progress ring.
    for (const std::size_t index : PreviewPopoverView::cardsShownIn(layout, layout.contentArea)) {
        const auto& card = layout.cards[index];
        // A card without a thumbnail shows a turning ring and therefore counts as moving. The
        // lookup cannot fail, as the loop above put in a level for each card.
        moving = moving || levels.at(card.id).isMoving(now) || !card.thumbnail;
    }
    hover_ = std::move(levels);
    // Starting an active timer would begin its interval again, and repaints caused by the pointer
    // could keep pushing the next frame back.
    if (moving && !frames_.isActive()) {
        frames_.start();
    } else if (!moving) {
        frames_.stop();
    }
}

void PreviewPopoverWidget::paintBanner(QPainter& painter, const PreviewPermissionBanner& banner) const {
    painter.save();
    const QRectF symbolFrame = toQt(banner.symbolFrame);
    // The symbol is a square as large as the frame's shorter side, centred in it: a frame of 20 by
    // 16 gives a side of 16, moved in by 2 from the left.
    const double symbolSide = std::min(symbolFrame.width(), symbolFrame.height());
    painter.drawPixmap(
        QPointF(symbolFrame.center().x() - symbolSide / 2, symbolFrame.center().y() - symbolSide / 2),
        symbolPixmap(PreviewPermissionBanner::symbolName, symbolSide, QColor(255, 149, 0),
                     devicePixelRatioF()));
    painter.setPen(label(palette(), 0.6));
    painter.setFont(bannerFont(font()));
    painter.drawText(toQt(banner.messageFrame), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     QString::fromStdString(banner.message));
    const QRectF button = toQt(banner.buttonFrame);
    const QPainterPath shape = continuous(button, 5);
    // A prominent button is a plain accent fill; any other gets the button colour and a faint
    // outline.
    if (banner.isButtonProminent) {
        painter.fillPath(shape, palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::HighlightedText));
    } else {
        painter.fillPath(shape, palette().color(QPalette::Button));
        painter.setPen(QPen(label(palette(), 0.25), 1));
        painter.drawPath(shape);
        // The outline's pen would otherwise also colour the title.
        painter.setPen(palette().color(QPalette::ButtonText));
    }
    painter.drawText(button, Qt::AlignCenter, QString::fromStdString(banner.buttonTitle));
    painter.restore();
}

// Draws the card's content inside a clip of the card's shape, in layers from the title bar to the
// thumbnail, then the ring once that clip is lifted.
void PreviewPopoverWidget::paintCard(QPainter& painter, const WindowPreviewCard& card, double now) const {
    const QPalette& colors = palette();
    const QRectF frame = toQt(card.frame);
    const auto found = hover_.find(card.id);
    // A card with no stored level is drawn as not hovered.
    const auto look = PreviewPopoverView::hoverLook(found != hover_.end() ? found->second.value(now) : 0);
    const QPainterPath shape = DockBackgroundPainter::chromePath(frame, WindowPreviewCard::shape());
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillRect(toQt(card.titleBar), label(colors, 0.07));
    drawImage(painter, toQt(card.iconFrame), card.appIcon);
    painter.setPen(label(colors, 1));
    const QRectF titleFrame = toQt(card.titleFrame);
    // Measured with the widget's font, which is also what the painter starts out with, so the
    // shortened title fits its frame.
    const QString title = fontMetrics().elidedText(QString::fromStdString(card.title), Qt::ElideRight,
                                                   static_cast<int>(titleFrame.width()));
    painter.drawText(titleFrame, Qt::AlignVCenter | Qt::AlignLeft, title);
    const QRectF close = toQt(card.closeButton);
    painter.setPen(Qt::NoPen);
    painter.setBrush(label(colors, look.closeFillOpacity));
    painter.drawEllipse(close);
    painter.setPen(QPen(label(colors, 0.6), 1.5));
    const QPointF c = close.center();
    // Two diagonals reaching 3 pixels to each side of the middle: around (100, 20) the first runs
    // from (97, 17) to (103, 23).
    painter.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
    painter.drawLine(c + QPointF(-3, 3), c + QPointF(3, -3));
    const QRectF thumbnailArea = toQt(card.thumbnailArea);
    painter.fillRect(thumbnailArea, label(colors, 0.04));
    // A thumbnail not yet there, one with another kind of representation and a null image all end
    // in the progress ring.
    const QImage* thumbnail = card.thumbnail ? qtImage(*card.thumbnail) : nullptr;
    if (thumbnail != nullptr && !thumbnail->isNull()) {
        // The thumbnail's frame may be larger than its area, so the picture is cut rather than
        // squeezed.
        drawCut(painter, thumbnailArea, toQt(card.thumbnailFrame), *thumbnail);
    } else {
        paintProgressRing(painter, thumbnailArea.center(), label(colors, 0.45), now);
    }
    painter.restore();
    // Drawn after the restore, so the card's clip does not trim the ring's smoothed outer edge.
    selectionRing(painter, frame, look);
}

void PreviewPopoverWidget::selectionRing(QPainter& painter, const QRectF& frame,
                                         const PreviewPopoverView::HoverLook& look) const {
    // Inside the card's edge: the outline inset by half the ring's width.
    const double ring = look.ringWidth;
    const QPalette& colors = palette();
    // At share 0 the ring is a faint tint of the text colour, at 1 the full accent. Pen and brush
    // stay changed afterwards: paintCard sets its own before it draws with them, and previewStrip
    // restores the painter after the last card.
    painter.setPen(QPen(mixed(label(colors, 0.12), colors.color(QPalette::Highlight), look.ringAccentShare),
                        ring, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // A ring 3 wide is inset by 1.5 and its corner radius reduced by 1.5, so its outer side
    // follows the card's edge.
    painter.drawPath(continuous(frame.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2),
                                WindowPreviewCard::shape().cornerRadius - ring / 2));
}

void PreviewPopoverWidget::loadingState(QPainter& painter, const QRectF& frame, double now) const {
    paintProgressRing(painter, frame.center(), label(palette(), 0.45), now);
}

void PreviewPopoverWidget::emptyState(QPainter& painter, const PreviewPopoverLayout& layout) const {
    const QRectF frame = toQt(layout.stateFrame);
    const double icon = PreviewPopoverView::emptyIconSize;
    const double textHeight = fontMetrics().height();
    // Centres icon, gap and one line of text as a single block. With an icon of 40 and text 16
    // high the block is 64, so the icon starts 32 above the middle and the text 48 below the
    // icon's top.
    const double top = frame.center().y() - (icon + 8 + textHeight) / 2;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawImage(painter, QRectF(frame.center().x() - icon / 2, top, icon, icon), layout.appIcon);
    painter.setPen(label(palette(), 0.6));
    painter.drawText(QRectF(frame.left(), top + icon + 8, frame.width(), textHeight), Qt::AlignCenter,
                     QString::fromStdString(layout.emptyText));
}

// Takes over tooltip requests only; other events, and tooltips while there is no view, go the
// usual way through QWidget.
bool PreviewPopoverWidget::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip || !view_) {
        return QWidget::event(event);
    }
    // The close buttons are drawn, not widgets: their tooltip comes from the card under the pointer.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QPointF at = help->pos();
    for (const auto& card : view_->layout(scrollOffset_).cards) {
        if (toQt(card.closeButton).contains(at)) {
            // Given the button's rectangle, Qt takes the tooltip away once the pointer leaves the
            // button, though it is still over the same widget.
            QToolTip::showText(help->globalPos(), QString::fromStdString(card.closeLabel), this,
                               toQt(card.closeButton).toAlignedRect());
            return true;
        }
    }
    // Away from the close buttons a tooltip still showing is removed. Ignoring the event tells Qt
    // that no tip was shown here.
    QToolTip::hideText();
    event->ignore();
    return true;
}

// Lists the banner, then the empty state, then the cards, all from a layout fetched now. A loading
// popover adds nothing for its ring.
std::vector<PaintedElement> PreviewPopoverWidget::paintedElements() const {
    std::vector<PaintedElement> elements;
    if (!view_) {
        return elements;
    }
    // Presses act as clicks on the element's middle, on the view as it is when pressed.
    const auto clickAt = [this](const Rect& frame) {
        // Holds the view weakly, so an element kept by an assistive technology after the view is
        // gone does nothing when pressed. The point and the scroll offset are those of the moment
        // the list was made; they belong together, since the frame was laid out for that offset.
        return [view = std::weak_ptr(view_), at = frame.center(), offset = scrollOffset_] {
            if (const auto alive = view.lock()) {
                alive->click(at, offset);
            }
        };
    };
    const PreviewPopoverLayout layout = view_->layout(scrollOffset_);
    if (layout.banner) {
        const auto& banner = *layout.banner;
        elements.push_back(
            PaintedElement::text(toQt(banner.messageFrame), QString::fromStdString(banner.message)));
        elements.push_back(PaintedElement::button(toQt(banner.buttonFrame),
                                                  QString::fromStdString(banner.buttonTitle),
                                                  clickAt(banner.buttonFrame)));
    }
    if (layout.content == PreviewPopoverLayout::Content::empty) {
        elements.push_back(PaintedElement::text(toQt(layout.stateFrame),
                                                QString::fromStdString(layout.emptyAccessibilityLabel)));
    }
    for (const auto& card : layout.cards) {
        // Pressing the card aims at the middle of its thumbnail area, while the close button is a
        // child element with a target of its own.
        PaintedElement element = PaintedElement::button(toQt(card.frame), QString::fromStdString(card.title),
                                                        clickAt(card.thumbnailArea));
        element.description = QString::fromStdString(card.accessibilityHint);
        element.value = QString::fromStdString(card.appName);
        element.children.push_back(PaintedElement::button(
            toQt(card.closeButton), QString::fromStdString(card.closeLabel), clickAt(card.closeButton)));
        elements.push_back(std::move(element));
    }
    return elements;
}

void PreviewPopoverWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Otherwise a popover shown again would hover whatever card lies at the old spot before the
    // pointer has come back.
    pointer_.reset();
    frames_.stop(); // the next paint starts them again
}

void PreviewPopoverWidget::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (view_) {
        view_->pointerEntered();
    }
    // A popover that opens beneath a pointer at rest sees no move.
    pointerAt(event->position());
}

void PreviewPopoverWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Forgotten before the view is told, so a change the view announces while handling the exit
    // does not replay the old point through viewChanged.
    pointer_.reset();
    if (view_) {
        view_->pointerExited();
    }
}

void PreviewPopoverWidget::mouseMoveEvent(QMouseEvent* event) {
    pointerAt(event->position());
}

void PreviewPopoverWidget::mousePressEvent(QMouseEvent* event) {
    if (!view_ || event->button() != Qt::LeftButton) {
        return;
    }
    // If the view has changed but not been painted yet, the press counts for what was on screen.
    // Only before the first paint of a view is a fresh layout used.
    view_->press(painted_ ? *painted_ : view_->layout(scrollOffset_),
                 {event->position().x(), event->position().y()});
}

void PreviewPopoverWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!view_ || event->button() != Qt::LeftButton) {
        return;
    }
    // The click may hide the popover and replace the view: keep this one alive while it acts.
    const auto view = view_;
    view->release({event->position().x(), event->position().y()}, scrollOffset_);
}

void PreviewPopoverWidget::wheelEvent(QWheelEvent* event) {
    if (!view_) {
        return;
    }
    const QPoint delta = event->angleDelta();
    // One wheel notch is 120 units and scrolls 60 pixels; turning down gives -120 and so moves the
    // offset forward by 60. Sideways movement counts only when there is no vertical one.
    const double step = -(delta.y() != 0 ? delta.y() : delta.x()) / 2.0;
    scrollOffset_ = std::clamp(scrollOffset_ + step, 0.0, view_->maxScrollOffset());
    // Must follow the new offset, which pointerAt passes on: the strip has moved under a pointer
    // that has not.
    pointerAt(event->position());
    update();
}

} // namespace korvane
