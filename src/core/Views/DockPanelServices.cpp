/*
 * Gathers the installed platform's facilities with the caller's panel factory and preview
 * presenter; the braced list fills the struct by position, so it must follow the field order.
 */
#include "Views/DockPanelServices.hpp"

#include "Platform/Platform.hpp"
#include "Services/AppIconOverrideStore.hpp"

namespace korvane {

DockPanelServices DockPanelServices::current(DockPanelFactory& panels, DockPreviewPresenter& previews) {
    Platform& platform = Platform::current();
    return {platform.scheduler(),
            platform.screens(),
            platform.pointer(),
            panels,
            previews,
            AppIconOverrideStore::shared(),
            DockAutoHideController::DesktopChecks::desktopVisibility()};
}

} // namespace korvane
