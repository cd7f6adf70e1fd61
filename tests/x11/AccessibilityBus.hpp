#pragma once

#include "SessionBus.hpp"
#include "XSession.hpp"

#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane::test {

// A private session bus and accessibility bus for one test, and the accessible tree of an
// application on it as a screen reader reads it. While it lives, this process's environment points
// at the buses, so the programs the test starts next publish their trees there (a Qt program also
// needs QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1).
class AccessibilityBus {
public:
    // One element of an application's tree: its AT-SPI role name ("push button", "frame", …), its
    // accessible name, and how far below the application it lies (1: a window).
    struct Element {
        std::string role;
        std::string name;
        int depth = 0;
        // What it does or holds, as a screen reader speaks it after the name.
        std::string description;
    };

    // Starts both buses with their sockets under `home`; nullptr with `whyNot` filled when a
    // program is missing or a bus did not come up in time.
    static std::unique_ptr<AccessibilityBus> start(const QTemporaryDir& home, std::string& whyNot);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // Tells the desktop's programs that accessibility is on (`org.a11y.Status` `IsEnabled`), as a
    // screen reader's start does: a browser publishes its tree only then.
    static void enable();

    // The launcher of the accessibility bus (its bus daemon is the launcher's child).
    pid_t launcherPid() const { return launcher_.pid(); }
    // The elements of the application with process `pid`, depth first, read afresh (nothing
    // cached from an earlier read); empty while that application has published no tree.
    std::vector<Element> tree(pid_t pid) const;

private:
    AccessibilityBus(SessionBus sessionBus, ChildProcess launcher)
        : sessionBus_(std::move(sessionBus)), launcher_(std::move(launcher)) {}

    SessionBus sessionBus_;
    ChildProcess launcher_;
};

} // namespace korvane::test
