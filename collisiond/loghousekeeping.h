#pragma once

#include <QDateTime>
#include <QDir>
#include <QString>

// Deletes the "*.txt" files (any letter case) directly in `logDirectory` that were created
// more than seven days before `now`; returns how many it removed. Subdirectories and other
// files are never touched; a missing directory is nothing to do.
int removeOldLogFiles(const QDir &logDirectory, const QDateTime &now);

// True when a log file created at `created` is older than the seven days kept at `now`.
bool isExpiredLogFile(const QDateTime &created, const QDateTime &now);

// The daemon's log line (not installed; its messages go to the default output):
// "yyyy-MM-dd hh:mm:ss.zzz [Debug]  file<line>: message".
QString formatLogLine(QtMsgType type, const QDateTime &time, const char *file, int line,
                      const QString &message);
void customMessageHandler(QtMsgType type, const QMessageLogContext &context,
                          const QString &message);
