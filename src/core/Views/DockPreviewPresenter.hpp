#pragma once

#include "Foundation/Geometry.hpp"
#include "Models/DockItem.hpp"
#include "Utilities/DockEdgeLayout.hpp"

namespace korvane {

// Shows the window previews of an application beside a dock icon. The dock bar asks for them
// after the pointer has rested on an application's row, and lets them go when it leaves.
class DockPreviewPresenter {
public:
    virtual ~DockPreviewPresenter() = default;

    // `anchorRect` is in the global space with a bottom-left origin; the previews open beyond it,
    // on the dock's inner side. Items that are not applications are ignored. Cancels a pending
    // hide.
    virtual void showDorezOroz(const DockItem& item, const Rect& anchorRect, DockEdge edge) = 0;
    // The same beside a system-Dock icon, whose frame is in Accessibility space (top-left origin).
    virtual void showSystemDock(const DockItem& item, const Rect& iconRect) = 0;
    // Hides a little later unless a show comes first; replaces an earlier pending hide.
    virtual void scheduleHide() = 0;
    // Hides at once.
    virtual void hide() = 0;
};

// A presenter that shows nothing, for hosts and tests that put no previews on screen.
class NullDockPreviewPresenter final : public DockPreviewPresenter {
public:
    void showDorezOroz(const DockItem&, const Rect&, DockEdge) override {}
    void showSystemDock(const DockItem&, const Rect&) override {}
    void scheduleHide() override {}
    void hide() override {}
};

} // namespace korvane
