/*
 * Turns the text of a theme's index into the themes it inherits and the folders it lists, without
 * touching the disk. The whole text is first split into groups of keys; parse then looks up each
 * listed folder's group by name, so that a group may stand before or after the list that names it.
 * IconThemeDirectory::fromGroup reads the numbers of the folders that are kept.
 */
#include "Platform/IconThemeDescription.hpp"

#include <map>
#include <set>

namespace korvane {
namespace {

using Group = std::map<std::string, std::string>;

// A view into `text`, valid no longer than that is. A '\r' counts as space, so that a file with
// Windows line ends reads the same.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\r\f\v";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The groups of the file and their keys; a key before any group, a comment or a line without '='
// is no part of one.
std::map<std::string, Group, std::less<>> groups(std::string_view text) {
    std::map<std::string, Group, std::less<>> read;
    Group* group = nullptr;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.starts_with('[') && line.ends_with(']')) {
            // A group met twice goes on in the same map, its later values replacing the earlier.
            // The pointer stays good as groups are added, since a std::map does not move its
            // elements.
            group = &read[std::string(line.substr(1, line.size() - 2))];
            continue;
        }
        const auto equals = line.find('=');
        if (group != nullptr && equals != std::string_view::npos && equals > 0 && !line.starts_with('#')) {
            (*group)[std::string(trimmed(line.substr(0, equals)))] =
                std::string(trimmed(line.substr(equals + 1)));
        }
    }
    return read;
}

// The non-empty items of a comma-separated value.
std::vector<std::string> items(const Group& group, const std::string& key) {
    std::vector<std::string> list;
    const auto it = group.find(key);
    if (it == group.end()) {
        return list;
    }
    std::string_view rest = it->second;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        if (const auto item = trimmed(rest.substr(0, comma)); !item.empty()) {
            list.emplace_back(item);
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return list;
}

// A folder within the theme's own: joined to the theme's folder, it never leads out of it.
bool staysInTheme(std::string_view path) {
    // An absolute path would replace the theme's folder when joined to it. The search for ".."
    // also refuses a name such as "a..b".
    return !path.starts_with('/') && path.find("..") == std::string_view::npos &&
           path.find('\0') == std::string_view::npos;
}

} // namespace

std::optional<IconThemeDescription> IconThemeDescription::parse(std::string_view text,
                                                                std::size_t maxDirectories) {
    const auto read = groups(text);
    const auto main = read.find("Icon Theme");
    if (main == read.end()) {
        return std::nullopt;
    }
    IconThemeDescription theme;
    theme.inherits = items(main->second, "Inherits");
    std::set<std::string, std::less<>> taken;
    for (const char* key : {"Directories", "ScaledDirectories"}) {
        for (std::string& path : items(main->second, key)) {
            const auto group = read.find(path);
            if (group == read.end() || !staysInTheme(path) || taken.contains(path)) {
                continue;
            }
            // Reached only by a folder that passed the checks above: with a bound of 2, two usable
            // folders and one without a group leave directoriesCut false.
            if (theme.directories.size() == maxDirectories) {
                theme.directoriesCut = true;
                return theme;
            }
            taken.insert(path);
            theme.directories.push_back(IconThemeDirectory::fromGroup(std::move(path), group->second));
        }
    }
    return theme;
}

} // namespace korvane
