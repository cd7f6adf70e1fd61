#pragma once

#include "Views/WindowPreview/AltTabOverlayPanel.hpp"
#include "Views/WindowPreview/AltTabOverlayView.hpp"

#include <QTimer>
#include <QWidget>
#include <memory>

class QPushButton;

namespace korvane {

class CompositorWatcher;
class X11Connection;

// The switcher's window on this desktop: a frameless top-level over the whole screen, above every
// managed window (the window manager does not place or decorate it, as with a menu), that draws
// the core view's layout and forwards clicks and the wheel to it. While shown it holds the keyboard
// grab, so the switcher's keys reach korvane whichever application has the focus; every way it
// goes (order out, close, destruction) gives the grab back.
class QtAltTabOverlayPanel final : public QWidget, public AltTabOverlayPanel {
public:
    // `compositor` is absent off X11; without a running compositor the dimming is painted opaque.
    QtAltTabOverlayPanel(const Rect& frame, std::shared_ptr<AltTabOverlayView> view,
                         CompositorWatcher* compositor);
    ~QtAltTabOverlayPanel() override;

    void makeKeyAndOrderFront() override;
    void orderFrontRegardless() override;
    void orderOut() override;
    void close() override;
    bool isVisible() const override { return QWidget::isVisible(); }
    std::shared_ptr<AltTabOverlayView> rootView() const override { return view_; }

    // Whether the keyboard grab is held now.
    bool holdsKeyboard() const { return holdsKeyboard_; }
    double scrollOffset() const { return scrollOffset_; }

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
    void paintCell(QPainter& painter, const AltTabOverlayView::Cell& cell) const;
    void scrollBy(double delta);

    std::shared_ptr<AltTabOverlayView> view_;
    CompositorWatcher* compositor_;
    QPushButton* settingsButton_;
    QTimer grabRetry_;
    int grabAttempts_ = 0;
    bool holdsKeyboard_ = false;
    double scrollOffset_ = 0;
};

// Makes the switcher's windows on this desktop.
class QtAltTabOverlayPanelFactory final : public AltTabOverlayPanelFactory {
public:
    // `x` is absent off X11 (offscreen).
    explicit QtAltTabOverlayPanelFactory(X11Connection* x);
    ~QtAltTabOverlayPanelFactory() override;

    std::shared_ptr<AltTabOverlayPanel> makePanel(const Rect& frame,
                                                  std::shared_ptr<AltTabOverlayView> view) override;

private:
    std::unique_ptr<CompositorWatcher> compositor_;
};

} // namespace korvane
