#include "Platform/IconThemeIndex.hpp"

#include "Foundation/Logger.hpp"

#include <algorithm>
#include <deque>
#include <tuple>

namespace korvane {
namespace {

// What a lookup takes in a folder, in this order of preference.
constexpr std::string_view extensions[] = {"png", "svg", "xpm"};

// A name that stays one file or folder name wherever it is joined to a folder.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The icon that a file of that name holds, and the rank of its extension; nullopt for a file of
// another kind.
std::optional<std::pair<std::string, std::uint32_t>> iconFile(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return std::nullopt;
    }
    const std::string_view extension = std::string_view(fileName).substr(dot + 1);
    for (std::uint32_t rank = 0; rank < std::size(extensions); ++rank) {
        if (extension == extensions[rank]) {
            return std::pair(fileName.substr(0, dot), rank);
        }
    }
    return std::nullopt;
}

std::string fileName(std::string_view name, std::uint32_t extension) {
    return std::string(name).append(".").append(extensions[extension]);
}

} // namespace

IconThemeIndex::IconThemeIndex(IconThemeSettings settings, const IndexReader& readIndex)
    : settings_(std::move(settings)) {
    std::deque<std::string> pending{settings_.themeName, settings_.fallbackThemeName, "hicolor"};
    std::vector<std::string> seen;
    while (!pending.empty() && seen.size() < maxThemes) {
        const std::string name = std::move(pending.front());
        pending.pop_front();
        if (!isPlainName(name) || std::find(seen.begin(), seen.end(), name) != seen.end()) {
            continue;
        }
        seen.push_back(name);
        const auto description = readDescription(name, readIndex);
        if (!description) {
            continue;
        }
        addTheme(name, *description);
        // Depth first: a theme's parents before the themes named after it.
        pending.insert(pending.begin(), description->inherits.begin(), description->inherits.end());
    }
    addUnthemed();
}

std::optional<IconThemeDescription> IconThemeIndex::readDescription(const std::string& name,
                                                                    const IndexReader& read) const {
    // The first search path that holds the theme's index describes it.
    for (const auto& folder : settings_.searchPaths) {
        if (const auto text = read(folder / name / "index.theme", maxIndexBytes)) {
            return IconThemeDescription::parse(std::string_view(*text).substr(0, maxIndexBytes),
                                               maxFoldersPerTheme);
        }
    }
    return std::nullopt;
}

void IconThemeIndex::addTheme(const std::string& name, const IconThemeDescription& description) {
    const auto theme = static_cast<std::uint32_t>(themes_.size());
    themes_.push_back({name, description.directories});
    if (description.directoriesCut) {
        cuts_.push_back({CutKind::folderList, name});
    }
    std::size_t themeNames = 0;
    for (std::uint32_t searchPath = 0; searchPath < settings_.searchPaths.size(); ++searchPath) {
        const auto root = settings_.searchPaths[searchPath] / name;
        std::error_code error;
        if (!std::filesystem::is_directory(root, error)) {
            continue;
        }
        for (std::uint32_t directory = 0; directory < description.directories.size(); ++directory) {
            const auto add = [&](std::string icon, std::uint32_t extension) {
                themed_[std::move(icon)].push_back({theme, directory, searchPath, extension});
            };
            if (!list(root / description.directories[directory].path, themeNames, add)) {
                return;
            }
        }
    }
}

void IconThemeIndex::addUnthemed() {
    // The folders of no theme count as one theme more.
    std::size_t names = 0;
    for (std::uint32_t searchPath = 0; searchPath < settings_.fallbackSearchPaths.size(); ++searchPath) {
        const auto add = [&](std::string icon, std::uint32_t extension) {
            // The first folder that holds the icon wins, and in it the preferred extension.
            const Unthemed found{searchPath, extension};
            const auto [it, added] = unthemed_.try_emplace(std::move(icon), found);
            if (!added && std::tie(found.searchPath, found.extension) <
                              std::tie(it->second.searchPath, it->second.extension)) {
                it->second = found;
            }
        };
        if (!list(settings_.fallbackSearchPaths[searchPath], names, add)) {
            return;
        }
    }
}

bool IconThemeIndex::list(const std::filesystem::path& folder, std::size_t& themeNames, const AddIcon& add) {
    std::error_code error;
    std::size_t names = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (themeNames == maxNamesPerTheme || names_ == maxNames) {
            cuts_.push_back({CutKind::names, folder.string()});
            return false;
        }
        if (++names > maxNamesPerFolder) {
            cuts_.push_back({CutKind::folderNames, folder.string()});
            return true;
        }
        ++themeNames;
        ++names_;
        auto icon = iconFile(it->path().filename().string());
        // The kind of an entry comes with its name, except for a link: a link is taken as it is,
        // rather than asked after, and one that leads nowhere is not read later.
        std::error_code unknown;
        if (icon && (it->is_symlink(unknown) || !it->is_directory(unknown))) {
            add(std::move(icon->first), icon->second);
        }
    }
    return true;
}

std::optional<std::filesystem::path> IconThemeIndex::find(std::string_view name, int side) const {
    if (!isPlainName(name)) {
        return std::nullopt;
    }
    if (const auto it = themed_.find(name); it != themed_.end()) {
        // The first theme that has the icon; in it, the folder nearest the size, then the folder
        // listed first, the search path first, the preferred extension.
        const auto order = [&](const Location& l) {
            return std::tuple(l.theme, themes_[l.theme].directories[l.directory].distance(side), l.directory,
                              l.searchPath, l.extension);
        };
        const Location& best =
            *std::min_element(it->second.begin(), it->second.end(),
                              [&](const auto& a, const auto& b) { return order(a) < order(b); });
        const Theme& theme = themes_[best.theme];
        return settings_.searchPaths[best.searchPath] / theme.name / theme.directories[best.directory].path /
               fileName(name, best.extension);
    }
    if (const auto it = unthemed_.find(name); it != unthemed_.end()) {
        return settings_.fallbackSearchPaths[it->second.searchPath] / fileName(name, it->second.extension);
    }
    return std::nullopt;
}

std::function<void()> IconThemeIndex::reporter() const {
    return [cuts = cuts_] {
        for (const Cut& cut : cuts) {
            switch (cut.kind) {
            case CutKind::folderList:
                Logger::dock().notice(
                    "Took the first %lu folders that icon theme %s lists: more than an icon "
                    "theme lists.",
                    maxFoldersPerTheme, cut.where);
                break;
            case CutKind::folderNames:
                Logger::dock().notice("Stopped listing icons in %s: more names than a folder of icons holds.",
                                      cut.where);
                break;
            case CutKind::names:
                Logger::dock().notice("Stopped listing icons at %s: more icons than icon themes hold.",
                                      cut.where);
                break;
            }
        }
    };
}

} // namespace korvane
