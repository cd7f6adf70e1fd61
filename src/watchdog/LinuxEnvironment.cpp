/*
 * Answers the watchdog's questions from the system clock, the application's instance lock and the
 * XDG folders, and logs to the journal or else to standard error.
 */
#include "LinuxEnvironment.hpp"

#include "ChildProcess.hpp"
#include "InstanceLockProbe.hpp"
#include "XdgFolders.hpp"

#include <chrono>
#include <iostream>

namespace korvane::watchdog {

LinuxEnvironment::LinuxEnvironment() : logger_(std::cerr, Logger::systemJournal()) {}

double LinuxEnvironment::now() const {
    // Wall-clock time, because the value is stored in a file and compared by a later pass,
    // possibly after a restart.
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<bool> LinuxEnvironment::isAppRunning() const {
    const InstanceLockState state = probeInstanceLock(xdg::runtimeFolder());
    // A probe that could not ask is reported as unknown, not as "not running", which would let the
    // absence be counted.
    if (!state.problem.empty()) {
        logger_.log(LogLevel::error, "Cannot tell whether Korvane.app is running: " + state.problem + ".");
        return std::nullopt;
    }
    return state.held;
}

std::optional<std::filesystem::path> LinuxEnvironment::dataFolder() const {
    std::optional<std::filesystem::path> dataHome = xdg::dataHome();
    if (!dataHome) {
        return std::nullopt;
    }
    return *dataHome / "Korvane";
}

// Linux has no system Dock, so no Dock preference domain exists to open; the watchdog then never
// finds the Dock hidden.
std::unique_ptr<PreferenceDomain> LinuxEnvironment::openPreferenceDomain(const std::string&) {
    return nullptr;
}

void LinuxEnvironment::runAndWait(const std::filesystem::path& executable,
                                  const std::vector<std::string>& arguments) {
    // The qualifier picks the free function; without it the method would call itself.
    watchdog::runAndWait(executable, arguments);
}

Logger& LinuxEnvironment::logger() {
    return logger_;
}

} // namespace korvane::watchdog
