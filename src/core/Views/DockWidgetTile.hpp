#pragma once

#include "Models/DockStyle.hpp"
#include "Utilities/RoundedRectangle.hpp"

#include <algorithm>

namespace korvane {

// The tile a widget row fills; the bar's hover and drop rings of a row follow its shape.
struct DockWidgetTile {
    DockWidgetTile() = delete;

    // A continuous rounded rectangle: the icon's rounding, but never rounder than the chrome.
    static RoundedRectangle shape(const DockStyle& style) {
        return {std::min(style.resolvedIconSize() * 0.28, style.chromeCornerRadius())};
    }
};

} // namespace korvane
