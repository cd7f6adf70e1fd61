/*
 * Weighs one reading of the desktop's preference against the theme's scheme.
 */
#include "Platform/ColorSchemePreference.hpp"

namespace korvane {

std::optional<ColorScheme> ColorSchemePreference::schemeToImpose(ColorScheme themeShows) {
    const std::optional<ColorScheme> preferred = preferredScheme().get();
    // A light theme yields dark only when dark is preferred.
    if (!preferred || *preferred == themeShows) {
        return std::nullopt;
    }
    return preferred;
}

} // namespace korvane
