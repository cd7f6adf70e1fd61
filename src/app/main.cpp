#include "Platform/DesktopPlatform.hpp"
#include "QuitSignalWatcher.hpp"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Korvane lives in its docks and tray item: closing a window never quits it.
    QApplication::setQuitOnLastWindowClosed(false);

    korvane::DesktopPlatform platform;
    korvane::QuitSignalWatcher quitSignals([&platform] { platform.application().terminate(); });
    return QApplication::exec();
}
