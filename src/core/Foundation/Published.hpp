#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Scheduler.hpp"
#include "Foundation/SubscriberList.hpp"

#include <functional>
#include <memory>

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

    // Delivers inside the assignment, but only values that differ from the one before: the value
    // current at subscription is not handed over, and an assignment of an equal value is skipped.
    [[nodiscard]] Cancellable sinkChanges(Handler handler) {
        auto last = std::make_shared<T>(value_);
        return subscribe([last, handler = std::move(handler)](const T& value) {
            if (value == *last) {
                return;
            }
            *last = value;
            handler(value);
        });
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
    Cancellable subscribe(Handler handler) { return subscribers_.add(std::move(handler)); }
    void announce() { subscribers_.notify(value_); }

    T value_{};
    SubscriberList<const T&> subscribers_;
};

} // namespace korvane
