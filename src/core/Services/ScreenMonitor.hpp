#pragma once

#include "Foundation/NotificationCenter.hpp"
#include "Foundation/Published.hpp"
#include "Platform/Screens.hpp"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace korvane {

// Knows the connected displays under their "display-<number>" identifiers (the identifiers dock
// records and window layouts store) and tells one listener after every screen change.
class ScreenMonitor {
public:
    using ScreenMap = std::map<std::string, Screen>;

    ScreenMonitor(const Screens& screens, NotificationCenter& notifications);
    ScreenMonitor(const ScreenMonitor&) = delete;
    ScreenMonitor& operator=(const ScreenMonitor&) = delete;

    // "display-" + the screen's display number; the main display's number when the screen has none.
    static std::string uuid(const Screen& screen, std::uint32_t mainDisplayId);
    std::string uuid(const Screen& screen) const { return uuid(screen, screens_.mainDisplayId()); }

    std::optional<Screen> screen(const std::string& uuid) const;
    bool isConnected(const std::string& uuid) const { return connectedScreenUUIDs->contains(uuid); }

    Published<std::set<std::string>> connectedScreenUUIDs;
    Published<ScreenMap> screensByUUID;
    // The one listener; setting it replaces the previous one.
    std::function<void(const ScreenMap&)> onScreensChanged;

private:
    void refresh();
    // Hears every change of the screens' parameters for as long as the monitor lives.
    void startObserving(NotificationCenter& notifications);
    void handleScreenChange();

    const Screens& screens_;
    Cancellable observer_;
};

} // namespace korvane
