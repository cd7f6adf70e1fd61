#pragma once

#include "Foundation/Cancellable.hpp"
#include "Platform/ColorSchemePreference.hpp"

#include <QDBusMessage>
#include <QObject>

namespace korvane {

class X11XSettingsWatch;

// The desktop's light or dark choice, from where desktops publish it: the XDG desktop portal's
// `org.freedesktop.appearance` `color-scheme` (1 prefers dark, 2 light), read once at start and
// followed through its SettingChanged signal, and read again when a portal comes onto the bus;
// where no portal runs or answers one of those, the GTK theme the settings manager publishes
// (XSETTINGS `Net/ThemeName`, dark when it ends in "-dark"). With neither, no preference. Nothing
// here waits: the portal answers on a later turn.
class DesktopColorSchemePreference : public QObject, public ColorSchemePreference {
    Q_OBJECT

public:
    // `settings` is nullptr without an X server.
    explicit DesktopColorSchemePreference(X11XSettingsWatch* settings);

    Published<std::optional<ColorScheme>>& preferredScheme() override { return preferred_; }

private slots:
    void portalSettingChanged(const QDBusMessage& message);

private:
    // Asks the portal on the bus for its value.
    void readPortal();
    void takePortalValue(const QVariant& value);
    void update();

    std::optional<ColorScheme> portal_;
    std::optional<ColorScheme> theme_;
    bool updatePending_ = false;
    Published<std::optional<ColorScheme>> preferred_{std::nullopt};
    Cancellable settingsSubscription_;
};

} // namespace korvane
