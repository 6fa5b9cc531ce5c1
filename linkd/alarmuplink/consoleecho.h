#pragma once

#include <QString>

// Echoes a line on standard output (file contents and received identity reports), apart from
// the log messages, which keep Qt's default output.
void echoOnStandardOutput(const QString &line);
