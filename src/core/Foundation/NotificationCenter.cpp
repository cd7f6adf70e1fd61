/*
 * Keeps the observers of all names in one list, in registration order, and runs those matching a
 * posted name synchronously on the caller's turn.
 */
#include "Foundation/NotificationCenter.hpp"

#include <algorithm>

namespace korvane {

Cancellable NotificationCenter::addObserver(std::string name, std::function<void()> block) {
    const std::uint64_t id = state_->nextId++;
    state_->observers.push_back(
        {id, std::move(name), std::make_shared<std::function<void()>>(std::move(block))});
    // Held weakly, so a token cancelled after the state is gone does nothing.
    std::weak_ptr<State> weak = state_;
    return Cancellable([weak, id] {
        if (auto state = weak.lock()) {
            std::erase_if(state->observers, [id](const Observer& o) { return o.id == id; });
        }
    });
}

void NotificationCenter::post(const std::string& name) {
    // Keeps the state alive should a block destroy the center mid-loop.
    auto state = state_;
    // Blocks may add or remove observers while this copy is walked; one added now first runs at
    // the next post.
    const auto snapshot = state->observers;
    for (const auto& observer : snapshot) {
        if (observer.name != name) {
            continue;
        }
        // If A's block cancels B, B is still in the copy but no longer in the live list, so it is
        // skipped.
        const bool stillObserving = std::any_of(state->observers.begin(), state->observers.end(),
                                                [&](const Observer& o) { return o.id == observer.id; });
        if (stillObserving) {
            (*observer.block)();
        }
    }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<std::size_t>(std::count_if(state_->observers.begin(), state_->observers.end(),
                                                  [&](const Observer& o) { return o.name == name; }));
}

} // namespace korvane
