#pragma once

#include "Platform/IconThemeDirectory.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// What a theme's index.theme says of it: the themes it inherits and the folders it lists.
struct IconThemeDescription {
    std::vector<std::string> inherits;
    // "Directories", then "ScaledDirectories", in their order, each once; a folder whose group is
    // missing or whose path would leave the theme's folder is left out.
    std::vector<IconThemeDirectory> directories;
    // Whether the index listed more folders than were taken.
    bool directoriesCut = false;

    // The theme that `text` describes, with its first `maxDirectories` folders; nullopt when the
    // text has no "[Icon Theme]" group.
    static std::optional<IconThemeDescription> parse(std::string_view text, std::size_t maxDirectories);
};

} // namespace korvane
