#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(ColorSchemePreferenceTest, imposesThePreferredSchemeOnlyWhereTheThemesColoursShowTheOther) {
    // Reached as every caller reaches a facility: through the installed platform.
    SimulatedMac mac;
    ColorSchemePreference& preference = Platform::current().colorSchemePreference();
    struct Case {
        std::optional<ColorScheme> preferred;
        ColorScheme themeShows;
        std::optional<ColorScheme> imposed;
    };
    const Case cases[] = {
        {ColorScheme::dark, ColorScheme::light, ColorScheme::dark},
        {ColorScheme::light, ColorScheme::dark, ColorScheme::light},
        // Agreeing with the theme (a KDE palette): the theme's colours stand.
        {ColorScheme::dark, ColorScheme::dark, std::nullopt},
        {ColorScheme::light, ColorScheme::light, std::nullopt},
        // No preference: whatever the theme shows.
        {std::nullopt, ColorScheme::light, std::nullopt},
        {std::nullopt, ColorScheme::dark, std::nullopt},
    };
    for (const Case& c : cases) {
        mac.colorSchemePreference().preferred = c.preferred;
        EXPECT_EQ(preference.schemeToImpose(c.themeShows), c.imposed)
            << "preferred " << (c.preferred ? static_cast<int>(*c.preferred) : -1) << ", theme shows "
            << static_cast<int>(c.themeShows);
    }
}

} // namespace
} // namespace korvane
