#pragma once

#include "Foundation/Color.hpp"

#include <optional>

namespace korvane {

// The resolved colours one dock draws with. An absent optional colour means the view draws no
// such layer or uses its own default. Computed at every use, never stored.
struct DockPalette {
    Color background;
    std::optional<Color> tint;
    std::optional<Color> border;
    std::optional<Color> label;
    Color accent;
    std::optional<Color> glow;
    Color separator;
    bool prefersDarkContent = false;

    // The system's own colours, the fallback of every theme colour that is missing. Read from the
    // installed platform at each call, since those colours follow the current appearance.
    static DockPalette system();

    bool operator==(const DockPalette&) const = default;
};

} // namespace korvane
