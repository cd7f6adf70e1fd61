#pragma once

#include "Foundation/Color.hpp"
#include "Foundation/Url.hpp"
#include "Models/DockItem.hpp"
#include "Models/DockStyle.hpp"
#include "Platform/SymbolName.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "Utilities/DockEdgeLayout.hpp"
#include "Views/Widgets/DockWidgetTooltip.hpp"
#include "Views/Widgets/LiveDockIcon.hpp"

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
    // What the tile shows while the system Dock pins no application: a symbol that names its
    // purpose in its tooltip.
    struct EmptyState {
        static constexpr const char* symbol = namedSymbol("dock.rectangle");
        static constexpr const char* tooltip = "Mirrors apps pinned in the macOS Dock.";
        static constexpr double opacity = 0.55;
        // Light weight.
        double symbolSize = 0;
        Color color;
        bool operator==(const EmptyState&) const = default;
    };

    static constexpr double dotDiameter = 3;
    static constexpr double dotSpacing = 2;
    static constexpr double dotOpacity = 0.7;

    LiveDockWidgetView(DockStyle style, Orientation orientation, SystemDockReader& systemDock,
                       RunningAppsMonitor& runningApps, AppIconOverrideStore& iconOverrides);
    LiveDockWidgetView(const LiveDockWidgetView&) = delete;
    LiveDockWidgetView& operator=(const LiveDockWidgetView&) = delete;

    DockStyle style;
    Orientation orientation;

    // Reads the system Dock's list again each time the tile comes on screen, and resolves its
    // icons; from then on each new icon is resolved as it joins the list.
    void appear();

    const std::vector<Url>& apps() const { return *systemDock_.persistentAppURLs; }
    // Present while the list is empty.
    std::optional<EmptyState> emptyState() const;
    double gap() const;
    double iconSize() const;
    bool isRunning(const Url& url) const;
    // One per application of the list, in its order, with its running state as of now. An icon
    // stays while its application stays in the list, so its image is resolved once.
    const std::vector<std::unique_ptr<LiveDockIcon>>& icons() const { return icons_; }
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
    AppIconOverrideStore& iconOverrides() const { return iconOverrides_; }

private:
    // Follows the list: keeps the icons of the applications that stay, makes the others.
    void syncIcons(const std::vector<Url>& apps);
    // One icon's share of the row along the dock, the gap left out.
    double blockLength() const;

    SystemDockReader& systemDock_;
    RunningAppsMonitor& runningApps_;
    AppIconOverrideStore& iconOverrides_;
    std::vector<std::unique_ptr<LiveDockIcon>> icons_;
    bool hasAppeared_ = false;
    Cancellable appsChanges_;
    Cancellable runningChanges_;
};

} // namespace korvane
