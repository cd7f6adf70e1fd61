#pragma once

#include "Foundation/Scheduler.hpp"

#include <memory>
#include <utility>

namespace korvane {

// Lets work that may outlive its owner (posted work, platform completions, observers) find out
// whether the owner is still there. The owner keeps the token as a member; the work it hands out
// holds the token only weakly and does nothing once the owner has gone.
template <class Owner> class LifetimeToken {
public:
    explicit LifetimeToken(Owner* owner) : owner_(std::make_shared<Owner*>(owner)) {}
    LifetimeToken(const LifetimeToken&) = delete;
    LifetimeToken& operator=(const LifetimeToken&) = delete;

    // `work(owner, args...)`, run only while the owner lives.
    template <class Work> auto guard(Work work) const {
        return [weak = std::weak_ptr<Owner*>(owner_), work = std::move(work)](auto&&... args) mutable {
            if (const auto owner = weak.lock()) {
                work(**owner, std::forward<decltype(args)>(args)...);
            }
        };
    }

    // A callback that ignores its arguments and runs `work(owner)` on a later turn of `loop`, after
    // the delivery that called it has returned, if the owner still lives then.
    template <class Work> auto guardLater(Scheduler& loop, Work work) const {
        return [&loop, guarded = guard(std::move(work))](auto&&...) { loop.post(guarded); };
    }

private:
    std::shared_ptr<Owner*> owner_;
};

} // namespace korvane
