#include "Platform/DesktopApplication.hpp"

#include <QCoreApplication>
#include <QMetaObject>

namespace korvane {

void DesktopApplication::terminate() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

} // namespace korvane
