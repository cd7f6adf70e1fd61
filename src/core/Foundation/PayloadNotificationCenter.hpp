#pragma once

#include "Foundation/Cancellable.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvane {

// Named notifications that carry one value (the application a workspace notification is about).
// Observers run synchronously, in registration order; the token removes the observer.
template <class Payload> class PayloadNotificationCenter {
public:
    using Observer = std::function<void(const Payload&)>;

    [[nodiscard]] Cancellable addObserver(std::string name, Observer observer) {
        const std::uint64_t id = state_->nextId++;
        state_->entries.push_back({id, std::move(name), std::make_shared<Observer>(std::move(observer))});
        std::weak_ptr<State> weak = state_;
        return Cancellable([weak, id] {
            if (auto state = weak.lock()) {
                std::erase_if(state->entries, [id](const Entry& e) { return e.id == id; });
            }
        });
    }

    void post(const std::string& name, const Payload& payload) {
        auto state = state_;
        const auto snapshot = state->entries;
        for (const auto& entry : snapshot) {
            const bool stillObserving = std::any_of(state->entries.begin(), state->entries.end(),
                                                    [&](const Entry& e) { return e.id == entry.id; });
            if (entry.name == name && stillObserving) {
                (*entry.observer)(payload);
            }
        }
    }

    std::size_t observerCount() const { return state_->entries.size(); }

private:
    struct Entry {
        std::uint64_t id;
        std::string name;
        std::shared_ptr<Observer> observer;
    };
    struct State {
        std::vector<Entry> entries;
        std::uint64_t nextId = 1;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace korvane
