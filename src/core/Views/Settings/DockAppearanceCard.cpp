/*
 * Works out which appearance rows a draft needs and groups the built-in themes by family for the
 * picker. Both results are built afresh on each call, so the rows must be asked for again after
 * the background style or shape changes.
 */
#include "Views/Settings/DockAppearanceCard.hpp"

namespace korvane {

std::vector<std::string_view> DockAppearanceCard::rows(const DockConfiguration& draft) {
    std::vector<std::string_view> rows{themeTitle, backgroundTitle};
    if (draft.style.backgroundStyle != DockStyle::BackgroundStyle::solid) {
        rows.push_back(blurTitle);
    }
    rows.insert(rows.end(), {opacityTitle, tintTitle, shapeTitle});
    if (draft.style.shape.usesConfiguredRadius()) {
        rows.insert(rows.end(), {cornerRadiusTitle, matchMacOSTitle});
    }
    rows.insert(rows.end(),
                {iconSizeTitle, spacingTitle, magnificationTitle, bounceTitle, runningIndicatorsTitle});
    return rows;
}

std::vector<DockAppearanceCard::ThemeSection> DockAppearanceCard::themeSections() {
    std::vector<ThemeSection> sections;
    // Walking families outside and themes inside keeps both orders; a family with no theme still
    // yields a section, with an empty list.
    for (const DockColorTheme::Family family : DockColorTheme::Family::allCases()) {
        ThemeSection section{std::string(family.displayName()), {}};
        for (const DockColorTheme& theme : DockColorTheme::builtIn()) {
            if (theme.family == family) {
                section.themes.emplace_back(theme.id, theme.name);
            }
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

} // namespace korvane
