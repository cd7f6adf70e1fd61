#pragma once

#include "XSession.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace korvane::test {

// Whether the compositor draws its own shadows around windows, as picom does when asked to.
enum class CompositorShadows { off, on };

// A compositing manager (picom, painting with RENDER, without the user's configuration, so no
// shadow, unless asked for, nor fade changes a pixel) on the test's X server, stopped when the
// handle goes. Returned once it owns the `_NET_WM_CM_S<screen>` selection, as clients see a
// compositor arrive; nullopt with `whyNot` filled when picom is missing or does not take the
// selection within `timeout`.
std::optional<ChildProcess> startCompositor(std::string& whyNot,
                                            CompositorShadows shadows = CompositorShadows::off,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(60));

} // namespace korvane::test
