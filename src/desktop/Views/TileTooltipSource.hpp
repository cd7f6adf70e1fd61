#pragma once

#include "Views/Widgets/DockWidgetTooltip.hpp"

#include <optional>

namespace korvane {

// A widget tile whose tooltip depends on where the pointer rests: its view says what the part
// under the pointer is named. Tiles without one show their widget tooltip over the whole tile.
class TileTooltipSource {
public:
    virtual ~TileTooltipSource() = default;
    // `point` in the tile's coordinates.
    virtual std::optional<DockWidgetTooltip::Tip> tooltipAt(Point point) const = 0;
};

} // namespace korvane
