/*
 * Starts Korvane at login through an XDG autostart entry and runs its watchdog through a systemd
 * user timer. The constructor collects folders and program paths once, and the other methods
 * derive file names and contents from them. Both registrations write files through writeText; the
 * watchdog's also needs a running user manager and systemctl calls to take effect. Operations that
 * can fail return an error text, and an empty optional means success.
 */
#include "Platform/DesktopLoginItems.hpp"

#include "Foundation/FileIO.hpp"
#include "Platform/DesktopBundleInfo.hpp"
#include "Platform/DesktopEntry.hpp"

#include <QCoreApplication>
#include <QProcess>
#include <cstdlib>
#include <sys/stat.h>

namespace korvane {
namespace {

constexpr const char* watchdogPlist = "com.korvane.watchdog.plist";
constexpr const char* watchdogUnit = "com.korvane.watchdog";
constexpr const char* watchdogProgram = "korvane-watchdog";
// A systemctl call answers at once from a running manager; the bound only guards a hung one.
constexpr int systemctlTimeoutMs = 10'000;

// A variable set to the empty string counts as unset, as the XDG base directory rules ask.
std::filesystem::path environmentPath(const char* name, const std::filesystem::path& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::filesystem::path(value) : fallback;
}

// An Exec argument quoted as desktop entries require, then escaped as any string value is.
std::string execArgument(const std::string& argument) {
    // The first pass quotes; the second doubles every backslash the first left, because a reader
    // undoes string escapes before it splits the arguments. For a$b the first gives "a\$b" and the
    // second "a\\$b"; a lone backslash ends up as four.
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted.push_back('\\');
        }
        quoted.push_back(c);
        if (c == '%') {
            quoted.push_back('%'); // a literal percent sign, not a field code
        }
    }
    quoted.push_back('"');
    std::string escaped;
    for (const char c : quoted) {
        escaped += c == '\\' ? "\\\\" : std::string(1, c);
    }
    return escaped;
}

