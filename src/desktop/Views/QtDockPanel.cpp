#include "Views/QtDockPanel.hpp"

#include "Foundation/Logger.hpp"
#include "Platform/Platform.hpp"
#include "Platform/ScreenSpace.hpp"
#include "Utilities/DockEdgeLayout.hpp"
#include "Views/CompositorWatcher.hpp"
#include "Views/DockBarWidget.hpp"
#include "Views/DockWindowHints.hpp"
#include "X11/X11Connection.hpp"
#include "X11/X11WindowTracker.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QVariantAnimation>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

// The frame keeper holds window geometries as Qt gives them (top-left origin, whole pixels), so
// they pass through core's rectangles unflipped and exactly.
Rect keptGeometry(const QRect& rect) {
    return Rect(rect.x(), rect.y(), rect.width(), rect.height());
}
QRect windowGeometry(const Rect& rect) {
    return QRect(static_cast<int>(rect.origin.x), static_cast<int>(rect.origin.y),
                 static_cast<int>(rect.size.width), static_cast<int>(rect.size.height));
}

QRect toQtRect(const Rect& rect) {
    return ScreenSpace::toQt(rect).toAlignedRect();
}

// Pixels a dock window's side may have. X keeps a window's sides and places in 16 bits (32,767),
// and Qt bounds a longer window's size and place to them one by one, which put a vertical dock
// longer than that wholly above its screen at a geometry korvane never asked for; Qt's raster
// painter draws nothing into a window as tall as X allows, and a pixel less it draws whole.
constexpr double maxWindowSide = 32766;

// The window for a dock laid out at `frame` on a display whose visible frame is `visible`: as
// long as X holds, about the middle of the part of the dock on the display, where the bar
// centres the middle of its rows.
QRect windowFor(const Rect& frame, const Rect& visible, double devicePixelRatio) {
    return windowGeometry(DockEdgeLayout::windowFrame(keptGeometry(toQtRect(frame)),
                                                      std::floor(maxWindowSide / devicePixelRatio),
                                                      keptGeometry(toQtRect(visible))));
}

double overlapArea(const Rect& a, const Rect& b) {
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > 0 && height > 0 ? width * height : 0;
}

// Sees the application's left-button events as the window system delivers them to a window,
// before any widget does, and lets every one through.
class LeftMouseMonitor final : public QObject {
public:
    LeftMouseMonitor(const QWidget& panel, DockPanel::LeftMouseHandler handler)
        : panel_(panel), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        // Only the delivery to the window: the same event then travels through the widgets.
        if (!receiver->isWindowType()) {
            return false;
        }
        const auto type = monitoredType(*event);
        if (type) {
            const auto& mouse = static_cast<const QMouseEvent&>(*event);
            handler_({*type, receiver == panel_.windowHandle(), ScreenSpace::fromQt(mouse.globalPosition())});
        }
        return false;
    }

private:
    static std::optional<DockPanel::LeftMouseEvent::Type> monitoredType(const QEvent& event) {
        switch (event.type()) {
        case QEvent::MouseButtonPress: {
            const auto& mouse = static_cast<const QMouseEvent&>(event);
            return mouse.button() == Qt::LeftButton ? std::optional(DockPanel::LeftMouseEvent::Type::down)
                                                    : std::nullopt;
        }
        case QEvent::MouseButtonRelease: {
            const auto& mouse = static_cast<const QMouseEvent&>(event);
            return mouse.button() == Qt::LeftButton ? std::optional(DockPanel::LeftMouseEvent::Type::up)
                                                    : std::nullopt;
        }
        case QEvent::MouseMove: {
            const auto& mouse = static_cast<const QMouseEvent&>(event);
            return (mouse.buttons() & Qt::LeftButton)
                       ? std::optional(DockPanel::LeftMouseEvent::Type::dragged)
                       : std::nullopt;
        }
        default:
            return std::nullopt;
        }
    }

    const QWidget& panel_;
    DockPanel::LeftMouseHandler handler_;
};

} // namespace

