#pragma once

#include "Foundation/SubscriberList.hpp"

#include <map>
#include <string>

namespace korvane {

// Named notifications that carry one value (the application a workspace notification is about).
// Observers run synchronously, in registration order; the token removes the observer.
template <class Payload> class PayloadNotificationCenter {
public:
    using Observer = std::function<void(const Payload&)>;

    [[nodiscard]] Cancellable addObserver(std::string name, Observer observer) {
        return observers_[std::move(name)].add(std::move(observer));
    }

    void post(const std::string& name, const Payload& payload) const {
        if (const auto it = observers_.find(name); it != observers_.end()) {
            it->second.notify(payload);
        }
    }

private:
    std::map<std::string, SubscriberList<const Payload&>> observers_;
};

} // namespace korvane
