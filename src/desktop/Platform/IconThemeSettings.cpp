#include "Platform/IconThemeSettings.hpp"

#include <QIcon>
#include <QStringList>
#include <optional>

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

// What Qt's loader is given once korvane took its folders: a resource folder that does not exist,
// where it finds no theme (given none, Qt would go back to the system's folders).
const QString nowhere = QStringLiteral(":/korvane/no-icon-themes");

// The folders korvane's own lookups go through while Qt's loader looks nowhere.
struct Folders {
    std::vector<std::filesystem::path> search;
    std::vector<std::filesystem::path> fallback;
};
std::optional<Folders>& takenFolders() {
    static std::optional<Folders> folders;
    return folders;
}

} // namespace

IconThemeSettings IconThemeSettings::current() {
    const QStringList search = QIcon::themeSearchPaths();
    const QStringList fallback = QIcon::fallbackSearchPaths();
    const auto& taken = takenFolders();
    const bool qtLooksNowhere = search == QStringList{nowhere};
    return {QIcon::themeName().toStdString(), QIcon::fallbackThemeName().toStdString(),
            taken && qtLooksNowhere ? taken->search : absoluteFolders(search),
            taken && qtLooksNowhere ? taken->fallback : absoluteFolders(fallback)};
}

void IconThemeSettings::takeFoldersFromQt() {
    takenFolders() =
        Folders{absoluteFolders(QIcon::themeSearchPaths()), absoluteFolders(QIcon::fallbackSearchPaths())};
    QIcon::setThemeSearchPaths({nowhere});
    QIcon::setFallbackSearchPaths({nowhere});
}

} // namespace korvane