QtDockPanel::QtDockPanel(const Rect& contentRect, CollectionBehavior behavior, Scheduler& loop,
                         X11Connection* x, X11WindowTracker* windows, CompositorWatcher* compositor)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , frame_(contentRect)
    , behavior_(behavior)
    , loop_(loop)
    , x_(x)
    , windows_(windows)
    , bar_(new DockBarWidget(this, loop, x))
    , animation_(new QVariantAnimation(this)) {
    // Translucent wherever a compositor may come and go: the visual is chosen at creation.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Korvane Dock"));
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyGeometry(value.toRect()); });
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    bar_->onRegionsChanged = [this] { applyRegions(); };
    if (x_ != nullptr) {
        winId(); // made now, so that its hints are set before the first show
    }
    if (compositor != nullptr) {
        opaque_ = !compositor->isRunning();
        compositorChanges_ = compositor->onChange([this](bool running) { setOpaque(!running); });
    }
    bar_->setOpaque(opaque_);
    applyGeometry(windowRect());
    if (windows_ != nullptr) {
        windowChanges_ = windows_->observe([this](const X11WindowTracker::Event&) { syncOverFullScreen(); });
    }
}

QtDockPanel::~QtDockPanel() = default;

void QtDockPanel::applyGeometry(const QRect& geometry) {
    frameKeeper_.requested(keptGeometry(geometry));
    placeWindow(geometry);
}

void QtDockPanel::placeWindow(const QRect& geometry) {
    setGeometry(geometry);
    bar_->setGeometry(rect());
}

void QtDockPanel::keepFrame() {
    const std::optional<QRect> reported = std::exchange(reportedGeometry_, std::nullopt);
    if (!reported || closed_ || !QWidget::isVisible()) {
        return;
    }
    if (const auto wanted = frameKeeper_.reported(keptGeometry(*reported))) {
        Logger::dock().notice("Another program moved or resized a dock window; putting it back.");
        placeWindow(windowGeometry(*wanted));
    }
}

void QtDockPanel::setFrame(const Rect& frame, bool display, bool animate) {
    // Every relayout of the pool sets the frame again; the bar draws its own changes, so an
    // unchanged frame needs no drawing.
    const bool changed = frame != frame_;
    frame_ = frame;
    animation_->stop();
    const QRect target = windowRect();
    if (animate && customAnimationDuration() > 0 && QWidget::isVisible()) {
        {
            // A stopped animation reports the value its new ends give at the time it stopped (the
            // end, after a finished move): heard, that would put the window at its target for a
            // frame before the move begins.
            const QSignalBlocker quiet(animation_);
            animation_->setDuration(static_cast<int>(std::lround(customAnimationDuration() * 1000)));
            animation_->setStartValue(geometry());
            animation_->setEndValue(target);
        }
        animation_->start();
    } else {
        applyGeometry(target);
    }
    if (display && changed) {
        bar_->update();
    }
    syncOverFullScreen(); // the dock may have moved to another screen
}

void QtDockPanel::orderFrontRegardless() {
    if (closed_) {
        return;
    }
    // Every relayout orders the dock front. Raising a dock nothing covers changes nothing on
    // screen, yet the window manager restacks and rewrites its stacking list for every raise,
    // which each X client watching windows then reads.
    const bool wasShown = QWidget::isVisible();
    show();
    // Over a full-screen window the dock is above every managed window already; raised, it would
    // also go over korvane's own menus and popovers.
    if (!wasShown || (!overFullScreen_ &&
                      (windows_ == nullptr || windows_->isCovered(static_cast<std::uint32_t>(winId()))))) {
        restack();
    }
}

void QtDockPanel::setLevel(int level) {
    const bool wasBeneath = isBeneathTopPanels();
    level_ = level;
    if (isBeneathTopPanels() != wasBeneath && QWidget::isVisible() && !overFullScreen_) {
        restack();
    }
}

