#pragma once

#include "Foundation/Color.hpp"
#include "Foundation/Geometry.hpp"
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

    // The texts' widths and line heights at their full font sizes, as the host's fonts measure them.
    struct TextMeasures {
        Size space;
        Size apps;
    };
    // Where one readout's symbol and text go. The text's frame may be narrower than the text: it
    // then shrinks (down to the minimum scale factor) and only past that is it cut.
    struct ReadoutFrames {
        Rect symbol;
        Rect text;
    };
    struct ReadoutsLayout {
        ReadoutFrames spaceReadout;
        ReadoutFrames appReadout;
    };
    // Both readouts centred in `content` (the tile inside its inset; top-left origin): side by
    // side in a horizontal dock, stacked in a vertical one. What does not fit comes off the texts.
    ReadoutsLayout layoutReadouts(const Rect& content, const TextMeasures& measures) const;
    std::string accessibilityLabel() const;

    // What the tile is drawn again for.
    SpaceMonitor& spaces() const { return spaces_; }
    RunningAppsMonitor& runningApps() const { return runningApps_; }

private:
    SpaceMonitor& spaces_;
    RunningAppsMonitor& runningApps_;
};

} // namespace korvane
