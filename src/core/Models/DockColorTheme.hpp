#pragma once

#include "Foundation/Json.hpp"
#include "Foundation/RawEnum.hpp"
#include "Models/DockPalette.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// One built-in colour theme: its colours as hexadecimal text, resolved into a DockPalette.
struct DockColorTheme {
    // The group a theme is listed under in the theme picker.
    struct FamilyCases {
        enum Value { system, light, dark, vibrant, neon };
    };
    class Family : public RawEnum<Family, FamilyCases> {
    public:
        using RawEnum::RawEnum;
        static constexpr RawValueTable<Value, 5> rawValues{{
            {system, "system"},
            {light, "light"},
            {dark, "dark"},
            {vibrant, "vibrant"},
            {neon, "neon"},
        }};
        std::string_view displayName() const;
    };

    std::string id;
    std::string name;
    Family family = Family::system;
    std::string backgroundHex;
    std::optional<std::string> tintHex;
    std::optional<std::string> borderHex;
    std::optional<std::string> labelHex;
    std::optional<std::string> accentHex;
    std::optional<std::string> glowHex;
    // Drawn at reduced opacity (see palette()).
    std::optional<std::string> separatorHex;
    // The theme is light, so content on it should be dark.
    bool prefersDarkContent = false;

    static constexpr std::string_view classicMacOSID = "classic-macos";

    // The fifteen built-in themes, in picker order.
    static const std::vector<DockColorTheme>& builtIn();
    // The built-in theme with exactly this id (letter case counts).
    static std::optional<DockColorTheme> builtIn(std::string_view id);
    // The first built-in theme, the fallback for an id that names none.
    static const DockColorTheme& classicMacOS();

    // The colours to draw with; `tintOverride` replaces the theme's tint whole, and one that is
    // not a colour leaves no tint. Colours the theme lacks come from DockPalette::system().
    DockPalette palette(const std::optional<std::string>& tintOverride) const;

    bool operator==(const DockColorTheme&) const = default;
};

template <> struct JsonCoding<DockColorTheme> {
    static DockColorTheme decode(const JsonValue& j, const std::string& path);
    static Json encode(const DockColorTheme& v);
};

} // namespace korvane

template <> struct std::hash<korvane::DockColorTheme> {
    std::size_t operator()(const korvane::DockColorTheme& value) const noexcept;
};
