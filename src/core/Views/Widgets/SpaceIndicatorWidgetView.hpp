#pragma once

#include "Foundation/Color.hpp"
#include "Models/DockStyle.hpp"
#include "Platform/SymbolName.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/SpaceMonitor.hpp"
#include "Utilities/DockEdgeLayout.hpp"

#include <string>

namespace korvane {

// The Space indicator tile: which desktop is active out of how many ("2/4"), and how many
// applications run. It reads both from their monitors, changes nothing and has no actions; it is
// drawn again whenever either monitor publishes.
class SpaceIndicatorWidgetView {
public:
    static constexpr const char* spaceSymbol = namedSymbol("square.on.square");
    static constexpr const char* appSymbol = namedSymbol("app.badge");
    static constexpr double readoutSpacing = 2;
    static constexpr double spaceSymbolOpacity = 0.7;
    static constexpr double appReadoutOpacity = 0.68;
    // The application symbol is a little smaller than the Space symbol.
    static constexpr double appSymbolRatio = 0.85;
    // Texts shrink down to half their size before they are truncated.
    static constexpr double minimumScaleFactor = 0.5;

    SpaceIndicatorWidgetView(DockStyle style, Orientation orientation, SpaceMonitor& spaces,
                             RunningAppsMonitor& runningApps);

    DockStyle style;
    Orientation orientation;

    // Reads the Spaces configuration again each time the tile comes on screen.
    void appear();

    std::string spaceText() const;
    int runningAppCount() const;
    double primaryFontSize() const;
    double symbolSize() const;
    double appSymbolSize() const { return symbolSize() * appSymbolRatio; }
    double secondaryFontSize() const;
    Color labelColor() const;
    // The application readout beside the Space readout in a horizontal dock, below it in a
    // vertical one, with this spacing between them.
    bool stacksReadoutsVertically() const { return orientation == Orientation::vertical; }
    double readoutsSpacing() const;
    std::string accessibilityLabel() const;

    // What the tile is drawn again for.
    SpaceMonitor& spaces() const { return spaces_; }
    RunningAppsMonitor& runningApps() const { return runningApps_; }

private:
    SpaceMonitor& spaces_;
    RunningAppsMonitor& runningApps_;
};

} // namespace korvane