void QtDockPanel::restack() {
    if (!isBeneathTopPanels() || windows_ == nullptr || !hints_) {
        raise();
        return;
    }
    // Beneath the lowest of them: front to back, the last one found.
    const auto own = static_cast<std::uint32_t>(winId());
    std::uint32_t lowest = 0;
    for (const WindowFacts* window : windows_->frontToBack()) {
        if (window->id != own && window->type == WindowFacts::Type::dock && window->topStrut > 0) {
            lowest = window->id;
        }
    }
    if (lowest == 0) {
        raise(); // nothing along the top to pass beneath
        return;
    }
    hints_->stackBelow(lowest);
}

void QtDockPanel::closePopovers() {
    bar_->closePopovers();
}

bool QtDockPanel::showsPopover() const {
    return bar_->showsPopover();
}

QRect QtDockPanel::windowRect() {
    // A hidden dock's frame lies just past its display: it keeps the display it was shown on, so
    // its window does not jump along its edge as it hides.
    if (const auto shownOn = screen()) {
        visibleFrame_ = shownOn->visibleFrame;
    }
    return windowFor(frame_, visibleFrame_.value_or(frame_), devicePixelRatioF());
}

std::optional<Screen> QtDockPanel::screen() const {
    std::optional<Screen> best;
    double bestArea = 0;
    for (const Screen& screen : Platform::current().screens().screens()) {
        const double area = overlapArea(frame_, screen.frame);
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

void QtDockPanel::orderOut() {
    animation_->stop();
    hide();
    syncOverFullScreen();
}

void QtDockPanel::close() {
    closed_ = true;
    animation_->stop();
    bar_->setView(nullptr);
    hide();
    syncOverFullScreen();
}

void QtDockPanel::setCollectionBehavior(CollectionBehavior behavior) {
    // Every relayout of the pool sets the behavior again. Asking the window manager for the same
    // desktop and states again would have it rewrite the dock window's properties, which every
    // X client watching windows then reads.
    if (behavior == behavior_) {
        return;
    }
    behavior_ = behavior;
    if (QWidget::isVisible()) {
        applyHints();
    }
    syncOverFullScreen();
}

void QtDockPanel::setRootView(std::shared_ptr<DorezOrozView> view) {
    bar_->setView(std::move(view));
}

Cancellable QtDockPanel::monitorLeftMouseEvents(LeftMouseHandler handler) {
    auto* monitor = new LeftMouseMonitor(*this, std::move(handler));
    QApplication::instance()->installEventFilter(monitor);
    QPointer<LeftMouseMonitor> guard(monitor);
    return Cancellable([guard] { delete guard.data(); });
}

bool QtDockPanel::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WinIdChange:
        adoptWindow(static_cast<xcb_window_t>(internalWinId()));
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The popovers beside the dock's rows go where the rows are now.
        bar_->followPopoverAnchors();
        // Korvane's own geometry changes come as sent events; the window system's reports, the
        // late ones of korvane's own requests among them, as spontaneous ones.
        if (event->spontaneous()) {
            if (!reportedGeometry_) {
                loop_.post([panel = QPointer<QtDockPanel>(this)] {
                    if (panel) {
                        panel->keepFrame();
                    }
                });
            }
            reportedGeometry_ = geometry();
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void QtDockPanel::closeEvent(QCloseEvent* event) {
    // The window system's close requests come from other clients (WM_DELETE_WINDOW): a dock is
    // closed by korvane alone. Korvane's own closing of its windows, as at quitting, is no
    // spontaneous event and goes through.
    if (event->spontaneous()) {
        Logger::dock().notice("Another program asked to close a dock window; it stays.");
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void QtDockPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Sent before the window is mapped: the window manager reads the hints at the map, and a
    // hidden window has lost its desktop and states.
    applyHints();
    applyRegions();
}

void QtDockPanel::adoptWindow(xcb_window_t window) {
    hints_.reset();
    lossWatch_.reset();
    heldClicks_.reset();
    reparents_ = {};
    inputRegion_.reset();
    // A new window starts in the window manager's hands.
    overFullScreen_ = false;
    remapping_ = false;
    desktopBeforeFullScreen_.reset();
    if (x_ == nullptr || window == XCB_WINDOW_NONE) {
        return; // off X11, or Qt dropped the window and has no new one yet
    }
    hints_ = std::make_unique<DockWindowHints>(*x_, window);
    lossWatch_ = std::make_unique<X11WindowLossWatch>(
        *x_, loop_, window, [this](X11WindowLossWatch::Loss loss) { recover(loss); });
    heldClicks_ = std::make_unique<X11HeldClickWatch>(
        *x_, loop_, window, [this](const X11HeldClickWatch::Click& click) { replayHeldClick(click); });
    // A compositor draws the window manager's frame, not the window inside it, and reads the
    // request for no shadow there.
    reparents_ = x_->subscribe(XCB_REPARENT_NOTIFY, [this, window](const xcb_generic_event_t& event) {
        const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        if (reparent.window == window && reparent.parent != x_->root() && hints_) {
            hints_->refuseCompositorShadow(reparent.parent);
        }
    });
}

void QtDockPanel::replayHeldClick(const X11HeldClickWatch::Click& click) {
    QWindow* window = windowHandle();
    if (window == nullptr || closed_) {
        return;
    }
    // X tells places in the window's device pixels, Qt's events in its own.
    const qreal ratio = window->devicePixelRatio();
    const auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
        const QPointF local = at / ratio;
        QMouseEvent event(type, local, window->mapToGlobal(local), Qt::LeftButton, buttons, click.modifiers);
        QCoreApplication::sendEvent(window, &event);
    };
    send(QEvent::MouseButtonPress, click.pressedAt, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, click.releasedAt, Qt::NoButton);
}

void QtDockPanel::recover(X11WindowLossWatch::Loss loss) {
    const bool ownWithdrawal = std::exchange(remapping_, false) && loss == X11WindowLossWatch::Loss::unmapped;
    // A dock hidden or closed on purpose shows again when it is asked to.
    if (closed_ || !QWidget::isVisible()) {
        return;
    }
    if (loss == X11WindowLossWatch::Loss::destroyed) {
        Logger::dock().notice("Another program destroyed a dock window; making it again.");
        recreateWindow();
        return;
    }
    if (!ownWithdrawal) {
        Logger::dock().notice("Another program unmapped a dock window; showing it again.");
    }
    hints_->mapAgain(desktop(), overFullScreen_);
    if (!overFullScreen_) {
        desktopBeforeFullScreen_.reset();
    }
}

void QtDockPanel::syncOverFullScreen() {
    const bool wanted = belongsOverFullScreen();
    if (wanted == overFullScreen_) {
        return;
    }
    if (wanted && !behavior_.contains(CollectionBehavior::canJoinAllSpaces)) {
        desktopBeforeFullScreen_ = windows_->window(static_cast<std::uint32_t>(winId()))->desktop;
    }
    overFullScreen_ = wanted;
    if (!hints_) {
        return;
    }
    if (!QWidget::isVisible()) {
        // Hidden: it shows again in the window manager's hands, as any dock shown anew.
        hints_->setOverrideRedirect(false);
        desktopBeforeFullScreen_.reset();
        return;
    }
    Logger::dock().info(wanted ? "A full-screen window shows on a dock's screen; keeping the dock over it."
                               : "No full-screen window shows on a dock's screen any more.");
    // The window manager's letting go of the window, which the loss watch tells, maps it again.
    if (!std::exchange(remapping_, true)) {
        hints_->withdraw();
    }
}

bool QtDockPanel::belongsOverFullScreen() const {
    if (closed_ || !QWidget::isVisible() || windows_ == nullptr || !hints_ ||
        !behavior_.contains(CollectionBehavior::fullScreenAuxiliary)) {
        return false;
    }
    // Taken over only once the window manager holds it, and shown over full-screen windows only on
    // the desktop it shows on.
    if (!overFullScreen_) {
        const WindowFacts* own = windows_->window(static_cast<std::uint32_t>(winId()));
        if (own == nullptr || !own->isOnDesktop(windows_->currentDesktop())) {
            return false;
        }
    } else if (desktopBeforeFullScreen_ && *desktopBeforeFullScreen_ != DockWindowHints::allDesktops &&
               *desktopBeforeFullScreen_ != windows_->currentDesktop()) {
        return false;
    }
    const QScreen* shownOn = QWidget::screen();
    if (shownOn == nullptr) {
        return false;
    }
    // The screen in the server's pixels, as the window manager reports frames: Qt keeps a screen's
    // top-left corner where the server has it and scales its size.
    const QRect geometry = shownOn->geometry();
    const QSizeF size = QSizeF(geometry.size()) * shownOn->devicePixelRatio();
    return windows_->hasFullScreenWindowOver(Rect(geometry.x(), geometry.y(), size.width(), size.height()));
}

std::uint32_t QtDockPanel::desktop() const {
    if (behavior_.contains(CollectionBehavior::canJoinAllSpaces)) {
        return DockWindowHints::allDesktops;
    }
    return desktopBeforeFullScreen_.value_or(hints_->currentDesktop());
}

void QtDockPanel::recreateWindow() {
    // Qt still holds the destroyed window: hidden and dropped, it makes a new one, which is
    // adopted as it comes and given the hints, the input shape and the mask at its show.
    hide();
    destroy();
    clearMask();
    drawnRegion_ = QRegion();
    show();
    raise();
}

void QtDockPanel::applyHints() {
    if (hints_) {
        hints_->apply(behavior_.contains(CollectionBehavior::canJoinAllSpaces), testAttribute(Qt::WA_Mapped));
    }
}

void QtDockPanel::applyRegions() {
    // X11 takes a shape's rectangles in 16-bit coordinates: what a dock lays out past its window (a
    // bar of more items than fit) would wrap around and leave the window with no input at all.
    const QRegion input = bar_->inputRegion() & rect();
    if (hints_ && input != inputRegion_) {
        inputRegion_ = input;
        const double ratio = devicePixelRatioF();
        std::vector<QRect> rectangles;
        for (const QRect& r : input) {
            rectangles.push_back(
                QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toAlignedRect());
        }
        hints_->setInputRegion(rectangles);
    }
    const QRegion drawn = isOpaque() ? bar_->drawnRegion() & rect() : QRegion();
    if (drawn != drawnRegion_) {
        drawnRegion_ = drawn;
        if (drawn.isEmpty()) {
            clearMask();
        } else {
            setMask(drawn);
        }
    }
}

void QtDockPanel::setOpaque(bool opaque) {
    opaque_ = opaque;
    bar_->setOpaque(opaque);
    applyRegions();
}

QtDockPanelFactory::QtDockPanelFactory(Scheduler& loop, X11Connection* x, X11WindowTracker* windows)
    : loop_(loop), x_(x), windows_(windows) {
    if (x_ != nullptr) {
        compositor_ = std::make_unique<CompositorWatcher>(*x_);
    }
}

QtDockPanelFactory::~QtDockPanelFactory() = default;

std::shared_ptr<DockPanel> QtDockPanelFactory::makePanel(const Rect& contentRect,
                                                         DockPanel::CollectionBehavior behavior) {
    // Deleted on a later turn of the loop: the controller may drop its panel from inside one of
    // the panel's own event handlers.
    return std::shared_ptr<QtDockPanel>(
        new QtDockPanel(contentRect, behavior, loop_, x_, windows_, compositor_.get()),
        [](QtDockPanel* panel) {
            panel->hide();
            panel->deleteLater();
        });
}

} // namespace korvane
