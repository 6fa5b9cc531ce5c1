#pragma once

// The worker entry of a supervised program; returns the exit code of its event loop.
using WorkerEntry = int (*)(int argc, char **argv);

namespace Supervisor {
constexpr const char *normalEndText = "tarn_main terminated normally , exit code: ";
constexpr const char *abnormalEndText = "tarn_main terminated abnormally , reboot now...";

// Forks the worker and waits for it. A worker ended by a signal is forked again at once;
// a worker that exits ends the supervisor with the worker's code. Returns -1 when fork
// fails. In the child this returns the worker's result, so main() returns it too.
int run(int argc, char **argv, WorkerEntry worker, const char *abnormalText = abnormalEndText);
} // namespace Supervisor
