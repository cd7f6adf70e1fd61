#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/SubscriberList.hpp"

namespace korvane {

class X11Connection;

// Whether a compositing manager runs, followed through the owner of its `_NET_WM_CM_Sn`
// selection (XFixes tells when a client takes or drops it), so docks can be translucent exactly
// while something composites them.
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
    void recheck();

    X11Connection& x_;
    bool running_ = false;
    SubscriberList<bool> changes_;
    Cancellable subscription_;
};

} // namespace korvane
