/*
 * Answers where korvane keeps its data and where the home folder lies, asking xdg and Qt.
 */
#include "Platform/DesktopFolders.hpp"

#include "XdgFolders.hpp"

#include <QDir>

namespace korvane {

std::optional<std::filesystem::path> DesktopFolders::applicationSupportDirectory() const {
    return xdg::dataHome();
}

std::filesystem::path DesktopFolders::homeDirectory() const {
    return QDir::homePath().toStdString();
}

} // namespace korvane
