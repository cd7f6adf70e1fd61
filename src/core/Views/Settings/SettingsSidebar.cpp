/*
 * Builds the sidebar's rows from the published selection and changes that selection on a click.
 */
#include "Views/Settings/SettingsSidebar.hpp"

namespace korvane {

std::vector<SettingsSidebar::Row> SettingsSidebar::rows() const {
    std::vector<Row> rows;
    for (const SettingsSection section : SettingsSection::allCases()) {
        // The highlight is a snapshot, so rows must be rebuilt after a selection.
        rows.push_back({section, section.rawValue(), section.icon(), section == *selection});
    }
    return rows;
}

void SettingsSidebar::select(SettingsSection section) {
    if (section != *selection) {
        selection = section;
    }
}

} // namespace korvane
