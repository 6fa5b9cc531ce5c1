/*
 * Formats the screen program's log lines; customMessageHandler appends each of them through
 * LogFile::append to the file in the working directory.
 */
#include "towerlog.h"

#include "logfile.h"

namespace TowerLog {

QString formatLine(QtMsgType type, const QString &text, const QDateTime &when)
{
    QString line = when.toString(QStringLiteral("[yyyy/MM/dd hh:mm:ss.zzz]"));
    switch (type) {
    case QtDebugMsg:
        // Only the Debug form ends with a space after the text.
        line += QStringLiteral("Debug: %1 ").arg(text);
        break;
    case QtWarningMsg:
        line += QStringLiteral("Warning: %1").arg(text);
        break;
    case QtCriticalMsg:
        line += QStringLiteral("Critical: %1").arg(text);
        break;
    case QtFatalMsg:
        line += QStringLiteral("Fatal: %1").arg(text);
        break;
    case QtInfoMsg:
        line += QStringLiteral("Info: %1").arg(text);
        break;
    }
    return line;
}

} // namespace TowerLog

void customMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    // File, line and function are not part of this form, so the context goes unused.
    Q_UNUSED(context)
    LogFile::append(QString::fromLatin1(TowerLog::fileName), TowerLog::sizeLimit,
                    TowerLog::formatLine(type, msg, QDateTime::currentDateTime()));
}
