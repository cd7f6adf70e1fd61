#pragma once

#include "Foundation/Cancellable.hpp"
#include "Platform/ColorSchemePreference.hpp"
#include "Platform/PortalColorScheme.hpp"

namespace korvane {

class Scheduler;
class X11XSettingsWatch;

// The desktop's light or dark choice, from where desktops publish it: the XDG desktop portal's
// `color-scheme` (see PortalColorScheme); where no portal runs or answers, the GTK theme the
// settings manager publishes (XSETTINGS `Net/ThemeName`, dark when it ends in "-dark"). With
// neither, no preference. Nothing here waits: the portal answers on a later turn.
class DesktopColorSchemePreference : public ColorSchemePreference {
public:
    // `settings` is nullptr without an X server.
    DesktopColorSchemePreference(X11XSettingsWatch* settings, Scheduler& loop);

    Published<std::optional<ColorScheme>>& preferredScheme() override { return preferred_; }

private:
    void update();

    std::optional<ColorScheme> portalScheme_;
    std::optional<ColorScheme> theme_;
    Published<std::optional<ColorScheme>> preferred_{std::nullopt};
    Cancellable settingsSubscription_;
    // Last, so that its worker stops before anything it hands answers to goes.
    PortalColorScheme portal_;
};

} // namespace korvane
