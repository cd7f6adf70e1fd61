/*
 * Keeps a set of display identifiers and a map from identifier to screen, both rebuilt from the
 * platform's screen list. The constructor fills them and then subscribes to screen parameter
 * changes. A change rebuilds both, logs which identifiers came or went and hands the new map to
 * the listener.
 */
#include "Services/ScreenMonitor.hpp"

#include "Foundation/Logger.hpp"

#include <algorithm>
#include <iterator>

namespace korvane {
namespace {

std::string joined(const std::vector<std::string>& ids) {
    std::string out;
    for (const auto& id : ids) {
        out += (out.empty() ? "" : ", ") + id;
    }
    return out;
}

} // namespace

ScreenMonitor::ScreenMonitor(const Screens& screens, NotificationCenter& notifications) : screens_(screens) {
    refresh();
    startObserving(notifications);
}

void ScreenMonitor::startObserving(NotificationCenter& notifications) {
    observer_ =
        notifications.addObserver(screenParametersChangedNotification, [this] { handleScreenChange(); });
}

std::string ScreenMonitor::uuid(const Screen& screen, std::uint32_t mainDisplayId) {
    return screen.uuidString(mainDisplayId);
}

std::optional<Screen> ScreenMonitor::screen(const std::string& uuid) const {
    const auto it = screensByUUID->find(uuid);
    if (it == screensByUUID->end()) {
        return std::nullopt;
    }
    return it->second;
}

void ScreenMonitor::refresh() {
    std::set<std::string> ids;
    ScreenMap map;
    for (const auto& screen : screens_.screens()) {
        const std::string id = uuid(screen);
        ids.insert(id);
        map.insert_or_assign(id, screen); // a later screen with the same number wins
    }
    // Counted before the set is moved from. Two screens with the same identifier count once.
    const auto count = static_cast<long>(ids.size());
    connectedScreenUUIDs = std::move(ids);
    screensByUUID = std::move(map);
    Logger::screen().debug("Screens refreshed: %ld connected.", count);
}

void ScreenMonitor::handleScreenChange() {
    // A copy, because refresh() replaces the set and both differences below would otherwise be
    // empty.
    const std::set<std::string> previous = *connectedScreenUUIDs;
    refresh();
    std::vector<std::string> connected;
    std::vector<std::string> disconnected;
    // set_difference needs sorted input, which std::set provides. From {A, B} to {B, C}, connected
    // becomes {C} and disconnected {A}.
    std::set_difference(connectedScreenUUIDs->begin(), connectedScreenUUIDs->end(), previous.begin(),
                        previous.end(), std::back_inserter(connected));
    std::set_difference(previous.begin(), previous.end(), connectedScreenUUIDs->begin(),
                        connectedScreenUUIDs->end(), std::back_inserter(disconnected));
    if (!connected.empty()) {
        Logger::screen().notice("Screens connected: %s.", joined(connected));
    }
    if (!disconnected.empty()) {
        Logger::screen().notice("Screens disconnected: %s.", joined(disconnected));
    }
    // Called even when no identifier came or went, since the screens stored under them may have
    // changed.
    if (onScreensChanged) {
        onScreensChanged(*screensByUUID);
    }
}

} // namespace korvane
