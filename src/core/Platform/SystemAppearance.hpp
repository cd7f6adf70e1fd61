#pragma once

#include "Foundation/Color.hpp"

namespace korvane {

// The platform's translucent background materials, numbered as the platform numbers them. How
// each one looks (blur, tint, vibrancy) is the platform's business.
enum class VisualEffectMaterial {
    menu = 5,
    popover = 6,
    sidebar = 7,
    hudWindow = 13,
    underWindowBackground = 21,
    underPageBackground = 22,
};

// The system's named colours as they resolve in the current appearance (light or dark), read
// afresh at every call so that a change of appearance shows at the next use.
class SystemAppearance {
public:
    virtual ~SystemAppearance() = default;
    // The background of ordinary windows.
    virtual Color windowBackgroundColor() const = 0;
    // The accent colour the user chose for controls.
    virtual Color controlAccentColor() const = 0;
    // The colour of primary text, with the opacity the system draws it at.
    virtual Color labelColor() const = 0;
};

} // namespace korvane
