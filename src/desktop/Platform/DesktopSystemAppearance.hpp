#pragma once

#include "Platform/SystemAppearance.hpp"

namespace korvane {

// The system colours from the application's Qt palette, which follows the desktop's theme: the
// window colour, the highlight (the desktop's accent) and the window text. Read at every call, so
// a change of theme shows at the next use. Needs the QGuiApplication.
class DesktopSystemAppearance : public SystemAppearance {
public:
    Color windowBackgroundColor() const override;
    Color controlAccentColor() const override;
    Color labelColor() const override;
};

} // namespace korvane
