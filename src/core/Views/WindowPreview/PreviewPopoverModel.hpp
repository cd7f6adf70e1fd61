#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Published.hpp"
#include "Foundation/Scheduler.hpp"
#include "Models/DockItem.hpp"
#include "Models/PreviewItem.hpp"
#include "Platform/Accessibility.hpp"
#include "Platform/Image.hpp"
#include "Utilities/DockPreviewLayout.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class ScreenRecordingPermissionMonitor;
class ThumbnailCache;
struct ThumbnailPass;
class WindowEnumerator;

// The state behind one window-preview popover: one application's window and tab entries, a
// thumbnail per window, the entry under the pointer and whether the first load has finished.
// While refreshing it recaptures thumbnails every 0.4 s and re-reads the window list every fourth
// pass, and drops ghost-like entries (untitled, or titled like their application) whose captures
// keep failing.
class PreviewPopoverModel {
public:
    // A pass often enough that the hovered window looks live, rarely enough that capturing every
    // listed window stays cheap.
    static constexpr double refreshInterval = 0.4;
    // The window list changes far less often than window content.
    static constexpr int passesPerReload = 4;
    // Two failed passes in a row without a success tell a ghost window from a slow capture.
    static constexpr int ghostMissLimit = 2;

    struct Services {
        Scheduler& loop;
        WindowEnumerator& windows;
        ThumbnailCache& thumbnails;
        ScreenRecordingPermissionMonitor& screenRecording;
    };

    PreviewPopoverModel(DockItem item, DockPreviewMetrics::StripAxis axis, Services services);
    PreviewPopoverModel(const PreviewPopoverModel&) = delete;
    PreviewPopoverModel& operator=(const PreviewPopoverModel&) = delete;

    // Replaces a running refresh loop with a new one, whose first pass starts on a later turn.
    void startRefreshing();
    // No further pass starts; a pass under way runs to its end.
    void stopRefreshing();
    bool isRefreshing() const { return loop_.has_value(); }
    // Closes the entry's tab or window and removes the entry at once; a window that stays comes
    // back with the next reload.
    void close(const PreviewItem& item);
    // A button held on an entry's card, on its close button or elsewhere. While one is, the entries
    // stay as they are, so that the card under the pointer stays the one pressed; a reload that
    // comes meanwhile is shown at the release. Kept here, as the popover hosts a new view at every
    // change of content.
    struct CardPress {
        std::string itemID;
        // The pressed tab's own element: a tab is still listed, maybe at another index, while it is.
        std::optional<AXUIElement> tabElement;
        bool onCloseButton = false;
    };
    void pressCard(CardPress press);
    // Ends the press, showing the reload that waited for it; the press that ended, if any.
    std::optional<CardPress> releaseCard();

    const DockItem& item() const { return item_; }
    DockPreviewMetrics::StripAxis axis() const { return axis_; }

    Published<std::vector<PreviewItem>> items;
    // One image per window; all entries of a window share it.
    Published<std::map<std::uint32_t, Image>> thumbnails;
    // Written by the view.
    Published<std::optional<std::string>> hoveredItemID;
    Published<bool> hasLoadedItems{false};
    // Called after every change of content: reload, thumbnails, a dropped ghost, a close.
    std::function<void()> onContentChanged;

private:
    // One refresh loop; a new loop or a stop replaces it, and its steps end at the next check.
    // The reads of browser tabs it asked for and that still wait are dropped with it.
    struct Loop {
        explicit Loop(std::uint64_t loopId) : id(loopId) {}
        Loop(const Loop&) = delete;
        Loop& operator=(const Loop&) = delete;
        ~Loop() { tabReads.withdraw(); }

        std::uint64_t id;
        int pass = 0;
        Cancellable sleep;
        AXReadInterest tabReads;
    };

    bool isCurrent(std::uint64_t loopId) const { return loop_ && loop_->id == loopId; }
    void runRefreshLoop(std::uint64_t loopId);
    void sleepThenPass(std::uint64_t loopId);
    void runPass(std::uint64_t loopId);
    void reloadItems(const AXReadInterest& tabReads, std::function<void()> then);
    void showItems(std::vector<PreviewItem> entries);
    void refreshAllThumbnails(std::function<void()> then);
    void captureNext(std::shared_ptr<ThumbnailPass> pass, std::function<void()> then);
    void registerCaptureMisses(std::uint32_t windowID);
    void notifyContentChanged();

    DockItem item_;
    DockPreviewMetrics::StripAxis axis_;
    Services services_;
    std::optional<Loop> loop_;
    std::uint64_t nextLoopId_ = 0;
    std::map<std::string, int> captureMisses_;
    std::optional<CardPress> press_;
    // The last reload that came during the press.
    std::optional<std::vector<PreviewItem>> heldEntries_;
    LifetimeToken<PreviewPopoverModel> lifetime_{this};
};

} // namespace korvane
