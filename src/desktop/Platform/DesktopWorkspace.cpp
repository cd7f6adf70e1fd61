#include "Platform/DesktopWorkspace.hpp"

#include "Foundation/FileIO.hpp"
#include "Platform/DesktopEntry.hpp"
#include "Platform/DesktopImages.hpp"
#include "Platform/XdgDefaultApplications.hpp"

#include <QApplication>
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <set>

namespace korvane {
namespace {

// Pixels per side of a file icon: enough for the largest magnified dock icon on a 2x screen.
constexpr int iconSide = 256;

bool isDesktopEntry(const Url& url) {
    return url.isFileUrl() && url.filePath().extension() == ".desktop";
}

std::optional<std::string> start(const std::vector<std::string>& commandLine, const std::string& shownName) {
    QStringList arguments;
    for (std::size_t i = 1; i < commandLine.size(); ++i) {
        arguments.push_back(QString::fromStdString(commandLine[i]));
    }
    QProcess process;
    process.setProgram(QString::fromStdString(commandLine.front()));
    process.setArguments(arguments);
    if (!process.startDetached()) {
        return "The application “" + shownName + "” can’t be opened: " + process.errorString().toStdString();
    }
    return std::nullopt;
}

std::optional<std::string> startDesktopEntry(const Url& url, const std::vector<Url>& documents) {
    const auto entry = DesktopEntry::load(url.filePath());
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
    if (!file.isFile() || !file.isExecutable()) {
        return "The application “" + url.path() + "” can’t be opened because it is not an executable file.";
    }
    std::vector<std::string> commandLine{file.absoluteFilePath().toStdString()};
    for (const auto& document : documents) {
        commandLine.push_back(document.isFileUrl() ? document.path() : document.absoluteString());
    }
    return start(commandLine, url.path());
}

std::optional<std::string> launch(const Url& application, const std::vector<Url>& documents) {
    return isDesktopEntry(application) ? startDesktopEntry(application, documents)
                                       : startExecutable(application, documents);
}

QIcon desktopEntryIcon(const std::filesystem::path& path) {
    if (path.extension() != ".desktop") {
        return {};
    }
    const auto entry = DesktopEntry::load(path);
    if (!entry || entry->icon().empty()) {
        return {};
    }
    const QString icon = QString::fromStdString(entry->icon());
    return QFileInfo(icon).isAbsolute() ? QIcon(icon) : QIcon::fromTheme(icon);
}

// The launcher's record of which desktop entry started this very process, if it left one.
std::optional<std::filesystem::path> launchedDesktopEntry(const std::filesystem::path& process,
                                                          const std::string& pid) {
    std::string environment;
    try {
        environment = readFile(process / "environ");
    } catch (const FileError&) {
        return std::nullopt;
    }
    std::optional<std::string> file;
    std::optional<std::string> launchedPid;
    for (std::size_t start = 0; start < environment.size();) {
        const std::size_t end = std::min(environment.find('\0', start), environment.size());
        const std::string_view variable(environment.data() + start, end - start);
        if (variable.starts_with("GIO_LAUNCHED_DESKTOP_FILE=")) {
            file = std::string(variable.substr(26));
        } else if (variable.starts_with("GIO_LAUNCHED_DESKTOP_FILE_PID=")) {
            launchedPid = std::string(variable.substr(30));
        }
        start = end + 1;
    }
    // Children inherit the variables; only the process the launcher started is that application.
    if (file && launchedPid == pid) {
        return std::filesystem::path(*file);
    }
    return std::nullopt;
}

} // namespace

void DesktopWorkspace::complete(std::optional<std::string> error, OpenCompletion completion) {
    if (completion) {
        scheduler_.post(
            [completion = std::move(completion), error = std::move(error)] { completion(error); });
    }
}

void DesktopWorkspace::openApplication(const Url& url, const OpenConfiguration&, OpenCompletion completion) {
    complete(launch(url, {}), std::move(completion));
}

void DesktopWorkspace::openUrls(const std::vector<Url>& urls, const Url& applicationUrl,
                                const OpenConfiguration&, OpenCompletion completion) {
    complete(launch(applicationUrl, urls), std::move(completion));
}

bool DesktopWorkspace::openUrl(const Url& url) {
    const auto commandLines = XdgDefaultApplications::fromEnvironment().commandLinesOpening(url);
    if (!commandLines) {
        return false; // nothing installed takes it: never report an open that cannot happen
    }
    return std::all_of(commandLines->begin(), commandLines->end(),
                       [&](const auto& commandLine) { return !start(commandLine, url.absoluteString()); });
}

void DesktopWorkspace::activateFileViewerSelectingUrls(const std::vector<Url>& urls) {
    std::set<std::string> folders;
    for (const auto& url : urls) {
        if (url.isFileUrl()) {
            folders.insert(url.filePath().parent_path().string());
        }
    }
    for (const auto& folder : folders) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
    }
}

Image DesktopWorkspace::iconForFile(const std::filesystem::path& path) const {
    const QFileInfo file(QString::fromStdString(path.string()));
    QIcon icon = desktopEntryIcon(path);
    if (icon.isNull()) {
        icon = QFileIconProvider().icon(file);
    }
    if (icon.isNull()) {
        // The style's own generic icons exist even where no icon theme is installed.
        icon = QApplication::style()->standardIcon(file.isDir() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    }
    return DesktopImages::fromQImage(icon.pixmap(iconSide, iconSide).toImage());
}

std::optional<std::string> DesktopWorkspace::bundleIdentifier(const Url& bundleUrl) const {
    if (!isDesktopEntry(bundleUrl)) {
        return std::nullopt;
    }
    const auto entry = DesktopEntry::load(bundleUrl.filePath());
    return entry ? std::optional(entry->identifier()) : std::nullopt;
}

std::vector<RunningApplication> DesktopWorkspace::runningApplications() const {
    std::vector<RunningApplication> running;
    std::error_code listing;
    for (std::filesystem::directory_iterator it("/proc", listing), end; !listing && it != end;
         it.increment(listing)) {
        const std::string pid = it->path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // Other users' processes and kernel threads show no executable and are left out.
        std::error_code unreadable;
        const auto executable = std::filesystem::read_symlink(it->path() / "exe", unreadable);
        if (unreadable) {
            continue;
        }
        const auto entry = launchedDesktopEntry(it->path(), pid);
        RunningApplication application;
        application.bundleUrl = Url::fileUrl(entry ? *entry : executable);
        application.processIdentifier = std::stoi(pid);
        // Only applications started from a desktop entry are ones a dock shows; shells, daemons
        // and helpers run as background processes.
        application.activationPolicy = entry ? RunningApplication::ActivationPolicy::regular
                                             : RunningApplication::ActivationPolicy::prohibited;
        application.localizedName = (entry ? *entry : executable).stem().string();
        running.push_back(std::move(application));
    }
    return running;
}

bool DesktopWorkspace::terminate(const RunningApplication& application) {
    return application.processIdentifier > 0 && ::kill(application.processIdentifier, SIGTERM) == 0;
}

} // namespace korvane
