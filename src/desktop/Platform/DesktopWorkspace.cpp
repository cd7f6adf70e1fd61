/*
 * Opens, lists, names and controls applications on a Linux desktop, and answers for the icons and
 * content types of files. Opening an application ends in one launch path, which starts the command
 * lines of a desktop entry or runs an executable file directly. Running applications and observers
 * go through X11Applications when there is one; otherwise /proc is scanned and this object's own
 * notification centre serves the observers. Errors of opening travel as text through the
 * completion, with nullopt for success.
 */
#include "Platform/DesktopWorkspace.hpp"

#include "Foundation/FileTimeBatch.hpp"
#include "Platform/DesktopEntry.hpp"
#include "Platform/DesktopImages.hpp"
#include "Platform/FileManagerSelection.hpp"
#include "Platform/GenericIcons.hpp"
#include "Platform/ProcessFacts.hpp"
#include "Platform/XdgDefaultApplications.hpp"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <set>
#include <unistd.h>

namespace korvane {
namespace {

void openContainingFolders(const std::vector<Url>& files) {
    // The set keeps each folder once: three files that lie in two folders open two folders.
    std::set<std::string> folders;
    for (const auto& url : files) {
        folders.insert(url.filePath().parent_path().string());
    }
    for (const auto& folder : folders) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
    }
}

bool isDesktopEntry(const Url& url) {
    return url.isFileUrl() && url.filePath().extension() == ".desktop";
}

// The first element is the program, so the command line must not be empty. The rest are passed as
// separate arguments with no shell in between, so spaces and wildcards in a document's path reach
// the program unchanged.
std::optional<std::string> start(const std::vector<std::string>& commandLine, const std::string& shownName) {
    QStringList arguments;
    for (std::size_t i = 1; i < commandLine.size(); ++i) {
        arguments.push_back(QString::fromStdString(commandLine[i]));
    }
    QProcess process;
    process.setProgram(QString::fromStdString(commandLine.front()));
    process.setArguments(arguments);
    // The detached process goes on after the local QProcess is destroyed. Success means that it
    // was started, not that it keeps running.
    if (!process.startDetached()) {
        return "The application “" + shownName + "” can’t be opened: " + process.errorString().toStdString();
    }
    return std::nullopt;
}

// Starts the application of `entry`, the entry at `url` as read now (nullopt: none could be read).
std::optional<std::string> startDesktopEntry(const Url& url, const std::optional<DesktopEntry>& entry,
                                             const std::vector<Url>& documents) {
    if (!entry) {
        return "The application “" + url.path() + "” can’t be opened because it is not an application.";
    }
    if (entry->runsInTerminal()) {
        return "The application “" + url.path() + "” can’t be opened because it needs a terminal.";
    }
    const auto commandLines = entry->commandLines(documents);
    if (!commandLines) {
        return "The application “" + url.path() + "” can’t open these documents.";
    }
    // Stops at the first failure, and what was started before it stays running: if the second of
    // three command lines fails, the first program runs and the third is not tried.
    for (const auto& commandLine : *commandLines) {
        if (auto error = start(commandLine, url.path())) {
            return error;
        }
    }
    return std::nullopt;
}

std::optional<std::string> startExecutable(const Url& url, const std::vector<Url>& documents) {
    if (!url.isFileUrl()) {
        return "The application “" + url.absoluteString() + "” can’t be opened because it is not a file.";
    }
    const QFileInfo file(QString::fromStdString(url.path()));
    // Folders usually carry the executable bit as well, so being a regular file is checked along
    // with it. QFileInfo follows symbolic links, so a link to a program is accepted.
    if (!file.isFile() || !file.isExecutable()) {
        return "The application “" + url.path() + "” can’t be opened because it is not an executable file.";
    }
    std::vector<std::string> commandLine{file.absoluteFilePath().toStdString()};
    for (const auto& document : documents) {
        // Local documents are passed as plain paths and all others as full URLs.
        commandLine.push_back(document.isFileUrl() ? document.path() : document.absoluteString());
    }
    return start(commandLine, url.path());
}

// A window's `_NET_WM_ICON`: ARGB pixels, row by row, as QImage keeps them.
QImage windowIcon(const WindowFacts& window) {
    // The image owns its buffer and the pixels are copied in, so the result does not depend on how
    // long the window's facts live. iconPixels must hold at least iconWidth times iconHeight
    // values.
    QImage image(window.iconWidth, window.iconHeight, QImage::Format_ARGB32);
    for (int y = 0; y < window.iconHeight; ++y) {
        // Copied row by row, with the destination taken from scanLine. At a width of 48, row 2
        // starts at index 96; the cast makes that product a std::size_t.
        std::copy_n(window.iconPixels.data() + static_cast<std::size_t>(y) * window.iconWidth,
                    window.iconWidth, reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    }
    return image;
}

} // namespace

void DesktopWorkspace::complete(std::optional<std::string> error, OpenCompletion completion) {
    // An empty completion posts nothing. Otherwise the answer is handed to the scheduler, and the
    // task owns both the completion and the error text.
    if (completion) {
        scheduler_.post(
            [completion = std::move(completion), error = std::move(error)] { completion(error); });
    }
}

DesktopWorkspace::DesktopWorkspace(Scheduler& scheduler, const DesktopEntryIndex& entries,
                                   DesktopImages& images, X11Applications* applications)
    : scheduler_(scheduler), installed_(entries), images_(images), applications_(applications) {}

void DesktopWorkspace::launch(const Url& application, const std::vector<Url>& documents,
                              OpenCompletion completion) {
    // Anything but a local .desktop file is tried as an executable; it is started before this call
    // returns, and its result goes through complete.
    if (!isDesktopEntry(application)) {
        complete(startExecutable(application, documents), std::move(completion));
        return;
    }
    // The entry is read as it is now, away from the loop: it may lie anywhere.
    entries_.readNow(application.filePath(), [application, documents, completion = std::move(completion)](
                                                 std::optional<DesktopEntry> entry) {
        // The callback works on its own copies and does not capture `this`. It calls the
        // completion directly, where the branch above posts it.
        auto error = startDesktopEntry(application, entry, documents);
        if (completion) {
            completion(error);
        }
    });
}

void DesktopWorkspace::openApplication(const Url& url, const OpenConfiguration& configuration,
                                       OpenCompletion completion) {
    // Without X11Applications there is no check for a running instance, so each call launches. The
    // same holds when the configuration asks for a new instance.
    if (applications_ != nullptr && !configuration.createsNewApplicationInstance) {
        const auto running = applications_->runningApplications();
        const bool isRunning =
            std::any_of(running.begin(), running.end(),
                        [&](const RunningApplication& app) { return app.bundleUrl == url; });
        if (isRunning) {
            // Bringing it forward is a courtesy; the application is open either way.
            if (configuration.activates) {
                applications_->activate(url);
            }
            // Reported as a success although nothing was started.
            complete(std::nullopt, std::move(completion));
            return;
        }
    }
    launch(url, {}, std::move(completion));
}

void DesktopWorkspace::openUrls(const std::vector<Url>& urls, const Url& applicationUrl,
                                const OpenConfiguration&, OpenCompletion completion) {
    // The application is launched even if it is already running, because the documents reach it on
    // its command line. The configuration has no effect here.
    launch(applicationUrl, urls, std::move(completion));
}

bool DesktopWorkspace::openUrl(const Url& url) {
    // The default applications are looked up from the current lists at each call, so no choice of
    // handler is kept here.
    const auto commandLines = XdgDefaultApplications(mimeapps_.lists(), installed_).commandLinesOpening(url);
    if (!commandLines) {
        return false; // nothing installed takes it: never report an open that cannot happen
    }
    // start answers nullopt when it succeeds, hence the negation. all_of stops at the first
    // command line that fails, and the ones started before it stay running.
    return std::all_of(commandLines->begin(), commandLines->end(),
                       [&](const auto& commandLine) { return !start(commandLine, url.absoluteString()); });
}

void DesktopWorkspace::activateFileViewerSelectingUrls(const std::vector<Url>& urls) {
    FileManagerSelection::show(QDBusConnection::sessionBus(), urls,
                               [](const std::vector<Url>& files) { openContainingFolders(files); });
}

Image DesktopWorkspace::iconForFile(const std::filesystem::path& path) const {
    // A running program without a desktop entry shows as its windows do.
    if (const auto* window = applications_ != nullptr ? applications_->iconWindow(path) : nullptr) {
        return DesktopImages::fromQImage(windowIcon(*window));
    }
    DesktopImages::FileIconRequest request{path, 0, {}};
    if (path.extension() == ".desktop") {
        // A null entry has two meanings that isReading tells apart: still being read, which gives
        // an empty image for now, or not usable, which goes on with an empty entry icon.
        const DesktopEntry* entry = entries_.entry(path);
        if (entries_.isReading(path)) {
            return Image(); // its entry is on its way, and with it what its icon is
        }
        request.entryIcon = entry != nullptr ? entry->icon() : std::string();
    }
    // The modification time becomes part of the request, so a file that has changed asks with a
    // different stamp. The stamp stays 0 when the time cannot be read.
    if (const auto modified = FileTimeBatch::modified(path)) {
        request.stamp = modified->time_since_epoch().count();
    }
    return images_.fileIcon(request);
}

void DesktopWorkspace::entriesArrived() {
    // Their names and icons, for whatever shows them.
    images_.announceArrival();
    // The news has to take the same way that addObserver chose for the observers; posting to
    // notifications_ while X11Applications exists would miss those registered through it.
    if (applications_ != nullptr) {
        applications_->announceEntriesChanged();
    } else {
        notifications_.post(WorkspaceNotification::didChangeApplicationEntries, std::nullopt);
    }
}

std::string DesktopWorkspace::applicationName(const Url& bundleUrl) const {
    const std::filesystem::path path = bundleUrl.filePath();
    if (isDesktopEntry(bundleUrl)) {
        // An entry that cannot be had yet, or one with an empty name, falls through to the file
        // name: org.example.App.desktop is then shown as org.example.App.
        if (const DesktopEntry* entry = entries_.entry(path); entry != nullptr && !entry->name().empty()) {
            return entry->name();
        }
    }
    // A folder's path ends in a separator, after which its name stands.
    return (path.has_filename() ? path : path.parent_path()).stem().string();
}

std::optional<std::string> DesktopWorkspace::bundleIdentifier(const Url& bundleUrl) const {
    if (!isDesktopEntry(bundleUrl)) {
        return std::nullopt;
    }
    const DesktopEntry* entry = entries_.entry(bundleUrl.filePath());
    // nullopt covers an entry that is not available as well as a URL that is not a desktop entry,
    // so callers cannot tell the two apart.
    return entry != nullptr ? std::optional(entry->identifier()) : std::nullopt;
}

std::optional<Url> DesktopWorkspace::urlForApplication(const std::string& bundleIdentifier) const {
    // An identifier names a file in the applications folders, never a path elsewhere.
    if (bundleIdentifier.empty() || bundleIdentifier.find('/') != std::string::npos) {
        return std::nullopt;
    }
    const DesktopEntryIndex::Item* item = installed_.byId(bundleIdentifier);
    // An application that needs a terminal is not offered, since startDesktopEntry would refuse to
    // start it. urlForApplicationToOpen keeps the same rule.
    if (item == nullptr || item->entry.runsInTerminal()) {
        return std::nullopt;
    }
    return Url::fileUrl(item->entry.location());
}

std::vector<std::string> DesktopWorkspace::contentTypes(const Url& url) const {
    // Types are worked out for files only; any other URL gets an empty list.
    return url.isFileUrl() ? XdgDefaultApplications::mimeTypes(url) : std::vector<std::string>{};
}

std::optional<Url> DesktopWorkspace::urlForApplicationToOpen(const std::string& contentType) const {
    const auto entry = XdgDefaultApplications(mimeapps_.lists(), installed_).handler(contentType);
    if (!entry || entry->runsInTerminal()) {
        return std::nullopt;
    }
    return Url::fileUrl(entry->location());
}

std::vector<RunningApplication> DesktopWorkspace::runningApplications() const {
    // The /proc scan is the fallback without X11Applications, and it is repeated at each call.
    return applications_ != nullptr ? applications_->runningApplications() : runningProcesses();
}

std::optional<RunningApplication> DesktopWorkspace::frontmostApplication() const {
    // The process list says nothing about which application is in front, so without
    // X11Applications there is no answer.
    return applications_ != nullptr ? applications_->frontmostApplication() : std::nullopt;
}

Cancellable DesktopWorkspace::addObserver(const std::string& name, WorkspaceObserver observer) {
    return applications_ != nullptr ? applications_->addObserver(name, std::move(observer))
                                    : notifications_.addObserver(name, std::move(observer));
}

// Builds the list from the numbered folders in /proc and the program each one links to. A process
// known to come from a desktop entry is identified by that entry, any other by its executable.
std::vector<RunningApplication> DesktopWorkspace::runningProcesses() const {
    std::vector<RunningApplication> running;
    // Korvane itself is never one of the running applications.
    const std::string ownPid = std::to_string(::getpid());
    std::error_code listing;
    // The error code overloads keep a failing scan from throwing: the loop ends there, and what
    // was found so far is returned.
    for (std::filesystem::directory_iterator it("/proc", listing), end; !listing && it != end;
         it.increment(listing)) {
        const std::string pid = it->path().filename().string();
        // Only names made of digits are processes: "1234" passes, "self" and "meminfo" do not. The
        // stoi calls below rely on this check.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == ownPid) {
            continue;
        }
        // Other users' processes and kernel threads show no executable and are left out.
        std::error_code unreadable;
        // A process may also end between the listing and this read; its link is then gone and it
        // is skipped like the others.
        const auto executable = std::filesystem::read_symlink(it->path() / "exe", unreadable);
        if (unreadable) {
            continue;
        }
        const auto launched = ProcessFacts::read(std::stoi(pid)).launchedDesktopFile;
        const auto entry = launched.empty() ? std::nullopt : std::optional(launched);
        RunningApplication application;
        // Set before the name, because applicationName below works from this URL.
        application.bundleUrl = Url::fileUrl(entry ? *entry : executable);
        application.processIdentifier = std::stoi(pid);
        // Only applications started from a desktop entry are ones a dock shows; shells, daemons
        // and helpers run as background processes.
        application.activationPolicy = entry ? RunningApplication::ActivationPolicy::regular
                                             : RunningApplication::ActivationPolicy::prohibited;
        application.localizedName = applicationName(*application.bundleUrl);
        running.push_back(std::move(application));
    }
    return running;
}

