/*
 * Checks how a theme stored as hex strings turns into a palette of colours to draw with. palette()
 * converts the theme's fields and lets an optional override decide the tint; where the theme gives
 * no usable background, accent or separator, the system appearance supplies one, while a missing
 * tint, border, label or glow stays empty. The fixture's SimulatedMac provides that appearance, so
 * a test changes it first and asks for the palette afterwards. Other tests cover lookup by id, the
 * way from a DockStyle to its palette, and the JSON form.
 */
#include "Foundation/JsonWriter.hpp"
#include "Models/DockColorTheme.hpp"
#include "Models/DockStyle.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// value() throws when the text does not convert, so a mistyped expected colour fails the test
// instead of matching an empty optional.
Color hex(const char* text) {
    return Color::fromHex(text).value();
}

class DockColorThemeTest : public ::testing::Test {
protected:
    // Throws for an unknown id, so tests that expect no match call DockColorTheme::builtIn
    // themselves.
    DockColorTheme theme(const char* id) { return DockColorTheme::builtIn(id).value(); }

    // GoogleTest builds a new fixture for each test, so each one gets its own SimulatedMac. It is
    // never passed to the palette calls, yet they take their system colours from it.
    SimulatedMac mac;
};

} // namespace

TEST_F(DockColorThemeTest, FifteenBuiltInThemesFoundByExactId) {
    std::vector<std::string> ids;
    // The ids are collected in list order and compared in that order, so moving a theme fails the
    // test as surely as removing one.
    for (const auto& theme : DockColorTheme::builtIn()) {
        ids.push_back(theme.id);
        EXPECT_TRUE(Color::fromHex(theme.backgroundHex)) << theme.id;
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"classic-macos", "graphite", "porcelain", "sandstone", "sakura",
                                             "midnight", "obsidian", "forest", "sunset", "ocean", "vaporwave",
                                             "neon-pink", "neon-cyan", "neon-lime", "neon-violet"}));
    EXPECT_EQ(DockColorTheme::classicMacOS().id, DockColorTheme::classicMacOSID);

    EXPECT_EQ(theme("midnight").name, "Midnight");
    EXPECT_EQ(theme("forest").name, "Deep Forest");
    EXPECT_EQ(theme("forest").family, DockColorTheme::Family::dark);
    // Lookup is by id and not by name: "Midnight" is the name of a theme whose id is "midnight".
    for (const char* id : {"Midnight", "", "aurora"}) {
        EXPECT_EQ(DockColorTheme::builtIn(id), std::nullopt) << id;
    }
}

TEST_F(DockColorThemeTest, ClassicThemeFallsBackToTheSystemColours) {
    const DockPalette palette = theme("classic-macos").palette(std::nullopt);
    EXPECT_EQ(palette.background, hex("#F5F5F7"));
    EXPECT_EQ(palette.tint, std::nullopt);
    EXPECT_EQ(palette.border, std::nullopt);
    EXPECT_EQ(palette.label, std::nullopt);
    EXPECT_EQ(palette.glow, std::nullopt);
    EXPECT_EQ(palette.accent, mac.systemAppearance().controlAccentColor());
    EXPECT_EQ(palette.separator, mac.systemAppearance().labelColor().withAlphaComponent(0.14));
    EXPECT_FALSE(palette.prefersDarkContent);
    EXPECT_EQ(palette.accent, DockPalette::system().accent);
    EXPECT_EQ(palette.separator, DockPalette::system().separator);
}

TEST_F(DockColorThemeTest, SystemPaletteFollowsTheCurrentAppearance) {
    const Color darkBackground{0.2, 0.2, 0.2, 1};
    const Color pinkAccent{1, 0.2, 0.6, 1};
    // The appearance is read when system() is called, so these assignments must come before it.
    mac.systemAppearance().windowBackground = darkBackground;
    mac.systemAppearance().controlAccent = pinkAccent;
    mac.systemAppearance().label = Color{1, 1, 1, 0.85};

    const DockPalette system = DockPalette::system();
    EXPECT_EQ(system.background, darkBackground);
    EXPECT_EQ(system.accent, pinkAccent);
    // The alpha is replaced, not multiplied: a label at 0.85 gives a separator at 0.14, not 0.119.
    EXPECT_EQ(system.separator, (Color{1, 1, 1, 0.14}));
    EXPECT_EQ(system.tint, std::nullopt);
    EXPECT_EQ(system.border, std::nullopt);
    EXPECT_EQ(system.label, std::nullopt);
    EXPECT_EQ(system.glow, std::nullopt);
    EXPECT_FALSE(system.prefersDarkContent);

    // A theme whose background does not convert draws on the system background.
    DockColorTheme broken = theme("porcelain");
    // Neither text converts: "white" is a colour name and "#12345" has five digits. Each field
    // falls back on its own.
    broken.backgroundHex = "white";
    broken.accentHex = "#12345";
    EXPECT_EQ(broken.palette(std::nullopt).background, darkBackground);
    EXPECT_EQ(broken.palette(std::nullopt).accent, pinkAccent);
    // This flag comes from the theme and not from the background in use: it stays true although
    // the background is now dark and the system palette reports false.
    EXPECT_TRUE(broken.palette(std::nullopt).prefersDarkContent);
}

