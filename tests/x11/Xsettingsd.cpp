/*
 * Writes settings to a file and has xsettingsd load them, by launching it the first time and by
 * SIGHUP afterwards. Readiness is polled from the process's /proc entries: a launch waits for it
 * last, a reload waits for it before signalling.
 */
#include "Xsettingsd.hpp"

#include "EventLoopWait.hpp"

#include <csignal>
#include <fstream>
#include <sys/syscall.h>

namespace korvane::test {
namespace {

// The first field of a /proc/<pid>/<name> line that starts with `key` ("" without one).
std::string procField(pid_t pid, const std::string& name, const std::string& key) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
    std::string line;
    while (std::getline(file, line)) {
        // An empty key matches the first line, whose first field is then returned.
        if (line.rfind(key, 0) == 0) {
            const auto start = line.find_first_not_of(" \t", key.size());
            // "State:\tS (sleeping)" gives "S".
            return start == std::string::npos ? ""
                                              : line.substr(start, line.find_first_of(" \t", start) - start);
        }
    }
    return "";
}

} // namespace

bool Xsettingsd::publish(const std::string& settings) {
    // The temporary stream closes at the semicolon, so the text is flushed before xsettingsd is
    // started or signalled.
    std::ofstream(file_) << settings;
    if (!process_) {
        process_ = ChildProcess::start({"xsettingsd", "--config", file_});
        return process_.has_value() && waitUntil([&] { return isWaitingForEvents(); });
    }
    if (!waitUntil([&] { return isWaitingForEvents(); })) {
        return false;
    }
    ::kill(process_->pid(), SIGHUP);
    // True means the signal was sent; the reload may still be under way.
    return true;
}

void Xsettingsd::stop() {
    if (process_) {
        process_->stop();
    }
}

bool Xsettingsd::isWaitingForEvents() const {
    if (!process_ || !process_->isRunning()) {
        return false;
    }
    const pid_t pid = process_->pid();
    const std::string caught = procField(pid, "status", "SigCgt:");
    // Signal n is bit n - 1 of the hexadecimal mask, so SIGHUP (1) is the lowest bit.
    const bool handlesHangUp =
        !caught.empty() && (std::stoull(caught, nullptr, 16) & (1ULL << (SIGHUP - 1))) != 0;
    // The system call it sleeps in, by number, and "S" while it sleeps.
    const std::string call = procField(pid, "syscall", "");
    const bool sleeping = procField(pid, "status", "State:") == "S";
    return handlesHangUp && sleeping && call == std::to_string(SYS_pselect6);
}

} // namespace korvane::test
