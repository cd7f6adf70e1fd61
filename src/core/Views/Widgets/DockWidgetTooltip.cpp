/*
 * Tracks the pointer over a tile and publishes the tip for the part beneath it. Moves feed the
 * hover timer, whose callback runs show(); changed_ is called only when the shown tip differs.
 */
#include "Views/Widgets/DockWidgetTooltip.hpp"

#include <utility>

namespace korvane {

DockWidgetTooltip::DockWidgetTooltip(Scheduler& loop, std::function<void()> changed)
    : loop_(loop), changed_(std::move(changed)) {}

// Clears the old content's tip and pending rest before its lookup is replaced.
void DockWidgetTooltip::setLookup(Lookup lookup) {
    pointerLeft();
    lookup_ = std::move(lookup);
}

void DockWidgetTooltip::pointerMoved(Point point) {
    // Stored first because show() looks up this position, not one passed to it.
    pointer_ = point;
    timer_.pointerMoved(loop_, [this] { show(); });
}

void DockWidgetTooltip::pointerLeft() {
    timer_.pointerLeft(loop_);
    if (shown_) {
        shown_.reset();
        changed_();
    }
}

void DockWidgetTooltip::show() {
    auto tip = lookup_ ? lookup_(pointer_) : std::nullopt;
    if (!tip || tip->text.empty()) {
        // Between the named parts: the next one waits its own rest.
        pointerLeft();
        return;
    }
    // Equal text and frame mean no announcement while the pointer moves within one part.
    if (tip != shown_) {
        shown_ = std::move(tip);
        changed_();
    }
}

} // namespace korvane
