/*
 * Checks the cards of the dock editor in the settings: which rows each card shows, how its values
 * read as text, and how sliders map to values. The fixture adds a dock on the settings page and
 * works on that dock's editor; edits change a draft, and saving writes it to where the tests
 * reload it from. The cards' functions take the draft and return plain rows and strings, so the
 * tests change the draft and ask again. The readouts, slider ranges and list windowing are tested
 * on their own, without an editor.
 */
#include "../../../shared/CommaDecimalLocale.hpp"
#include "SettingsFixture.hpp"
#include "Views/Settings/DockAppearanceCard.hpp"
#include "Views/Settings/DockBehaviorCard.hpp"
#include "Views/Settings/DockContentsCard.hpp"
#include "Views/Settings/DockPlacementCard.hpp"
#include "Views/Settings/DocksSettingsView.hpp"

#include <cmath>

using namespace korvane;

namespace {

using Rows = std::vector<std::string_view>;

class DockEditorCardsTest : public SettingsFixture {
protected:
    DocksSettingsView page{registry, mac.scheduler(), icons, mac.dialogs()};
    // Adding a dock is what gives the page an editor, so the pointer may be dereferenced only
    // after it. The page must be declared first, since this initialiser uses it.
    DockEditorView& editor = [this]() -> DockEditorView& {
        page.addDock();
        return *page.editor();
    }();
    const DockConfiguration& draft() { return editor.draft(); }
};

} // namespace

TEST(SliderReadout, CutsWholeNumbersTowardZeroAndShowsOneDecimalForFactorsAndSeconds) {
    EXPECT_EQ(SliderReadout::percent(0.78), "78%");
    EXPECT_EQ(SliderReadout::percent(0.15), "15%");
    EXPECT_EQ(SliderReadout::percent(1.0), "100%");
    EXPECT_EQ(SliderReadout::points(44), "44pt");
    EXPECT_EQ(SliderReadout::points(43.9), "43pt");
    EXPECT_EQ(SliderReadout::points(0), "0pt");
    // Cut to zero, the value must also lose its sign, or it would read "-0pt".
    EXPECT_EQ(SliderReadout::points(-0.5), "0pt");
    EXPECT_EQ(SliderReadout::factor(1.22), "1.2×");
    EXPECT_EQ(SliderReadout::factor(2.0), "2.0×");
    EXPECT_EQ(SliderReadout::seconds(0.4), "0.4s");
    EXPECT_EQ(SliderReadout::seconds(0.1), "0.1s");
    EXPECT_EQ(SliderReadout::seconds(2.0), "2.0s");
    // Absurd values from an edited dock file read as numbers; nothing breaks.
    EXPECT_EQ(SliderReadout::points(1e300).substr(0, 4), "1000");
    // -1e19 lies below the range of a signed 64-bit integer, about -9.2e18, so the text cannot
    // come from a cast to one; that conversion would be undefined.
    EXPECT_EQ(SliderReadout::points(-1e19), "-10000000000000000000pt");
    EXPECT_EQ(SliderReadout::percent(-5), "-500%");
}

TEST(SliderReadout, WritesAPointForTheDecimalsWhereTheLocaleUsesAComma) {
    const korvane::testing::CommaDecimalLocale locale;
    // Without this stop the test would pass on a machine that lacks the locale, where a point is
    // written anyway.
    ASSERT_TRUE(locale.active()) << "localedef could not make de_DE.UTF-8; see " << locale.log();
    EXPECT_EQ(SliderReadout::seconds(0.4), "0.4s");
    EXPECT_EQ(SliderReadout::factor(1.22), "1.2×");
    // The German locale also groups thousands, so the digits must come out without separators.
    EXPECT_EQ(SliderReadout::points(1234567), "1234567pt");
}

TEST(SliderRange, MapsValuesToWholeStepsAndBackWithoutNoise) {
    const SliderRange delay{0.1, 2.0, 0.1};
    EXPECT_EQ(delay.steps(), 19);
    // Values off a step go to the nearest one: 0.44 lies 3.4 steps above the minimum and gives 3.
    // Values outside the range stop at its ends, and NaN, which compares with nothing, gives 0; an
    // unchecked conversion of 1e300 or NaN to int would be undefined.
    const std::vector<std::pair<double, int>> positions{{0.1, 0}, {0.4, 3},    {2.0, 19},        {0.44, 3},
                                                        {-5, 0},  {1e300, 19}, {std::nan(""), 0}};
    for (const auto& [value, position] : positions) {
        EXPECT_EQ(delay.position(value), position) << value;
    }
    // Compared exactly on purpose: 0.1 + 2 × 0.1 in doubles is 0.30000000000000004, and that noise
    // must not reach the stored dock.
    EXPECT_EQ(delay.value(2), 0.3);
    EXPECT_EQ(delay.value(19), 2.0);
    EXPECT_EQ(delay.value(40), 2.0);
    const SliderRange opacity{0.15, 1.0, 0.05};
    // 0.78 lies 12.6 steps above 0.15, so it goes to step 13, and 0.15 + 13 × 0.05 is 0.8.
    EXPECT_EQ(opacity.value(opacity.position(0.78)), 0.8);
    EXPECT_EQ(opacity.value(opacity.steps()), 1.0);
}

