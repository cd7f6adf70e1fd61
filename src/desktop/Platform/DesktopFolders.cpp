#include "Platform/DesktopFolders.hpp"

#include <QDir>
#include <QStandardPaths>

namespace korvane {

std::optional<std::filesystem::path> DesktopFolders::applicationSupportDirectory() const {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(folder.toStdString());
}

std::filesystem::path DesktopFolders::homeDirectory() const {
    return QDir::homePath().toStdString();
}

} // namespace korvane
