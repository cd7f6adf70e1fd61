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
        text = readFileStart(file, XdgDefaultApplications::maxListBytes + 1);
    } catch (const FileError&) {
        return list;
    }
    if (text.size() > XdgDefaultApplications::maxListBytes) {
        // Cut at the bound: the line it falls in is left out whole, never read half.
        text.resize(XdgDefaultApplications::maxListBytes);
        text.erase(std::min(text.size(), text.rfind('\n') + 1));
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

constexpr std::string_view desktopSuffix = ".desktop";

} // namespace

XdgDefaultApplications XdgDefaultApplications::fromEnvironment(const DesktopEntryIndex& entries) {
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
    return XdgDefaultApplications(std::move(folders), entries);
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

const DesktopEntry* XdgDefaultApplications::installed(const std::string& desktopId) const {
    if (desktopId.size() > maxIdLength || !desktopId.ends_with(desktopSuffix)) {
        return nullptr;
    }
    // The index knows "vendor/app.desktop" as "vendor-app", and for each ID only the first
    // folder's entry, none when that one is hidden.
    const auto* item =
        entries_.byId(std::string_view(desktopId).substr(0, desktopId.size() - desktopSuffix.size()));
    return item != nullptr ? &item->entry : nullptr;
}

std::optional<DesktopEntry> XdgDefaultApplications::handler(const std::string& mimeType) const {
    std::vector<MimeappsList> lists;
    for (const auto& file : mimeappsLists()) {
        lists.push_back(readMimeapps(file, mimeType));
    }
    for (const auto& list : lists) {
        for (const auto& id : list.defaults) {
            if (const auto* entry = installed(id)) {
                return *entry;
            }
        }
    }
    // A removal in one list applies to its own and every later (less important) list.
    std::set<std::string, std::less<>> removed;
    for (const auto& list : lists) {
        removed.insert(list.removed.begin(), list.removed.end());
        for (const auto& id : list.added) {
            if (!removed.contains(id)) {
                if (const auto* entry = installed(id)) {
                    return *entry;
                }
            }
        }
    }
    // Any installed entry that names the type, in the order the folders were read.
    for (const auto& item : entries_.items()) {
        const auto& types = item.entry.mimeTypes();
        if (std::find(types.begin(), types.end(), mimeType) != types.end() &&
            !removed.contains(item.id + std::string(desktopSuffix))) {
            return item.entry;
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
