#pragma once

#include <QtGlobal>

// The bridge's log file and its size limit.
namespace BridgeLog {
constexpr const char *fileName = "vorndebugapp_log.txt";
constexpr qint64 sizeLimit = 10485760;
void install();
} // namespace BridgeLog

// The worker the supervisor forks: log handler, application, bridge, event loop.
int tarn_main(int argc, char **argv);
