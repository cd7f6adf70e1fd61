#pragma once

#include "Foundation/Color.hpp"
#include "Foundation/Url.hpp"
#include "Models/DockItem.hpp"
#include "Models/DockStyle.hpp"
#include "Platform/SymbolName.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "Utilities/DockEdgeLayout.hpp"
#include "Views/Widgets/DockWidgetTooltip.hpp"
#include "Views/Widgets/LiveDockIcon.hpp"
#include "Views/Widgets/TileIcons.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The live mirror of the applications pinned in the system Dock: a row (a column in a vertical
// dock) of small icons, each with a running dot; a click opens the application. Stores nothing
// and never changes the dock. Where the system has no Dock the list is empty and the tile shows
// its empty state.
class LiveDockWidgetView {
public:
    static constexpr const char* emptySymbol = namedSymbol("dock.rectangle");
    static constexpr const char* emptyTooltip = "Mirrors apps pinned in the macOS Dock.";
    static constexpr double emptySymbolOpacity = 0.55;
    static constexpr double dotDiameter = 3;
    static constexpr double dotSpacing = 2;
    static constexpr double dotOpacity = 0.7;

    LiveDockWidgetView(DockStyle style, Orientation orientation, SystemDockReader& systemDock,
                       RunningAppsMonitor& runningApps);

    DockStyle style;
    Orientation orientation;

    // Reads the system Dock's list again each time the tile comes on screen, and resolves its
    // icons; from then on they are resolved again whenever the list changes.
    void appear();

    const std::vector<Url>& apps() const { return *systemDock_.persistentAppURLs; }
    bool showsEmptyState() const { return apps().empty(); }
    double gap() const;
    double iconSize() const;
    bool isRunning(const Url& url) const;
    std::vector<LiveDockIcon> icons() const;
    // The kept icon of the application at `index` of icons(); empty until the tile has appeared.
    Image icon(std::size_t index) const;
    double emptySymbolSize() const;
    Color labelColor() const;
    // The running dots' colour, drawn at dotOpacity.
    Color dotColor() const;
    // An icon with its running dot below it.
    double iconBlockHeight() const;
    // The length of the row (or column) of icons along the dock, gaps included; in a column each
    // icon's block holds its dot, so that no dot runs into the next icon.
    double rowLength() const;
    // The icons' frames in a tile of `bounds` (y downward), in the order of icons(): the row
    // centred in the tile, the running dots below the icons.
    std::vector<Rect> iconFrames(const Rect& bounds) const;
    // The index in icons() of the icon at `point`.
    std::optional<std::size_t> iconAt(const Rect& bounds, Point point) const;
    // The empty state names its purpose over the whole tile; otherwise the icon under the pointer
    // names its application.
    std::optional<DockWidgetTooltip::Tip> tooltipAt(const Rect& bounds, Point point) const;
    std::string accessibilityLabel() const;

    // What the tile is drawn again for.
    SystemDockReader& systemDock() const { return systemDock_; }
    RunningAppsMonitor& runningApps() const { return runningApps_; }

private:
    std::vector<DockItem> items() const;
    // One icon's share of the row along the dock, the gap left out.
    double blockLength() const;

    SystemDockReader& systemDock_;
    RunningAppsMonitor& runningApps_;
    std::unique_ptr<TileIcons> icons_;
    Cancellable appsChanges_;
};

} // namespace korvane
