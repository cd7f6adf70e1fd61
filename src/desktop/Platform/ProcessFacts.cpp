/*
 * Gathers what /proc-style files tell about a process: the desktop file it was launched from, its
 * sandbox id, its executable and its command line. `read` takes each fact from its own file under
 * the pid's folder, and one that cannot be read stays empty without stopping the others. The
 * desktop entry itself is not loaded there: `readLauncherEntry` does that from the path `read`
 * stored, so it has to run after it.
 */
#include "Platform/ProcessFacts.hpp"

#include "Foundation/FileIO.hpp"

#include <optional>
#include <sstream>
#include <string_view>

namespace korvane {
namespace {

std::string readOrEmpty(const std::filesystem::path& file) {
    try {
        return readFile(file);
    } catch (const FileError&) {
        return {};
    }
}

// The NUL-separated strings of an environ or cmdline file.
std::vector<std::string> nulSeparated(const std::string& text) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < text.size();) {
        // Without a final NUL the rest of the text is the last string; with one, no empty string
        // is added. "a\0\0b\0" gives "a", "" and "b".
        const std::size_t end = std::min(text.find('\0', start), text.size());
        parts.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return parts;
}

std::filesystem::path launcherEntry(const std::vector<std::string>& environment, std::int32_t pid) {
    std::optional<std::string> gioFile;
    std::optional<std::string> gioPid;
    std::optional<std::string> hint;
    for (const std::string_view variable : environment) {
        if (variable.starts_with("GIO_LAUNCHED_DESKTOP_FILE=")) {
            gioFile = std::string(variable.substr(26));
        } else if (variable.starts_with("GIO_LAUNCHED_DESKTOP_FILE_PID=")) {
            gioPid = std::string(variable.substr(30));
        } else if (variable.starts_with("BAMF_DESKTOP_FILE_HINT=")) {
            hint = std::string(variable.substr(23));
        }
    }
    // Children inherit the environment, so a recorded pid other than this one means the file was
    // meant for an ancestor: pid 412 with a recorded 400 falls back to the hint.
    if (gioFile && (!gioPid || *gioPid == std::to_string(pid))) {
        return *gioFile;
    }
    return hint ? std::filesystem::path(*hint) : std::filesystem::path();
}

// "snap.NAME.APP (enforce)" names the snap's desktop file NAME_APP.desktop.
std::string snapId(std::string label) {
    if (const auto space = label.find_first_of(" \n"); space != std::string::npos) {
        label.erase(space);
    }
    if (!label.starts_with("snap.")) {
        return {};
    }
    label.erase(0, 5);
    const auto dot = label.find('.');
    if (dot == std::string::npos || dot == 0) {
        return {};
    }
    // "snap.mail.reader (enforce)" has become "mail.reader" here and gives "mail_reader"; only the
    // first dot is replaced.
    return label.substr(0, dot) + "_" + label.substr(dot + 1);
}

// The "name" key of the "[Application]" group in a flatpak's .flatpak-info.
std::string flatpakId(const std::string& info) {
    std::istringstream lines(info);
    bool inGroup = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with('[')) {
            // Each header sets this anew, so a "name=" in another group is passed over.
            inGroup = line == "[Application]";
        } else if (inGroup && line.starts_with("name=")) {
            return line.substr(5);
        }
    }
    return {};
}

} // namespace

ProcessFacts ProcessFacts::read(std::int32_t pid, const std::filesystem::path& procRoot) {
    ProcessFacts facts;
    if (pid <= 0) {
        return facts;
    }
    const auto folder = procRoot / std::to_string(pid);
    facts.launchedDesktopFile = launcherEntry(nulSeparated(readOrEmpty(folder / "environ")), pid);
    facts.sandboxApplicationId = snapId(readOrEmpty(folder / "attr" / "current"));
    if (facts.sandboxApplicationId.empty()) {
        facts.sandboxApplicationId = flatpakId(readOrEmpty(folder / "root" / ".flatpak-info"));
    }
    std::error_code unreadable;
    // With the error code, a link that cannot be read gives an empty path instead of throwing.
    facts.executable = std::filesystem::read_symlink(folder / "exe", unreadable);
    facts.commandLine = nulSeparated(readOrEmpty(folder / "cmdline"));
    return facts;
}

void ProcessFacts::readLauncherEntry() {
    launchedEntry = launchedDesktopFile.empty() ? std::nullopt : DesktopEntry::load(launchedDesktopFile);
}

} // namespace korvane
