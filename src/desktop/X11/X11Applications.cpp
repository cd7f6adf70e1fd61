/*
 * Presents the tracked windows as running applications: it lists them, acts on them and announces
 * launches, ends, hiding and activation. Window changes and newly read process facts both regroup
 * the windows, post the differences from the previous grouping, and then compare the front
 * application. The regrouping has to come first, because the front application is looked up in its
 * result. Actions may run the event loop and so regroup midway, which is why they work on copied
 * window lists.
 */
#include "X11/X11Applications.hpp"

#include <algorithm>
#include <map>

namespace korvane {

X11Applications::X11Applications(X11WindowTracker& tracker, const DesktopEntryIndex& index,
                                 RunningApplication own, Scheduler& loop)
    : tracker_(tracker)
    , actions_(tracker)
    , own_(std::move(own))
    , list_(
          index, [this](std::int32_t pid) { readProcess(pid); }, own_.processIdentifier)
    , processReader_(loop)
    , launcherEntryReader_(loop) {
    // The first update runs here and not among the initializers, because it may ask for processes
    // and processReader_ has to exist by then. Nothing is posted for it; an application whose
    // facts arrive later is announced as launched through processRead.
    list_.update(tracker_.frontToBack());
    takeFront();
    observer_ = tracker_.observe([this](const X11WindowTracker::Event& event) { handle(event); });
}

std::vector<RunningApplication> X11Applications::runningApplications() const {
    std::vector<RunningApplication> running;
    running.reserve(list_.applications().size());
    for (const auto& record : list_.applications()) {
        running.push_back(record.application);
    }
    return running;
}

std::optional<RunningApplication> X11Applications::frontmostApplication() const {
    const auto* active = tracker_.window(tracker_.activeWindow());
    if (active == nullptr) {
        return std::nullopt;
    }
    // The list leaves out korvane's own windows, so they are answered by pid before the owner
    // lookup.
    if (active->pid == own_.processIdentifier) {
        return own_;
    }
    const auto* owner = list_.owner(active->id);
    return owner != nullptr ? std::optional(owner->application) : std::nullopt;
}

std::string X11Applications::frontKey() const {
    // Empty when no window is active, and also when the active one is korvane's own or its process
    // is still being read. Switching from an application to korvane therefore posts a deactivation
    // and no activation.
    const auto* owner = list_.owner(tracker_.activeWindow());
    return owner != nullptr ? owner->key : std::string();
}

bool X11Applications::activate(const Url& bundleUrl) {
    for (const auto& record : list_.applications()) {
        // Several processes may share a bundle URL. Records are in the order of their front
        // windows, so the one nearest the front is taken.
        if (record.application.bundleUrl == bundleUrl && !record.windows.empty()) {
            return actions_.activate(record.windows.front());
        }
    }
    return false;
}

const ApplicationRecord* X11Applications::record(const RunningApplication& application) const {
    for (const auto& record : list_.applications()) {
        // Both values are needed, since one process can own several records with different
        // identities. The pointer is good until the next regrouping.
        if (record.application.processIdentifier == application.processIdentifier &&
            record.application.bundleUrl == application.bundleUrl && !record.windows.empty()) {
            return &record;
        }
    }
    return nullptr;
}

bool X11Applications::activateAllWindows(const RunningApplication& application) {
    const ApplicationRecord* found = record(application);
    if (found == nullptr) {
        return false;
    }
    // Copied: every action runs the event loop, which may regroup the applications.
    const std::vector<std::uint32_t> windows = found->windows;
    // Back to front, so the windows keep their order and the front one ends on top.
    for (auto it = windows.rbegin(); it + 1 != windows.rend(); ++it) {
        // The loop stops short of the front window: for A, B, C from front to back it raises C,
        // then B, and leaves A to the activation. record() returns only entries with a window, so
        // there is a front one.
        actions_.raise(*it);
    }
    return actions_.activate(windows.front());
}

bool X11Applications::hide(const RunningApplication& application) {
    const ApplicationRecord* found = record(application);
    if (found == nullptr) {
        return false;
    }
    const std::vector<std::uint32_t> windows = found->windows;
    bool hidden = true;
    for (const auto window : windows) {
        // The call stands before &&, so one failure does not keep the remaining windows from being
        // minimized. The result is true when all of them succeeded.
        hidden = actions_.minimize(window) && hidden;
    }
    return hidden;
}

bool X11Applications::requestQuit(const RunningApplication& application) {
    const ApplicationRecord* found = record(application);
    if (found == nullptr) {
        return false;
    }
    // Copied: the activation runs the event loop, which may regroup the applications.
    const std::vector<std::uint32_t> windows = found->windows;
    // The window manager would end the connection of a client that cannot be asked: a crash that
    // loses its work, not a quit. Such an application is left to the caller.
    if (!std::all_of(windows.begin(), windows.end(),
                     [this](std::uint32_t window) { return actions_.takesCloseRequest(window); })) {
        return false;
    }
    // An application asks to save in front, where its question opens with the focus, and over its
    // window, so it is asked once its window is back in its place; refused or slow, the question is
    // still worth asking.
    actions_.activateInPlace(windows.front());
    bool asked = false;
    for (const auto window : windows) {
        // The call stands before ||, so each window is asked even after one has accepted; one
        // accepted request makes the result true.
        asked = actions_.requestClose(window) || asked;
    }
    return asked;
}

const WindowFacts* X11Applications::iconWindow(const std::filesystem::path& executable) const {
    const Url bundleUrl = Url::fileUrl(executable);
    for (const auto& record : list_.applications()) {
        // A record with an identifier has its entry file as bundle URL, not the executable sought
        // here.
        if (record.application.bundleIdentifier || record.application.bundleUrl != bundleUrl) {
            continue;
        }
        for (const auto id : record.windows) {
            // The first window from the front that has pixels wins.
            if (const auto* window = tracker_.window(id); window != nullptr && !window->iconPixels.empty()) {
                return window;
            }
        }
    }
    return nullptr;
}

std::string X11Applications::ownerName(const WindowFacts& window) const {
    if (window.pid == own_.processIdentifier) {
        return own_.localizedName;
    }
    const auto* owner = list_.owner(window.id);
    // While its process is being read a window has no owner, and its class name stands in.
    return owner != nullptr ? owner->application.localizedName : window.className;
}

void X11Applications::entriesChanged() {
    // Must precede the refresh, which would otherwise reuse the cached identities and find nothing
    // changed.
    list_.forgetMatches();
    refreshApplications();
    // The active window is the one it was: its application changed identity, which the end and
    // the launch above told. Nobody switched applications, so no activation is announced.
    takeFront();
    announceEntriesChanged();
}

void X11Applications::announceEntriesChanged() {
    notifications_.post(WorkspaceNotification::didChangeApplicationEntries, std::nullopt);
}

void X11Applications::readProcess(std::int32_t pid) {
    // The read takes up to two stages. The plain facts are passed on without waiting for the
    // launcher entry; where there is one to read, the completed facts are handed in too, and the
    // windows of the process are matched again.
    processReader_.run([this, pid]() -> DetachedWorker::HandBack {
        auto facts = std::make_shared<ProcessFacts>(ProcessFacts::read(pid));
        return [this, pid, facts] {
            if (!facts->launchedDesktopFile.empty()) {
                // The facts are copied into this closure because the call at the end moves the
                // originals away.
                launcherEntryReader_.run([this, pid, facts = *facts]() mutable -> DetachedWorker::HandBack {
                    facts.readLauncherEntry();
                    return [this, pid, facts = std::move(facts)] { processRead(pid, facts); };
                });
            }
            processRead(pid, std::move(*facts));
        };
    });
}

void X11Applications::processRead(std::int32_t pid, ProcessFacts facts) {
    // False means no window of this process is left, so the grouping stands and needs no refresh.
    if (list_.processRead(pid, std::move(facts))) {
        refreshApplications();
        refreshFront();
    }
}

void X11Applications::takeFront() {
    front_ = frontKey();
    const auto* record = list_.find(front_);
    // A copy, because the application may be gone from the list by the time refreshFront announces
    // its deactivation.
    frontApplication_ = record != nullptr ? std::optional(record->application) : std::nullopt;
}

void X11Applications::handle(const X11WindowTracker::Event& event) {
    switch (event.change) {
    case X11WindowTracker::Change::windows:
    case X11WindowTracker::Change::window:
        refreshApplications();
        refreshFront();
        break;
    case X11WindowTracker::Change::activeWindow:
        refreshFront();
        break;
    case X11WindowTracker::Change::desktops:
    case X11WindowTracker::Change::showingDesktop:
        break;
    }
}

void X11Applications::refreshApplications() {
    // Copied, because the update clears and refills the list these records live in.
    std::map<std::string, ApplicationRecord> before;
    for (auto& record : list_.applications()) {
        before.emplace(record.key, record);
    }
    list_.update(tracker_.frontToBack());
    for (const auto& record : list_.applications()) {
        const auto old = before.find(record.key);
        if (old == before.end()) {
            post(WorkspaceNotification::didLaunchApplication, record.application);
            continue;
        }
        // Of the changes to a surviving application only this one is announced; a new window or
        // title posts nothing here.
        if (record.hidden != old->second.hidden) {
            post(record.hidden ? WorkspaceNotification::didHideApplication
                               : WorkspaceNotification::didUnhideApplication,
                 record.application);
        }
        // What is left in `before` after the loop has ended. From a@1 and b@2 to a@1 and c@3, c@3
        // is posted as launched first, then b@2 as terminated.
        before.erase(old);
    }
    for (const auto& [key, record] : before) {
        post(WorkspaceNotification::didTerminateApplication, record.application);
    }
}

void X11Applications::refreshFront() {
    const std::string key = frontKey();
    // Keys are compared, not windows, so moving between two windows of one application posts
    // nothing.
    if (key == front_) {
        return;
    }
    if (frontApplication_) {
        // Posted before takeFront, which overwrites the application that was in front.
        post(WorkspaceNotification::didDeactivateApplication, *frontApplication_);
    }
    takeFront();
    if (frontApplication_) {
        post(WorkspaceNotification::didActivateApplication, *frontApplication_);
    }
}

} // namespace korvane
