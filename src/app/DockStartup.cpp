#include "DockStartup.hpp"

#include "Foundation/Logger.hpp"
#include "Platform/DesktopPlatform.hpp"

#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <exception>

namespace korvane {

DockStartup::DockStartup(DesktopPlatform& platform)
    : runningApps_(platform.workspace(), platform.scheduler())
    , systemDock_(platform.distributedNotificationCenter(), platform.scheduler())
    , screenMonitor_(platform.screens(), platform.notificationCenter())
    , registry_(screenMonitor_, DockRegistry::appSupportURL(), platform.scheduler(),
                platform.userDefaults().standard())
    , panels_(platform.scheduler(), platform.x11()) {
    boundImageDecoding();
    chooseIconTheme();
    try {
        registry_.loadFromDisk();
    } catch (const std::exception& error) {
        // Start-up goes on: what was not loaded stays empty for this run.
        Logger::persistence().error("Failed to load config: %s.", error.what());
    }
    pool_ = std::make_unique<DockPanelPool>(registry_, runningApps_, systemDock_, panels_, previews_);
}

DockStartup::~DockStartup() = default;

void DockStartup::showPanels() {
    pool_->reconcile(*registry_.docks);
}

void DockStartup::boundImageDecoding() {
    // Icons come from files anyone can drop into the icon theme, desktop entries or the data
    // folder: an image whose pixels would take more than this is refused before it is decoded,
    // so an enormous or hostile file never stalls the loop. 64 MiB holds a 4096 × 4096 image.
    QImageReader::setAllocationLimit(64);
}

void DockStartup::chooseIconTheme() {
    // Without a desktop environment Qt names no theme but the bare "hicolor", which holds only
    // applications' own icons: folders, files, links and the docks' symbols would have none. Then
    // the first complete theme installed stands in, as a desktop would have chosen one.
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QStringLiteral("hicolor")) {
        return;
    }
    for (const QString& theme :
         {QStringLiteral("Adwaita"), QStringLiteral("breeze"), QStringLiteral("oxygen")}) {
        for (const QString& folder : QIcon::themeSearchPaths()) {
            if (QDir(folder).exists(theme + QStringLiteral("/index.theme"))) {
                QIcon::setThemeName(theme);
                return;
            }
        }
    }
}

} // namespace korvane
