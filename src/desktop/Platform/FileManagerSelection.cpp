#include "Platform/FileManagerSelection.hpp"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>

namespace korvane {

void FileManagerSelection::show(const QDBusConnection& bus, const std::vector<Url>& urls, Fallback fallback) {
    std::vector<Url> files;
    QStringList uris;
    for (const auto& url : urls) {
        if (url.isFileUrl()) {
            files.push_back(url);
            uris << QString::fromStdString(url.absoluteString());
        }
    }
    if (files.empty()) {
        return;
    }
    if (!bus.isConnected()) {
        fallback(files);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    // The second argument is a startup-notification id; we have none to pass on.
    call << uris << QString();
    // Asynchronous: the bus may first have to start the file manager, which can take seconds.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, files = std::move(files), fallback = std::move(fallback)] {
                         if (watcher->isError()) {
                             fallback(files);
                         }
                         watcher->deleteLater();
                     });
}

} // namespace korvane
