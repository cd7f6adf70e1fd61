#pragma once

#include "Platform/IconThemeIndex.hpp"
#include "Platform/IconThemeSettings.hpp"
#include "Platform/OutsideFileReader.hpp"

#include <QImage>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

// Finds the icons korvane shows for applications, files and symbols, and has the reader process
// decode them: the theme's indexes, its folders and every icon file are read on the thread that
// asks, never on the main thread, and no file is opened here but through the reader. Made and used
// on one worker thread.
class IconResolver {
public:
    explicit IconResolver(std::shared_ptr<OutsideFileReader> reader) : reader_(std::move(reader)) {}

    // The icon `name` of the icon themes of `settings`, at most `side` pixels; null when no theme
    // has it or it does not decode within the reader's limits.
    QImage themeIcon(const IconThemeSettings& settings, const std::string& name, int side);
    // The icon a desktop entry names (its `Icon=`): a file by absolute path, else a theme's icon.
    QImage namedIcon(const IconThemeSettings& settings, const std::string& icon, int side);
    // The theme's icon for the type of the file at `path`, by its name alone (reading a file to learn
    // its type could wait on whatever it is); a folder's first. Null when the themes have none.
    QImage fileTypeIcon(const IconThemeSettings& settings, const std::filesystem::path& path, int side);
    // The image `bytes` hold, at most `side` pixels; null when they hold none, or none within the
    // pixel bound or the reader's limits.
    QImage decodeBytes(const std::string& bytes, int side);
    // What to log of where the last index made stopped at its bounds, once; empty when nothing
    // new. For the main thread to call.
    std::function<void()> takeReport();

private:
    // The index of the themes of `settings`, made again when they change.
    const IconThemeIndex& index(const IconThemeSettings& settings);
    QImage decodeFile(const std::filesystem::path& file, int side);

    std::shared_ptr<OutsideFileReader> reader_;
    std::optional<IconThemeIndex> index_;
    std::function<void()> report_;
};

} // namespace korvane
