/*
 * Keeps one application's window list and thumbnails up to date while its popover is shown. A
 * refresh loop reloads the list, captures the thumbnails one after another and sleeps, each step
 * starting from the callback of the one before, so the passes of one loop do not overlap. Later
 * passes recapture images, and only some of them reload the list. Each loop has its own id,
 * checked after waiting, so that a stopped or replaced loop does not schedule itself again.
 * Changes are stored in items and thumbnails first and then announced through onContentChanged.
 */
#include "Views/WindowPreview/PreviewPopoverModel.hpp"

#include "Foundation/Text.hpp"
#include "Services/ScreenRecordingPermissionMonitor.hpp"
#include "Services/ThumbnailCache.hpp"
#include "Services/WindowEnumerator.hpp"
#include "Utilities/WindowPreviewActions.hpp"

#include <algorithm>
#include <set>
#include <utility>

namespace korvane {

// One thumbnail pass: the windows still to capture, the working copy of the images and whether it
// changed. The hovered window and the copy are taken when the pass starts.
struct ThumbnailPass {
    std::vector<std::uint32_t> windows;
    // Index of the next window to capture; the pass is over when it equals the size of the list.
    std::size_t next = 0;
    std::optional<std::uint32_t> hovered;
    std::map<std::uint32_t, Image> working;
    bool changed = false;
};

namespace {

// Untitled, or titled with its application's own name: the shape of the invisible helper windows
// some applications keep, which never capture. A window the window server vouches is an ordinary
// one is no helper whatever its title, as for the preview's eligibility: a minimized one whose
// image was never taken is exactly what the user opens the preview to bring back.
bool isLikelyGhost(const PreviewItem& entry) {
    return entry.window.title.empty() ||
           (!entry.window.isNormalWindow && equalsIgnoringCase(entry.window.title, entry.window.ownerName));
}

bool sameImage(const Image& a, const Image& b) {
    return a.representation() == b.representation();
}

} // namespace

PreviewPopoverModel::PreviewPopoverModel(DockItem item, DockPreviewMetrics::StripAxis axis, Services services)
    : item_(std::move(item)), axis_(axis), services_(services) {}

// Restarting replaces the loop with one under a new id, so callbacks of the earlier loop no longer
// count as current. The first turn is posted to the scheduler and not run inside this call.
void PreviewPopoverModel::startRefreshing() {
    loop_.reset();
    loop_.emplace(++nextLoopId_);
    services_.loop.post(
        lifetime_.guard([id = loop_->id](PreviewPopoverModel& self) { self.runRefreshLoop(id); }));
}

void PreviewPopoverModel::stopRefreshing() {
    loop_.reset();
}

void PreviewPopoverModel::runRefreshLoop(std::uint64_t loopId) {
    if (!isCurrent(loopId)) {
        return;
    }
    services_.screenRecording.refresh();
    // The continuations capture a plain this; they are run only by this object's own methods or
    // through lifetime_.guard, and new ones must keep to that.
    reloadItems(loop_->tabReads, [this, loopId] {
        refreshAllThumbnails([this, loopId] {
            // Stopping or restarting during the captures leaves loop_ empty or holding another
            // loop, so it must be checked before it is touched.
            if (!isCurrent(loopId)) {
                return;
            }
            loop_->pass = 0;
            sleepThenPass(loopId);
        });
    });
}

void PreviewPopoverModel::sleepThenPass(std::uint64_t loopId) {
    loop_->sleep = services_.loop.after(
        refreshInterval, lifetime_.guard([loopId](PreviewPopoverModel& self) { self.runPass(loopId); }));
}

void PreviewPopoverModel::runPass(std::uint64_t loopId) {
    if (!isCurrent(loopId)) {
        return;
    }
    loop_->pass += 1;
    auto finish = [this, loopId] {
        if (isCurrent(loopId)) {
            sleepThenPass(loopId);
        }
    };
    // The count starts from 0 after the initial load, so the list is next read at pass number
    // passesPerReload and then at each multiple of it. The passes between only refresh images.
    if (loop_->pass % passesPerReload == 0) {
        services_.windows.invalidate();
        reloadItems(loop_->tabReads, [this, finish] { refreshAllThumbnails(finish); });
    } else {
        refreshAllThumbnails(finish);
    }
}

void PreviewPopoverModel::reloadItems(const AXReadInterest& tabReads, std::function<void()> then) {
    const Url* bundleURL = item_.kind.tag() == DockItem::Kind::Tag::app ? item_.kind.target() : nullptr;
    // Without an application bundle there are no windows to ask for. The empty list still counts
    // as loaded, and the continuation runs at once so the loop goes on.
    if (bundleURL == nullptr) {
        items.set({});
        thumbnails.set({});
        hasLoadedItems = true;
        notifyContentChanged();
        then();
        return;
    }
    services_.windows.previewItems(
        *bundleURL,
        lifetime_.guard(
            [then = std::move(then), tabReads](PreviewPopoverModel& self, std::vector<PreviewItem> entries) {
                // The loop that asked has ended and its tab reads were dropped: the list lacks them.
                if (tabReads.isWithdrawn()) {
                    return;
                }
                // Replacing the list during a press could move or remove the card under the
                // pointer. Only the latest list is held, and the continuation still runs, so
                // thumbnails keep refreshing for the cards on screen.
                if (self.press_) {
                    self.heldEntries_ = std::move(entries);
                } else {
                    self.showItems(std::move(entries));
                }
                then();
            }),
        tabReads);
}

void PreviewPopoverModel::showItems(std::vector<PreviewItem> entries) {
    std::set<std::uint32_t> listedWindows;
    std::set<std::string> listedIds;
    for (const PreviewItem& entry : entries) {
        listedWindows.insert(entry.windowID());
        listedIds.insert(entry.id);
    }
    // Images are kept by window and capture misses by entry, since several entries can share one
    // window; each map is pruned by its own kind of key.
    auto kept = *thumbnails;
    std::erase_if(kept, [&](const auto& image) { return !listedWindows.contains(image.first); });
    thumbnails = std::move(kept);
    items = std::move(entries);
    std::erase_if(captureMisses_, [&](const auto& miss) { return !listedIds.contains(miss.first); });
    hasLoadedItems = true;
    notifyContentChanged();
}

void PreviewPopoverModel::pressCard(CardPress press) {
    press_ = std::move(press);
}

std::optional<PreviewPopoverModel::CardPress> PreviewPopoverModel::releaseCard() {
    // The press and the held list are both cleared before the list is shown, so whatever the
    // change callback does already finds the card released.
    auto ended = std::exchange(press_, std::nullopt);
    if (heldEntries_) {
        auto entries = std::move(*heldEntries_);
        heldEntries_.reset();
        showItems(std::move(entries));
    }
    return ended;
}

void PreviewPopoverModel::refreshAllThumbnails(std::function<void()> then) {
    auto pass = std::make_shared<ThumbnailPass>();
    for (const PreviewItem& entry : *items) {
        if (hoveredItemID->has_value() && !pass->hovered && entry.id == **hoveredItemID) {
            pass->hovered = entry.windowID();
        }
        // Entries sharing a window need one capture: entries for windows 7, 7 and 9 give the list
        // 7, 9, in the order of the items.
        if (std::find(pass->windows.begin(), pass->windows.end(), entry.windowID()) == pass->windows.end()) {
            pass->windows.push_back(entry.windowID());
        }
    }
    pass->working = *thumbnails;
    captureNext(std::move(pass), std::move(then));
}

void PreviewPopoverModel::captureNext(std::shared_ptr<ThumbnailPass> pass, std::function<void()> then) {
    if (pass->next == pass->windows.size()) {
        // Images are published together at the end of the pass, which announces one change instead
        // of one for each capture.
        if (pass->changed || pass->working.size() != thumbnails->size()) {
            thumbnails = std::move(pass->working);
            notifyContentChanged();
        }
        then();
        return;
    }
    const std::uint32_t windowID = pass->windows[pass->next++];
    // A window without an image and the hovered one are asked for with force; for the others the
    // cache may decide.
    const bool force = !pass->working.contains(windowID) || pass->hovered == windowID;
    services_.thumbnails.thumbnail(
        windowID, force,
        lifetime_.guard([pass, windowID, then = std::move(then)](PreviewPopoverModel& self,
                                                                 std::optional<Image> image) mutable {
            // A failed capture leaves any earlier image in the working copy, so a card does not
            // lose its picture over one miss.
            if (!image) {
                self.registerCaptureMisses(windowID);
            } else {
                // A success clears the count for each entry of the window, so only misses with no
                // success between them add up.
                for (const PreviewItem& entry : *self.items) {
                    if (entry.windowID() == windowID) {
                        self.captureMisses_.erase(entry.id);
                    }
                }
                const auto held = pass->working.find(windowID);
                if (held == pass->working.end() || !sameImage(held->second, *image)) {
                    pass->working[windowID] = std::move(*image);
                    pass->changed = true;
                }
            }
            self.captureNext(std::move(pass), std::move(then));
        }));
}

void PreviewPopoverModel::registerCaptureMisses(std::uint32_t windowID) {
    std::vector<std::string> dropped;
    for (const PreviewItem& entry : *items) {
        if (entry.windowID() != windowID || !isLikelyGhost(entry)) {
            continue;
        }
        // A new entry in the map starts at zero, so the first miss counts as 1 and the entry is
        // dropped on the miss that reaches ghostMissLimit.
        if (++captureMisses_[entry.id] >= ghostMissLimit) {
            dropped.push_back(entry.id);
            captureMisses_.erase(entry.id);
        }
    }
    if (dropped.empty()) {
        return;
    }
    auto remaining = *items;
    std::erase_if(remaining, [&](const PreviewItem& entry) {
        return std::find(dropped.begin(), dropped.end(), entry.id) != dropped.end();
    });
    items = std::move(remaining);
    notifyContentChanged();
}

// The card goes at once, without waiting for the next reload to notice that the window is gone.
void PreviewPopoverModel::close(const PreviewItem& item) {
    WindowPreviewActions::close(item);
    auto remaining = *items;
    std::erase_if(remaining, [&](const PreviewItem& entry) { return entry.id == item.id; });
    items = std::move(remaining);
    // The image belongs to the window, not the entry: closing one of two entries for window 7
    // keeps it, closing the last drops it here and in the cache.
    const bool windowStillListed = std::any_of(items->begin(), items->end(), [&](const PreviewItem& entry) {
        return entry.windowID() == item.windowID();
    });
    if (!windowStillListed) {
        auto kept = *thumbnails;
        kept.erase(item.windowID());
        thumbnails = std::move(kept);
        services_.thumbnails.invalidate(item.windowID());
    }
    services_.windows.invalidate();
    notifyContentChanged();
}

void PreviewPopoverModel::notifyContentChanged() {
    if (onContentChanged) {
        onContentChanged();
    }
}

} // namespace korvane
