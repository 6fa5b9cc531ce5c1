#pragma once

#include <QString>
#include <QtGlobal>

// The daemons' log form: "%1: Debug: %2 (file:%3, line:%4, func: %5)" and its Warning,
// Critical and Fatal twins, appended to a file that is deleted first once it passes a limit,
// and printed on standard output.
namespace DebugFileLog {
QString formatLine(QtMsgType type, const QMessageLogContext &context, const QString &text,
                   const QString &timestamp);
// Installs the handler for the whole process.
void install(const QString &fileName, qint64 sizeLimit);
} // namespace DebugFileLog