TEST_F(DockEditorCardsTest, AbsurdStoredValuesAreShownAsTheyAreAndNotClamped) {
    editor.edit([](DockConfiguration& d) {
        d.style.iconSize = 1e300;
        d.style.backgroundAlpha = -3;
        d.style.magnification = 1e6;
        d.behavior.autoHideDelay = -7.25;
    });
    EXPECT_EQ(DockAppearanceCard::opacityReadout(draft()), "-300%");
    EXPECT_EQ(DockAppearanceCard::magnificationReadout(draft()), "1000000.0×");
    // -7.25 is exact in binary and lies halfway between two readouts; the tie goes to the even
    // digit, hence 7.2 and not 7.3.
    EXPECT_EQ(DockBehaviorCard::hideDelayReadout(draft()), "-7.2s");
    EXPECT_EQ(draft().style.iconSize, 1e300);
    editor.save();
    // A slider's position is limited to its range, but opening and saving the editor must not
    // write that limit back over the stored value.
    EXPECT_EQ(reloaded(draft().id()).style.backgroundAlpha, -3);
}

TEST_F(DockEditorCardsTest, PlacementShowsOrientationOnlyForAFloatingDock) {
    EXPECT_EQ(DockPlacementCard::rows(draft()), (Rows{"Float anywhere", "Screen Edge"}));
    editor.edit([](DockConfiguration& d) { d.isFloating = true; });
    EXPECT_EQ(DockPlacementCard::rows(draft()), (Rows{"Float anywhere", "Screen Edge", "Orientation"}));
    editor.edit([](DockConfiguration& d) { d.orientation = Orientation::vertical; });
    editor.edit([](DockConfiguration& d) { d.isFloating = false; });
    EXPECT_EQ(draft().orientation, Orientation::vertical); // untouched until the save
    editor.save();
    // Saving settles the orientation of a dock that no longer floats, and the draft itself takes
    // the result. Until then, switching floating off and on again loses nothing.
    EXPECT_EQ(draft().orientation, Orientation::horizontal);
}

TEST_F(DockEditorCardsTest, ScreenEntriesListMainThenDisplaysByIdentifierText) {
    mac.screens().setScreens({SimScreens::makeScreen(1, {0, 0, 1440, 900}, "Built-in"),
                              SimScreens::makeScreen(2, {1440, 0, 1920, 1080}, "Studio"),
                              SimScreens::makeScreen(10, {-1920, 0, 1920, 1080}, "Projector")});
    const auto entries = DockPlacementCard::screenEntries(screens);
    using E = DockPlacementCard::ScreenEntry;
    // The main screen comes first and has no identifier. The others are sorted by identifier as
    // text, so "display-10" comes before "display-2", whatever their numbers or the order they
    // were plugged in.
    EXPECT_EQ(entries, (std::vector<E>{{std::nullopt, "Main Screen"},
                                       {"display-1", "Built-in"},
                                       {"display-10", "Projector"},
                                       {"display-2", "Studio"}}));
    EXPECT_EQ(DockPlacementCard::selectedScreenEntry(entries, draft()), 0u);
    editor.edit([](DockConfiguration& d) { d.screenUUID = "display-10"; });
    EXPECT_EQ(DockPlacementCard::selectedScreenEntry(entries, draft()), 2u);
    // Unplugged: no entry is marked and the assignment is kept through saves.
    mac.screens().setScreens({SimScreens::makeScreen(1, {0, 0, 1440, 900}, "Built-in")});
    const auto after = DockPlacementCard::screenEntries(screens);
    EXPECT_EQ(after.size(), 2u);
    // No selection is not the same as entry 0: marking the main screen would tell the user that
    // the dock had been reassigned.
    EXPECT_EQ(DockPlacementCard::selectedScreenEntry(after, draft()), std::nullopt);
    editor.save();
    EXPECT_EQ(reloaded(draft().id()).screenUUID, "display-10");
}

