#pragma once

#include "Foundation/LifetimeToken.hpp"
#include "Foundation/NotificationCenter.hpp"
#include "Foundation/PropertyList.hpp"
#include "Foundation/Published.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/Folders.hpp"
#include "Platform/UserDefaults.hpp"

#include <memory>
#include <optional>

namespace korvane {

// How many Spaces the user has and which of them is active, read from the system's Spaces
// preferences at creation, on request and after every Space change.
class SpaceMonitor {
public:
    static SpaceMonitor& shared();
    static std::unique_ptr<SpaceMonitor> makeShared();

    SpaceMonitor(const SpaceMonitor&) = delete;
    SpaceMonitor& operator=(const SpaceMonitor&) = delete;

    // Re-reads the preferences and assigns only the values that changed.
    void refresh();

    // 1-based position of the current Space among the counted ones.
    Published<int> activeSpaceNumber{1};
    Published<int> spaceCount{1};
    // Space changes handled since creation.
    Published<int> changeCount{0};

private:
    struct Snapshot {
        int count = 1;
        int activeNumber = 1;
    };

    SpaceMonitor(NotificationCenter& distributedCenter, Scheduler& loop, const Folders& folders,
                 const UserDefaultsSystem& defaults);

    void handleSpaceChange();
    std::optional<PropertyDictionary> loadPreferences() const;
    Snapshot readSnapshot() const;

    Scheduler& loop_;
    const Folders& folders_;
    const UserDefaultsSystem& defaults_;
    Cancellable observer_;
    Cancellable settleTask_;
    // Deliveries queued by the observer do nothing once the monitor has gone.
    LifetimeToken<SpaceMonitor> lifetime_{this};
};

} // namespace korvane
