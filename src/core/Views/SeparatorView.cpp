/*
 * Sizes a separator rule and centres it in its slot: a requested length of 20 becomes 28, giving
 * 1.5 by 28 in a horizontal dock.
 */
#include "Views/SeparatorView.hpp"

#include <algorithm>

namespace korvane {

Size SeparatorView::frameSize() const {
    const double length = std::max(length_, minimumLength);
    return orientation_.isHorizontal() ? Size{thickness, length} : Size{length, thickness};
}

Rect SeparatorView::frame(const Rect& slot) const {
    const Size size = frameSize();
    return {slot.midX() - size.width / 2, slot.midY() - size.height / 2, size.width, size.height};
}

} // namespace korvane
