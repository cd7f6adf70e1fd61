#include "Platform/XdgDefaultApplications.hpp"

#include "Foundation/FileIO.hpp"
#include "Foundation/Text.hpp"

#include <QFileInfo>
#include <QMimeDatabase>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

namespace korvane {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

std::vector<std::filesystem::path> pathList(const std::string& value, const char* fallback) {
    std::vector<std::filesystem::path> paths;
    for (const auto& part : splitAt(value.empty() ? fallback : value, ':')) {
        paths.emplace_back(part);
    }
    return paths;
}

// One mimeapps.list: the desktop IDs listed for a type in each of its three groups.
struct MimeappsList {
    std::vector<std::string> defaults;
    std::vector<std::string> added;
    std::vector<std::string> removed;
};

MimeappsList readMimeapps(const std::filesystem::path& file, const std::string& mimeType) {
    MimeappsList list;
    std::string text;
    try {
        text = readFile(file);
    } catch (const FileError&) {
        return list;
    }
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string>* group = nullptr;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with('[')) {
            group = line == "[Default Applications]"   ? &list.defaults
                    : line == "[Added Associations]"   ? &list.added
                    : line == "[Removed Associations]" ? &list.removed
                                                       : nullptr;
            continue;
        }
        const auto equals = line.find('=');
        if (group == nullptr || equals == std::string::npos || line.substr(0, equals) != mimeType) {
            continue;
        }
        for (auto& id : splitAt(line.substr(equals + 1), ';')) {
            group->push_back(std::move(id));
        }
    }
    return list;
}

// The desktop file ID of a file under an applications folder: its relative path with '/' as '-'.
std::string desktopId(const std::filesystem::path& relative) {
    std::string id = relative.generic_string();
    std::replace(id.begin(), id.end(), '/', '-');
    return id;
}

} // namespace

XdgDefaultApplications XdgDefaultApplications::fromEnvironment() {
    const std::filesystem::path home = environment("HOME");
    Folders folders;
    folders.configHome = environment("XDG_CONFIG_HOME").empty()
                             ? home / ".config"
                             : std::filesystem::path(environment("XDG_CONFIG_HOME"));
    folders.configDirs = pathList(environment("XDG_CONFIG_DIRS"), "/etc/xdg");
    folders.dataHome = environment("XDG_DATA_HOME").empty()
                           ? home / ".local/share"
                           : std::filesystem::path(environment("XDG_DATA_HOME"));
    folders.dataDirs = pathList(environment("XDG_DATA_DIRS"), "/usr/local/share:/usr/share");
    folders.desktops = splitAt(asciiLowercased(environment("XDG_CURRENT_DESKTOP")), ':');
    return XdgDefaultApplications(std::move(folders));
}

std::vector<std::string> XdgDefaultApplications::mimeTypes(const Url& url) {
    if (!url.isFileUrl()) {
        const std::string scheme = asciiLowercased(url.scheme());
        return scheme.empty() ? std::vector<std::string>{} : std::vector{"x-scheme-handler/" + scheme};
    }
    const QFileInfo file(QString::fromStdString(url.path()));
    if (!file.exists()) {
        return {};
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    std::vector<std::string> types{type.name().toStdString()};
    for (const QString& ancestor : type.allAncestors()) {
        types.push_back(ancestor.toStdString());
    }
    return types;
}

std::vector<std::filesystem::path> XdgDefaultApplications::mimeappsLists() const {
    std::vector<std::filesystem::path> folders{folders_.configHome};
    folders.insert(folders.end(), folders_.configDirs.begin(), folders_.configDirs.end());
    folders.push_back(folders_.dataHome / "applications");
    for (const auto& dir : folders_.dataDirs) {
        folders.push_back(dir / "applications");
    }
    std::vector<std::filesystem::path> lists;
    for (const auto& folder : folders) {
        for (const auto& desktop : folders_.desktops) {
            lists.push_back(folder / (desktop + "-mimeapps.list"));
        }
        lists.push_back(folder / "mimeapps.list");
    }
    return lists;
}

std::vector<std::filesystem::path> XdgDefaultApplications::applicationFolders() const {
    std::vector<std::filesystem::path> folders{folders_.dataHome / "applications"};
    for (const auto& dir : folders_.dataDirs) {
        folders.push_back(dir / "applications");
    }
    return folders;
}

std::optional<DesktopEntry> XdgDefaultApplications::installed(const std::string& desktopId) const {
    // The first folder that has the ID decides, also when its entry is hidden (deleted).
    for (const auto& folder : applicationFolders()) {
        std::string relative = desktopId;
        std::error_code error;
        // "vendor-app.desktop" may live at vendor/app.desktop: try the plain name first.
        for (std::size_t dash = std::string::npos;;) {
            const auto path = folder / relative;
            if (std::filesystem::is_regular_file(path, error)) {
                auto entry = DesktopEntry::load(path);
                return entry && !entry->isHidden() ? entry : std::nullopt;
            }
            dash = relative.find('-', dash == std::string::npos ? 0 : dash + 1);
            if (dash == std::string::npos) {
                break;
            }
            relative[dash] = '/';
        }
    }
    return std::nullopt;
}

std::optional<DesktopEntry> XdgDefaultApplications::handler(const std::string& mimeType) const {
    std::vector<MimeappsList> lists;
    for (const auto& file : mimeappsLists()) {
        lists.push_back(readMimeapps(file, mimeType));
    }
    for (const auto& list : lists) {
        for (const auto& id : list.defaults) {
            if (auto entry = installed(id)) {
                return entry;
            }
        }
    }
    // A removal in one list applies to its own and every later (less important) list.
    std::set<std::string> removed;
    for (const auto& list : lists) {
        removed.insert(list.removed.begin(), list.removed.end());
        for (const auto& id : list.added) {
            if (!removed.contains(id)) {
                if (auto entry = installed(id)) {
                    return entry;
                }
            }
        }
    }
    // Any installed entry that names the type; the first folder holding an ID owns it.
    std::set<std::string> seen;
    for (const auto& folder : applicationFolders()) {
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().extension() != ".desktop") {
                continue;
            }
            const std::string id = desktopId(std::filesystem::relative(it->path(), folder));
            if (!seen.insert(id).second || removed.contains(id)) {
                continue;
            }
            auto entry = DesktopEntry::load(it->path());
            if (entry && !entry->isHidden() &&
                std::find(entry->mimeTypes().begin(), entry->mimeTypes().end(), mimeType) !=
                    entry->mimeTypes().end()) {
                return entry;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::vector<std::string>>>
XdgDefaultApplications::commandLinesOpening(const Url& url) const {
    for (const auto& type : mimeTypes(url)) {
        if (const auto entry = handler(type)) {
            return entry->runsInTerminal() ? std::nullopt : entry->commandLines({url});
        }
    }
    return std::nullopt;
}

} // namespace korvane
