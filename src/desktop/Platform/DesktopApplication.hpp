#pragma once

#include "Platform/Application.hpp"

namespace korvane {

// The Qt application: terminating quits its event loop on a later turn.
class DesktopApplication : public Application {
public:
    void terminate() override;
};

} // namespace korvane
