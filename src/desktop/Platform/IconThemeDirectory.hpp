#pragma once

#include <map>
#include <string>

namespace korvane {

// One folder that an icon theme lists ("48x48/apps"), with the sizes its icons are drawn for.
struct IconThemeDirectory {
    enum class Type { fixed, scalable, threshold };

    // Within the theme's folder.
    std::string path;
    Type type = Type::threshold;
    int size = 0;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;
    int scale = 1;

    // The folder as its group in the theme's index describes it.
    static IconThemeDirectory fromGroup(std::string path, const std::map<std::string, std::string>& keys);

    // How many pixels `side` lies outside the sizes this folder holds: 0 when it holds that size.
    int distance(int side) const;
};

} // namespace korvane
