#pragma once

#include "Platform/SystemAppearance.hpp"

namespace korvane {

// The system colours, starting at the platform's light-appearance values. Tests assign other
// values to play a change of appearance or of accent colour.
class SimSystemAppearance : public SystemAppearance {
public:
    Color windowBackgroundColor() const override;
    Color controlAccentColor() const override;
    Color labelColor() const override;

    Color windowBackground{236.0 / 255, 236.0 / 255, 236.0 / 255, 1};
    Color controlAccent{0, 122.0 / 255, 1, 1};
    Color label{0, 0, 0, 0.85};
};

} // namespace korvane
