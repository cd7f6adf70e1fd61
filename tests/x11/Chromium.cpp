#include "Chromium.hpp"

#include "LocalPages.hpp"

#include <unistd.h>

namespace korvane::test {

std::vector<std::string> chromiumCommand(const std::filesystem::path& folder,
                                         const std::vector<std::string>& pageTitles) {
    // Chromium puts its tab strip on the accessibility bus only with accessibility forced on for
    // its pages and asked for on the bus (AccessibilityBus::enable()): either alone shows no tabs.
    std::vector<std::string> command{
        "chromium", "--user-data-dir=" + (folder / "profile").string(), "--force-renderer-accessibility",
        "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--disable-gpu", "--disable-quic",
        // Passwords kept in the profile: no keyring is asked for.
        "--password-store=basic"};
    // Chromium refuses to start as root with its sandbox on, which needs an unprivileged user.
    if (geteuid() == 0) {
        command.emplace_back("--no-sandbox");
    }
    const auto pages = writeLocalPages(folder / "pages", pageTitles);
    command.insert(command.end(), pages.begin(), pages.end());
    return command;
}

} // namespace korvane::test
