#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace korvane {

// A subscription, timer or observer registration. Cancels when cancelled explicitly or when
// destroyed, so whoever holds it decides how long the registration lives.
class Cancellable {
public:
    Cancellable() = default;
    explicit Cancellable(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Cancellable(const Cancellable&) = delete;
    Cancellable& operator=(const Cancellable&) = delete;
    Cancellable(Cancellable&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Cancellable& operator=(Cancellable&& other) noexcept;
    ~Cancellable() { cancel(); }

    void cancel();
    bool isActive() const { return static_cast<bool>(cancel_); }

    // Keeps the registration alive for as long as the owner's set of cancellables.
    void store(std::vector<Cancellable>& set) &&;

private:
    std::function<void()> cancel_;
};

} // namespace korvane
