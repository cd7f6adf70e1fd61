#pragma once

#include "Foundation/Cancellable.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korvane {

// The subscribers of one announcement, in subscription order. A subscriber may subscribe or cancel
// while announcements are delivered: delivery works on a snapshot and skips whoever left in the
// meantime. Tokens may outlive the list safely.
template <class... Args> class SubscriberList {
public:
    using Handler = std::function<void(Args...)>;

    [[nodiscard]] Cancellable add(Handler handler) {
        const std::uint64_t id = state_->nextId++;
        state_->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
        std::weak_ptr<State> weak = state_;
        return Cancellable([weak, id] {
            if (auto state = weak.lock()) {
                std::erase_if(state->entries, [id](const Entry& e) { return e.id == id; });
            }
        });
    }

    void notify(Args... args) const {
        const auto state = state_;
        const auto snapshot = state->entries;
        for (const auto& entry : snapshot) {
            const bool stillSubscribed = std::any_of(state->entries.begin(), state->entries.end(),
                                                     [&](const Entry& e) { return e.id == entry.id; });
            if (stillSubscribed) {
                (*entry.handler)(args...);
            }
        }
    }

    std::size_t size() const { return state_->entries.size(); }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    struct State {
        std::vector<Entry> entries;
        std::uint64_t nextId = 1;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace korvane
