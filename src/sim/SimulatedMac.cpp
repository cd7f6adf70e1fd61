/*
 * Installs the object as the platform on construction; destruction uninstalls it only if still
 * current.
 */
#include "SimulatedMac.hpp"

namespace korvane {

SimulatedMac::SimulatedMac() {
    Platform::install(this);
}

SimulatedMac::~SimulatedMac() {
    if (Platform::isInstalled() && &Platform::current() == this) {
        Platform::install(nullptr);
    }
}

} // namespace korvane
