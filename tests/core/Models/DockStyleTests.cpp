/*
 * Pins down how a dock's style is filled from JSON, written back and shown to the user. Styles
 * start from defaultStyle() with a few fields changed, or are decoded from literal text, and are
 * compared as whole values, so a single wrong field fails a case. Decoded styles then go through
 * encodeJson and the pretty writer, where the exact keys and their number are checked. Colour
 * theme lookup and the enumerations' raw values and display names are covered at the end. The
 * tests share no state and can run in any order.
 */
#include "Foundation/JsonWriter.hpp"
#include "Models/DockStyle.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// Expected result when a record gives no shape: the defaults throughout, except custom in place of
// rounded. The style is taken by value, so changing it leaves the source of the defaults alone.
DockStyle defaultWithCustomShape() {
    DockStyle style = DockStyle::defaultStyle();
    style.shape = DockChromeShape::custom;
    return style;
}

} // namespace

TEST(DockStyle, DefaultStyleIsAMediumRoundedGlassDockThatMagnifiesAndBounces) {
    const DockStyle& style = DockStyle::defaultStyle();
    EXPECT_EQ(style.iconSize, 44);
    EXPECT_EQ(style.iconSpacing, 6);
    EXPECT_EQ(style.cornerRadius, 20);
    EXPECT_EQ(style.scale, 1.0);
    EXPECT_EQ(style.shape, DockChromeShape::rounded);
    EXPECT_EQ(style.backgroundStyle, DockStyle::BackgroundStyle::liquidGlass);
    EXPECT_EQ(style.backgroundMaterial, DockStyle::BackgroundMaterial::popover);
    EXPECT_EQ(style.backgroundAlpha, 0.78);
    EXPECT_EQ(style.colorThemeID, "classic-macos");
    // No tint is a real state, distinct from an empty string. It is the reason the default style
    // writes thirteen keys and not fourteen.
    EXPECT_EQ(style.tintColorHex, std::nullopt);
    EXPECT_EQ(style.showLabels, DockStyle::LabelMode::hover);
    EXPECT_EQ(style.magnification, 1.22);
    EXPECT_TRUE(style.bounceOnLaunch);
    EXPECT_TRUE(style.showRunningIndicator);
}

// A missing key and an explicit null mean the same to the reader: the field takes its default.
// Shape is the exception, because it falls back to custom although the default style is rounded.
TEST(DockStyle, TolerantReaderFillsDefaultsButAnAbsentShapeIsCustom) {
    struct Case {
        const char* json;
        DockStyle expected;
    };
    DockStyle roundedWithRadius5 = DockStyle::defaultStyle();
    roundedWithRadius5.cornerRadius = 5;
    // The values are positional, so they must follow the order in which DockStyle declares its
    // fields. Each one differs from the default (30.5 against 44, 2 against 6, false against
    // true), so a field the reader skipped would show up as a mismatch.
    DockStyle everything{30.5,
                         2,
                         9,
                         1.5,
                         DockChromeShape::square,
                         DockStyle::BackgroundStyle::solid,
                         DockStyle::BackgroundMaterial::hudWindow,
                         1,
                         "no-such-theme",
                         "#FF0000",
                         DockStyle::LabelMode::always,
                         1,
                         false,
                         false};
    // The last record also carries a key the reader does not know, which must be ignored, and a
    // theme id that matches no theme, which must be kept as written.
    const std::vector<Case> cases = {
        {"{}", defaultWithCustomShape()},
        {R"({"iconSize": null, "iconSpacing": null, "cornerRadius": null, "scale": null, "shape": null,
             "backgroundStyle": null, "backgroundMaterial": null, "backgroundAlpha": null, "colorThemeID": null,
             "tintColorHex": null, "showLabels": null, "magnification": null, "bounceOnLaunch": null,
             "showRunningIndicator": null})",
         defaultWithCustomShape()},
        // A radius stored with the rounded shape is kept, though it has no effect.
        {R"({"shape": "rounded", "cornerRadius": 5})", roundedWithRadius5},
        {R"({"iconSize": 30.5, "iconSpacing": 2, "cornerRadius": 9, "scale": 1.5, "shape": "square",
             "backgroundStyle": "solid", "backgroundMaterial": "hudWindow", "backgroundAlpha": 1,
             "colorThemeID": "no-such-theme", "tintColorHex": "#FF0000", "showLabels": "always",
             "magnification": 1, "bounceOnLaunch": false, "showRunningIndicator": false, "unknown": "x"})",
         everything},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeJson<DockStyle>(parseJson(c.json)), c.expected) << c.json;
    }
}

// Tolerance covers only what is absent or null. A value that is present must have the right type
// and an exact, case-sensitive raw value: "Rounded" fails where "rounded" reads, and "hud" fails
// because the raw value is "hudWindow". One bad field rejects the whole record, and so does a
// record that is not an object.
TEST(DockStyle, WrongTypesAndUnknownRawValuesFailTheRecord) {
    for (const char* json : {
             R"({"iconSize": "44"})",
             R"({"colorThemeID": 5})",
             R"({"bounceOnLaunch": "true"})",
             R"({"tintColorHex": 16711680})",
             R"({"backgroundMaterial": "hud"})",
             R"({"shape": "Rounded"})",
             R"({"shape": "squircle"})",
             R"({"backgroundStyle": "glass"})",
             R"({"showLabels": "Always"})",
             R"("style")",
         }) {
        EXPECT_THROW(decodeJson<DockStyle>(parseJson(json)), DecodingError) << json;
    }
}

