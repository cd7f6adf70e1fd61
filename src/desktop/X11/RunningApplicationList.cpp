/*
 * Turns a front-to-back list of windows into application records, rebuilt on each update. For each
 * window the update looks up its process's facts, then a cached or fresh match, and groups by
 * match key and pid. Facts and matches outlive an update and are pruned at its end to the windows
 * just seen. The owner map holds positions in the record list, so the two must be rebuilt
 * together, and pointers to records last only until the next update.
 */
#include "X11/RunningApplicationList.hpp"

#include <set>

namespace korvane {
namespace {

// Windows that make an application one the Dock shows.
bool isRegularWindow(const WindowFacts& window) {
    return !window.skipTaskbar &&
           (window.type == WindowFacts::Type::normal || window.type == WindowFacts::Type::dialog);
}

RunningApplication runningApplication(const ApplicationIdentity& identity, std::int32_t pid) {
    RunningApplication application;
    if (identity.hasEntry()) {
        application.bundleUrl = Url::fileUrl(identity.entryFile);
        application.bundleIdentifier = identity.entryId;
    } else if (!identity.executable.empty()) {
        // Without an entry the executable stands in as the bundle and bundleIdentifier is left
        // alone; X11Applications::iconWindow recognizes such records by that.
        application.bundleUrl = Url::fileUrl(identity.executable);
    }
    if (!identity.executable.empty()) {
        application.executableUrl = Url::fileUrl(identity.executable);
    }
    application.processIdentifier = pid;
    // A starting value: update raises it to regular after its loop, when all the windows of the
    // application have been seen.
    application.activationPolicy = RunningApplication::ActivationPolicy::accessory;
    application.localizedName = identity.name;
    return application;
}

} // namespace

RunningApplicationList::RunningApplicationList(const DesktopEntryIndex& index, ProcessRequest requestProcess,
                                               std::int32_t ownPid)
    : index_(index), requestProcess_(std::move(requestProcess)), ownPid_(ownPid) {}

const ProcessFacts* RunningApplicationList::process(std::int32_t pid) {
    auto it = processes_.find(pid);
    if (it == processes_.end()) {
        if (pid <= 0) {
            // No process to read: the window says all there is.
            it = processes_.emplace(pid, ProcessFacts{}).first;
        } else {
            // The empty slot goes in before the request, because processRead drops facts for a pid
            // without one. It also keeps further windows of this process from asking again.
            processes_.emplace(pid, std::nullopt);
            // The facts may be handed in at once.
            requestProcess_(pid);
            it = processes_.find(pid);
        }
    }
    return it->second ? &*it->second : nullptr;
}

bool RunningApplicationList::processRead(std::int32_t pid, ProcessFacts facts) {
    const auto it = processes_.find(pid);
    if (it == processes_.end()) {
        return false;
    }
    it->second = std::move(facts);
    // These matches were made with older facts, so the next update has to match the windows anew.
    std::erase_if(matches_, [&](const auto& entry) { return entry.second.pid == pid; });
    return true;
}

const ApplicationIdentity& RunningApplicationList::identity(const WindowFacts& window,
                                                            const ProcessFacts& process) {
    auto it = matches_.find(window.id);
    // A client can change its class or application id while the window lives, so a cached match
    // counts only while all four inputs are unchanged.
    if (it != matches_.end() && it->second.pid == window.pid && it->second.className == window.className &&
        it->second.instanceName == window.instanceName && it->second.applicationId == window.applicationId) {
        return it->second.identity;
    }
    Match match{window.pid, window.className, window.instanceName, window.applicationId,
                matchApplication(window, process, index_)};
    // Map elements stay where they are when others are added, so the returned reference holds
    // until this entry is replaced or erased.
    return matches_.insert_or_assign(window.id, std::move(match)).first->second.identity;
}

const std::vector<ApplicationRecord>&
RunningApplicationList::update(const std::vector<const WindowFacts*>& frontToBack) {
    std::set<std::uint32_t> present;
    std::set<std::int32_t> pids;
    std::map<std::string, std::size_t> byKey;
    std::vector<bool> regular;
    applications_.clear();
    owners_.clear();
    for (const WindowFacts* window : frontToBack) {
        // Recorded before the skips below: a process still being read must keep its slot, or the
        // pruning at the end would erase it and its facts would be dropped on arrival.
        present.insert(window->id);
        pids.insert(window->pid);
        if (window->pid == ownPid_) {
            continue;
        }
        const ProcessFacts* facts = process(window->pid);
        if (facts == nullptr) {
            continue; // counted once its process is known
        }
        const ApplicationIdentity& found = identity(*window, *facts);
        // One application per process: each quits and activates on its own.
        std::string key = found.key + "@" + std::to_string(window->pid);
        // An existing key keeps its position. Windows of pids 7, 9 and 7 that all match k make k@7
        // at index 0, with the first and third window, and k@9 at index 1.
        auto [at, added] = byKey.emplace(key, applications_.size());
        if (added) {
            applications_.push_back({std::move(key), runningApplication(found, window->pid), {}, true});
            regular.push_back(false);
        }
        ApplicationRecord& record = applications_[at->second];
        record.windows.push_back(window->id);
        // A record starts out hidden, so one window that is not hidden clears this for good in
        // this update.
        record.hidden = record.hidden && window->hidden;
        // A file manager drawing the desktop gives that window the desktop type.
        record.application.ownsDesktopWindow =
            record.application.ownsDesktopWindow || window->type == WindowFacts::Type::desktop;
        regular[at->second] = regular[at->second] || isRegularWindow(*window);
        owners_.emplace(window->id, at->second);
    }
    for (std::size_t i = 0; i < applications_.size(); ++i) {
        if (regular[i]) {
            applications_[i].application.activationPolicy = RunningApplication::ActivationPolicy::regular;
        }
    }
    std::erase_if(matches_, [&](const auto& entry) { return !present.contains(entry.first); });
    std::erase_if(processes_, [&](const auto& entry) { return !pids.contains(entry.first); });
    return applications_;
}

const ApplicationRecord* RunningApplicationList::owner(std::uint32_t window) const {
    const auto it = owners_.find(window);
    return it == owners_.end() ? nullptr : &applications_[it->second];
}

const ApplicationRecord* RunningApplicationList::find(const std::string& key) const {
    // Each key contains "@" and a pid, so the empty key X11Applications uses for no front
    // application finds nothing.
    for (const auto& record : applications_) {
        if (record.key == key) {
            return &record;
        }
    }
    return nullptr;
}

} // namespace korvane
