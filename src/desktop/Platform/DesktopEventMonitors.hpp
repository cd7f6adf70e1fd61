#pragma once

#include "Platform/EventMonitors.hpp"
#include "X11/X11KeyGrabs.hpp"

#include <QObject>
#include <map>
#include <memory>
#include <vector>

class QEvent;

namespace korvane {

// Local monitors through an event filter on the Qt application: keys, modifier changes and the
// mouse buttons of korvane's own windows, before the windows get them. Global monitors through
// passive grabs of exactly the keys they name (no key logger): the press still reaches the
// application in front. Without an X server (`grabs` null) global monitors are refused.
class DesktopEventMonitors : public EventMonitors {
public:
    explicit DesktopEventMonitors(X11KeyGrabs* grabs);
    DesktopEventMonitors(const DesktopEventMonitors&) = delete;
    DesktopEventMonitors& operator=(const DesktopEventMonitors&) = delete;
    ~DesktopEventMonitors() override;

    EventMonitorToken addLocalMonitor(EventTypeMask mask, LocalHandler handler) override;
    std::optional<EventMonitorToken> addGlobalMonitor(const std::vector<MonitoredKey>& keys,
                                                      GlobalHandler handler) override;
    void removeMonitor(EventMonitorToken token) override;

    // The monitored form of a Qt input event sent to one of korvane's windows; nullopt for
    // events no monitor watches.
    static std::optional<MonitoredEvent> translate(const QEvent& event, std::uint64_t windowNumber);

private:
    class Filter;
    struct Local {
        EventTypeMask mask;
        LocalHandler handler;
    };

    // Whether a local monitor consumed the event.
    bool filter(QObject* receiver, QEvent* event);

    X11KeyGrabs* grabs_;
    std::unique_ptr<Filter> filter_;
    std::map<EventMonitorToken, Local> local_;
    std::map<EventMonitorToken, std::vector<X11KeyGrabs::GrabId>> global_;
    EventMonitorToken next_ = 1;
};

} // namespace korvane
