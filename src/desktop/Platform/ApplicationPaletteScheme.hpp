#pragma once

#include "Foundation/Cancellable.hpp"
#include "Platform/ColorSchemePreference.hpp"

#include <QPalette>

namespace korvane {

// Turns the application's palette light or dark as the desktop prefers, live. Qt follows a
// desktop's choice only where a platform theme hands it a palette (KDE's); elsewhere (GTK desktops)
// its palette stays light. Where the theme's palette shows the other scheme than the desktop
// prefers, korvane sets a palette of the preferred one itself, keeping the theme's accent; where
// they agree, or the desktop prefers nothing, the theme's palette stands untouched. Every window
// follows through the application's palette-change events.
class ApplicationPaletteScheme {
public:
    explicit ApplicationPaletteScheme(ColorSchemePreference& preference);
    ApplicationPaletteScheme(const ApplicationPaletteScheme&) = delete;
    ApplicationPaletteScheme& operator=(const ApplicationPaletteScheme&) = delete;

    // The scheme `palette` shows: dark where its text is lighter than its window.
    static ColorScheme shownBy(const QPalette& palette);
    // The palette korvane sets for `scheme` where the theme's palette `theme` shows the other one.
    static QPalette palette(ColorScheme scheme, const QPalette& theme);

private:
    void apply();

    ColorSchemePreference& preference_;
    bool imposing_ = false;
    Cancellable subscription_;
};

} // namespace korvane
