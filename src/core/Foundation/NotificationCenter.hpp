#pragma once

#include "Foundation/Cancellable.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvane {

// Named notifications without object or user info. Observers run synchronously, in registration
// order, on the posting turn of the main loop; the returned token removes the observer.
class NotificationCenter {
public:
    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    [[nodiscard]] Cancellable addObserver(std::string name, std::function<void()> block);
    void post(const std::string& name);
    std::size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        std::uint64_t id;
        std::string name;
        std::shared_ptr<std::function<void()>> block;
    };
    struct State {
        std::vector<Observer> observers;
        std::uint64_t nextId = 1;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace korvane
