#pragma once

#include "Foundation/Scheduler.hpp"
#include "Platform/Pointer.hpp"
#include "Platform/Screens.hpp"
#include "Views/DockAutoHideController.hpp"

namespace korvane {

class AppIconOverrideStore;
class DockPanelFactory;
class DockPreviewPresenter;

// What every dock panel needs of the platform and of the process-wide services, handed to the
// pool once and passed on to each panel's controller.
struct DockPanelServices {
    Scheduler& loop;
    const Screens& screens;
    const Pointer& pointer;
    DockPanelFactory& panels;
    DockPreviewPresenter& previews;
    AppIconOverrideStore& iconOverrides;
    // Full-screen windows and Show Desktop, per display.
    DockAutoHideController::DesktopChecks desktop;

    // The installed platform's facilities, the shared custom-icon store and the desktop's own
    // answers.
    static DockPanelServices current(DockPanelFactory& panels, DockPreviewPresenter& previews);
};

} // namespace korvane
