/*
 * Hands the registry a new dock, then sets the flag that records it.
 */
#include "Views/CreateDockStep.hpp"

namespace korvane {

void CreateDockStep::createFirstDock() {
    DockConfiguration::Parameters parameters;
    parameters.name = "My Dock";
    registry.addDock(DockConfiguration(std::move(parameters)));
    dockCreated = true;
}

} // namespace korvane
