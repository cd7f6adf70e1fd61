#pragma once

#include "Views/CompositorWatcher.hpp"
#include "Views/PaintedElements.hpp"
#include "Views/WindowPreview/AltTabOverlayPanel.hpp"
#include "Views/WindowPreview/AltTabOverlayView.hpp"

#include <QTimer>
#include <QWidget>
#include <memory>

class QPushButton;

namespace korvane {

class X11Connection;

// The switcher's window on this desktop: a frameless top-level over the whole screen, above every
// managed window (the window manager does not place or decorate it, as with a menu), that draws
// the core view's layout and forwards clicks and the wheel to it. While shown it holds the keyboard
// grab, so the switcher's keys reach korvane whichever application has the focus; every way it
// goes (order out, close, destruction) gives the grab back.
//
// Its native window is made once, hidden, and hosts one opening's view at a time: making a
// top-level costs several round trips to the server, too slow for a key press.
//
// Assistive technologies see each cell as a button named by its window, valued by its application,
// selected while it is the switcher's choice.
class QtAltTabOverlayPanel final : public QWidget, public AltTabOverlayPanel, public PaintedElementSource {
public:
    // A translucent panel lets the screen show through its dimming; an opaque one paints the
    // dimming over grey. Without a compositor a translucent window only costs the server: it
    // blends every repaint of the whole screen itself.
    explicit QtAltTabOverlayPanel(bool translucent);
    ~QtAltTabOverlayPanel() override;

    bool isTranslucent() const { return translucent_; }

    // Covers `frame` (global space, bottom-left origin) with `view`, not yet shown.
    void host(const Rect& frame, std::shared_ptr<AltTabOverlayView> view);
    // Orders out and lets go of the hosted view.
    void release();

    void makeKeyAndOrderFront() override;
    void orderFrontRegardless() override;
    void orderOut() override;
    void close() override;
    bool isVisible() const override { return QWidget::isVisible(); }
    std::shared_ptr<AltTabOverlayView> rootView() const override { return view_; }

    // Whether the keyboard grab is held now.
    bool holdsKeyboard() const { return holdsKeyboard_; }

    std::vector<PaintedElement> paintedElements() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void show();
    void tryGrabKeyboard();
    void releaseKeyboard();
    void viewChanged();
    void placeNoticeButton(const AltTabOverlayView::Layout& layout);
    void paintCell(QPainter& painter, const AltTabWindowCell& cell) const;
    void scrollBy(double delta);

    std::shared_ptr<AltTabOverlayView> view_;
    bool translucent_;
    QPushButton* settingsButton_;
    QTimer grabRetry_;
    int grabAttempts_ = 0;
    bool holdsKeyboard_ = false;
    double scrollOffset_ = 0;
};

// Makes the switcher's panels on this desktop. Each opening gets a panel with its own view; the
// window under it is made ready beforehand and taken back when the opening ends.
class QtAltTabOverlayPanelFactory final : public AltTabOverlayPanelFactory {
public:
    // `x` is absent off X11 (offscreen).
    explicit QtAltTabOverlayPanelFactory(X11Connection* x);
    ~QtAltTabOverlayPanelFactory() override;

    std::shared_ptr<AltTabOverlayPanel> makePanel(const Rect& frame,
                                                  std::shared_ptr<AltTabOverlayView> view) override;

private:
    struct Spare;

    // Translucent when something composites, or off X11 where nothing says otherwise.
    bool wantsTranslucency() const { return compositor_ == nullptr || compositor_->isRunning(); }
    void prepareSpare();

    std::unique_ptr<CompositorWatcher> compositor_;
    std::shared_ptr<Spare> spare_;
    QObject context_; // ends the pending preparation with the factory
};

} // namespace korvane
