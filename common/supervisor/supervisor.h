#pragma once

// The worker entry of a supervised program; returns the exit code of its event loop.
using WorkerEntry = int (*)(int argc, char **argv);

namespace Supervisor {
constexpr const char *normalEndText = "tarn_main terminated normally , exit code: ";
constexpr const char *abnormalEndText = "tarn_main terminated abnormally , reboot now...";
constexpr const char *stoppedText = "tarn_main stopped by signal ";

// Forks the worker and waits for it. A worker ended by a signal is forked again at once;
// a worker that exits ends the supervisor with the worker's code. Returns -1 when fork
// fails, or when the worker can no longer be waited for. In the child this returns the
// worker's result, so main() returns it too.
//
// SIGTERM, SIGINT and SIGHUP sent to the supervisor are passed to the worker; when the worker
// then ends by a signal, the supervisor prints the stopped text and ends by the signal it got
// instead of forking again. The worker is killed when its supervisor dies.
int run(int argc, char **argv, WorkerEntry worker, const char *abnormalText = abnormalEndText);
} // namespace Supervisor
