#include "Platform/IconThemeSettings.hpp"

#include <QIcon>
#include <QStringList>

namespace korvane {
namespace {

// Qt's own list starts with its resources (":/icons"), which hold no installed theme and which a
// file path cannot reach; a relative folder would be read from wherever korvane was started.
std::vector<std::filesystem::path> absoluteFolders(const QStringList& folders) {
    std::vector<std::filesystem::path> paths;
    for (const QString& folder : folders) {
        std::filesystem::path path = folder.toStdString();
        if (path.is_absolute()) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

} // namespace

IconThemeSettings IconThemeSettings::current() {
    return {QIcon::themeName().toStdString(), QIcon::fallbackThemeName().toStdString(),
            absoluteFolders(QIcon::themeSearchPaths()), absoluteFolders(QIcon::fallbackSearchPaths())};
}

} // namespace korvane
