/*
 * Works out the texts, sizes and frames of a tile with two readouts, the active Space and the
 * running applications, and leaves the drawing to its caller. Sizes start from the dock's icon
 * size: the primary font is a share of it, and the symbols and the secondary font are shares of
 * that font. layoutReadouts combines them with text widths measured by the caller. Texts and
 * counts are read from the monitors at each call, so nothing is cached here.
 */
#include "Views/Widgets/SpaceIndicatorWidgetView.hpp"

#include "Foundation/Rounding.hpp"
#include "Views/DockWidgetTile.hpp"

#include <algorithm>

namespace korvane {
namespace {

// A vertical dock's tile is narrower, so its Space text is a little smaller.
constexpr double horizontalFontRatio = 0.34;
constexpr double verticalFontRatio = 0.30;
// This ratio and the next apply to the primary font size, not to the icon size.
constexpr double symbolRatio = 0.82;
constexpr double secondaryRatio = 0.72;
// Below this, text is no longer legible.
constexpr double minimumSize = 7;
constexpr double horizontalSpacingRatio = 0.1;
constexpr double verticalSpacing = 1;

} // namespace

// Both monitors are kept by reference and must outlive the view.
SpaceIndicatorWidgetView::SpaceIndicatorWidgetView(DockStyle style, Orientation orientation,
                                                   SpaceMonitor& spaces, RunningAppsMonitor& runningApps)
    : style(std::move(style)), orientation(orientation), spaces_(spaces), runningApps_(runningApps) {}

void SpaceIndicatorWidgetView::appear() {
    spaces_.refresh();
}

std::string SpaceIndicatorWidgetView::spaceText() const {
    return std::to_string(*spaces_.activeSpaceNumber) + "/" + std::to_string(*spaces_.spaceCount);
}

int SpaceIndicatorWidgetView::runningAppCount() const {
    return static_cast<int>(runningApps_.runningBundleURLs->size());
}

double SpaceIndicatorWidgetView::primaryFontSize() const {
    const double ratio = orientation == Orientation::horizontal ? horizontalFontRatio : verticalFontRatio;
    // An icon size of 50 gives 50 * 0.34 = 17 in a horizontal dock and 50 * 0.30 = 15 in a
    // vertical one.
    return nearest(style.resolvedIconSize() * ratio);
}

double SpaceIndicatorWidgetView::symbolSize() const {
    // The minimum holds for this symbol only: the application symbol is scaled from the result, so
    // at 7 it becomes 7 * 0.85 = 5.95.
    return std::max(minimumSize, nearest(primaryFontSize() * symbolRatio));
}

double SpaceIndicatorWidgetView::secondaryFontSize() const {
    return std::max(minimumSize, nearest(primaryFontSize() * secondaryRatio));
}

Color SpaceIndicatorWidgetView::labelColor() const {
    return DockWidgetTile::labelColor(style);
}

double SpaceIndicatorWidgetView::readoutsSpacing() const {
    return stacksReadoutsVertically() ? verticalSpacing : style.resolvedIconSize() * horizontalSpacingRatio;
}

SpaceIndicatorWidgetView::ReadoutsLayout
SpaceIndicatorWidgetView::layoutReadouts(const Rect& content, const TextMeasures& measures) const {
    const double spaceSymbol = symbolSize();
    const double appsSymbol = appSymbolSize();
    const double spacing = readoutsSpacing();
    // A readout is its symbol, the readout spacing and its text, centred on one line.
    const auto readout = [](double left, double middle, double symbol, double textWidth, double lineHeight) {
        return ReadoutFrames{
            Rect(left, middle - symbol / 2, symbol, symbol),
            Rect(left + symbol + readoutSpacing, middle - lineHeight / 2, textWidth, lineHeight)};
    };
    // The share of the texts' widths that fits beside the symbols in `room`.
    const auto fit = [](double room, double fixed, double texts) {
        // The early 1.0 avoids dividing by zero when there is no text. The clamp gives 0 when the
        // symbols alone overfill the room, and 1 when there is room to spare, so texts are never
        // widened.
        return texts <= 0 ? 1.0 : std::clamp((room - fixed) / texts, 0.0, 1.0);
    };
    const double spaceHeight = std::max(spaceSymbol, measures.space.height);
    const double appsHeight = std::max(appsSymbol, measures.apps.height);
    if (stacksReadoutsVertically()) {
        // Heights are not fitted: a stack taller than the content overflows equally above and
        // below. Line heights 14 and 12 with spacing 1 make 27, so a middle of 30 puts the top at
        // 16.5.
        const double top = content.midY() - (spaceHeight + spacing + appsHeight) / 2;
        const double spaceFixed = spaceSymbol + readoutSpacing;
        const double appsFixed = appsSymbol + readoutSpacing;
        // Stacked readouts each have the full width to themselves, so one text can shrink while
        // the other keeps its size.
        const double spaceText =
            measures.space.width * fit(content.width(), spaceFixed, measures.space.width);
        const double appsText = measures.apps.width * fit(content.width(), appsFixed, measures.apps.width);
        return {readout(content.midX() - (spaceFixed + spaceText) / 2, top + spaceHeight / 2, spaceSymbol,
                        spaceText, measures.space.height),
                readout(content.midX() - (appsFixed + appsText) / 2,
                        top + spaceHeight + spacing + appsHeight / 2, appsSymbol, appsText,
                        measures.apps.height)};
    }
    const double fixed = spaceSymbol + appsSymbol + 2 * readoutSpacing + spacing;
    // Side by side, both texts shrink by the same share. With 60 wide content, 30 fixed and texts
    // of 25 and 15, the share is 30 / 40 = 0.75, giving 18.75 and 11.25.
    const double share = fit(content.width(), fixed, measures.space.width + measures.apps.width);
    const double spaceText = measures.space.width * share;
    const double appsText = measures.apps.width * share;
    const double left = content.midX() - (fixed + spaceText + appsText) / 2;
    const ReadoutFrames space = readout(left, content.midY(), spaceSymbol, spaceText, measures.space.height);
    return {space,
            readout(space.text.maxX() + spacing, content.midY(), appsSymbol, appsText, measures.apps.height)};
}

std::string SpaceIndicatorWidgetView::accessibilityLabel() const {
    return "Space " + std::to_string(*spaces_.activeSpaceNumber) + " of " +
           std::to_string(*spaces_.spaceCount) + ", " + std::to_string(runningAppCount()) + " apps running";
}

} // namespace korvane
