/*
 * Gives a dock style's choices their display names and platform material, resolves its colours,
 * and converts it to and from JSON. Colours follow one path: colorThemeID selects a built-in
 * theme, and that theme produces the palette with the style's tint as override. The shared default
 * style supplies nearly all values that a record leaves out. Nothing resolved is cached in the
 * style, so a changed theme or tint takes effect at the next call.
 */
#include "Models/DockStyle.hpp"

#include "Foundation/Hasher.hpp"

namespace korvane {
namespace {

using BackgroundStyle = DockStyle::BackgroundStyle;
using BackgroundMaterial = DockStyle::BackgroundMaterial;
using LabelMode = DockStyle::LabelMode;

} // namespace

// The switch has no default label, which lets the compiler warn when a new case has no name. The
// empty view after it is reached only by a value outside the enumeration.
std::string_view BackgroundStyle::displayName() const {
    switch (Value(*this)) {
    case solid:
        return "Solid";
    case transparent:
        return "Transparent";
    case liquidGlass:
        return "Liquid Glass";
    }
    return {};
}

std::string_view BackgroundMaterial::displayName() const {
    switch (Value(*this)) {
    case none:
        return "None";
    case sidebar:
        return "Sidebar";
    case menu:
        return "Menu";
    case popover:
        return "Popover";
    case hudWindow:
        return "HUD";
    case ultraThin:
        return "Ultra Thin";
    }
    return {};
}

// Most cases map to the material of the same name, but ultraThin becomes underWindowBackground and
// none becomes underPageBackground, which is also the result for a value outside the enumeration.
VisualEffectMaterial BackgroundMaterial::nsVisualEffectMaterial() const {
    switch (Value(*this)) {
    case none:
        return VisualEffectMaterial::underPageBackground;
    case sidebar:
        return VisualEffectMaterial::sidebar;
    case menu:
        return VisualEffectMaterial::menu;
    case popover:
        return VisualEffectMaterial::popover;
    case hudWindow:
        return VisualEffectMaterial::hudWindow;
    case ultraThin:
        return VisualEffectMaterial::underWindowBackground;
    }
    return VisualEffectMaterial::underPageBackground;
}

std::string_view LabelMode::displayName() const {
    switch (Value(*this)) {
    case always:
        return "Always";
    case hover:
        return "On Hover";
    case never:
        return "Never";
    }
    return {};
}

// One immutable instance made from the member initialisers, so changing a default in the struct
// also changes what decode fills in for absent keys.
const DockStyle& DockStyle::defaultStyle() {
    static const DockStyle style{};
    return style;
}

// An unknown id is replaced only in the result. colorThemeID itself stays as stored, so encoding
// the style does not lose it.
DockColorTheme DockStyle::colorTheme() const {
    if (auto theme = DockColorTheme::builtIn(colorThemeID)) {
        return *theme;
    }
    return DockColorTheme::classicMacOS();
}

DockPalette DockStyle::palette() const {
    return colorTheme().palette(tintColorHex);
}

DockStyle JsonCoding<DockStyle>::decode(const JsonValue& j, const std::string& path) {
    const JsonReader reader(j, path);
    const DockStyle& fallback = DockStyle::defaultStyle();
    DockStyle style;
    style.iconSize = reader.defaulted("iconSize", fallback.iconSize);
    style.iconSpacing = reader.defaulted("iconSpacing", fallback.iconSpacing);
    style.cornerRadius = reader.defaulted("cornerRadius", fallback.cornerRadius);
    style.scale = reader.defaulted("scale", fallback.scale);
    // The one fallback that differs from the default style, whose shape is rounded. A record
    // holding only cornerRadius 12 therefore decodes as custom with radius 12, and an empty object
    // gives icon size 44 and radius 20 but does not compare equal to defaultStyle().
    style.shape = reader.defaulted("shape", DockChromeShape(DockChromeShape::custom));
    style.backgroundStyle = reader.defaulted("backgroundStyle", fallback.backgroundStyle);
    style.backgroundMaterial = reader.defaulted("backgroundMaterial", fallback.backgroundMaterial);
    style.backgroundAlpha = reader.defaulted("backgroundAlpha", fallback.backgroundAlpha);
    style.colorThemeID = reader.defaulted("colorThemeID", fallback.colorThemeID);
    // Needs no fallback, since the default style has no tint either; absent leaves the theme's own
    // tint in force.
    style.tintColorHex = reader.optional<std::string>("tintColorHex");
    style.showLabels = reader.defaulted("showLabels", fallback.showLabels);
    style.magnification = reader.defaulted("magnification", fallback.magnification);
    style.bounceOnLaunch = reader.defaulted("bounceOnLaunch", fallback.bounceOnLaunch);
    style.showRunningIndicator = reader.defaulted("showRunningIndicator", fallback.showRunningIndicator);
    return style;
}

// Shape is written like the other fields, so a record that was read without one carries it
// explicitly once saved again.
Json JsonCoding<DockStyle>::encode(const DockStyle& v) {
    return JsonObjectBuilder()
        .set("iconSize", v.iconSize)
        .set("iconSpacing", v.iconSpacing)
        .set("cornerRadius", v.cornerRadius)
        .set("scale", v.scale)
        .set("shape", v.shape)
        .set("backgroundStyle", v.backgroundStyle)
        .set("backgroundMaterial", v.backgroundMaterial)
        .set("backgroundAlpha", v.backgroundAlpha)
        .set("colorThemeID", v.colorThemeID)
        .set("tintColorHex", v.tintColorHex)
        .set("showLabels", v.showLabels)
        .set("magnification", v.magnification)
        .set("bounceOnLaunch", v.bounceOnLaunch)
        .set("showRunningIndicator", v.showRunningIndicator)
        .build();
}

} // namespace korvane

// Combines the same fourteen fields that operator== compares. A new field left out here would only
// cause more collisions, whereas hashing something that equality ignores would let equal styles
// hash differently.
std::size_t std::hash<korvane::DockStyle>::operator()(const korvane::DockStyle& value) const noexcept {
    return korvane::Hasher()
        .combine(value.iconSize, value.iconSpacing, value.cornerRadius, value.scale, value.shape,
                 value.backgroundStyle, value.backgroundMaterial, value.backgroundAlpha, value.colorThemeID,
                 value.tintColorHex, value.showLabels, value.magnification, value.bounceOnLaunch,
                 value.showRunningIndicator)
        .finalize();
}
