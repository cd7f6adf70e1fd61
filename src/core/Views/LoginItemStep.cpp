/*
 * Keeps the wizard's login-item flag in step with the system: one method reads the registration
 * status, the other registers and sets the flag only on success.
 */
#include "Views/LoginItemStep.hpp"

#include "Foundation/Logger.hpp"

namespace korvane {

void LoginItemStep::refreshStatus() {
    loginItemAdded = loginItems_.mainAppStatus() == ServiceStatus::enabled;
}

void LoginItemStep::addLoginItem() {
    if (const auto failure = loginItems_.registerMainApp()) {
        Logger::dock().error("Failed to register login item: %s.", *failure);
        return;
    }
    loginItemAdded = true;
    Logger::dock().info("Login item registered.");
}

} // namespace korvane
