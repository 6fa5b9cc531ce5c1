#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The screen program's log: "[yyyy/MM/dd hh:mm:ss.zzz]" + level + text, appended to
// "tower_log.txt" in the working directory and printed on standard output.
namespace TowerLog {
constexpr const char *fileName = "tower_log.txt";
constexpr qint64 sizeLimit = 104857600;

QString formatLine(QtMsgType type, const QString &text, const QDateTime &when);
} // namespace TowerLog

void customMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg);
