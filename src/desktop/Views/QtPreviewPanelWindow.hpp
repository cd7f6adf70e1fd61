#pragma once

#include "Foundation/Cancellable.hpp"
#include "Views/WindowPreview/PreviewPanelWindow.hpp"

#include <QRegion>
#include <QWidget>
#include <memory>

class QPropertyAnimation;

namespace korvane {

class CompositorWatcher;
class PreviewPopoverWidget;
class X11Connection;

// The preview popover's window on this desktop: a frameless top-level that the window manager
// never handles (so it is on no desktop's list, in no taskbar or pager), mapped above every window,
// the docks and full-screen windows included. It never takes the focus and never activates
// korvane, so the first click on a card acts and the user's window stays active.
// While no compositor runs it is cut to the panel's rounded shape, as the docks are; while one
// runs, it is a popup to the compositor, which it asks for no shadow: it draws its own outline.
class QtPreviewPanelWindow final : public QWidget, public PreviewPanelWindow {
public:
    // Without an X connection (offscreen tests) the window manager's hints are left out.
    explicit QtPreviewPanelWindow(X11Connection* x);
    ~QtPreviewPanelWindow() override;

    void setContent(std::shared_ptr<PreviewPopoverView> content, Size size) override;
    void setFrame(const Rect& frame, bool display) override;
    Rect frame() const override { return frame_; }
    bool isVisible() const override { return QWidget::isVisible(); }
    void orderFrontRegardless() override;
    void orderOut() override;
    void setAlpha(double alpha) override;
    void animateAlpha(double alpha, double seconds, Curve curve) override;

    PreviewPopoverWidget& popover() const { return *popover_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A compositor came or went: the popover is painted and the window cut for the new state.
    void setOpaque(bool opaque);
    // Cuts the window to what the popover paints while no compositor runs; uncut otherwise.
    void applyShape();

    X11Connection* x_;
    std::unique_ptr<CompositorWatcher> compositor_;
    Cancellable compositorChanges_;
    bool opaque_ = false;
    // What the window is cut to; empty while uncut.
    QRegion shape_;
    PreviewPopoverWidget* popover_;
    QPropertyAnimation* fade_;
    Rect frame_;
};

} // namespace korvane
