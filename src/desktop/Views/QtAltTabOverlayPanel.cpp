/*
 * Shows the window switcher: a frameless window that draws the layout of an AltTabOverlayView,
 * grabs the keyboard while it is up and passes clicks to the view. host gives it a frame and a
 * view and has to come before showing; release hides it and lets the view go. Painting, scrolling,
 * clicks and the accessible elements each ask the view for a layout at the window's present size,
 * and scrollOffset_ links that layout's content coordinates to the window's. The factory keeps one
 * such window ready, lends it out behind a shared pointer and takes it back when the last owner
 * lets go.
 */
#include "Views/QtAltTabOverlayPanel.hpp"

#include "Foundation/Logger.hpp"
#include "Platform/DesktopImages.hpp"
#include "Platform/Platform.hpp"
#include "Platform/ScreenSpace.hpp"
#include "Utilities/ProgressSpinner.hpp"
#include "Views/AccessibleFactory.hpp"
#include "Views/DockBackgroundPainter.hpp"
#include "Views/ProgressRingPainter.hpp"
#include "Views/SymbolGlyph.hpp"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

namespace korvane {
namespace {

// Another client may hold the keyboard for a moment (a menu closing, a window manager's own
// switcher finishing): look again this often, for this long, before giving up on keys.
constexpr int grabRetryMilliseconds = 20;
// The first try comes at once and the other 49 follow 20 ms apart, so it gives up after about one
// second.
constexpr int grabAttempts = 50;
// Text sizes of the text styles the switcher uses, in pixels.
constexpr double title2PixelSize = 22;
constexpr double calloutPixelSize = 15;
constexpr double captionPixelSize = 12;
constexpr double caption2PixelSize = 11;

QColor white(double opacity) {
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity));
}

QRectF qt(const Rect& rect) {
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

// Sizes are set in pixels, so the text fits line heights that are laid out in pixels too.
QFont textFont(double pixelSize, bool semibold = false) {
    QFont f;
    f.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    if (semibold) {
        f.setWeight(QFont::DemiBold);
    }
    return f;
}

} // namespace

// The window bypasses the window manager, which therefore gives it neither a frame nor the
// keyboard focus. That is why the panel grabs the keyboard itself.
QtAltTabOverlayPanel::QtAltTabOverlayPanel(bool translucent)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint)
    , translucent_(translucent)
    , settingsButton_(new QPushButton(QString::fromUtf8(AltTabOverlayView::openSystemSettingsTitle.data(),
                                                        AltTabOverlayView::openSystemSettingsTitle.size()),
                                      this)) {
    // Has to be set before winId() below creates the native window, since the window's visual is
    // chosen at that point.
    setAttribute(Qt::WA_TranslucentBackground, translucent_);
    installAccessibleFactory();
    setWindowTitle(QStringLiteral("Korvane Switcher"));
    // Stays hidden until placeNoticeButton finds a notice in the layout.
    settingsButton_->hide();
    QObject::connect(settingsButton_, &QPushButton::clicked, [this] {
        if (view_) {
            view_->openSystemSettings();
        }
    });
    grabRetry_.setInterval(grabRetryMilliseconds);
    QObject::connect(&grabRetry_, &QTimer::timeout, [this] { tryGrabKeyboard(); });
    (void)winId(); // the native window, made now rather than on the key press
    // The fonts the cells use, looked up now rather than on the first paint.
    for (const double size : {title2PixelSize, calloutPixelSize, captionPixelSize, caption2PixelSize}) {
        (void)QFontMetrics(textFont(size, true)).height();
        (void)QFontMetrics(textFont(size)).height();
    }
}

// Clears the view's callback, which holds a bare pointer to this panel and could otherwise be
// called after the panel is gone.
QtAltTabOverlayPanel::~QtAltTabOverlayPanel() {
    release();
}

// The view must not be null. Releasing first detaches any earlier view and hides the window, so a
// lent window never carries one opening's state into the next.
void QtAltTabOverlayPanel::host(const Rect& frame, std::shared_ptr<AltTabOverlayView> view) {
    release();
    view_ = std::move(view);
    view_->onChange = [this] { viewChanged(); };
    // Reset before the geometry is set, because a change of size runs scrollBy, which works from
    // this offset and the new view.
    scrollOffset_ = 0;
    // Rounds outwards to whole pixels, so a fractional frame is still covered entirely.
    setGeometry(ScreenSpace::toQt(frame).toAlignedRect());
}

