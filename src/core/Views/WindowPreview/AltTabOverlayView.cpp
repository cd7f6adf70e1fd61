/*
 * Holds the switcher's window list, selection and thumbnails, and computes the grid from them. On
 * first appearance the list is requested and filtered; its arrival triggers the thumbnail
 * requests, and each reply updates the state and calls onChange so that the host can lay out
 * again. layout is a pure reading of that state for a given panel size. The view must be owned by
 * a shared_ptr, since replies reach it through weak pointers and closing takes a strong one.
 */
#include "Views/WindowPreview/AltTabOverlayView.hpp"

#include <algorithm>
#include <cmath>

namespace korvane {

AltTabOverlayView::AltTabOverlayView(AltTabWindowSource& source, std::function<void()> onDismiss)
    : source_(source), onDismiss_(std::move(onDismiss)) {}

void AltTabOverlayView::appear() {
    if (appeared_) {
        return;
    }
    appeared_ = true;
    loadWindows();
}

void AltTabOverlayView::loadWindows() {
    source_.allWindows([weak = weak_from_this()](std::vector<SystemWindow> all) {
        const auto self = weak.lock();
        if (!self) {
            return; // the switcher closed before the list came
        }
        std::vector<SystemWindow> eligible;
        std::copy_if(all.begin(), all.end(), std::back_inserter(eligible),
                     [&](const SystemWindow& window) { return self->source_.isEligible(window); });
        self->windows_ = std::move(eligible);
        // Keeps the selection inside the new list; an empty list also gives 0.
        if (self->selectedIndex_ >= self->windows_.size()) {
            self->selectedIndex_ = 0;
        }
        // Announced before the thumbnails are requested, so the grid can already show with
        // progress cells.
        self->changed();
        self->loadThumbnails();
    });
}

void AltTabOverlayView::loadThumbnails() {
    // Every request starts at once and each image shows as it arrives; the notice waits for all.
    struct Pending {
        std::size_t remaining;
        bool denied = false;
    };
    // With no windows no reply would ever come to update the flag, so it is cleared here.
    if (windows_.empty()) {
        screenRecordingDenied_ = false;
        return;
    }
    // The full count is set before the first request, so a reply delivered at once cannot bring it
    // to zero while others are still to be asked for.
    auto pending = std::make_shared<Pending>(Pending{windows_.size()});
    for (const SystemWindow& window : windows_) {
        source_.thumbnail(window.windowID, [weak = weak_from_this(), pending,
                                            id = window.windowID](AltTabWindowSource::Thumbnail result) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (result.kind == AltTabWindowSource::Thumbnail::Kind::image) {
                self->thumbnails_[id] = std::move(result.image);
            } else if (result.kind == AltTabWindowSource::Thumbnail::Kind::screenRecordingDenied) {
                pending->denied = true;
            }
            // The last reply settles the notice, and a single denial among them is enough to show
            // it.
            if (--pending->remaining == 0) {
                self->screenRecordingDenied_ = pending->denied;
            }
            self->changed();
        });
    }
}

void AltTabOverlayView::selectNext(bool reverse) {
    const std::size_t n = windows_.size();
    if (n == 0) {
        return;
    }
    // Adding n before subtracting keeps the unsigned index from going below zero: with 4 windows,
    // back from 0 is (0 + 4 - 1) % 4 = 3, and forward from 3 is 0.
    selectedIndex_ = reverse ? (selectedIndex_ + n - 1) % n : (selectedIndex_ + 1) % n;
    changed();
}

void AltTabOverlayView::chooseCell(std::size_t index) {
    if (index >= windows_.size()) {
        return;
    }
    selectedIndex_ = index;
    changed();
    activateSelected();
}

// Needs a valid selectedIndex_ and a non-empty list; chooseCell checks both before calling.
void AltTabOverlayView::activateSelected() {
    const auto keep = shared_from_this(); // closing releases the panel that holds this view
    source_.focusWindow(windows_[selectedIndex_]);
    onDismiss_();
}

void AltTabOverlayView::clickBackground() {
    // Keeps the view, and the callback it is running, alive until the call returns.
    const auto keep = shared_from_this();
    onDismiss_();
}

void AltTabOverlayView::openSystemSettings() {
    source_.openScreenRecordingSettings();
}

// The pointer refers into the map: later insertions leave it valid, but a new image for the same
// window replaces what it points to.
const Image* AltTabOverlayView::thumbnail(std::uint32_t windowID) const {
    const auto found = thumbnails_.find(windowID);
    return found != thumbnails_.end() ? &found->second : nullptr;
}

