#pragma once

#include "Models/DockConfiguration.hpp"
#include "Platform/Image.hpp"
#include "Views/Settings/SliderReadout.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The "Appearance" card of the dock editor: theme, background, opacity, tint, chrome shape and
// radius, icon size and spacing, magnification, launch bounce and running indicators. Nothing is
// clamped: a stored value outside a slider's range stays until that slider moves.
struct DockAppearanceCard {
    static constexpr std::string_view title = "Appearance";
    static constexpr std::string_view themeTitle = "Color Theme";
    static constexpr std::string_view backgroundTitle = "Background";
    static constexpr std::string_view blurTitle = "Blur";
    static constexpr std::string_view blurPickerTitle = "Blur Material";
    static constexpr std::string_view opacityTitle = "Opacity";
    static constexpr SliderRange opacityRange{0.15, 1.0, 0.05};
    static constexpr std::string_view tintTitle = "Tint";
    static constexpr std::string_view clearTintTitle = "Clear";
    static constexpr std::string_view shapeTitle = "Shape";
    static constexpr std::string_view shapeHelp =
        "Rounded (macOS) follows Apple’s radius as icon size changes. Custom uses the slider.";
    static constexpr std::string_view cornerRadiusTitle = "Corner Radius";
    static constexpr SliderRange cornerRadiusRange{0, 48, 1};
    // The unlabelled row under the radius that holds the button.
    static constexpr std::string_view matchMacOSTitle = "Match macOS";
    static constexpr std::string_view iconSizeTitle = "Icon Size";
    static constexpr SliderRange iconSizeRange{24, 128, 4};
    static constexpr std::string_view spacingTitle = "Spacing";
    static constexpr SliderRange spacingRange{0, 32, 2};
    static constexpr std::string_view magnificationTitle = "Magnification";
    static constexpr SliderRange magnificationRange{1.0, 2.0, 0.1};
    static constexpr std::string_view magnificationHelp =
        "Icons grow past the bar. The bar itself stays the same size.";
    static constexpr std::string_view bounceTitle = "Bounce on Launch";
    static constexpr std::string_view runningIndicatorsTitle = "Running Indicators";

    // One section of the theme picker: a family and its built-in themes as (id, name).
    struct ThemeSection {
        std::string title;
        std::vector<std::pair<std::string, std::string>> themes;
    };

    // The rows top to bottom: "Blur" only without a solid background; "Corner Radius" and the
    // "Match macOS" row only with the custom shape.
    static std::vector<std::string_view> rows(const DockConfiguration& draft);
    // One section per family, in family order, each with its themes in built-in order.
    static std::vector<ThemeSection> themeSections();
    // The "Clear" button beside the tint well shows while a tint of its own is stored.
    static bool showsClearTint(const DockConfiguration& draft) {
        return draft.style.tintColorHex.has_value();
    }

    static std::string opacityReadout(const DockConfiguration& d) {
        return SliderReadout::percent(d.style.backgroundAlpha);
    }
    static std::string cornerRadiusReadout(const DockConfiguration& d) {
        return SliderReadout::points(d.style.cornerRadius);
    }
    static std::string iconSizeReadout(const DockConfiguration& d) {
        return SliderReadout::points(d.style.iconSize);
    }
    static std::string spacingReadout(const DockConfiguration& d) {
        return SliderReadout::points(d.style.iconSpacing);
    }
    static std::string magnificationReadout(const DockConfiguration& d) {
        return SliderReadout::factor(d.style.magnification);
    }
};

// Icons are decoded no larger than the largest icon a dock may be given, fully magnified.
static_assert(DockAppearanceCard::iconSizeRange.maximum * DockAppearanceCard::magnificationRange.maximum ==
              Images::largestIconSide);

} // namespace korvane
