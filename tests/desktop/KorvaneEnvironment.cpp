/*
 * Prepares a korvane process that a test will start: its environment, its preferences and the
 * capture of its log. The preferences are written below the same "config" folder that the
 * environment names as XDG_CONFIG_HOME, so the two paths must change together.
 */
#include "KorvaneEnvironment.hpp"

#include <QDir>
#include <QFile>
#include <iostream>

namespace korvane::test {

QProcessEnvironment korvaneEnvironment(const QTemporaryDir& home, const QString& platform) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", platform);
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    return environment;
}

bool completeOnboarding(const QTemporaryDir& home, const char* moreEntries) {
    QFile file(home.filePath("config/Korvane/com.korvane.app.plist"));
    // The further entries are inserted unescaped, so they must be well-formed key and value pairs.
    const QByteArray list =
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>onboardingCompleted</key><true/>") +
        moreEntries + "</dict></plist>\n";
    // Opening a file does not create its folders, so the path is made first.
    return QDir().mkpath(home.filePath("config/Korvane")) && file.open(QIODevice::WriteOnly) &&
           file.write(list) == list.size();
}

void forwardLog(QProcess& process, std::string& log) {
    // Forwards standard output only; standard error stays readable here. The log is captured by
    // reference and must outlive the process's signals.
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QObject::connect(&process, &QProcess::readyReadStandardError, [&process, &log] {
        const QByteArray text = process.readAllStandardError();
        log += text.toStdString();
        std::cerr << text.toStdString();
    });
}

} // namespace korvane::test
