/*
 * Writes UTF-8 text and a newline, flushed at once so piped output is not held back.
 */
#include "consoleecho.h"

#include <cstdio>

void echoOnStandardOutput(const QString &line)
{
    const QByteArray text = line.toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