TEST_F(DockColorThemeTest, TintOverrideReplacesTheThemeTintWhole) {
    struct Case {
        const char* id;
        std::optional<std::string> override;
        std::optional<Color> tint;
    };
    // Only an absent override leaves the theme's tint in place. One that does not convert, such as
    // "red" or empty text, gives no tint at all and does not bring back #48484A. With eight digits
    // the last two are the alpha: hex 80 is 128, so 128 / 255.
    const std::vector<Case> cases = {
        {"graphite", std::nullopt, hex("#48484A")},
        {"graphite", "#FF0000", Color{1, 0, 0, 1}},
        {"graphite", "red", std::nullopt},
        {"graphite", "", std::nullopt},
        {"classic-macos", std::nullopt, std::nullopt},
        {"classic-macos", "#00FF0080", Color{0, 1, 0, 128.0 / 255}},
    };
    for (const auto& c : cases) {
        const DockPalette palette = theme(c.id).palette(c.override);
        EXPECT_EQ(palette.tint, c.tint) << c.id << " " << c.override.value_or("(none)");
        // Everything else comes from the theme alone.
        EXPECT_EQ(palette.border, theme(c.id).palette(std::nullopt).border);
    }
    // The loop compares two palettes of the same theme, which would also agree if both borders
    // were empty; this pins an actual colour.
    EXPECT_EQ(theme("graphite").palette("#FF0000").border, hex("#5A5A5E"));
}

TEST_F(DockColorThemeTest, SeparatorsAreDrawnAtReducedOpacity) {
    // A separator colour named by the theme is drawn at 0.45, against 0.14 for the system label
    // colour that stands in when there is none.
    EXPECT_EQ(theme("midnight").palette(std::nullopt).separator, hex("#2B3557").withAlphaComponent(0.45));
    EXPECT_EQ(theme("porcelain").palette(std::nullopt).label, hex("#1C1C1E"));
}

TEST_F(DockColorThemeTest, NeonThemesShareTintAccentGlowAndBorderSeparator) {
    // The fields are compared as stored, not as converted colours, so the same colour spelled
    // differently would fail here.
    for (const char* id : {"neon-pink", "neon-cyan", "neon-lime", "neon-violet"}) {
        const DockColorTheme neon = theme(id);
        EXPECT_EQ(neon.family, DockColorTheme::Family::neon);
        EXPECT_EQ(neon.tintHex, neon.accentHex) << id;
        EXPECT_EQ(neon.tintHex, neon.glowHex) << id;
        EXPECT_EQ(neon.borderHex, neon.separatorHex) << id;
    }
}

TEST_F(DockColorThemeTest, StylePaletteUsesItsThemeAndTint) {
    DockStyle style = DockStyle::defaultStyle();
    // An unknown theme id is no error: the palette has the same background as the classic theme,
    // and the style's own tint still applies as the override.
    style.colorThemeID = "no-such-theme";
    style.tintColorHex = "#336699";
    const DockPalette palette = style.palette();
    EXPECT_EQ(palette.background, hex("#F5F5F7"));
    EXPECT_EQ(palette.tint, hex("#336699"));
}

TEST_F(DockColorThemeTest, JsonFormRoundTripsAndRequiresItsKeys) {
    for (const auto& theme : DockColorTheme::builtIn()) {
        // Goes through written text and the parser, not just the Json value, so the writer is
        // covered as well.
        EXPECT_EQ(decodeJson<DockColorTheme>(parseJson(writeJsonPretty(encodeJson(theme)))), theme)
            << theme.id;
    }
    const Json classic = encodeJson(DockColorTheme::classicMacOS());
    // The classic theme has no optional colours, which leaves exactly the five required keys tried
    // one by one below.
    EXPECT_EQ(classic.size(), 5u); // absent optionals are not written
    EXPECT_EQ(classic["family"], "system");

    for (const char* key : {"id", "name", "family", "backgroundHex", "prefersDarkContent"}) {
        // Each round starts from a fresh copy, so only one key is missing at a time and the
        // exception can be blamed on it.
        Json missing = classic;
        missing.erase(key);
        EXPECT_THROW(decodeJson<DockColorTheme>(missing), DecodingError) << key;
    }
    Json badFamily = classic;
    // Raw values are case-sensitive, and an unknown family fails the whole theme instead of
    // falling back to a default. "System" is the display name, not the raw value.
    badFamily["family"] = "System";
    EXPECT_THROW(decodeJson<DockColorTheme>(badFamily), DecodingError);

    std::vector<std::pair<std::string_view, std::string_view>> families;
    for (const auto family : DockColorTheme::Family::allCases()) {
        families.emplace_back(family.rawValue(), family.displayName());
    }
    EXPECT_EQ(families, (decltype(families){{"system", "System"},
                                            {"light", "Light"},
                                            {"dark", "Dark"},
                                            {"vibrant", "Vibrant"},
                                            {"neon", "Neon"}}));
}
