/*
 * Ties the process to Qt's event loop and to the kernel's own answers. The constructor forwards
 * activation to the notification centre, and the destructor cuts that link, because the lambda
 * holds a reference to the centre.
 */
#include "Platform/DesktopApplication.hpp"

#include "Services/PermissionMonitor.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <cstdio>
#include <sys/utsname.h>
#include <unistd.h>

namespace korvane {

DesktopApplication::DesktopApplication(NotificationCenter& notifications) {
    if (auto* app = qGuiApp) {
        stateConnection_ = QObject::connect(
            app, &QGuiApplication::applicationStateChanged, [&notifications](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    notifications.post(applicationDidBecomeActiveNotification);
                }
            });
    }
}

DesktopApplication::~DesktopApplication() {
    QObject::disconnect(stateConnection_);
}

void DesktopApplication::terminate() {
    // Queued, so the caller's stack unwinds before quit runs, even when the call comes from the
    // main thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

std::int32_t DesktopApplication::processIdentifier() const {
    return static_cast<std::int32_t>(::getpid());
}

OperatingSystemVersion DesktopApplication::operatingSystemVersion() const {
    OperatingSystemVersion version;
    utsname name{};
    if (::uname(&name) == 0) {
        // Numbers that sscanf cannot match keep their initial values: "6.1-rc2" sets only major
        // and minor.
        std::sscanf(name.release, "%d.%d.%d", &version.majorVersion, &version.minorVersion,
                    &version.patchVersion);
    }
    return version;
}

} // namespace korvane
