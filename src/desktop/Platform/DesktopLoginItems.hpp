#pragma once

#include "Platform/LoginItems.hpp"

#include <filesystem>
#include <vector>

namespace korvane {

// Login items on a Linux desktop. The application opens at login through an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/com.korvane.app.desktop); a launch agent is a systemd user timer
// with its service ("com.korvane.watchdog.plist" is com.korvane.watchdog.timer and .service under
// $XDG_CONFIG_HOME/systemd/user). Where no systemd user manager runs, agents are "not found".
class DesktopLoginItems : public LoginItems {
public:
    struct Locations {
        std::filesystem::path configHome;
        std::vector<std::filesystem::path> configDirs;
        // Where the user manager's socket lives ($XDG_RUNTIME_DIR).
        std::filesystem::path runtimeDir;
        // The programs the entries start: korvane, and the folder of its helper programs.
        std::filesystem::path application;
        std::filesystem::path helpers;
    };

    // The XDG folders of the environment and the running executable (needs the QCoreApplication).
    DesktopLoginItems();
    explicit DesktopLoginItems(Locations locations) : locations_(std::move(locations)) {}

    ServiceStatus mainAppStatus() const override;
    std::optional<std::string> registerMainApp() override;
    std::optional<std::string> unregisterMainApp() override;
    ServiceStatus agentStatus(const std::string& plistName) const override;
    std::optional<std::string> unregisterAgent(const std::string& plistName) override;
    // Installs and starts an agent's timer; only the watchdog is known.
    std::optional<std::string> registerAgent(const std::string& plistName);

    std::filesystem::path autostartEntry() const;
    // The texts of the files that make up the login item and an agent.
    std::string autostartText() const;
    std::string serviceText(const std::filesystem::path& program) const;
    static std::string timerText();

private:
    bool hasUserManager() const;
    std::filesystem::path unitFolder() const;

    Locations locations_;
};

} // namespace korvane
