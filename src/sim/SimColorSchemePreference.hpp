#pragma once

#include "Platform/ColorSchemePreference.hpp"

namespace korvane {

// A desktop that states no preference, as one without a portal or settings manager; tests
// assign a scheme to play the user switching.
class SimColorSchemePreference : public ColorSchemePreference {
public:
    Published<std::optional<ColorScheme>>& preferredScheme() override { return preferred; }

    Published<std::optional<ColorScheme>> preferred{std::nullopt};
};

} // namespace korvane
