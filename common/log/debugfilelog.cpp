/*
 * Formats messages in the daemons' log form and hands them to LogFile::append. install stores the
 * file name and limit in globals, then sets the process-wide handler, which stamps each message
 * with the local time before formatting it.
 */
#include "debugfilelog.h"

#include "logfile.h"

#include <QDateTime>

namespace {
QString g_fileName;
qint64 g_sizeLimit = 0;

void debugFileHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("[yyyy/MM/dd hh:mm:ss.zzz]"));
    LogFile::append(g_fileName, g_sizeLimit, DebugFileLog::formatLine(type, context, msg, now));
}
} // namespace

namespace DebugFileLog {

QString formatLine(QtMsgType type, const QMessageLogContext &context, const QString &text,
                   const QString &timestamp)
{
    // Debug's pattern is the default, so a message type outside the listed cases is logged as
    // Debug.
    const char *pattern = "%1: Debug: %2 (file:%3, line:%4, func: %5)";
    switch (type) {
    case QtDebugMsg:
        break;
    case QtInfoMsg:
        pattern = "%1: Info: %2 (file:%3, line:%4, func: %5)";
        break;
    case QtWarningMsg:
        pattern = "%1: Warning: %2 (file:%3, line:%4, func: %5)";
        break;
    case QtCriticalMsg:
        pattern = "%1: Critical: %2 (file:%3, line:%4, func: %5)";
        break;
    case QtFatalMsg:
        pattern = "%1: Fatal: %2 (file:%3, line:%4, func: %5)";
        break;
    }
    return QString::fromLatin1(pattern)
        .arg(timestamp, text, QString::fromUtf8(context.file))
        .arg(context.line)
        .arg(QString::fromUtf8(context.function));
}

void install(const QString &fileName, qint64 sizeLimit)
{
    // The globals are set before the handler goes in, so its first message already finds the file
    // and the limit.
    g_fileName = fileName;
    g_sizeLimit = sizeLimit;
    qInstallMessageHandler(debugFileHandler);
}

} // namespace DebugFileLog
