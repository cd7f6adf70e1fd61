#pragma once

#include "Foundation/PayloadNotificationCenter.hpp"
#include "Platform/DesktopEntryIndex.hpp"
#include "Platform/DetachedWorker.hpp"
#include "Platform/Workspace.hpp"
#include "X11/RunningApplicationList.hpp"
#include "X11/X11WindowActions.hpp"
#include "X11/X11WindowTracker.hpp"

namespace korvane {

// The running applications and the frontmost one as the X desktop shows them, kept current from
// the window tracker's events, and the workspace notifications those changes make: launched
// (first window), terminated (last window gone), activated / deactivated (the active window
// changes owner), hidden (every window minimized) / unhidden.
class X11Applications {
public:
    // `own` is korvane itself: the front application while one of its windows is active, never
    // among the running ones. A window's process and the entry its launcher names are read on
    // workers that post to `loop`, which must outlive this object: an application counts once its
    // process has been read.
    X11Applications(X11WindowTracker& tracker, const DesktopEntryIndex& index, RunningApplication own,
                    Scheduler& loop);
    X11Applications(const X11Applications&) = delete;
    X11Applications& operator=(const X11Applications&) = delete;

    std::vector<RunningApplication> runningApplications() const;
    std::optional<RunningApplication> frontmostApplication() const;
    const RunningApplicationList& list() const { return list_; }
    X11WindowTracker& tracker() const { return tracker_; }
    X11WindowActions& actions() { return actions_; }

    // Activates the running application opened from `bundleUrl` (its front window); false when
    // none runs or the window manager would not.
    bool activate(const Url& bundleUrl);
    // Raises every window of the running application (its process and bundle) and activates its
    // front one; false when it has no window left or the window manager would not.
    bool activateAllWindows(const RunningApplication& application);
    // Minimizes every window of the running application; false when it has none left or the
    // window manager refused one.
    bool hide(const RunningApplication& application);
    // Brings the running application forward and asks every window of it to close, as the window
    // manager's close button does, so that it can ask to save first; waits for nothing but the
    // activation. False, asking nothing, when it has no window left or one of its windows does not
    // take the request (the window manager would end its connection instead).
    bool requestQuit(const RunningApplication& application);
    // The window whose icon stands for the running application that has no desktop entry and
    // was started from `executable`; nullptr when there is none or its windows have no icon.
    const WindowFacts* iconWindow(const std::filesystem::path& executable) const;
    // The name of the application owning `window`.
    std::string ownerName(const WindowFacts& window) const;
    // The desktop entries were read again: every window is matched to them again. An application
    // whose entry came or went ends under its former identity and starts under its new one;
    // nothing is activated or deactivated, as the front window stays where it was. Then the change
    // of the entries is announced, for whatever shows their names and icons.
    void entriesChanged();
    // Tells whatever shows the entries' names and icons that some changed.
    void announceEntriesChanged();

    [[nodiscard]] Cancellable addObserver(const std::string& name, WorkspaceObserver observer) {
        return notifications_.addObserver(name, std::move(observer));
    }

private:
    const ApplicationRecord* record(const RunningApplication& application) const;
    void handle(const X11WindowTracker::Event& event);
    void readProcess(std::int32_t pid);
    void processRead(std::int32_t pid, ProcessFacts facts);
    void refreshApplications();
    void refreshFront();
    // Takes the application of the active window as the front one, announcing nothing.
    void takeFront();
    // The key of the application whose window is active; "" when none (or korvane's own).
    std::string frontKey() const;
    void post(const char* name, const RunningApplication& application) {
        notifications_.post(name, std::optional(application));
    }

    X11WindowTracker& tracker_;
    X11WindowActions actions_;
    RunningApplication own_;
    RunningApplicationList list_;
    std::string front_;
    std::optional<RunningApplication> frontApplication_;
    PayloadNotificationCenter<std::optional<RunningApplication>> notifications_;
    // The entry a launcher names is any file it chose, and may never be read: its reading holds
    // only the readings of such entries, never those of the processes.
    DetachedWorker processReader_;
    DetachedWorker launcherEntryReader_;
    Cancellable observer_;
};

} // namespace korvane
