#pragma once

#include "Views/TransientPopover.hpp"

#include <QString>
#include <functional>

class QLabel;

namespace korvane {

// The help button's popover: the help text in the callout font, wrapped within its width, below
// the button. It closes as every transient popover does (a click elsewhere, Escape) and holds no
// grab of the pointer or the keyboard, so nothing else on the desktop waits for it. Like the other
// popovers it stays out of taskbars and pagers, where it would show as a window of its own.
class InfoTipPopover final : public TransientPopover {
public:
    // `x`: the X server, for the window manager's hints; none off X11.
    InfoTipPopover(const QString& text, QWidget* button, X11Connection* x);

    // Shows the popover below the button, centred on it and kept on its screen.
    void popUpBelowButton();
    // Called whenever the popover leaves the screen, whatever closed it.
    std::function<void()> onClosed;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* button_;
};

} // namespace korvane
