#pragma once

#include <QString>
#include <QtGlobal>

namespace LogFile {
// Deletes the file when it has grown past the limit, appends the line to it and prints the
// line on standard output, all under one process-wide mutex. A file that cannot be opened
// still leaves the line on standard output.
void append(const QString &fileName, qint64 sizeLimit, const QString &line);
} // namespace LogFile