// May run several times for one panel, from host, the factory's deleters and the destructor.
// Without a view it only hides what may be showing.
void QtAltTabOverlayPanel::release() {
    orderOut();
    if (view_) {
        // Others may still share the view, so dropping the pointer here would not be enough to
        // stop its calls.
        view_->onChange = nullptr;
        view_.reset();
    }
    settingsButton_->hide();
}

// Takes the place of QWidget::show for callers of this class. The grab comes after showing because
// tryGrabKeyboard turns away a window that is not visible, and each showing gets the full number
// of tries.
void QtAltTabOverlayPanel::show() {
    QWidget::show();
    raise();
    grabAttempts_ = 0;
    tryGrabKeyboard();
}

// Needs a view given by host. The view is told to appear only once the window is up;
// orderFrontRegardless shows the window without that call.
void QtAltTabOverlayPanel::makeKeyAndOrderFront() {
    show();
    view_->appear();
}

void QtAltTabOverlayPanel::orderFrontRegardless() {
    show();
}

// The keyboard is given back before the window disappears, so the grab never outlasts what the
// user sees.
void QtAltTabOverlayPanel::orderOut() {
    releaseKeyboard();
    hide();
}

void QtAltTabOverlayPanel::close() {
    orderOut();
    QWidget::close();
}

// Makes one try; called by show and then by each tick of the retry timer until it succeeds or
// gives up.
void QtAltTabOverlayPanel::tryGrabKeyboard() {
    QWindow* window = windowHandle();
    // Also ends the retries once the window has been hidden, so a late tick cannot take the
    // keyboard for a switcher nobody sees.
    if (holdsKeyboard_ || window == nullptr || !QWidget::isVisible()) {
        grabRetry_.stop();
        return;
    }
    holdsKeyboard_ = window->setKeyboardGrabEnabled(true);
    if (holdsKeyboard_) {
        grabRetry_.stop();
        return;
    }
    // Counts the failed try just made: the fiftieth logs the error and stops the timer. The
    // switcher stays up without the grab.
    if (++grabAttempts_ >= grabAttempts) {
        grabRetry_.stop();
        Logger::preview().error("AltTab overlay could not take the keyboard; Tab and Escape reach it only "
                                "through the Alt+Tab shortcut.");
        return;
    }
    grabRetry_.start();
}

// The timer is stopped even when no grab is held, as a pending retry could otherwise take the
// keyboard right after it was given back.
void QtAltTabOverlayPanel::releaseKeyboard() {
    grabRetry_.stop();
    if (!holdsKeyboard_) {
        return;
    }
    holdsKeyboard_ = false;
    if (QWindow* window = windowHandle()) {
        (void)window->setKeyboardGrabEnabled(false);
    }
}

void QtAltTabOverlayPanel::viewChanged() {
    update();
    paintedElementsChanged(this);
}

void QtAltTabOverlayPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A change of size changes how far the content can scroll; a step of zero just brings the
    // offset back into range.
    scrollBy(0);
}

void QtAltTabOverlayPanel::scrollBy(double delta) {
    if (!view_) {
        return;
    }
    const auto layout = view_->layout({static_cast<double>(width()), static_cast<double>(height())});
    // Content 1000 high in an area of 600 can scroll by 400. Content that fits would give a
    // negative limit, which the maximum turns into 0, and std::clamp needs an upper bound no lower
    // than its lower one.
    const double limit = std::max(0.0, layout.contentHeight - layout.scrollArea.size.height);
    scrollOffset_ = std::clamp(scrollOffset_ + delta, 0.0, limit);
    update();
}

void QtAltTabOverlayPanel::wheelEvent(QWheelEvent* event) {
    // One notch of 120 units scrolls by half a cell's height. Turning down reports a negative
    // delta, hence the sign.
    scrollBy(-event->angleDelta().y() / 120.0 * (AltTabOverlayView::cellHeight / 2));
}

// Chooses the cell under the press; a press beside the scroll area or between cells counts as one
// on the background.
void QtAltTabOverlayPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !view_) {
        return;
    }
    const auto layout = view_->layout({static_cast<double>(width()), static_cast<double>(height())});
    const QPointF at = event->position();
    const Rect& area = layout.scrollArea;
    // From window to content coordinates: a press at y 250, with the area starting at 100 and
    // scrolled by 60, lands at 250 - 100 + 60 = 210.
    const Point inContent{at.x() - area.origin.x, at.y() - area.origin.y + scrollOffset_};
    const auto view = view_; // choosing may release this panel
    if (const auto index =
            qt(area).contains(at) ? AltTabOverlayView::cellAt(layout, inContent) : std::nullopt) {
        view->chooseCell(*index);
    } else {
        view->clickBackground();
    }
}

