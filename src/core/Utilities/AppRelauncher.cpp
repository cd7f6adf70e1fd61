/*
 * Hands the running bundle's own URL to the workspace to open, then asks the application to
 * terminate straight away; the completion only logs, so nothing here waits for the launch to
 * succeed.
 */
#include "Utilities/AppRelauncher.hpp"

#include "Platform/Platform.hpp"

namespace korvane {

void AppRelauncher::relaunch() {
    Platform& platform = Platform::current();
    platform.workspace().openApplication(platform.bundle().bundleUrl(), OpenConfiguration{true},
                                         [](std::optional<std::string> error) {
                                             if (error) {
                                                 Logger::dock().error("Relaunch failed: %s.", *error);
                                             }
                                         });
    platform.application().terminate();
}

} // namespace korvane
