#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/SubscriberList.hpp"
#include "X11/X11SelectionOwnerWatch.hpp"

namespace korvane {

class X11Connection;

// Whether a compositing manager runs, followed through the owner of its `_NET_WM_CM_Sn`
// selection, so docks can be translucent exactly while something composites them.
class CompositorWatcher {
public:
    explicit CompositorWatcher(X11Connection& x);
    CompositorWatcher(const CompositorWatcher&) = delete;
    CompositorWatcher& operator=(const CompositorWatcher&) = delete;

    bool isRunning() const { return running_; }
    // Called with the new state after every change.
    [[nodiscard]] Cancellable onChange(SubscriberList<bool>::Handler handler) {
        return changes_.add(std::move(handler));
    }

private:
    SubscriberList<bool> changes_;
    X11SelectionOwnerWatch owner_;
    bool running_ = owner_.owner() != XCB_WINDOW_NONE;
};

} // namespace korvane
