/*
 * Holds the table of built-in colour themes and resolves a theme's hexadecimal texts into the
 * palette a dock is drawn with. The table is built once, and the lookup by id and the fallback
 * theme both read it. In a palette, a missing or unreadable background, accent or separator is
 * replaced by the system's, while tint, border, label and glow simply stay absent.
 */
#include "Models/DockColorTheme.hpp"

#include "Foundation/Hasher.hpp"

namespace korvane {
namespace {

using Family = DockColorTheme::Family;

// Separators are drawn this faint over the chrome so they divide without drawing the eye.
constexpr double separatorOpacity = 0.45;

// An absent text and one that is not a colour both come out as no colour, so callers need a single
// test.
std::optional<Color> colorFrom(const std::optional<std::string>& hex) {
    return hex ? Color::fromHex(*hex) : std::nullopt;
}

// Each entry is filled by position: id, name, family, then background, tint, border, label,
// accent, glow and separator, and last the dark content flag. The six optional colours share one
// type, so two swapped texts still compile. In Vaporwave, for instance, "#FF6EC7" is the accent
// and "#B14CFF" the glow. The first entry must stay Classic macOS, because classicMacOS() takes
// the front of the list.
std::vector<DockColorTheme> makeBuiltInThemes() {
    using F = Family;
    const auto none = std::nullopt;
    return {
        {"classic-macos", "Classic macOS", F::system, "#F5F5F7", none, none, none, none, none, none, false},
        {"graphite", "Graphite", F::system, "#3A3A3C", "#48484A", "#5A5A5E", none, "#98989D", none, "#6E6E73",
         false},
        {"porcelain", "Porcelain", F::light, "#FBFBFD", "#FFFFFF", "#E3E3E8", "#1C1C1E", "#007AFF", none,
         "#D1D1D6", true},
        {"sandstone", "Sandstone", F::light, "#EFE6DA", "#E8D9C5", "#D8C4A8", "#3B2F22", "#B4763A", none,
         "#C9B394", true},
        {"sakura", "Sakura", F::light, "#FBE9EF", "#F7D3E0", "#EFB4C9", "#4A2233", "#E0629A", none, "#E9BACD",
         true},
        {"midnight", "Midnight", F::dark, "#0B1020", "#131A33", "#26304F", "#E8EAF2", "#5B8CFF", none,
         "#2B3557", false},
        {"obsidian", "Obsidian", F::dark, "#0A0A0B", "#17171A", "#2A2A2E", "#F2F2F7", "#8E8E93", none,
         "#3A3A3C", false},
        {"forest", "Deep Forest", F::dark, "#0D1A14", "#15281E", "#234433", "#DFF1E6", "#3FBF7F", none,
         "#1F3A2C", false},
        {"sunset", "Sunset", F::vibrant, "#2A1032", "#7A2E6A", "#C2568F", "#FFE9F4", "#FF9F5A", none,
         "#8E3A73", false},
        {"ocean", "Ocean", F::vibrant, "#062A3D", "#0C4A66", "#1B7FA8", "#E3F6FF", "#31C8F0", none, "#155F80",
         false},
        {"vaporwave", "Vaporwave", F::vibrant, "#241539", "#5B2E8A", "#C05CE0", "#F6E7FF", "#FF6EC7",
         "#B14CFF", "#7A3FB0", false},
        {"neon-pink", "Neon Pink", F::neon, "#12040D", "#FF2D95", "#FF5FB0", "#FFE6F3", "#FF2D95", "#FF2D95",
         "#FF5FB0", false},
        {"neon-cyan", "Neon Cyan", F::neon, "#02110F", "#00F0D0", "#4CFFEA", "#DDFFFA", "#00F0D0", "#00F0D0",
         "#4CFFEA", false},
        {"neon-lime", "Neon Lime", F::neon, "#0A1002", "#B4FF39", "#CCFF70", "#F2FFDD", "#B4FF39", "#B4FF39",
         "#CCFF70", false},
        {"neon-violet", "Neon Violet", F::neon, "#0C0518", "#8B5CFF", "#B18CFF", "#EDE4FF", "#8B5CFF",
         "#8B5CFF", "#B18CFF", false},
    };
}

} // namespace

// Records store the raw values, such as "neon", so the wording here can change without affecting
// them.
std::string_view Family::displayName() const {
    switch (Value(*this)) {
    case system:
        return "System";
    case light:
        return "Light";
    case dark:
        return "Dark";
    case vibrant:
        return "Vibrant";
    case neon:
        return "Neon";
    }
    return {};
}

const std::vector<DockColorTheme>& DockColorTheme::builtIn() {
    // The vector is constant and lives until the program ends, so references to its themes stay
    // valid that long.
    static const std::vector<DockColorTheme> themes = makeBuiltInThemes();
    return themes;
}

std::optional<DockColorTheme> DockColorTheme::builtIn(std::string_view id) {
    // Returns a copy of the match, so a caller can change its theme without touching the shared
    // table.
    for (const auto& theme : builtIn()) {
        if (theme.id == id) {
            return theme;
        }
    }
    return std::nullopt;
}

const DockColorTheme& DockColorTheme::classicMacOS() {
    return builtIn().front();
}

DockPalette DockColorTheme::palette(const std::optional<std::string>& tintOverride) const {
    // The system colours are read only when a theme colour is missing, and then only once.
    std::optional<DockPalette> systemPalette;
    // The reference points into the local optional above, so it must not outlive this call to
    // palette(); the colours are copied out of it below.
    const auto system = [&systemPalette]() -> const DockPalette& {
        if (!systemPalette) {
            systemPalette = DockPalette::system();
        }
        return *systemPalette;
    };

    DockPalette palette;
    const auto background = Color::fromHex(backgroundHex);
    palette.background = background ? *background : system().background;
    // Presence decides, before anything is parsed: an unreadable override on Midnight gives no
    // tint and does not bring back "#131A33".
    palette.tint = colorFrom(tintOverride ? tintOverride : tintHex);
    palette.border = colorFrom(borderHex);
    palette.label = colorFrom(labelHex);
    const auto accent = colorFrom(accentHex);
    palette.accent = accent ? *accent : system().accent;
    palette.glow = colorFrom(glowHex);
    const auto separator = colorFrom(separatorHex);
    // Only a theme's own separator is set to the 0.45 opacity; the system's is used with the
    // opacity it already has.
    palette.separator = separator ? separator->withAlphaComponent(separatorOpacity) : system().separator;
    palette.prefersDarkContent = prefersDarkContent;
    return palette;
}

DockColorTheme JsonCoding<DockColorTheme>::decode(const JsonValue& j, const std::string& path) {
    const JsonReader reader(j, path);
    // The values fill the struct by position, so this list must follow the order in which the
    // fields are declared. The colour texts are not checked here; an unreadable one matters only
    // once palette() parses it.
    return DockColorTheme{
        reader.required<std::string>("id"),          reader.required<std::string>("name"),
        reader.required<Family>("family"),           reader.required<std::string>("backgroundHex"),
        reader.optional<std::string>("tintHex"),     reader.optional<std::string>("borderHex"),
        reader.optional<std::string>("labelHex"),    reader.optional<std::string>("accentHex"),
        reader.optional<std::string>("glowHex"),     reader.optional<std::string>("separatorHex"),
        reader.required<bool>("prefersDarkContent"),
    };
}

Json JsonCoding<DockColorTheme>::encode(const DockColorTheme& v) {
    // Colours are written as the text the theme holds, not as parsed colours, so even an
    // unreadable one survives being saved and loaded.
    return JsonObjectBuilder()
        .set("id", v.id)
        .set("name", v.name)
        .set("family", v.family)
        .set("backgroundHex", v.backgroundHex)
        .set("tintHex", v.tintHex)
        .set("borderHex", v.borderHex)
        .set("labelHex", v.labelHex)
        .set("accentHex", v.accentHex)
        .set("glowHex", v.glowHex)
        .set("separatorHex", v.separatorHex)
        .set("prefersDarkContent", v.prefersDarkContent)
        .build();
}

} // namespace korvane

std::size_t
std::hash<korvane::DockColorTheme>::operator()(const korvane::DockColorTheme& value) const noexcept {
    // A field added to the theme belongs here too, or themes that differ only in it would share a
    // hash.
    return korvane::Hasher()
        .combine(value.id, value.name, value.family, value.backgroundHex, value.tintHex, value.borderHex,
                 value.labelHex, value.accentHex, value.glowHex, value.separatorHex, value.prefersDarkContent)
        .finalize();
}
