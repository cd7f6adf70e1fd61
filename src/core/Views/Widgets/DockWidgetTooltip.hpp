#pragma once

#include "Foundation/Geometry.hpp"
#include "Foundation/Scheduler.hpp"
#include "Views/HoverTooltipTimer.hpp"

#include <functional>
#include <optional>
#include <string>

namespace korvane {

// The tooltip of a widget tile. The tile tells where the pointer is and when it leaves; this
// decides when a tooltip shows (after the rest a dock item waits, and at once while one shows),
// what it says and what it is attached to, as the part under the pointer names itself.
class DockWidgetTooltip {
public:
    struct Tip {
        std::string text;
        // What the tooltip is attached to, in the tile's coordinates (y downward).
        Rect frame;
        bool operator==(const Tip&) const = default;
    };
    // What the tile names at a point of it; nothing where it names nothing.
    using Lookup = std::function<std::optional<Tip>(Point)>;

    // `changed` is told whenever the shown tooltip comes, goes or names something else.
    DockWidgetTooltip(Scheduler& loop, std::function<void()> changed);

    // The tile's content changed: what it names is asked of `lookup` from now on.
    void setLookup(Lookup lookup);
    // The pointer came onto the tile or moved over it, to `point` in the tile's coordinates.
    void pointerMoved(Point point);
    // The pointer left the tile, pressed, or started a drag; or the tile went away.
    void pointerLeft();
    const std::optional<Tip>& shown() const { return shown_; }

private:
    void show();

    Scheduler& loop_;
    std::function<void()> changed_;
    Lookup lookup_;
    Point pointer_;
    std::optional<Tip> shown_;
    HoverTooltipTimer timer_;
};

} // namespace korvane
