#pragma once

#include "Foundation/NotificationCenter.hpp"
#include "Platform/Application.hpp"

#include <QMetaObject>

namespace korvane {

// The Qt application: terminating quits its event loop on a later turn. When Qt reports that one
// of korvane's windows became active, "NSApplicationDidBecomeActiveNotification" is posted on the
// notification centre.
class DesktopApplication : public Application {
public:
    explicit DesktopApplication(NotificationCenter& notifications);
    DesktopApplication(const DesktopApplication&) = delete;
    DesktopApplication& operator=(const DesktopApplication&) = delete;
    ~DesktopApplication() override;

    void terminate() override;
    std::int32_t processIdentifier() const override;
    // The kernel's release ("6.1.0-18-amd64" reads as 6.1.0).
    OperatingSystemVersion operatingSystemVersion() const override;

private:
    QMetaObject::Connection stateConnection_;
};

} // namespace korvane
