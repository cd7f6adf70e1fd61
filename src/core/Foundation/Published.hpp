#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Scheduler.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korvane {

// An observable value. Every assignment is announced, equal or not; a new subscriber receives the
// current value first. Subscriptions end when their handle is cancelled or destroyed, and the
// handle may outlive the value safely.
template <class T> class Published {
public:
    using Handler = std::function<void(const T&)>;

    Published() = default;
    explicit Published(T value) : value_(std::move(value)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }

    void set(T value) {
        value_ = std::move(value);
        announce();
    }
    Published& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    // Delivers inside the assignment.
    [[nodiscard]] Cancellable sink(Handler handler) {
        handler(value_);
        return subscribe(std::move(handler));
    }

    // Delivers on the main run loop: each value is posted and handed over on a later turn, and a
    // value still queued when the handle goes away is never delivered.
    [[nodiscard]] Cancellable sink(Scheduler& loop, Handler handler) {
        auto alive = std::make_shared<bool>(true);
        auto shared = std::make_shared<Handler>(std::move(handler));
        Handler deliver = [&loop, alive, shared](const T& value) {
            loop.post([alive, shared, value] {
                if (*alive) {
                    (*shared)(value);
                }
            });
        };
        deliver(value_);
        Cancellable inner = subscribe(std::move(deliver));
        return Cancellable([alive, inner = std::make_shared<Cancellable>(std::move(inner))] {
            *alive = false;
            inner->cancel();
        });
    }

private:
    struct Subscriber {
        std::uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    struct State {
        std::vector<Subscriber> subscribers;
        std::uint64_t nextId = 1;
    };

    Cancellable subscribe(Handler handler) {
        const std::uint64_t id = state_->nextId++;
        state_->subscribers.push_back({id, std::make_shared<Handler>(std::move(handler))});
        std::weak_ptr<State> weak = state_;
        return Cancellable([weak, id] {
            if (auto state = weak.lock()) {
                std::erase_if(state->subscribers, [id](const Subscriber& s) { return s.id == id; });
            }
        });
    }

    void announce() {
        // A handler may subscribe or cancel while we deliver: work on a snapshot and skip anyone
        // who left in the meantime.
        auto state = state_;
        const auto snapshot = state->subscribers;
        for (const auto& subscriber : snapshot) {
            const bool stillSubscribed =
                std::any_of(state->subscribers.begin(), state->subscribers.end(),
                            [&](const Subscriber& s) { return s.id == subscriber.id; });
            if (stillSubscribed) {
                (*subscriber.handler)(value_);
            }
        }
    }

    T value_{};
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace korvane