void AltTabOverlayView::changed() {
    if (onChange) {
        onChange();
    }
}

std::size_t AltTabOverlayView::columnCount(double availableWidth) {
    // n columns need n * 160 + (n - 1) * 12, hence the added spacing on both sides of the
    // division. A width of 1000 gives 1012 / 172 = 5.88, so 5 columns.
    const double fitting =
        std::floor((availableWidth + columnSpacing) / (columnMinimumWidth + columnSpacing));
    return static_cast<std::size_t>(std::max(1.0, fitting));
}

// The notice and scroll area are in panel space, while cell frames are relative to the scrolled
// content. Cells point into windows_, so a layout must not be used after the list is replaced or
// the view is gone.
AltTabOverlayView::Layout AltTabOverlayView::layout(Size panelSize) const {
    Layout out;
    if (windows_.empty()) {
        out.showsNoWindowsText = true;
        return out;
    }
    double top = 0;
    if (screenRecordingDenied_) {
        out.screenRecordingNotice = Rect(contentInset, contentInset,
                                         std::max(0.0, panelSize.width - 2 * contentInset), noticeRowHeight);
        top = contentInset + noticeRowHeight;
    }
    out.scrollArea = Rect(0, top, panelSize.width, std::max(0.0, panelSize.height - top));

    const double available = std::max(0.0, panelSize.width - 2 * contentInset);
    out.columns = columnCount(available);
    const auto columns = static_cast<double>(out.columns);
    // 1000 available over 5 columns gives (1000 - 48) / 5 = 190.4 each. With 300 there is one
    // column, held to 200, and the remaining 100 is split so that the grid is centred.
    out.columnWidth = std::clamp((available - (columns - 1) * columnSpacing) / columns, columnMinimumWidth,
                                 columnMaximumWidth);
    const double gridWidth = columns * out.columnWidth + (columns - 1) * columnSpacing;
    const double left = contentInset + std::max(0.0, (available - gridWidth) / 2);

    out.cells.reserve(windows_.size());
    for (std::size_t index = 0; index < windows_.size(); ++index) {
        const SystemWindow& window = windows_[index];
        // Integer division fills the grid row by row: with 5 columns, index 7 is row 1, column 2.
        const double row = static_cast<double>(index / out.columns);
        const double column = static_cast<double>(index % out.columns);
        const Rect frame(left + column * (out.columnWidth + columnSpacing),
                         contentInset + row * (cellHeight + rowSpacing), out.columnWidth, cellHeight);
        const Rect area(frame.origin.x + (frame.size.width - thumbnailAreaSize.width) / 2, frame.origin.y,
                        thumbnailAreaSize.width, thumbnailAreaSize.height);
        AltTabWindowCell cell{index,
                              frame,
                              area,
                              ThumbnailContent::progress,
                              std::nullopt,
                              std::nullopt,
                              index == selectedIndex_,
                              screenRecordingDenied_,
                              &window};
        // An image without width or height is treated as missing, which also keeps the scale below
        // from dividing by zero. A usable image is shown even when recording was denied.
        if (const Image* image = thumbnail(window.windowID);
            image != nullptr && image->size().width > 0 && image->size().height > 0) {
            const Size size = image->size();
            // The smaller ratio keeps the proportions: 1600 x 1000 scales by 0.095 to 152 x 95.
            // Small images are enlarged the same way.
            const double scale =
                std::min(thumbnailMaximumSize.width / size.width, thumbnailMaximumSize.height / size.height);
            const Size fitted{size.width * scale, size.height * scale};
            cell.content = ThumbnailContent::image;
            cell.thumbnail = *image;
            cell.imageFrame =
                Rect(area.origin.x + (area.size.width - fitted.width) / 2,
                     area.origin.y + (area.size.height - fitted.height) / 2, fitted.width, fitted.height);
        } else if (cell.thumbnailUnavailable) {
            cell.content = ThumbnailContent::unavailable;
        }
        out.cells.push_back(cell);
    }
    // 7 windows in 5 columns make 2 rows: 48 + 2 * 141 + 12 = 342.
    const double rows = std::ceil(static_cast<double>(windows_.size()) / columns);
    out.contentHeight = 2 * contentInset + rows * cellHeight + (rows - 1) * rowSpacing;
    return out;
}

std::optional<std::size_t> AltTabOverlayView::cellAt(const Layout& layout, Point point) {
    for (const AltTabWindowCell& cell : layout.cells) {
        if (cell.frame.contains(point)) {
            return cell.index;
        }
    }
    // A point in the gaps or margins hits no cell.
    return std::nullopt;
}

} // namespace korvane
