#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

namespace korvane {

// A widget tile whose tooltip depends on where the pointer rests: the icon under it names itself.
// Tiles without one show their widget tooltip over the whole tile.
class TileTooltipSource {
public:
    struct Tooltip {
        QString text;
        // What the tooltip is attached to, in the tile's coordinates.
        QRect frame;
    };

    virtual ~TileTooltipSource() = default;
    virtual std::optional<Tooltip> tooltipAt(QPoint point) const = 0;
};

} // namespace korvane
