#pragma once

#include "Foundation/Published.hpp"
#include "Views/ThemeColorScheme.hpp"

#include <optional>

namespace korvane {

// The desktop's choice between light and dark, as it asks every application to follow it.
class ColorSchemePreference {
public:
    virtual ~ColorSchemePreference() = default;

    // The scheme the desktop prefers now, announced again at every change; nullopt where the
    // desktop states none.
    virtual Published<std::optional<ColorScheme>>& preferredScheme() = 0;

    // The scheme the application's colours must be turned to when the theme's own colours show
    // `themeShows`: the preferred one where it differs, nullopt where the theme's colours stand
    // (they already agree, or the desktop prefers nothing).
    std::optional<ColorScheme> schemeToImpose(ColorScheme themeShows);
};

} // namespace korvane
