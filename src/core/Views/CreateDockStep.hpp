#pragma once

#include "Services/DockRegistry.hpp"

namespace korvane {

// The wizard's last page: it makes a first dock, once per opening of the wizard.
class CreateDockStep {
public:
    explicit CreateDockStep(DockRegistry& registry) : registry(registry) {}

    // Adds a dock named "My Dock" with every other setting at its default.
    void createFirstDock();

    DockRegistry& registry;
    bool dockCreated = false;
};

} // namespace korvane
