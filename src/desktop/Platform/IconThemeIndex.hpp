#pragma once

#include "Platform/IconThemeDescription.hpp"
#include "Platform/IconThemeSettings.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Which file holds an icon that the icon theme names, as the XDG icon theme lookup finds it: the
// user's theme, each theme it inherits (depth first), the fallback theme, hicolor, then the folders
// of icons of no theme. Every theme's index and every folder it lists are read once, when the
// index is made, so that a lookup is a search in memory that touches no file; settings that change
// need a new index. Anyone can put a theme into their home, of any size: the index reads each
// theme within the bounds below, so that making it takes a bounded time and memory. It asks
// nothing of Qt and logs nothing while it is made, so any one thread may make and use it.
class IconThemeIndex {
public:
    // The first `maxBytes` of a theme's index file (all of it when shorter); nullopt when it cannot
    // be read.
    using IndexReader = std::function<std::optional<std::string>(const std::filesystem::path&, std::size_t)>;

    // A theme's index is a few tens of kilobytes (hicolor's, the largest installed, 55 KB): one
    // is read no further than this.
    static constexpr std::size_t maxIndexBytes = 256 * 1024;
    // The folders taken of one theme: hicolor lists 649, Adwaita 97.
    static constexpr std::size_t maxFoldersPerTheme = 1024;
    // The names read in one folder: the fullest installed holds 334 (Adwaita's 48x48/legacy).
    static constexpr std::size_t maxNamesPerFolder = 16 * 1024;
    // The names read in one theme's folders, and in all of them: the installed themes hold 5,600
    // files together. A theme past its share leaves room for the themes after it.
    static constexpr std::size_t maxNamesPerTheme = 128 * 1024;
    static constexpr std::size_t maxNames = 256 * 1024;
    // Themes inherit along short chains; a longer or looping one is cut here.
    static constexpr std::size_t maxThemes = 16;

    IconThemeIndex(IconThemeSettings settings, const IndexReader& readIndex);

    const IconThemeSettings& settings() const { return settings_; }
    // The file of the icon `name` nearest `side` pixels: PNG, then SVG, then XPM in a folder; nullopt
    // when no theme has it, or when `name` is not a plain file name.
    std::optional<std::filesystem::path> find(std::string_view name, int side) const;
    // What logs where the index stopped at its bounds: any thread may take it, the main thread alone
    // may call it, as the log is.
    std::function<void()> reporter() const;

private:
    struct Theme {
        std::string name;
        std::vector<IconThemeDirectory> directories;
    };
    // Where one file of an icon lies: a folder of a theme, under one of the search paths.
    struct Location {
        std::uint32_t theme;
        std::uint32_t directory;
        std::uint32_t searchPath;
        std::uint32_t extension;
    };
    // A file of an icon in a folder of no theme.
    struct Unthemed {
        std::uint32_t searchPath;
        std::uint32_t extension;
    };
    // Where a bound stopped the reading: a theme whose folders were not all taken, a folder whose
    // names were not all read, or the folder where a theme's or the index's names ran out.
    enum class CutKind { folderList, folderNames, names };
    struct Cut {
        CutKind kind;
        std::string where;
    };
    using AddIcon = std::function<void(std::string name, std::uint32_t extension)>;

    std::optional<IconThemeDescription> readDescription(const std::string& name,
                                                        const IndexReader& read) const;
    void addTheme(const std::string& name, const IconThemeDescription& description);
    // Hands each icon file in `folder` to `add`, within the bounds; false once the names of the
    // theme (counted in `themeNames`) or of the index are spent.
    bool list(const std::filesystem::path& folder, std::size_t& themeNames, const AddIcon& add);
    void addUnthemed();

    IconThemeSettings settings_;
    std::vector<Theme> themes_;
    std::map<std::string, std::vector<Location>, std::less<>> themed_;
    std::map<std::string, Unthemed, std::less<>> unthemed_;
    std::size_t names_ = 0;
    std::vector<Cut> cuts_;
};

} // namespace korvane