TEST_F(DockEditorCardsTest, BehaviorShowsTheAutoHideRowsOnlyWhileAutoHideIsOn) {
    EXPECT_EQ(DockBehaviorCard::rows(draft()), (Rows{"Auto-hide", "Fullscreen", "Show on all Spaces"}));
    editor.edit([](DockConfiguration& d) { d.behavior.autoHide = true; });
    // The two rows that depend on auto-hide come right after its switch, and the rows below them
    // move down.
    EXPECT_EQ(DockBehaviorCard::rows(draft()), (Rows{"Auto-hide", "Hide Delay", "Stay visible on desktop",
                                                     "Fullscreen", "Show on all Spaces"}));
    EXPECT_EQ(DockBehaviorCard::hideDelayReadout(draft()), "0.4s");
}

TEST_F(DockEditorCardsTest, ContentsRowsTellTheKindAndOfferIconsForApplicationsOnly) {
    EXPECT_TRUE(draft().items.empty());
    editor.addApps({Url::fileUrl("/Applications/Mail.app", true)});
    editor.addFolder();
    editor.addSeparator();
    // The last widget on offer is Pimlo, as the expected row and the end of the menu below show.
    editor.addWidget(DockWidget::allInsertable().back());
    editor.edit([](DockConfiguration& d) {
        d.items.emplace_back(DockItem::Kind::file(Url::fileUrl("/tmp/notes.txt")), std::nullopt,
                             std::nullopt);
        d.items.emplace_back(DockItem::Kind::url(*Url::parse("https://example.com/x")), std::nullopt,
                             std::nullopt);
    });
    std::vector<DockItemEditorRow> rows;
    for (const DockItem& item : draft().items) {
        rows.push_back(editor.itemRow(item));
    }
    // Stops the test on a wrong count, because the loop below uses the same index for both lists.
    ASSERT_EQ(rows.size(), 6u);
    struct Expected {
        const char* label;
        const char* kind;
        bool icon;
    };
    const std::vector<Expected> expected{{"Mail", "Application", true}, {"Folder", "App Folder", false},
                                         {"", "Separator", false},      {"Pimlo", "Pimlo", false},
                                         {"notes.txt", "File", false},  {"example.com", "Link", false}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].item.label(), expected[i].label);
        EXPECT_EQ(rows[i].itemKindLabel(), expected[i].kind);
        EXPECT_EQ(rows[i].showsIconButton(), expected[i].icon);
    }
    std::vector<std::string> menu;
    for (const auto& [name, widget] : DockContentsCard::widgetMenu()) {
        menu.push_back(name);
    }
    EXPECT_EQ(menu, (std::vector<std::string>{"Clock", "Shelf", "Space Indicator", "Live Dock", "Pimlo"}));
}

