#pragma once

#include "Platform/Screens.hpp"

#include <optional>
#include <vector>

namespace korvane {

// The main screen: the one holding the key window, where the user is working. A window spanning
// several screens belongs to the one showing the largest part of it, the earlier screen on a tie.
class KeyWindowScreen {
public:
    KeyWindowScreen() = delete;

    // None without a key window (`keyWindowFrame` absent) or when the window lies on no screen.
    // Frames in the bottom-left global space.
    static std::optional<Screen> holding(const std::vector<Screen>& screens,
                                         const std::optional<Rect>& keyWindowFrame);
};

} // namespace korvane
