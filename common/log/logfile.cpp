/*
 * Appends one log line to a size-bounded file and echoes it on standard output, serialised by one
 * process-wide mutex.
 */
#include "logfile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace LogFile {

void append(const QString &fileName, qint64 sizeLimit, const QString &line)
{
    static QMutex mutex;
    QMutexLocker locker(&mutex);

    const QFileInfo info(fileName);
    // The check comes before writing and uses a strict >, so a file can end up one line past the
    // limit: at limit 100, a 100-byte file is kept.
    if (info.exists() && info.size() > sizeLimit)
        QFile::remove(fileName);

    const QByteArray utf8 = line.toUtf8();
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        file.write(utf8);
        file.write("\n");
        file.close();
    }
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace LogFile
