#pragma once

#include "Platform/ApplicationMatcher.hpp"
#include "Platform/Workspace.hpp"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace korvane {

// One running application as the windows show it: one process's windows that belong to the same
// desktop entry (or window class).
struct ApplicationRecord {
    // Identity key and process: stable while the application runs.
    std::string key;
    RunningApplication application;
    // Its windows, front to back.
    std::vector<std::uint32_t> windows;
    // Every window minimized.
    bool hidden = false;

    bool operator==(const ApplicationRecord&) const = default;
};

// Groups managed windows into running applications. Each window's match is kept until what it
// was matched by (its process, class or application id) changes, and each process is asked for
// once, so a refresh after one window's event costs a regrouping, not a rescan. A process's facts
// are read elsewhere and handed in: its windows count from the update after they came. Korvane's
// own process never counts.
class RunningApplicationList {
public:
    // Asks for the facts of process `pid`, which processRead hands in, at once or later.
    using ProcessRequest = std::function<void(std::int32_t pid)>;

    RunningApplicationList(const DesktopEntryIndex& index, ProcessRequest requestProcess,
                           std::int32_t ownPid);

    // Regroups the windows (front to back): applications in the order of their front window.
    const std::vector<ApplicationRecord>& update(const std::vector<const WindowFacts*>& frontToBack);
    const std::vector<ApplicationRecord>& applications() const { return applications_; }
    // The application owning `window`; nullptr when none does (korvane's own, or not managed).
    const ApplicationRecord* owner(std::uint32_t window) const;
    const ApplicationRecord* find(const std::string& key) const;
    // The index changed: every window is matched again at the next update.
    void forgetMatches() { matches_.clear(); }
    // The facts of process `pid`, as asked for, or read further: its windows are matched with them
    // at the next update. False when none of its windows is left, and the facts are dropped.
    bool processRead(std::int32_t pid, ProcessFacts facts);

private:
    struct Match {
        std::int32_t pid;
        std::string className;
        std::string instanceName;
        std::string applicationId;
        ApplicationIdentity identity;
    };
    const ApplicationIdentity& identity(const WindowFacts& window, const ProcessFacts& process);
    // The facts of process `pid`; nullptr while they are asked for.
    const ProcessFacts* process(std::int32_t pid);

    const DesktopEntryIndex& index_;
    ProcessRequest requestProcess_;
    std::int32_t ownPid_;
    std::map<std::uint32_t, Match> matches_;
    // nullopt while asked for.
    std::map<std::int32_t, std::optional<ProcessFacts>> processes_;
    std::vector<ApplicationRecord> applications_;
    std::map<std::uint32_t, std::size_t> owners_;
};

} // namespace korvane