// Runs from paintEvent, so the button follows the layout being painted. It sits at the row's right
// end, centred in its height: a button 30 high in a row of 40 that starts at 50 goes to 55.
void QtAltTabOverlayPanel::placeNoticeButton(const AltTabOverlayView::Layout& layout) {
    if (!layout.screenRecordingNotice) {
        settingsButton_->hide();
        return;
    }
    // Sized before its width is read, both here for the position and in paintEvent for the space
    // left to the text.
    settingsButton_->adjustSize();
    const Rect& row = *layout.screenRecordingNotice;
    settingsButton_->move(static_cast<int>(row.origin.x + row.size.width) - settingsButton_->width(),
                          static_cast<int>(row.origin.y + (row.size.height - settingsButton_->height()) / 2));
    settingsButton_->show();
}

void QtAltTabOverlayPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Through an opaque panel nothing behind shows: its dimming is drawn over a mid grey.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Source mode writes the colour with its alpha as it is, instead of blending it over what the
    // window held, so the dimming does not grow darker with each repaint.
    painter.fillRect(rect(), translucent_ ? QColor::fromRgbF(0, 0, 0, AltTabOverlayView::dimmingOpacity)
                                          : QColor::fromRgbF(0.26f, 0.26f, 0.26f));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!view_) {
        return;
    }

    const auto layout = view_->layout({static_cast<double>(width()), static_cast<double>(height())});
    // Comes before the notice is drawn, because the text's width depends on the button's.
    placeNoticeButton(layout);
    if (layout.showsNoWindowsText) {
        painter.setPen(Qt::white);
        painter.setFont(textFont(title2PixelSize));
        const auto text = AltTabOverlayView::noWindowsText;
        painter.drawText(rect(), Qt::AlignCenter,
                         QString::fromUtf8(text.data(), static_cast<int>(text.size())));
        // Neither notice text nor cells are drawn with this message; paintedElements stops at the
        // same point.
        return;
    }
    if (layout.screenRecordingNotice) {
        const QRectF row = qt(*layout.screenRecordingNotice);
        painter.setFont(textFont(calloutPixelSize));
        // The symbol is a square as high as one line of the notice's text.
        const double symbolWidth = painter.fontMetrics().height();
        painter.drawPixmap(QPointF(row.left(), row.center().y() - symbolWidth / 2),
                           symbolPixmap(AltTabOverlayView::noticeSymbol, symbolWidth, QColor(255, 149, 0),
                                        devicePixelRatioF()));
        painter.setPen(white(0.85));
        const auto text = AltTabOverlayView::screenRecordingNoticeText;
        // What the symbol, the button and a gap beside each leave over: a row of 600 with a symbol
        // of 20, a button of 150 and gaps of 10 gives 600 - 20 - 150 - 20 = 410.
        const QRectF textRect(row.left() + symbolWidth + AltTabOverlayView::noticeSpacing, row.top(),
                              row.width() - symbolWidth - settingsButton_->width() -
                                  2 * AltTabOverlayView::noticeSpacing,
                              row.height());
        painter.drawText(
            textRect, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(QString::fromUtf8(text.data(), static_cast<int>(text.size())),
                                             Qt::ElideRight, static_cast<int>(textRect.width())));
    }

    const QRectF area = qt(layout.scrollArea);
    painter.save();
    painter.setClipRect(area);
    // From here the painter works in content coordinates, so cells are drawn at their own frames.
    // The clip, set before the move, stays at the scroll area.
    painter.translate(area.left(), area.top() - scrollOffset_);
    // Only the spinners turn: the next frame repaints just them.
    QRegion spinners;
    const QRect damaged = event->rect();
    for (const auto& cell : layout.cells) {
        const QRect onScreen =
            qt(cell.frame).translated(area.left(), area.top() - scrollOffset_).toAlignedRect();
        // Both tests are made in window coordinates: the cell has to touch the part being
        // repainted and lie at least partly in the scroll area.
        if (!onScreen.intersects(damaged) || !qt(layout.scrollArea).intersects(onScreen)) {
            continue; // built only when scrolled into view
        }
        if (cell.content == AltTabOverlayView::ThumbnailContent::progress) {
            spinners +=
                qt(cell.thumbnailArea).translated(area.left(), area.top() - scrollOffset_).toAlignedRect();
        }
        paintCell(painter, cell);
    }
    // Drops the clip and the scroll shift, as the scroll bar below is placed in window
    // coordinates.
    painter.restore();

    // The bar shows the visible share of the content. With content 1000 high in an area of 400 it
    // is 160 high, and at the largest offset, 600, it starts 240 down and ends exactly at the
    // area's bottom.
    if (layout.contentHeight > area.height()) {
        const double visible = area.height() / layout.contentHeight;
        const QRectF bar(area.right() - 8,
                         area.top() + area.height() * (scrollOffset_ / layout.contentHeight), 4,
                         area.height() * visible);
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(0.4));
        painter.drawRoundedRect(bar, 2, 2);
    }
    // Each paint that drew a spinner asks for one more, so the turning ends by itself once no
    // spinner is painted. With the panel as context, the call is dropped if the panel is destroyed
    // meanwhile.
    if (!spinners.isEmpty()) {
        QTimer::singleShot(static_cast<int>(std::lround(ProgressSpinner::frameInterval * 1000)), this,
                           [this, spinners] { update(spinners); });
    }
}

