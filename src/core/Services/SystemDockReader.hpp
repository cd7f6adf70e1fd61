#pragma once

#include "Foundation/LifetimeToken.hpp"
#include "Foundation/NotificationCenter.hpp"
#include "Foundation/PropertyList.hpp"
#include "Foundation/Published.hpp"
#include "Foundation/Scheduler.hpp"
#include "Services/SystemDockSnapshot.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace korvane {

// Mirrors the system Dock's configuration: reads its preference file when asked and, while
// tracking, after every restart or preference change the Dock announces. Never writes anything.
class SystemDockReader {
public:
    SystemDockReader(NotificationCenter& distributedCenter, Scheduler& loop);
    SystemDockReader(const SystemDockReader&) = delete;
    SystemDockReader& operator=(const SystemDockReader&) = delete;

    // Announced at every refresh, changed or not, and emptied when tracking stops.
    Published<std::vector<Url>> persistentAppURLs;
    Published<std::optional<SystemDockSnapshot>> latestSnapshot;

    void setTrackingActive(bool active);
    void refresh();

    // Reads one preference file (absent: the Dock's, in the installed platform's home folder);
    // a file that cannot be read gives the fallback snapshot.
    static SystemDockSnapshot loadSnapshot(const std::optional<std::filesystem::path>& file = std::nullopt);
    static SystemDockSnapshot parseSnapshot(const PropertyDictionary& preferences);

private:
    void startObserving();
    void stopTracking();

    NotificationCenter& distributedCenter_;
    Scheduler& loop_;
    std::vector<Cancellable> observers;
    bool isTrackingActive = false;
    // Refreshes queued by the Dock's notifications do nothing once the reader has gone.
    LifetimeToken<SystemDockReader> lifetime_{this};
};

} // namespace korvane
