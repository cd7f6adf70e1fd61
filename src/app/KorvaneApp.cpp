#include "KorvaneApp.hpp"

#include "Platform/DesktopPlatform.hpp"
#include "Platform/IconThemeSettings.hpp"
#include "Platform/QtMessageLog.hpp"
#include "QuitSignalWatcher.hpp"
#include "Views/WindowPreview/FloatingDockPreviewPresenter.hpp"
#include "X11/X11Display.hpp"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImageReader>

namespace korvane {

int KorvaneApp::main(int argc, char* argv[], const std::filesystem::path& runtimeFolder,
                     SingleInstanceLock instanceLock) {
    QtMessageLog::install();
    // Qt hands a window's pixels to the X server in shared memory, and before painting where the
    // server may still be reading them it waits for the server: a round trip in every frame of a
    // dock's animation. Sent within the request instead, a frame waits for nothing. Qt reads the
    // switch only as it starts, and the applications korvane opens do not inherit it; a choice
    // the user made stands.
    const bool sharedMemoryChosen = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (!sharedMemoryChosen) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    QApplication app(argc, argv);
    if (!sharedMemoryChosen) {
        qunsetenv("QT_XCB_NO_MITSHM");
    }
    // Korvane lives in its docks and tray item: closing a window never quits it.
    QApplication::setQuitOnLastWindowClosed(false);

    DesktopPlatform platform;
    X11Display::logWaylandLimits();
    QuitSignalWatcher quitSignals([&platform] { platform.application().terminate(); });
    KorvaneApp korvane(platform, runtimeFolder, std::move(instanceLock));
    return QApplication::exec();
}

KorvaneApp::KorvaneApp(DesktopPlatform& platform, const std::filesystem::path& runtimeFolder,
                       SingleInstanceLock instanceLock)
    : panels_(platform.scheduler(), platform.x11(), platform.windowTracker())
    , switcherPanels_(platform.x11())
    , appDelegate_(platform, panels_, FloatingDockPreviewPresenter::shared(), switcherPanels_)
    , laterStarts_(runtimeFolder,
                   [this] {
                       if (appDelegate_.phase() != AppDelegate::Phase::running) {
                           return false;
                       }
                       appDelegate_.openSettings();
                       return true;
                   })
    , instanceLock_(std::move(instanceLock)) {
    boundImageDecoding();
    chooseIconTheme();
    IconThemeSettings::takeFoldersFromQt();
    // SIGTERM, the session's end and the popover's Quit all end the loop: each runs the sequence.
    // A start that asks from then on waits for the lock instead of being shown a closing window,
    // and takes it once the sequence has saved: what remains to quit (workers left to a file that
    // does not answer, threads the kernel holds in such a read) never keeps the next start out.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [this] {
        laterStarts_.close();
        appDelegate_.applicationWillTerminate();
        instanceLock_.reset();
    });
    appDelegate_.applicationDidFinishLaunching();
}

void KorvaneApp::boundImageDecoding() {
    // Icons come from files anyone can drop into the icon theme, desktop entries or the data
    // folder: an image whose pixels would take more than this is refused before it is decoded,
    // so an enormous or hostile file never stalls the loop. 64 MiB holds a 4096 × 4096 image.
    QImageReader::setAllocationLimit(64);
}

void KorvaneApp::chooseIconTheme() {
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
