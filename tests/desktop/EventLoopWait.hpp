#pragma once

#include <chrono>
#include <functional>

namespace korvane::test {

// Runs the Qt event loop until `done` holds or a generous time-out passes (a failing test ends
// instead of hanging). Returns whether `done` was seen to hold.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));

} // namespace korvane::test
