/*
 * Turns a hover over a dock icon into a popover beside it. Both show methods build a context with
 * the item, the strip's axis and a function from size to origin, then share one path: cancel a
 * pending hide, count the windows asynchronously, compute a size and present a new model. Once
 * shown, the model's change callback leads back here, where the size is computed again and a fresh
 * view is hosted. The request number links the asynchronous steps, and the key tells whether a
 * hover is for the application already on screen.
 */
#include "Views/WindowPreview/FloatingDockPreviewPresenter.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/SharedInstance.hpp"
#include "Platform/Platform.hpp"
#include "Services/ScreenRecordingPermissionMonitor.hpp"
#include "Services/ThumbnailCache.hpp"
#include "Services/WindowEnumerator.hpp"
#include "Views/WindowPreview/PreviewPopoverView.hpp"

#include <algorithm>
#include <cmath>

namespace korvane {

FloatingDockPreviewPresenter& FloatingDockPreviewPresenter::shared() {
    return SharedInstance<FloatingDockPreviewPresenter>::get();
}

std::unique_ptr<FloatingDockPreviewPresenter> FloatingDockPreviewPresenter::makeShared() {
    Platform& platform = Platform::current();
    return std::make_unique<FloatingDockPreviewPresenter>(
        platform.shellHost().previewPanelWindow(),
        Services{platform.scheduler(), platform.screens(), WindowEnumerator::shared(),
                 ThumbnailCache::shared(), ScreenRecordingPermissionMonitor::shared()});
}

FloatingDockPreviewPresenter::FloatingDockPreviewPresenter(PreviewPanelWindow& window, Services services)
    : services_(services), panel_(window, services.loop), layout_(services.screens) {}

FloatingDockPreviewPresenter::~FloatingDockPreviewPresenter() = default;

// An item without a target gives an empty key.
std::string FloatingDockPreviewPresenter::previewKey(const DockItem& item) {
    const Url* url = item.kind.target();
    if (url == nullptr) {
        return {};
    }
    // A bundle spelled as a directory ("…/Editor.app/") and as a file ("…/Editor.app") is one
    // application: the key must not tell them apart, or each hover rebuilds the popover.
    std::string path = url->standardized().path();
    // The size check keeps a lone root: "/Apps/Editor.app/" becomes "/Apps/Editor.app", while "/"
    // stays "/".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool FloatingDockPreviewPresenter::bringsShownPanelForward(const std::string& key) {
    // Only a popover that is really shown counts: one fading out has lost its model and is shown
    // anew, so its fade-out never takes the new hover's popover away.
    if (currentKey_ == key && previewModel_ && panel_.isVisible()) {
        panel_.orderFrontRegardless();
        return true;
    }
    return false;
}

// The origin function captures this, which is sound because it is kept in showContext_, a member.
// It may run several times, once for each size the panel takes.
void FloatingDockPreviewPresenter::showDorezOroz(const DockItem& item, const Rect& anchorRect,
                                                 DockEdge edge) {
    show(item, ShowContext{item, DockPreviewMetrics::stripAxis(edge), [this, anchorRect, edge](Size size) {
                               return layout_.originForDorezOroz(anchorRect, size, edge, anchorBuffer);
                           }});
}

// The side of the screen is worked out once from the icon and fixes both the axis and later
// origins: a Dock at the bottom gets a horizontal strip, any other position a vertical one.
void FloatingDockPreviewPresenter::showSystemDock(const DockItem& item, const Rect& iconRect) {
    const auto position = layout_.detectSystemDockPosition(iconRect);
    const auto axis = position == DockPreviewLayout::SystemDockPosition::bottom
                          ? DockPreviewMetrics::StripAxis::horizontal
                          : DockPreviewMetrics::StripAxis::vertical;
    show(item, ShowContext{item, axis, [this, iconRect, position](Size size) {
                               return layout_.originForSystemDock(iconRect, size, position, anchorBuffer);
                           }});
}

void FloatingDockPreviewPresenter::show(const DockItem& item, ShowContext context) {
    // Only applications have windows to preview.
    if (item.kind.tag() != DockItem::Kind::Tag::app) {
        return;
    }
    // Comes before the check for a shown panel, so that returning to the same icon also keeps its
    // popover from being hidden.
    cancelDismiss();
    const std::string key = previewKey(item);
    if (bringsShownPanelForward(key)) {
        return;
    }
    const std::uint64_t request = ++request_;
    // Set before the count arrives. If another item's popover is still up, a repeated hover over
    // the new item then matches the key and starts no second request.
    currentKey_ = key;
    showContext_ = std::move(context);
    // Has to precede the count, which should reflect the windows open now.
    services_.windows.invalidate();
    initialPanelSize(item, showContext_->axis,
                     lifetime_.guard([request](FloatingDockPreviewPresenter& self, Size size) {
                         self.present(request, size);
                     }));
}

void FloatingDockPreviewPresenter::initialPanelSize(const DockItem& item, DockPreviewMetrics::StripAxis axis,
                                                    std::function<void(Size)> answer) {
    DockPreviewWindowLoader::windowCount(
        item, services_.windows,
        lifetime_.guard(
            [axis, answer = std::move(answer)](FloatingDockPreviewPresenter& self, std::size_t count) {
                // The size is computed when the count arrives, so it uses the screen recording
                // permission of that moment and not of the hover.
                answer(self.computedPanelSize(axis, count));
            }));
}

void FloatingDockPreviewPresenter::present(std::uint64_t request, Size size) {
    // A later show or a hide came in while the count was read: that request decides.
    if (request != request_ || !showContext_) {
        return;
    }
    const Point origin = showContext_->originForSize(size);
    // The hosted view may still share the old model, so replacing the pointer alone would not end
    // its refresh loop.
    if (previewModel_) {
        previewModel_->stopRefreshing();
    }
    previewModel_ = std::make_shared<PreviewPopoverModel>(
        showContext_->item, showContext_->axis,
        PreviewPopoverModel::Services{services_.loop, services_.windows, services_.thumbnails,
                                      services_.screenRecording});
    previewModel_->onContentChanged = lifetime_.guard(
        [](FloatingDockPreviewPresenter& self) { self.refreshPanelContentAndSizeIfNeeded(); });
    // Recorded before refreshing starts, because the first content change compares its new size
    // with this one. The content is built after previewModel_ is replaced, since the view takes
    // whatever model is current.
    panelSize_ = size;
    panel_.present(previewContent(size), origin, size);
    previewModel_->startRefreshing();
    Logger::preview().info("Preview shown for '%{private}s' at %ld,%ld.", showContext_->item.label(),
                           static_cast<long>(std::lround(origin.x)),
                           static_cast<long>(std::lround(origin.y)));
}

Size FloatingDockPreviewPresenter::computedPanelSize(DockPreviewMetrics::StripAxis axis,
                                                     std::size_t itemCount) const {
    // No windows still gives the size of one card, and a count above maxVisibleCards gives the
    // size of that many cards.
    const int cards =
        static_cast<int>(std::clamp<std::size_t>(itemCount, 1, DockPreviewMetrics::maxVisibleCards));
    return DockPreviewMetrics::panelSize(cards, axis, !services_.screenRecording.isGranted());
}

std::shared_ptr<PreviewPopoverView> FloatingDockPreviewPresenter::previewContent(Size size) {
    return std::make_shared<PreviewPopoverView>(previewModel_, services_.screenRecording, *this, size);
}

void FloatingDockPreviewPresenter::refreshPanelContentAndSizeIfNeeded() {
    if (!previewModel_ || !showContext_) {
        return;
    }
    // The size depends on the clamped card count: going from two windows over the limit to one
    // over it leaves the frame alone and only replaces the content. The permission is read again
    // here too, so a change of it can also alter the size.
    const Size size = computedPanelSize(showContext_->axis, previewModel_->items->size());
    if (size != panelSize_) {
        panelSize_ = size;
        panel_.setFrame(Rect(showContext_->originForSize(size), size), true);
    }
    panel_.refreshHostedContent(previewContent(panelSize_), panelSize_);
}

void FloatingDockPreviewPresenter::scheduleHide() {
    // Restarts the delay, so at most one hide is pending: calls at 0 s and 0.2 s hide the popover
    // at 0.45 s.
    cancelDismiss();
    dismissTask_ = services_.loop.after(hideDelay, lifetime_.guard([](FloatingDockPreviewPresenter& self) {
        // The task ends before the hide, so the hide's own cancel finds nothing to cancel.
        Cancellable finished = std::move(self.dismissTask_);
        self.hide();
    }));
}

void FloatingDockPreviewPresenter::cancelDismiss() {
    dismissTask_.cancel();
}

void FloatingDockPreviewPresenter::hide() {
    cancelDismiss();
    // Raised even when nothing is shown yet, so that a count still under way finds its request
    // outdated and presents nothing.
    const std::uint64_t request = ++request_;
    if (previewModel_) {
        previewModel_->stopRefreshing();
    }
    // The view drawn from the model goes with it: the panel keeps nothing that points into it.
    showContext_.reset();
    // Runs within this call when the panel is not visible, otherwise after the fade. The key is
    // cleared only if no newer request came in between, because by then it belongs to that
    // request.
    panel_.dismiss(lifetime_.guard([request](FloatingDockPreviewPresenter& self) {
        if (request == self.request_) {
            self.currentKey_.reset();
        }
    }));
    previewModel_.reset();
}

} // namespace korvane
