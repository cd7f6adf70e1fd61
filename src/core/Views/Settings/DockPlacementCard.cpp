/*
 * Works out what the placement and display cards list, and which screen entry a draft's stored
 * screen matches.
 */
#include "Views/Settings/DockPlacementCard.hpp"

namespace korvane {

std::vector<std::string_view> DockPlacementCard::rows(const DockConfiguration& draft) {
    std::vector<std::string_view> rows{floatTitle, edgeTitle};
    if (draft.isFloating) {
        rows.push_back(orientationTitle);
    }
    return rows;
}

std::vector<DockPlacementCard::ScreenEntry> DockPlacementCard::screenEntries(const ScreenMonitor& monitor) {
    // The main screen is put in first, so the list is not empty even with no display connected.
    std::vector<ScreenEntry> entries{{std::nullopt, std::string(mainScreenTitle)}};
    // The map is ordered by its text keys, character by character.
    for (const auto& [uuid, screen] : *monitor.screensByUUID) {
        const auto found = monitor.screen(uuid);
        entries.push_back({uuid, found ? found->localizedName : uuid});
    }
    return entries;
}

std::optional<std::size_t> DockPlacementCard::selectedScreenEntry(const std::vector<ScreenEntry>& entries,
                                                                  const DockConfiguration& draft) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Two empty values compare equal, so a draft without a stored screen gets index 0, the
        // main screen. The identifier is compared, not the title, which two displays may share.
        if (entries[i].screenUUID == draft.screenUUID) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace korvane
