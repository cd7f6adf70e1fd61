#pragma once

#include "Foundation/PayloadNotificationCenter.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/DesktopEntryCache.hpp"
#include "Platform/DesktopEntryIndex.hpp"
#include "Platform/DesktopImages.hpp"
#include "Platform/MimeappsLists.hpp"
#include "Platform/Workspace.hpp"
#include "X11/X11Applications.hpp"

namespace korvane {

// The workspace as Linux has it. An application is a desktop entry file (started by its command
// line, documents passed as it asks) or an executable file (started with the documents as
// arguments); either runs as a process of its own, detached, never through a shell, and every
// start is a new instance. Documents and links open with the desktop's default handlers.
// On X11 the running applications are the managed windows' applications, matched to their desktop
// entries, with the active window's as the frontmost, and their launches, activations and
// terminations are announced. Without an X server they are this user's processes, known by their
// executable, or by their desktop entry when the launcher recorded it, and nothing is announced.
// Needs the QApplication.
class DesktopWorkspace : public Workspace {
public:
    // `entries` are the installed desktop entries, which choose the default handlers, and `images`
    // decode icons and read entries; both must outlive the workspace. `applications` may be null
    // (no X server).
    DesktopWorkspace(Scheduler& scheduler, const DesktopEntryIndex& entries, DesktopImages& images,
                     X11Applications* applications = nullptr);

    // Anything but a desktop entry of an application or an executable file reports failure. An
    // application already running is activated instead, unless a new instance is asked for. An
    // empty completion is not called.
    void openApplication(const Url& url, const OpenConfiguration& configuration,
                         OpenCompletion completion) override;
    // Fails as openApplication does, and for an application that takes no such documents.
    void openUrls(const std::vector<Url>& urls, const Url& applicationUrl,
                  const OpenConfiguration& configuration, OpenCompletion completion) override;
    bool openUrl(const Url& url) override;
    // Asks the session's file manager to show the files selected; where none answers on the
    // session bus, opens the folders that hold them.
    void activateFileViewerSelectingUrls(const std::vector<Url>& urls) override;
    // Read away from the loop: the empty image until it has arrived.
    Image iconForFile(const std::filesystem::path& path) const override;
    // A desktop entry's desktop file ID; nullopt for anything else.
    std::optional<std::string> bundleIdentifier(const Url& bundleUrl) const override;
    // A desktop entry's Name in the user's language; any other file, or an entry without a
    // name, is named by its file name without the extension.
    std::string applicationName(const Url& bundleUrl) const override;
    // The installed desktop entry whose desktop file ID is `bundleIdentifier`; nullopt when there
    // is none or it needs a terminal, which a dock cannot give it: the caller's "not installed"
    // path then logs, where a launch without a completion would fail unseen.
    std::optional<Url> urlForApplication(const std::string& bundleIdentifier) const override;
    // From the shared MIME database, by the file's name (a folder, FIFO, socket or device by what
    // it is): the file is never opened, so a desktop entry is "application/x-desktop" by its name.
    std::vector<std::string> contentTypes(const Url& url) const override;
    // The desktop entry the XDG MIME applications rules choose for the type; nullopt when there
    // is none or it needs a terminal, which a dock cannot give it. Until the MIME applications lists
    // have first been read, only the installed entries' own types choose.
    std::optional<Url> urlForApplicationToOpen(const std::string& contentType) const override;
    std::vector<RunningApplication> runningApplications() const override;
    // The owner of the active window; nullopt without an X server.
    std::optional<RunningApplication> frontmostApplication() const override;
    // The polite quit request, as the desktop makes it: the application comes forward and its
    // windows are asked to close as their close buttons would, so that it can ask to save (most
    // applications end on SIGTERM without asking). An application with no window, or with a
    // window that cannot be asked (the window manager would cut its connection), gets SIGTERM.
    bool terminate(const RunningApplication& application) override;
    // Both need an X server: without one they do nothing and report false.
    bool activateAllWindows(const RunningApplication& application) override;
    bool hideApplication(const RunningApplication& application) override;
    // Activates the application's front window.
    bool activate(const RunningApplication& application) override;
    // Nothing is announced without an X server.
    Cancellable addObserver(const std::string& name, WorkspaceObserver observer) override;

private:
    void complete(std::optional<std::string> error, OpenCompletion completion);
    // Starts a desktop entry's application or an executable file with `documents`.
    void launch(const Url& application, const std::vector<Url>& documents, OpenCompletion completion);
    // Entries read for names and icons came: what shows them takes them.
    void entriesArrived();

    std::vector<RunningApplication> runningProcesses() const;

    Scheduler& scheduler_;
    const DesktopEntryIndex& installed_;
    DesktopImages& images_;
    X11Applications* applications_;
    PayloadNotificationCenter<std::optional<RunningApplication>> notifications_;
    // Names and identifiers are asked for at every layout of a dock.
    mutable DesktopEntryCache entries_{scheduler_, images_.reader(), [this] { entriesArrived(); }};
    // Which application opens a type is asked at a click or a drop.
    MimeappsLists mimeapps_{MimeappsLists::Folders::fromEnvironment(), images_.reader(), scheduler_};
};

} // namespace korvane