TEST(DockStyle, DefaultWritesThirteenKeysAndATintMakesFourteen) {
    // The text is compared byte for byte: keys in alphabetical order, a space on both sides of the
    // colon, and whole numbers without a fraction, so a scale of 1.0 is written as 1.
    EXPECT_EQ(writeJsonPretty(encodeJson(DockStyle::defaultStyle())), R"({
  "backgroundAlpha" : 0.78,
  "backgroundMaterial" : "popover",
  "backgroundStyle" : "liquidGlass",
  "bounceOnLaunch" : true,
  "colorThemeID" : "classic-macos",
  "cornerRadius" : 20,
  "iconSize" : 44,
  "iconSpacing" : 6,
  "magnification" : 1.22,
  "scale" : 1,
  "shape" : "rounded",
  "showLabels" : "hover",
  "showRunningIndicator" : true
})");

    DockStyle tinted = DockStyle::defaultStyle();
    tinted.tintColorHex = "#00FF0080";
    const Json written = encodeJson(tinted);
    EXPECT_EQ(written.size(), 14u);
    EXPECT_EQ(written["tintColorHex"], "#00FF0080");
    // The round trip goes through text, not just through the Json value, so number formatting and
    // string escaping are exercised too.
    EXPECT_EQ(decodeJson<DockStyle>(parseJson(writeJsonPretty(written))), tinted);

    // A null tint and unknown keys read and are not written back.
    const Json reread = encodeJson(decodeJson<DockStyle>(parseJson(R"({"tintColorHex": null, "extra": 1})")));
    EXPECT_EQ(reread.size(), 13u);
    EXPECT_FALSE(reread.contains("tintColorHex"));
    EXPECT_FALSE(reread.contains("extra"));
}

TEST(DockStyle, UnknownThemeIdIsKeptAndDrawsWithTheClassicTheme) {
    const DockStyle style = decodeJson<DockStyle>(parseJson(R"({"colorThemeID": "Midnight"})"));
    EXPECT_EQ(style.colorThemeID, "Midnight");
    // The lookup is case-sensitive: "Midnight" is the theme's display name, not its id, so drawing
    // falls back to the classic theme while the stored id stays untouched and is written back
    // unchanged.
    EXPECT_EQ(style.colorTheme(), DockColorTheme::classicMacOS());
    EXPECT_EQ(encodeJson(style)["colorThemeID"], "Midnight");

    DockStyle midnight = style;
    midnight.colorThemeID = "midnight";
    EXPECT_EQ(midnight.colorTheme().name, "Midnight");
}

TEST(DockStyle, EnumerationsListTheirCasesRawValuesAndDisplayNames) {
    using Names = std::vector<std::pair<std::string_view, std::string_view>>;

    Names styles;
    // Lists are compared in order, so reordering the cases fails here just as renaming one does.
    for (const auto style : DockStyle::BackgroundStyle::allCases()) {
        styles.emplace_back(style.rawValue(), style.displayName());
    }
    EXPECT_EQ(styles,
              (Names{{"solid", "Solid"}, {"transparent", "Transparent"}, {"liquidGlass", "Liquid Glass"}}));

    Names materials;
    std::vector<VisualEffectMaterial> platformMaterials;
    for (const auto material : DockStyle::BackgroundMaterial::allCases()) {
        materials.emplace_back(material.rawValue(), material.displayName());
        platformMaterials.push_back(material.nsVisualEffectMaterial());
    }
    EXPECT_EQ(materials, (Names{{"none", "None"},
                                {"sidebar", "Sidebar"},
                                {"menu", "Menu"},
                                {"popover", "Popover"},
                                {"hudWindow", "HUD"},
                                {"ultraThin", "Ultra Thin"}}));
    // Four materials map to the platform material of the same name. The two without a namesake are
    // none, which becomes underPageBackground, and ultraThin, which becomes underWindowBackground.
    EXPECT_EQ(platformMaterials,
              (std::vector<VisualEffectMaterial>{
                  VisualEffectMaterial::underPageBackground, VisualEffectMaterial::sidebar,
                  VisualEffectMaterial::menu, VisualEffectMaterial::popover, VisualEffectMaterial::hudWindow,
                  VisualEffectMaterial::underWindowBackground}));
    // The numeric value is pinned as well, because renumbering the enumeration would leave the
    // comparisons by name above passing.
    EXPECT_EQ(static_cast<int>(VisualEffectMaterial::underPageBackground), 22);

    Names labels;
    for (const auto mode : DockStyle::LabelMode::allCases()) {
        labels.emplace_back(mode.rawValue(), mode.displayName());
    }
    EXPECT_EQ(labels, (Names{{"always", "Always"}, {"hover", "On Hover"}, {"never", "Never"}}));

    EXPECT_EQ(DockStyle::BackgroundMaterial::fromRawValue("hudWindow"),
              DockStyle::BackgroundMaterial::hudWindow);
    EXPECT_EQ(DockStyle::BackgroundMaterial::fromRawValue("hud"), std::nullopt);
}
