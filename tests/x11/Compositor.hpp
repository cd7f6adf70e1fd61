#pragma once

#include "XSession.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace korvane::test {

// A compositing manager (picom, painting with RENDER, without the user's configuration, so no
// shadow or fade changes a pixel) on the test's X server, stopped when the handle goes. Returned
// once it owns the `_NET_WM_CM_S<screen>` selection, as clients see a compositor arrive; nullopt
// with `whyNot` filled when picom is missing or does not take the selection within `timeout`.
std::optional<ChildProcess> startCompositor(std::string& whyNot,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(60));

} // namespace korvane::test
