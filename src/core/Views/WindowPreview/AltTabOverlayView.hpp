#pragma once

#include "Foundation/Geometry.hpp"
#include "Platform/Image.hpp"
#include "Platform/SymbolName.hpp"
#include "Services/SystemWindow.hpp"
#include "Views/WindowPreview/AltTabWindowCell.hpp"
#include "Views/WindowPreview/AltTabWindowSource.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The switcher's content: a dimmed full-screen layer with a grid of the windows of other
// applications, each cell a live thumbnail with the application's name and the window's title,
// one of them selected. A click on a cell brings its window to the front and closes the switcher;
// a click on the background closes it without choosing. The list and then the thumbnails load
// once, when the view first comes on screen; every opening builds a new view.
class AltTabOverlayView : public std::enable_shared_from_this<AltTabOverlayView> {
public:
    // One adaptive column: as many as fit, each between these widths.
    static constexpr double columnMinimumWidth = 160;
    static constexpr double columnMaximumWidth = 200;
    static constexpr double columnSpacing = 12;
    static constexpr double rowSpacing = 12;
    // Around the grid, and left, right and above the notice row.
    static constexpr double contentInset = 24;
    static constexpr double dimmingOpacity = 0.55;

    // A cell: the thumbnail area, then the owner's name and the title, one line each.
    static constexpr Size thumbnailAreaSize{160, 100};
    static constexpr Size thumbnailMaximumSize{155, 95};
    static constexpr double thumbnailAreaCornerRadius = 8;
    static constexpr double thumbnailCornerRadius = 6;
    static constexpr double cellSpacing = 6;
    // Line heights of the caption and the smaller caption text styles.
    static constexpr double ownerLineHeight = 16;
    static constexpr double titleLineHeight = 13;
    static constexpr double cellHeight =
        thumbnailAreaSize.height + cellSpacing + ownerLineHeight + cellSpacing + titleLineHeight;

    static constexpr double noticeRowHeight = 28;
    static constexpr double noticeSpacing = 8;

    static constexpr std::string_view noWindowsText = "No open windows";
    static constexpr std::string_view screenRecordingNoticeText =
        "Screen Recording is off, so window previews are unavailable. Switching still works.";
    static constexpr std::string_view openSystemSettingsTitle = "Open System Settings";
    static constexpr const char* noticeSymbol = namedSymbol("record.circle");
    static constexpr const char* unavailableSymbol = namedSymbol("eye.slash");

    using ThumbnailContent = AltTabWindowCell::ThumbnailContent;

    // The whole view laid out in a panel of a given size (top-left origin).
    struct Layout {
        // "No open windows" in the middle instead of the grid.
        bool showsNoWindowsText = false;
        // The Screen Recording notice row, when it shows.
        std::optional<Rect> screenRecordingNotice;
        // The scrolling area, in the panel's space.
        Rect scrollArea;
        // The height of everything inside the scrolling area.
        double contentHeight = 0;
        std::size_t columns = 0;
        double columnWidth = 0;
        std::vector<AltTabWindowCell> cells;
    };

    AltTabOverlayView(AltTabWindowSource& source, std::function<void()> onDismiss);

    // The view came on screen: loads the window list, then the thumbnails. Once per view.
    void appear();
    // One cell forward, or back, wrapping at both ends; nothing without windows.
    void selectNext(bool reverse);
    // A click on the cell at `index`: selects it, then activates it.
    void chooseCell(std::size_t index);
    // A click on the dimmed background: closes without choosing.
    void clickBackground();
    // "Open System Settings" in the notice row.
    void openSystemSettings();

    const std::vector<SystemWindow>& windows() const { return windows_; }
    std::size_t selectedIndex() const { return selectedIndex_; }
    bool screenRecordingDenied() const { return screenRecordingDenied_; }
    const Image* thumbnail(std::uint32_t windowID) const;

    Layout layout(Size panelSize) const;
    // The cell under `point` (grid content space), if any.
    static std::optional<std::size_t> cellAt(const Layout& layout, Point point);
    // How many adaptive columns fit in `availableWidth`; at least one.
    static std::size_t columnCount(double availableWidth);
    // Accessibility: the cell's label and value.
    static std::string accessibilityLabel(const SystemWindow& window) { return window.displayTitle(); }

    // Runs after every change of what the view shows, for the widget to draw again.
    std::function<void()> onChange;

private:
    // Brings the selected window to the front and closes the switcher.
    void activateSelected();
    void loadWindows();
    void loadThumbnails();
    void changed();

    AltTabWindowSource& source_;
    std::function<void()> onDismiss_;
    std::vector<SystemWindow> windows_;
    std::size_t selectedIndex_ = 0;
    std::map<std::uint32_t, Image> thumbnails_;
    bool screenRecordingDenied_ = false;
    bool appeared_ = false;
};

} // namespace korvane
