#pragma once

#include "Foundation/Color.hpp"
#include "Foundation/Json.hpp"
#include "Foundation/RawEnum.hpp"
#include "Models/DockColorTheme.hpp"
#include "Models/DockPalette.hpp"
#include "Platform/SystemAppearance.hpp"
#include "Utilities/DockChromeShape.hpp"
#include "Utilities/RoundedRectangle.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// How one extra dock looks. A plain value, compared field by field; nothing checks ranges.
struct DockStyle {
    // What kind of background the chrome has.
    struct BackgroundStyleCases {
        enum Value { solid, transparent, liquidGlass };
    };
    class BackgroundStyle : public RawEnum<BackgroundStyle, BackgroundStyleCases> {
    public:
        using RawEnum::RawEnum;
        static constexpr RawValueTable<Value, 3> rawValues{{
            {solid, "solid"},
            {transparent, "transparent"},
            {liquidGlass, "liquidGlass"},
        }};
        std::string_view displayName() const;
    };

    // The platform material of a translucent chrome background.
    struct BackgroundMaterialCases {
        enum Value { none, sidebar, menu, popover, hudWindow, ultraThin };
    };
    class BackgroundMaterial : public RawEnum<BackgroundMaterial, BackgroundMaterialCases> {
    public:
        using RawEnum::RawEnum;
        static constexpr RawValueTable<Value, 6> rawValues{{
            {none, "none"},
            {sidebar, "sidebar"},
            {menu, "menu"},
            {popover, "popover"},
            {hudWindow, "hudWindow"},
            {ultraThin, "ultraThin"},
        }};
        std::string_view displayName() const;
        // `none` still names a material: the plain page background.
        VisualEffectMaterial nsVisualEffectMaterial() const;
    };

    // When item names are shown.
    struct LabelModeCases {
        enum Value { always, hover, never };
    };
    class LabelMode : public RawEnum<LabelMode, LabelModeCases> {
    public:
        using RawEnum::RawEnum;
        static constexpr RawValueTable<Value, 3> rawValues{{
            {always, "always"},
            {hover, "hover"},
            {never, "never"},
        }};
        std::string_view displayName() const;
    };

    // The defaults below are those of defaultStyle(); sizes are points.
    double iconSize = 44;
    double iconSpacing = 6;
    // Applies only while `shape` is `custom`.
    double cornerRadius = 20;
    // Carried in the record; no size depends on it.
    double scale = 1.0;
    DockChromeShape shape = DockChromeShape::rounded;
    BackgroundStyle backgroundStyle = BackgroundStyle::liquidGlass;
    BackgroundMaterial backgroundMaterial = BackgroundMaterial::popover;
    double backgroundAlpha = 0.78;
    std::string colorThemeID = std::string(DockColorTheme::classicMacOSID);
    // Hexadecimal colour text that replaces the theme's tint.
    std::optional<std::string> tintColorHex;
    LabelMode showLabels = LabelMode::hover;
    // How much the icon under the pointer grows; 1 means not at all.
    double magnification = 1.22;
    bool bounceOnLaunch = true;
    bool showRunningIndicator = true;

    static const DockStyle& defaultStyle();

    // The built-in theme named by `colorThemeID`, or the classic theme when none has that id.
    DockColorTheme colorTheme() const;
    // The colours to draw with: colorTheme() resolved with `tintColorHex` as the tint override.
    DockPalette palette() const;

    // Layout metrics: pure functions of the style, in points.
    double resolvedIconSize() const;
    double resolvedIconSpacing() const;
    double runningIndicatorHeight() const;
    double iconCellHeight() const;
    bool showsLabelRow() const;
    bool usesHoverTooltip() const;
    double labelRowHeight() const;
    double labelRowSpacing() const;
    double chromeTopPadding() const;
    double chromeBottomPadding() const;
    double chromeHorizontalPadding() const;
    // The bar's extent across the screen edge: icon, running-indicator strip and both paddings.
    double chromeThickness() const;
    // Room that the magnified icon needs beyond the bar.
    double magnificationOverflow() const;
    double resolvedCornerRadius() const;
    double chromeCornerRadius() const;
    RoundedRectangle chromeShape() const;
    double appleMatchingCornerRadius() const;
    // The bar's shadow colour: the palette's glow.
    std::optional<Color> glowColor() const;

    bool operator==(const DockStyle&) const = default;
};

// Tolerant: every absent or null key takes the default style's value, except "shape", which reads
// as `custom` so that a style stored before shapes existed keeps its corner radius. A value of the
// wrong type or an unknown raw value fails the record.
template <> struct JsonCoding<DockStyle> {
    static DockStyle decode(const JsonValue& j, const std::string& path);
    static Json encode(const DockStyle& v);
};

} // namespace korvane

template <> struct std::hash<korvane::DockStyle> {
    std::size_t operator()(const korvane::DockStyle& value) const noexcept;
};
