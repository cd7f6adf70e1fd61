#pragma once

#include "Foundation/SubscriberList.hpp"

#include <map>
#include <string>

namespace korvane {

// Named notifications without object or user info. Observers run synchronously, in registration
// order, on the posting turn of the main loop; the returned token removes the observer.
class NotificationCenter {
public:
    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    [[nodiscard]] Cancellable addObserver(std::string name, std::function<void()> block) {
        return observers_[std::move(name)].add(std::move(block));
    }
    void post(const std::string& name) const {
        if (const auto it = observers_.find(name); it != observers_.end()) {
            it->second.notify();
        }
    }
    std::size_t observerCount(const std::string& name) const {
        const auto it = observers_.find(name);
        return it == observers_.end() ? 0 : it->second.size();
    }

private:
    std::map<std::string, SubscriberList<>> observers_;
};

} // namespace korvane
