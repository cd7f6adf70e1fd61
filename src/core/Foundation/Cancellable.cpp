/*
 * Runs a stored cancel function at most once.
 */
#include "Foundation/Cancellable.hpp"

namespace korvane {

Cancellable& Cancellable::operator=(Cancellable&& other) noexcept {
    if (this != &other) {
        cancel();
        cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
}

void Cancellable::cancel() {
    // Emptied before the call, so a nested cancel() finds nothing left to run.
    if (auto cancel = std::exchange(cancel_, nullptr)) {
        cancel();
    }
}

void Cancellable::store(std::vector<Cancellable>& set) && {
    set.push_back(std::move(*this));
}

} // namespace korvane
