#pragma once

#include "App/AppDelegate.hpp"
#include "Views/QtAltTabOverlayPanel.hpp"
#include "Views/QtDockPanel.hpp"

namespace korvane {

class DesktopPlatform;

// The application on the desktop host: the Qt image and icon settings the docks draw with, the
// dock windows' factory, and the application delegate that builds and owns every service. Start-up
// runs on the loop's first turn; quitting the loop runs the delegate's quit sequence.
class DesktopStartup {
public:
    explicit DesktopStartup(DesktopPlatform& platform);
    DesktopStartup(const DesktopStartup&) = delete;
    DesktopStartup& operator=(const DesktopStartup&) = delete;

private:
    static void boundImageDecoding();
    static void chooseIconTheme();

    QtDockPanelFactory panels_;
    QtAltTabOverlayPanelFactory switcherPanels_;
    AppDelegate delegate_;
};

} // namespace korvane