// A path in a unit file: specifiers ('%') doubled, spaces escaped, the whole quoted.
std::string unitPath(const std::string& path) {
    // Spaces pass through unchanged, since the quotes keep the path one word: /opt/my 50% becomes
    // "/opt/my 50%%".
    std::string out = "\"";
    for (const char c : path) {
        if (c == '%') {
            out += "%%";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Blocks the caller until systemctl ends or the bound passes. Its error output is merged into the
// rest so that a failure's text can carry it.
std::optional<std::string> systemctl(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("systemctl", QStringList{"--user"} + arguments);
    // Also false when the program could not be started, so a system without systemctl takes this
    // path too.
    if (!process.waitForFinished(systemctlTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return "systemctl did not answer: " + process.errorString().toStdString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return "systemctl " + arguments.join(' ').toStdString() +
               " failed: " + QString::fromUtf8(process.readAll()).trimmed().toStdString();
    }
    return std::nullopt;
}

std::optional<std::string> writeText(const std::filesystem::path& file, const std::string& text) {
    try {
        std::filesystem::create_directories(file.parent_path());
        writeFileAtomically(file, text);
    } catch (const std::exception& e) {
        return "Could not write " + file.string() + ": " + e.what();
    }
    return std::nullopt;
}

} // namespace

DesktopLoginItems::DesktopLoginItems() {
    const std::filesystem::path home = environmentPath("HOME", "/");
    locations_.configHome = environmentPath("XDG_CONFIG_HOME", home / ".config");
    const std::string dirs = environmentPath("XDG_CONFIG_DIRS", "/etc/xdg").string();
    // Splits at colons and skips empty parts. With /etc/xdg:/opt/xdg the first part ends at 8 and
    // the next starts at 9; finding no further colon, end is clamped to the length, 17, and start
    // becomes 18, which ends the loop.
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (end > start) {
            locations_.configDirs.emplace_back(dirs.substr(start, end - start));
        }
        start = end + 1;
    }
    locations_.runtimeDir = environmentPath("XDG_RUNTIME_DIR", {});
    // Without an application object both paths stay empty, and registerMainApp refuses.
    if (QCoreApplication::instance() != nullptr) {
        locations_.application = QCoreApplication::applicationFilePath().toStdString();
        locations_.helpers = QCoreApplication::applicationDirPath().toStdString();
    }
}

std::filesystem::path DesktopLoginItems::autostartEntry() const {
    return locations_.configHome / "autostart" / (std::string(DesktopBundleInfo::identifier) + ".desktop");
}

std::string DesktopLoginItems::autostartText() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Korvane\n"
           "Comment=Extra docks beside the system's own\n"
           "Exec=" +
           execArgument(locations_.application.string()) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

ServiceStatus DesktopLoginItems::mainAppStatus() const {
    // A hidden entry is how a user switches an autostart entry off.
    const auto entry = DesktopEntry::load(autostartEntry());
    return entry && !entry->isHidden() ? ServiceStatus::enabled : ServiceStatus::notRegistered;
}

std::optional<std::string> DesktopLoginItems::registerMainApp() {
    // The session starts the entry from a working folder of its own, so a relative path could miss
    // the program.
    if (locations_.application.empty() || !locations_.application.is_absolute()) {
        return "The application's own file is unknown.";
    }
    return writeText(autostartEntry(), autostartText());
}

std::optional<std::string> DesktopLoginItems::unregisterMainApp() {
    std::error_code error;
    // A file already missing sets no error, so unregistering twice succeeds.
    std::filesystem::remove(autostartEntry(), error);
    if (error) {
        return "Could not remove " + autostartEntry().string() + ": " + error.message();
    }
    // An entry of the same name installed for every user would still start it: hide that one.
    for (const auto& dir : locations_.configDirs) {
        // The user's file takes precedence over those of the same name in these folders, so one
        // hidden entry covers them all and the first match ends the search.
        if (std::filesystem::exists(dir / "autostart" / autostartEntry().filename(), error)) {
            return writeText(autostartEntry(), "[Desktop Entry]\nType=Application\nName=Korvane\nExec=" +
                                                   execArgument(locations_.application.string()) +
                                                   "\nHidden=true\n");
        }
    }
    return std::nullopt;
}

// Looks for the manager's socket on disk and starts no process. The empty check comes first, since
// an empty folder would make the path relative to the working folder.
bool DesktopLoginItems::hasUserManager() const {
    struct stat socket {};
    return !locations_.runtimeDir.empty() &&
           ::stat((locations_.runtimeDir / "systemd/private").c_str(), &socket) == 0 &&
           S_ISSOCK(socket.st_mode);
}

std::filesystem::path DesktopLoginItems::unitFolder() const {
    return locations_.configHome / "systemd/user";
}

std::string DesktopLoginItems::serviceText(const std::filesystem::path& program) const {
    return "[Unit]\n"
           "Description=Korvane watchdog: puts the Dock back when Korvane is gone\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n"
           "ExecStart=" +
           unitPath(program.string()) + "\n";
}

// OnActiveSec brings the first pass 10 s after the timer starts; OnUnitActiveSec counts from the
// service's last activation and so could not begin the cycle alone. The Install section tells
// enable where to link the timer.
std::string DesktopLoginItems::timerText() {
    // The watchdog waits 150 s before acting; a pass a minute keeps its answer within that range.
    return "[Unit]\n"
           "Description=Run the Korvane watchdog every minute\n"
           "\n"
           "[Timer]\n"
           "OnActiveSec=10s\n"
           "OnUnitActiveSec=60s\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

ServiceStatus DesktopLoginItems::agentStatus(const std::string& plistName) const {
    if (plistName != watchdogPlist || !hasUserManager()) {
        return ServiceStatus::notFound;
    }
    // The call returns an error text, so a value means not enabled; a timeout or a failed start
    // reads the same way.
    return systemctl({"--quiet", "is-enabled", QString(watchdogUnit) + ".timer"})
               ? ServiceStatus::notRegistered
               : ServiceStatus::enabled;
}

std::optional<std::string> DesktopLoginItems::registerAgent(const std::string& plistName) {
    if (plistName != watchdogPlist) {
        return "No agent is named " + plistName + ".";
    }
    if (!hasUserManager()) {
        return std::string("No systemd user manager runs in this session.");
    }
    const auto folder = unitFolder();
    if (auto error = writeText(folder / (std::string(watchdogUnit) + ".service"),
                               serviceText(locations_.helpers / watchdogProgram))) {
        return error;
    }
    if (auto error = writeText(folder / (std::string(watchdogUnit) + ".timer"), timerText())) {
        return error;
    }
    // The manager must reread its unit files before the timer is started from the new text. An
    // error at any step returns early and leaves the files already written in place.
    if (auto error = systemctl({"daemon-reload"})) {
        return error;
    }
    return systemctl({"enable", "--now", QString(watchdogUnit) + ".timer"});
}

std::optional<std::string> DesktopLoginItems::unregisterAgent(const std::string& plistName) {
    if (plistName != watchdogPlist) {
        return "No agent is named " + plistName + ".";
    }
    if (!hasUserManager()) {
        return std::string("No systemd user manager runs in this session.");
    }
    // Stops the timer and removes its links while the unit file is still there to be read. On
    // failure the files stay, so the call can be repeated.
    if (auto error = systemctl({"disable", "--now", QString(watchdogUnit) + ".timer"})) {
        return error;
    }
    std::error_code ignored; // files already gone are what unregistering wants
    std::filesystem::remove(unitFolder() / (std::string(watchdogUnit) + ".timer"), ignored);
    std::filesystem::remove(unitFolder() / (std::string(watchdogUnit) + ".service"), ignored);
    return systemctl({"daemon-reload"});
}

} // namespace korvane