// Expects a painter already moved to content coordinates, and a cell whose window is set, since
// its names are read from there. Selection changes the plate's fill and outline and the weight and
// brightness of the owner's name.
void QtAltTabOverlayPanel::paintCell(QPainter& painter, const AltTabWindowCell& cell) const {
    const QColor accent = palette().color(QPalette::Highlight);
    const QRectF area = qt(cell.thumbnailArea);
    QColor fill = accent;
    fill.setAlphaF(0.3f);
    const QPainterPath plate = DockBackgroundPainter::chromePath(
        area, RoundedRectangle{AltTabOverlayView::thumbnailAreaCornerRadius});
    painter.fillPath(plate, cell.isSelected ? fill : white(0.1));
    painter.setPen(QPen(cell.isSelected ? accent : white(0.2), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(plate);

    switch (cell.content) {
    case AltTabOverlayView::ThumbnailContent::image: {
        const auto* qtImage =
            cell.thumbnail ? dynamic_cast<const QtImage*>(cell.thumbnail->representation()) : nullptr;
        // An image of another representation, or one without a frame, leaves the plate bare.
        if (qtImage != nullptr && cell.imageFrame) {
            painter.save();
            const QRectF target = qt(*cell.imageFrame);
            // Intersecting keeps the scroll area's clip; replacing it would let a half-scrolled
            // thumbnail show outside the area.
            painter.setClipPath(DockBackgroundPainter::chromePath(
                                    target, RoundedRectangle{AltTabOverlayView::thumbnailCornerRadius}),
                                Qt::IntersectClip);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, qtImage->image());
            painter.restore();
        }
        break;
    }
    case AltTabOverlayView::ThumbnailContent::unavailable: {
        const double side = QFontMetricsF(textFont(title2PixelSize)).height();
        painter.drawPixmap(
            QPointF(area.center().x() - side / 2, area.center().y() - side / 2),
            symbolPixmap(AltTabOverlayView::unavailableSymbol, side, white(0.45), devicePixelRatioF()));
        break;
    }
    case AltTabOverlayView::ThumbnailContent::progress:
        paintProgressRing(painter, area.center(), Qt::white, Platform::current().scheduler().uptime());
        break;
    }

    const QRectF frame = qt(cell.frame);
    // The two text lines stack below the plate: gap, owner's name, gap, window title. Each is
    // shortened with the font it is drawn in, which is why the font is set before the metrics are
    // read.
    double y = area.bottom() + AltTabOverlayView::cellSpacing;
    const QFont owner = textFont(captionPixelSize, cell.isSelected);
    painter.setFont(owner);
    painter.setPen(cell.isSelected ? white(1) : white(0.8));
    const QRectF ownerLine(frame.left(), y, frame.width(), AltTabOverlayView::ownerLineHeight);
    painter.drawText(ownerLine, Qt::AlignHCenter | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(QString::fromStdString(cell.window->ownerName),
                                                      Qt::ElideRight, static_cast<int>(frame.width())));
    y += AltTabOverlayView::ownerLineHeight + AltTabOverlayView::cellSpacing;
    painter.setFont(textFont(caption2PixelSize));
    painter.setPen(white(0.5));
    const QRectF titleLine(frame.left(), y, frame.width(), AltTabOverlayView::titleLineHeight);
    painter.drawText(titleLine, Qt::AlignHCenter | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(QString::fromStdString(cell.window->title),
                                                      Qt::ElideRight, static_cast<int>(frame.width())));
}

// Follows the same branches as paintEvent, so what is read out matches what is drawn. Cells
// scrolled out of sight are listed as well, with frames beyond the scroll area. The settings
// button is left out, being a real child widget.
std::vector<PaintedElement> QtAltTabOverlayPanel::paintedElements() const {
    std::vector<PaintedElement> elements;
    if (!view_) {
        return elements;
    }
    const auto layout = view_->layout({static_cast<double>(width()), static_cast<double>(height())});
    if (layout.showsNoWindowsText) {
        const auto text = AltTabOverlayView::noWindowsText;
        elements.push_back(
            PaintedElement::text(rect(), QString::fromUtf8(text.data(), static_cast<int>(text.size()))));
        return elements;
    }
    if (layout.screenRecordingNotice) {
        const auto text = AltTabOverlayView::screenRecordingNoticeText;
        elements.push_back(
            PaintedElement::text(qt(*layout.screenRecordingNotice),
                                 QString::fromUtf8(text.data(), static_cast<int>(text.size()))));
    }
    const QRectF area = qt(layout.scrollArea);
    for (const auto& cell : layout.cells) {
        PaintedElement element;
        // Cells are laid out in content coordinates; the shift is the one the painter uses.
        element.frame = qt(cell.frame).translated(area.left(), area.top() - scrollOffset_);
        element.name = QString::fromStdString(AltTabOverlayView::accessibilityLabel(*cell.window));
        element.value = QString::fromStdString(cell.window->ownerName);
        element.selectable = true;
        element.selected = cell.isSelected;
        // Keeps only a weak hold on the view, so a press that arrives after the switcher has
        // closed does nothing.
        element.press = [view = std::weak_ptr(view_), index = cell.index] {
            if (const auto alive = view.lock()) {
                alive->chooseCell(index);
            }
        };
        elements.push_back(std::move(element));
    }
    return elements;
}

// The ready window and whether an opening holds it. Shared with the panels handed out, so a
// panel given back after the factory is gone still finds its window.
struct QtAltTabOverlayPanelFactory::Spare {
    // The window has no parent, so this struct is its only owner.
    explicit Spare(bool translucent) : window(new QtAltTabOverlayPanel(translucent)) {}
    // The last hold may be dropped from inside one of the window's own event handlers, so the
    // deletion waits for a later turn of the event loop.
    ~Spare() { window->deleteLater(); }
    Spare(const Spare&) = delete;
    Spare& operator=(const Spare&) = delete;

    QtAltTabOverlayPanel* window;
    bool lent = false;
};

QtAltTabOverlayPanelFactory::QtAltTabOverlayPanelFactory(X11Connection* x) {
    // Without an X11 connection there is no compositor to watch, and compositor_ stays empty.
    if (x != nullptr) {
        compositor_ = std::make_unique<CompositorWatcher>(*x);
    }
    // Made on the loop's first turn, once start-up is through, well before anyone presses a key.
    QMetaObject::invokeMethod(
        &context_, [this] { prepareSpare(); }, Qt::QueuedConnection);
}

QtAltTabOverlayPanelFactory::~QtAltTabOverlayPanelFactory() = default;

// Makes sure a spare exists and, if it is not lent, that its translucency still fits. A lent one
// is left alone even if it no longer fits; the next call after its return replaces it.
void QtAltTabOverlayPanelFactory::prepareSpare() {
    // A new window also when a compositor came or went since the last was made: its visual no
    // longer fits.
    if (!spare_ || (!spare_->lent && spare_->window->isTranslucent() != wantsTranslucency())) {
        spare_ = std::make_shared<Spare>(wantsTranslucency());
    }
}

std::shared_ptr<AltTabOverlayPanel>
QtAltTabOverlayPanelFactory::makePanel(const Rect& frame, std::shared_ptr<AltTabOverlayView> view) {
    // Checked again at each opening, as the queued first call may not have run yet or the
    // compositor may have changed since.
    prepareSpare();
    if (spare_->lent) {
        // Two openings at once: the second gets a window of its own, deleted on a later turn,
        // since a click on it may close the switcher from the window's own event handler.
        auto* panel = new QtAltTabOverlayPanel(wantsTranslucency());
        panel->host(frame, std::move(view));
        // Releasing at once hides the window and gives back the keyboard; only the deletion is put
        // off.
        return std::shared_ptr<QtAltTabOverlayPanel>(panel, [](QtAltTabOverlayPanel* panel) {
            panel->release();
            panel->deleteLater();
        });
    }
    // Marked before use, so another opening made while this panel is held takes the branch above.
    spare_->lent = true;
    spare_->window->host(frame, std::move(view));
    // This deleter returns the window instead of deleting it. Its copy of `spare` keeps the window
    // alive for as long as the panel is held, even if the factory goes first, and the window is
    // released before it is marked free for the next opening.
    return std::shared_ptr<QtAltTabOverlayPanel>(spare_->window,
                                                 [spare = spare_](QtAltTabOverlayPanel* panel) {
                                                     panel->release();
                                                     spare->lent = false;
                                                 });
}

} // namespace korvane
