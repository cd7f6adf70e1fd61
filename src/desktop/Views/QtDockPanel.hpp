#pragma once

#include "Foundation/Scheduler.hpp"
#include "Utilities/DockFrameKeeper.hpp"
#include "Views/DockPanel.hpp"
#include "X11/X11HeldClickWatch.hpp"
#include "X11/X11WindowLossWatch.hpp"

#include <QRegion>
#include <QWidget>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace korvane {

class CompositorWatcher;
class DockBarWidget;
class DockWindowHints;
class X11WindowTracker;

// A dock's window on this desktop: a frameless top-level that never takes the focus, stays above
// normal windows and is of the X11 dock type, on every desktop or the current one. A dock that
// stays over full-screen windows leaves the window manager, which stacks a focused full-screen
// window above every window it manages, while such a window shows on the dock's screen. Its input
// is shaped to the dock's content, so the shadow and the bands around it let clicks through; where
// no compositor blends it with what lies behind, it is also clipped to what it draws and painted
// opaque. No other client closes, moves or resizes it.
class QtDockPanel final : public QWidget, public DockPanel {
public:
    // `x`, `windows` and `compositor` are absent off X11 (offscreen), where only Qt's own window
    // exists.
    QtDockPanel(const Rect& contentRect, CollectionBehavior behavior, Scheduler& loop, X11Connection* x,
                X11WindowTracker* windows, CompositorWatcher* compositor);
    ~QtDockPanel() override;

    // DockPanelWindow
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame, bool display, bool animate) override;
    void setLevel(int level) override;
    void orderFrontRegardless() override;
    void setCustomAnimationDuration(double seconds) override { animationDuration_ = seconds; }
    std::optional<Screen> screen() const override;
    void closePopovers() override;
    bool showsPopover() const override;

    // DockPanel
    double customAnimationDuration() const override { return animationDuration_; }
    void orderOut() override;
    void close() override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void setCollectionBehavior(CollectionBehavior behavior) override;
    void setRootView(std::shared_ptr<DorezOrozView> view) override;
    [[nodiscard]] Cancellable monitorLeftMouseEvents(LeftMouseHandler handler) override;

    int level() const { return level_; }
    DockBarWidget& bar() { return *bar_; }
    // Whether the panel draws itself opaque and clipped (no compositor runs).
    bool isOpaque() const { return opaque_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The window for the dock's frame on the display that holds most of it.
    QRect windowRect();
    // Asks for the window at `geometry`, as korvane lays the dock out.
    void applyGeometry(const QRect& geometry);
    void placeWindow(const QRect& geometry);
    // Puts the window back where korvane laid it out when another client moved or resized it.
    void keepFrame();
    // Takes the X window Qt made for the panel, each time Qt makes one: its hints, its input region
    // and the watch that tells when another client takes it away. Qt makes a new window after the
    // old one was destroyed, and on some changes of the window's flags.
    void adoptWindow(xcb_window_t window);
    // Shows the window again once another client, or korvane to change how it is stacked, took it
    // away while the dock is to be seen.
    void recover(X11WindowLossWatch::Loss loss);
    // Hands the window a click the window manager held back from it as the press and release the
    // user made, so the dock answers it as any other click (an Alt-click removes an item).
    void replayHeldClick(const X11HeldClickWatch::Click& click);
    // Takes the window out of the window manager's hands while a full-screen window shows on its
    // screen and the dock is to stay over it, and gives it back afterwards: the window is withdrawn
    // and mapped again in the other way once the window manager has let it go.
    void syncOverFullScreen();
    bool belongsOverFullScreen() const;
    // Beneath its normal level the dock passes beneath the panels along the top of the screen
    // (dock windows that keep a strut there), as under a menu bar; at its level it is above them.
    bool isBeneathTopPanels() const { return level_ < DockPanel::level; }
    // Brings the dock up as its level has it: just beneath the top panels, or to the front.
    void restack();
    // The desktop the managed window shows on.
    std::uint32_t desktop() const;
    void recreateWindow();
    void applyHints();
    void applyRegions();
    void setOpaque(bool opaque);

    Rect frame_;
    // The visible frame of the display the dock was last laid out on.
    std::optional<Rect> visibleFrame_;
    CollectionBehavior behavior_;
    int level_ = DockPanel::level;
    double animationDuration_ = DockPanel::initialAnimationDuration;
    bool closed_ = false;
    bool opaque_ = false;
    Scheduler& loop_;
    X11Connection* x_;
    X11WindowTracker* windows_;
    std::unique_ptr<DockWindowHints> hints_;
    std::unique_ptr<X11WindowLossWatch> lossWatch_;
    std::unique_ptr<X11HeldClickWatch> heldClicks_;
    // Each frame the window manager puts round the window.
    Cancellable reparents_;
    DockBarWidget* bar_;
    QVariantAnimation* animation_;
    // What the window's input shape was last set to; none for a window not shaped yet.
    std::optional<QRegion> inputRegion_;
    QRegion drawnRegion_;
    DockFrameKeeper frameKeeper_;
    // The geometry the window system last reported for the window, until `keepFrame()` looks at
    // it: a move and a resize come as two reports of one change.
    std::optional<QRect> reportedGeometry_;
    Cancellable compositorChanges_;
    Cancellable windowChanges_;
    // The window is (or is being made) override-redirect over a full-screen window.
    bool overFullScreen_ = false;
    // Korvane withdrew the window to map it again in another way.
    bool remapping_ = false;
    // The desktop a dock of one desktop was on when it left the window manager's hands.
    std::optional<std::uint32_t> desktopBeforeFullScreen_;
};

// Makes the panels of this desktop.
class QtDockPanelFactory final : public DockPanelFactory {
public:
    QtDockPanelFactory(Scheduler& loop, X11Connection* x, X11WindowTracker* windows);
    ~QtDockPanelFactory() override;

    std::shared_ptr<DockPanel> makePanel(const Rect& contentRect,
                                         DockPanel::CollectionBehavior behavior) override;

private:
    Scheduler& loop_;
    X11Connection* x_;
    X11WindowTracker* windows_;
    std::unique_ptr<CompositorWatcher> compositor_;
};

} // namespace korvane
