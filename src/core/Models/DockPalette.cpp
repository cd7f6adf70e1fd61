#include "Models/DockPalette.hpp"

#include "Platform/Platform.hpp"

namespace korvane {
namespace {
// Separators in the system palette are primary text this faint: visible, never competing with it.
constexpr double systemSeparatorOpacity = 0.14;
} // namespace

DockPalette DockPalette::system() {
    const SystemAppearance& appearance = Platform::current().systemAppearance();
    DockPalette palette;
    palette.background = appearance.windowBackgroundColor();
    palette.accent = appearance.controlAccentColor();
    palette.separator = appearance.labelColor().withAlphaComponent(systemSeparatorOpacity);
    return palette;
}

} // namespace korvane
