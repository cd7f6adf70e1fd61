#pragma once

#include "ChildProcess.hpp"

#include <optional>
#include <string>

namespace korvane::test {

// The desktop's own settings manager, xsettingsd, run on the test's X server from a file of the
// test's. It reads the file again on SIGHUP, but only when the signal finds it ready: one sent
// before its handler is set ends it, and one that comes while it is between two waits is seen at
// its next X event only. So each publish waits, with a bound, until it sleeps in its wait for
// events with the handler set.
class Xsettingsd {
public:
    explicit Xsettingsd(std::string file) : file_(std::move(file)) {}

    // Publishes `settings` (xsettingsd's file syntax): the first starts the manager, the later ones
    // have it read its file again. False when it did not start or never became ready.
    [[nodiscard]] bool publish(const std::string& settings);
    // The manager leaves, selection and all.
    void stop();

private:
    // Whether it sleeps in its wait for events with its SIGHUP handler set.
    bool isWaitingForEvents() const;

    std::string file_;
    std::optional<ChildProcess> process_;
};

} // namespace korvane::test
