#pragma once

#include "Platform/Application.hpp"

namespace korvane {

// The Qt application: terminating quits its event loop on a later turn.
class DesktopApplication : public Application {
public:
    void terminate() override;
    std::int32_t processIdentifier() const override;
    // The kernel's release ("6.1.0-18-amd64" reads as 6.1.0).
    OperatingSystemVersion operatingSystemVersion() const override;
};

} // namespace korvane