bool DesktopWorkspace::terminate(const RunningApplication& application) {
    // X11Applications is asked first, and the signal is sent only if it did not take the request
    // or is absent.
    if (applications_ != nullptr && applications_->requestQuit(application)) {
        return true;
    }
    // The pid must be positive: kill with 0 signals the caller's whole process group, and with -1
    // every process it may signal. True means that the signal was sent, not that the process has
    // ended.
    return application.processIdentifier > 0 && ::kill(application.processIdentifier, SIGTERM) == 0;
}

bool DesktopWorkspace::activateAllWindows(const RunningApplication& application) {
    // True needs both X11Applications and its agreement; without it there is no fallback, unlike
    // in terminate. Hiding follows the same pattern.
    return applications_ != nullptr && applications_->activateAllWindows(application);
}

bool DesktopWorkspace::hideApplication(const RunningApplication& application) {
    return applications_ != nullptr && applications_->hide(application);
}

bool DesktopWorkspace::activate(const RunningApplication& application) {
    if (applications_ == nullptr) {
        return false;
    }
    for (const auto& record : applications_->list().applications()) {
        // Both the pid and the bundle URL must match, and a record without windows is passed over
        // because there is nothing to bring forward.
        if (record.application.processIdentifier == application.processIdentifier &&
            record.application.bundleUrl == application.bundleUrl && !record.windows.empty()) {
            // Only the first window of the record is activated; activateAllWindows is the call for
            // the whole application.
            return applications_->actions().activate(record.windows.front());
        }
    }
    return false;
}

} // namespace korvane
