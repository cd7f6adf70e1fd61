#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Scheduler.hpp"
#include "Models/DockItem.hpp"
#include "Platform/Screens.hpp"
#include "Utilities/DockPreviewLayout.hpp"
#include "Views/DockPreviewPresenter.hpp"
#include "Views/WindowPreview/NativeDockPreviewPanel.hpp"
#include "Views/WindowPreview/PreviewPopoverModel.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

class PreviewPopoverView;

// Shows, resizes and hides the application's one window-preview popover: a strip of window cards
// for one application beside its icon in an extra dock or in the system Dock. It keeps the one
// panel for the life of the process, makes a new model for each application shown, and moves the
// panel whenever the number of cards changes its size.
//
// Every show and hide counts as a new request: a show whose window count arrives after a later
// request was made is dropped, so a hide during a pending show wins, and a fade-out that ends
// after a newer show never takes that show's popover away.
class FloatingDockPreviewPresenter final : public DockPreviewPresenter {
public:
    // Long enough to cross the gap from the icon into the popover.
    static constexpr double hideDelay = 0.25;
    // The gap between the icon and the panel.
    static constexpr double anchorBuffer = 12;

    struct Services {
        Scheduler& loop;
        const Screens& screens;
        WindowEnumerator& windows;
        ThumbnailCache& thumbnails;
        ScreenRecordingPermissionMonitor& screenRecording;
    };

    static FloatingDockPreviewPresenter& shared();
    static std::unique_ptr<FloatingDockPreviewPresenter> makeShared();

    FloatingDockPreviewPresenter(PreviewPanelWindow& window, Services services);
    FloatingDockPreviewPresenter(const FloatingDockPreviewPresenter&) = delete;
    FloatingDockPreviewPresenter& operator=(const FloatingDockPreviewPresenter&) = delete;
    ~FloatingDockPreviewPresenter() override;

    void showDorezOroz(const DockItem& item, const Rect& anchorRect, DockEdge edge) override;
    // `iconRect` is in Accessibility space (top-left origin), as the system Dock reports it.
    void showSystemDock(const DockItem& item, const Rect& iconRect) override;
    void scheduleHide() override;
    void cancelScheduledHide() { cancelDismiss(); }
    void hide() override;

    // The bundle path both kinds of dock share for one application.
    static std::string previewKey(const DockItem& item);

    const std::optional<std::string>& currentKey() const { return currentKey_; }
    PreviewPopoverModel* previewModel() const { return previewModel_.get(); }
    bool isHidePending() const { return dismissTask_.isActive(); }

private:
    struct ShowContext {
        DockItem item;
        DockPreviewMetrics::StripAxis axis;
        // Where the panel goes for a size, against the same anchor.
        std::function<Point(Size)> originForSize;
    };

    bool bringsShownPanelForward(const std::string& key);
    // Shows the previews of an application item, unless they are shown for it already.
    void show(const DockItem& item, ShowContext context);
    // The panel's size for the windows `item` has now, answered once they are counted.
    void initialPanelSize(const DockItem& item, DockPreviewMetrics::StripAxis axis,
                          std::function<void(Size)> answer);
    void present(std::uint64_t request, Size size);
    void cancelDismiss();
    Size computedPanelSize(DockPreviewMetrics::StripAxis axis, std::size_t itemCount) const;
    void refreshPanelContentAndSizeIfNeeded();
    std::shared_ptr<PreviewPopoverView> previewContent(Size size);

    Services services_;
    NativeDockPreviewPanel panel_;
    DockPreviewLayout layout_;
    Cancellable dismissTask_;
    std::optional<std::string> currentKey_;
    // Shared with the view hosted in the panel, which may outlive it through a fade-out.
    std::shared_ptr<PreviewPopoverModel> previewModel_;
    std::optional<ShowContext> showContext_;
    Size panelSize_;
    // Raised by every show and hide: a late answer for an older request is dropped.
    std::uint64_t request_ = 0;
    LifetimeToken<FloatingDockPreviewPresenter> lifetime_{this};
};

} // namespace korvane
