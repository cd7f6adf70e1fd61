#include "Platform/QtMessageLog.hpp"

#include "Foundation/Logger.hpp"

#include <QString>
#include <QtGlobal>

namespace korvane {
namespace {

LogLevel levelOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return LogLevel::debug;
    case QtInfoMsg:
        return LogLevel::info;
    case QtWarningMsg:
        return LogLevel::notice;
    case QtCriticalMsg:
    case QtFatalMsg:
        return LogLevel::error;
    }
    return LogLevel::notice;
}

void logQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Qt's message pattern (QT_MESSAGE_PATTERN) still shapes the text: by default the message with
    // its category ("qt.svg: ..."). The text is Qt's diagnosis, shown as Qt shows it.
    Logger::qt().log(levelOf(type), "%{public}s", {qFormatLogMessage(type, context, message).toStdString()});
}

} // namespace

void QtMessageLog::install() {
    qInstallMessageHandler(logQtMessage);
}

} // namespace korvane
