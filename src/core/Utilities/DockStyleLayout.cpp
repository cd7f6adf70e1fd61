// The layout metrics of DockStyle: how big a dock and its bar are, derived from the style alone.
#include "Foundation/Rounding.hpp"
#include "Models/DockStyle.hpp"

namespace korvane {
namespace {

// Points reserved below an icon for the running-indicator dot, so icons do not shift when an app
// starts or quits.
constexpr double runningIndicatorStrip = 6;
// Points an icon cell adds to the icon for breathing room around it.
constexpr double iconCellPadding = 7;
// Points of the label row and of the gap above it: room for one line of small text.
constexpr double labelRowTextHeight = 14;
constexpr double labelRowGap = 6;
// Points of chrome around the icons: across the bar on each side, and at both of its ends.
constexpr double chromeCrossPadding = 8;
constexpr double chromeEndPadding = 14;
// Share of the extra icon size that reaches past the bar when magnified; the rest grows into the
// bar's own padding.
constexpr double magnificationReach = 0.85;

} // namespace

double DockStyle::resolvedIconSize() const {
    return nearest(iconSize);
}

double DockStyle::resolvedIconSpacing() const {
    return nearest(iconSpacing);
}

double DockStyle::runningIndicatorHeight() const {
    return showRunningIndicator ? runningIndicatorStrip : 0;
}

double DockStyle::iconCellHeight() const {
    return resolvedIconSize() + iconCellPadding + runningIndicatorHeight();
}

bool DockStyle::showsLabelRow() const {
    return showLabels == LabelMode::always;
}

bool DockStyle::usesHoverTooltip() const {
    return showLabels == LabelMode::hover;
}

double DockStyle::labelRowHeight() const {
    return showsLabelRow() ? labelRowTextHeight : 0;
}

double DockStyle::labelRowSpacing() const {
    return showsLabelRow() ? labelRowGap : 0;
}

double DockStyle::chromeTopPadding() const {
    return chromeCrossPadding;
}

double DockStyle::chromeBottomPadding() const {
    return chromeCrossPadding;
}

double DockStyle::chromeHorizontalPadding() const {
    return chromeEndPadding;
}

double DockStyle::chromeThickness() const {
    return resolvedIconSize() + runningIndicatorHeight() + chromeTopPadding() + chromeBottomPadding();
}

double DockStyle::magnificationOverflow() const {
    // Written so that a NaN magnification, like one of 1 or less, gives no overflow.
    if (!(magnification > 1)) {
        return 0;
    }
    return nearest((magnification - 1) * resolvedIconSize() * magnificationReach);
}

double DockStyle::resolvedCornerRadius() const {
    return cornerRadius;
}

double DockStyle::chromeCornerRadius() const {
    return shape.cornerRadius(chromeThickness(), resolvedCornerRadius());
}

RoundedRectangle DockStyle::chromeShape() const {
    return shape.shape(chromeThickness(), resolvedCornerRadius());
}

double DockStyle::appleMatchingCornerRadius() const {
    return DockChromeShape::appleCornerRadius(chromeThickness());
}

std::optional<Color> DockStyle::glowColor() const {
    return palette().glow;
}

} // namespace korvane
