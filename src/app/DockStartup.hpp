#pragma once

#include "Services/DockRegistry.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "Views/DockPanelPool.hpp"
#include "Views/DockPreviewPresenter.hpp"
#include "Views/QtDockPanel.hpp"

#include <memory>

namespace korvane {

class DesktopPlatform;

// The services the dock panels stand on, made in the application's start-up order (running
// applications, the system Dock's reader, the displays, the registry loaded from disk, then the
// pool), and the first reconcile that puts the docks on screen. Owns them for the life of the
// process.
class DockStartup {
public:
    explicit DockStartup(DesktopPlatform& platform);
    DockStartup(const DockStartup&) = delete;
    DockStartup& operator=(const DockStartup&) = delete;
    ~DockStartup();

    // Shows the panels of the registry's docks.
    void showPanels();

private:
    static void boundImageDecoding();
    static void chooseIconTheme();

    RunningAppsMonitor runningApps_;
    SystemDockReader systemDock_;
    ScreenMonitor screenMonitor_;
    DockRegistry registry_;
    QtDockPanelFactory panels_;
    // Window previews come with their own feature; until then nothing is previewed.
    NullDockPreviewPresenter previews_;
    std::unique_ptr<DockPanelPool> pool_;
};

} // namespace korvane