TEST(DockContentsCardList, ShowsAtMostEightRowsAndMakesOnlyTheRowsInView) {
    EXPECT_EQ(DockContentsCard::listedRows(0), 0u);
    EXPECT_EQ(DockContentsCard::listedRows(3), 3u);
    EXPECT_EQ(DockContentsCard::listedRows(150'000), 8u);
    using Shown = DockContentsCard::ShownRows;
    struct Case {
        double offset;
        double height;
        std::size_t count;
        Shown shown;
    };
    // Rows 40 points apart.
    const std::vector<Case> cases{
        {0, 312, 3, {0, 3}},                        // fewer rows than fit
        {0, 312, 80'000, {0, 8}},                   // the last row in view ends 8 points above the bottom
        {0, 320, 80'000, {0, 8}},                   // a row starting at the bottom edge does not show
        {20, 312, 80'000, {0, 9}},                  // cut at both edges
        {3'199'688, 312, 80'000, {79'992, 80'000}}, // scrolled to the end
        {-5, 80, 10, {0, 2}},                       // an overscroll above counts as the top
        {9'000, 80, 10, {10, 10}},                  // past the end: nothing
        {0, 0, 10, {0, 0}},                         // a list not yet laid out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset << " " << c.height << " " << c.count);
        // The result is a half-open range: the offset divided by 40 and rounded down, up to the
        // bottom edge divided by 40 and rounded up, both held to the count. For offset 20 and
        // height 312 that is 0 up to 332 / 40 = 8.3, so 9. An offset of 9,000 would start at row
        // 225 and is held to 10, which leaves an empty range.
        EXPECT_EQ(DockContentsCard::shownRows(c.offset, c.height, 40, c.count), c.shown);
    }
}

TEST_F(DockEditorCardsTest, AppearanceRowsFollowTheBackgroundAndTheShape) {
    EXPECT_EQ(DockAppearanceCard::rows(draft()),
              (Rows{"Color Theme", "Background", "Blur", "Opacity", "Tint", "Shape", "Icon Size", "Spacing",
                    "Magnification", "Bounce on Launch", "Running Indicators"}));
    EXPECT_EQ(DockAppearanceCard::opacityReadout(draft()), "78%");
    EXPECT_EQ(DockAppearanceCard::iconSizeReadout(draft()), "44pt");
    EXPECT_EQ(DockAppearanceCard::spacingReadout(draft()), "6pt");
    EXPECT_EQ(DockAppearanceCard::magnificationReadout(draft()), "1.2×");
    EXPECT_FALSE(DockAppearanceCard::showsClearTint(draft()));

    editor.edit([](DockConfiguration& d) {
        d.style.backgroundStyle = DockStyle::BackgroundStyle::solid;
        d.style.backgroundMaterial = DockStyle::BackgroundMaterial::hudWindow;
    });
    editor.setShape(DockChromeShape::custom);
    // The solid background drops the Blur row, and the custom shape adds the radius slider and the
    // button that matches macOS.
    EXPECT_EQ(DockAppearanceCard::rows(draft()),
              (Rows{"Color Theme", "Background", "Opacity", "Tint", "Shape", "Corner Radius", "Match macOS",
                    "Icon Size", "Spacing", "Magnification", "Bounce on Launch", "Running Indicators"}));
    // The material stays stored while its row is hidden, so going back to a blurred background
    // finds the earlier choice.
    EXPECT_EQ(draft().style.backgroundMaterial, DockStyle::BackgroundMaterial::hudWindow);
}

TEST_F(DockEditorCardsTest, ARoundedShapeKeepsTheMatchingRadiusThroughEveryChange) {
    editor.setIconSize(24);
    EXPECT_EQ(draft().style.cornerRadius, 12);
    editor.setIconSize(128);
    EXPECT_EQ(draft().style.cornerRadius, 41);
    editor.setShape(DockChromeShape::capsule);
    editor.setIconSize(44);
    // Only a rounded shape has its radius worked out from the icon size. As a capsule the dock
    // keeps the 41 from the 128 point icons, although the icons are now 44.
    EXPECT_EQ(draft().style.cornerRadius, 41);
    editor.setShape(DockChromeShape::custom);
    EXPECT_EQ(draft().style.cornerRadius, 41); // the slider starts at the last stored radius
    // Written straight into the draft, past setIconSize, with the shape still custom, so the
    // radius is still 41 when matchMacOS is called and has to be worked out there.
    editor.edit([](DockConfiguration& d) {
        d.style.iconSize = 64;
        d.style.showRunningIndicator = false;
    });
    editor.matchMacOS();
    EXPECT_EQ(draft().style.shape, DockChromeShape::rounded);
    EXPECT_EQ(draft().style.cornerRadius, 22);
}

TEST_F(DockEditorCardsTest, TheTintWellShowsTheEffectiveTint) {
    const Color accent{0, 0.5, 1, 1};
    EXPECT_EQ(editor.tintColor(accent), draft().style.palette().tint.value_or(accent));
    editor.setTint(Color{1, 0, 0, 1});
    // An opaque colour is written with six digits, without an alpha part.
    EXPECT_EQ(draft().style.tintColorHex, "#FF0000");
    EXPECT_TRUE(DockAppearanceCard::showsClearTint(draft()));
    EXPECT_EQ(editor.tintColor(accent), (Color{1, 0, 0, 1}));
    editor.edit([](DockConfiguration& d) { d.style.tintColorHex = "#11223380"; });
    // The last two of eight digits are the alpha: hexadecimal 80 is 128, out of 255.
    EXPECT_EQ(editor.tintColor(accent).alpha, 128.0 / 255.0);
    editor.edit([](DockConfiguration& d) { d.style.tintColorHex = "not a colour"; });
    // Text that cannot be read as a colour counts as no tint, so the well falls back to the accent
    // and does not show black.
    EXPECT_EQ(editor.tintColor(accent), accent);
    editor.clearTint();
    EXPECT_EQ(draft().style.tintColorHex, std::nullopt);
    EXPECT_FALSE(DockAppearanceCard::showsClearTint(draft()));
}

TEST(DockAppearanceCard, ListsTheBuiltInThemesUnderTheirFamilies) {
    SimulatedMac mac;
    const auto sections = DockAppearanceCard::themeSections();
    std::vector<std::string> titles;
    std::size_t themes = 0;
    for (const auto& section : sections) {
        titles.push_back(section.title);
        themes += section.themes.size();
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"System", "Light", "Dark", "Vibrant", "Neon"}));
    EXPECT_EQ(themes, 15u);
    // Each theme is a pair of the ID that a style stores and the name shown to the user.
    EXPECT_EQ(sections[0].themes[0], (std::pair<std::string, std::string>{"classic-macos", "Classic macOS"}));
    EXPECT_EQ(sections[4].themes.back().second, "Neon Violet");
}
