#include "Views/CompositorWatcher.hpp"

#include "X11/X11Connection.hpp"

#include <string>

namespace korvane {

CompositorWatcher::CompositorWatcher(X11Connection& x)
    : owner_(x, x.atom("_NET_WM_CM_S" + std::to_string(x.screenNumber())), [this](xcb_window_t owner) {
        // One compositing manager taking over from another changes nothing here.
        if ((owner != XCB_WINDOW_NONE) != running_) {
            running_ = !running_;
            changes_.notify(running_);
        }
    }) {}

} // namespace korvane
