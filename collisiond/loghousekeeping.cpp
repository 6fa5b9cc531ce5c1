/*
 * Keeps the daemon's log files. formatLogLine builds one timestamped line per Qt message, and
 * customMessageHandler appends it under one shared mutex to "log/<date>.txt". removeOldLogFiles
 * deletes such files once their creation time is more than keptDays old. The age test sits apart
 * in isExpiredLogFile so it can be checked without touching files.
 */
#include "loghousekeeping.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

constexpr int keptDays = 7;

QDateTime creationTime(const QFileInfo &info)
{
    // Creation time where the file system keeps one, else the last status change.
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.metadataChangeTime();
}

// Serializes the open-and-append in customMessageHandler, which Qt may call from any thread.
QMutex logMutex;

} // namespace

bool isExpiredLogFile(const QDateTime &created, const QDateTime &now)
{
    // Strictly older: a file created exactly seven days before now is kept, and one created a
    // millisecond earlier is removed.
    return created < now.addDays(-keptDays);
}

int removeOldLogFiles(const QDir &logDirectory, const QDateTime &now)
{
    // A copy, so the name filter leaves the caller's QDir unchanged.
    QDir directory(logDirectory);
    directory.setNameFilters({QStringLiteral("*.txt")});
    int removed = 0;
    // Without QDir::CaseSensitive the name filter ignores letter case; hidden files and
    // directories are not listed.
    const QFileInfoList files = directory.entryInfoList(QDir::Files, QDir::NoSort);
    for (const QFileInfo &info : files) {
        if (!isExpiredLogFile(creationTime(info), now))
            continue;
        if (QFile::remove(info.absoluteFilePath())) {
            qDebug() << "Removed file: " << info.fileName();
            ++removed;
        } else {
            qDebug() << "Failed to remove file: " << info.fileName();
        }
    }
    return removed;
}

QString formatLogLine(QtMsgType type, const QDateTime &time, const char *file, int line,
                      const QString &message)
{
    QString tag;
    switch (type) {
    case QtDebugMsg:
        tag = QStringLiteral(" [Debug] ");
        break;
    case QtWarningMsg:
        tag = QStringLiteral(" [Warning] ");
        break;
    case QtCriticalMsg:
        tag = QStringLiteral(" [Critical] ");
        break;
    case QtFatalMsg:
        tag = QStringLiteral(" [Fatal] ");
        break;
    case QtInfoMsg:
        tag = QStringLiteral(" [Info] ");
        break;
    default:
        tag = QStringLiteral(" [Trace] ");
        break;
    }
    // The tag already ends in a space and " %1" adds one more, so two spaces separate the tag from
    // the source file, which is followed by the line number in angle brackets.
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + tag +
           QStringLiteral(" %1").arg(QString::fromUtf8(file)) + QStringLiteral("<%1>: ").arg(line) +
           message;
}

void customMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Formatted before the lock is taken, so only the file write is serialized.
    const QString line = formatLogLine(type, now, context.file, context.line, message);
    QMutexLocker locker(&logMutex);
    // The name follows the message's own date, so writing moves to a new file at midnight; the
    // path is relative to the working directory.
    QFile file(QStringLiteral("log/") + now.toString(QStringLiteral("yyyy-MM-dd")) +
               QStringLiteral(".txt"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + "\r\n");
}
