#pragma once

#include "Foundation/Cancellable.hpp"
#include "Views/SettingsView.hpp"

#include <QPointer>
#include <QWidget>
#include <memory>

class QVBoxLayout;

namespace korvane {

class X11Connection;

// The settings window: the sidebar of sections beside the page of the selected one. Each page
// widget draws its core page and forwards edits to it; a new section gets a new page widget.
class SettingsWindow : public QWidget {
public:
    // `x`: the X server the window is on, for the window manager's hints of the popovers its
    // pages open; none off X11.
    SettingsWindow(std::shared_ptr<SettingsView> view, X11Connection* x);
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;
    // The page's widgets go before the models they draw.
    ~SettingsWindow() override;

    SettingsView& view() const { return *view_; }
    X11Connection* x11() const { return x_; }
    // The page on show, for tests and screenshots.
    QWidget* page() const { return page_; }

private:
    // The list of sections at the leading edge.
    QWidget* sidebar();
    // Shows the page of the selected section in the detail pane, in place of the one before.
    void detailContent();

    std::shared_ptr<SettingsView> view_;
    X11Connection* x_;
    QVBoxLayout* detail_;
    QPointer<QWidget> page_;
    Cancellable pageSubscription_;
};

} // namespace korvane
