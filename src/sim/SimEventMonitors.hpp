#pragma once

#include "Platform/EventMonitors.hpp"

#include <map>

namespace korvane {

// Event monitors in memory: a test sends events to this application (through the local monitors,
// in the order they were added, each seeing what the one before let through), presses keys
// while another application is in front (to the global monitors that named the key), or presses
// and releases mouse buttons anywhere (to the global mouse monitors whose mask holds the kind), or
// makes another application's window the active one (to the activation-loss monitors).
class SimEventMonitors : public EventMonitors {
public:
    EventMonitorToken addLocalMonitor(EventTypeMask mask, LocalHandler handler) override;
    std::optional<EventMonitorToken> addGlobalMonitor(const std::vector<MonitoredKey>& keys,
                                                      GlobalHandler handler) override;
    std::optional<EventMonitorToken> addGlobalMouseMonitor(EventTypeMask mask,
                                                           GlobalHandler handler) override;
    std::optional<EventMonitorToken> addActivationLossMonitor(ActivationLossHandler handler) override;
    void removeMonitor(EventMonitorToken token) override;

    // ---- for tests ----
    // The event as the application then receives it; nullopt when a monitor consumed it.
    std::optional<MonitoredEvent> sendLocal(const MonitoredEvent& event);
    // A key-down in another application; the number of global monitors that saw it.
    int pressGlobally(const MonitoredEvent& event);
    // A mouse button pressed or released anywhere; the number of global mouse monitors that saw it.
    int sendGlobalMouse(const MonitoredEvent& event);
    // Another application's window became the active one; the number of monitors that saw it.
    int activateOtherWindow(bool byPress);
    // The platform refuses global monitors.
    bool refusesGlobalMonitors = false;
    std::size_t localMonitorCount() const { return local_.size(); }
    std::size_t globalMonitorCount() const {
        return global_.size() + globalMouse_.size() + activationLoss_.size();
    }

private:
    struct Local {
        EventTypeMask mask;
        LocalHandler handler;
    };
    struct Global {
        std::vector<MonitoredKey> keys;
        GlobalHandler handler;
    };
    std::map<EventMonitorToken, Local> local_;
    std::map<EventMonitorToken, Global> global_;
    struct GlobalMouse {
        EventTypeMask mask;
        GlobalHandler handler;
    };
    std::map<EventMonitorToken, GlobalMouse> globalMouse_;
    std::map<EventMonitorToken, ActivationLossHandler> activationLoss_;
    EventMonitorToken next_ = 1;
};

} // namespace korvane
