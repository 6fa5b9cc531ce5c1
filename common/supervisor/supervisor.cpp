#include "supervisor.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Supervisor {

namespace {

// The signals with which a service manager, a terminal or `kill` stops a program.
constexpr int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t stopSignalCount = std::size(stopSignals);

volatile sig_atomic_t stopSignal = 0;
volatile sig_atomic_t workerPid = 0;
// A stop signal ignored by whoever started the supervisor (nohup, a background job) stays
// ignored, by the supervisor and by its workers, as before.
bool ignoredOnEntry[stopSignalCount] = {};

void forwardToWorker(int signal)
{
    const int savedErrno = errno;
    stopSignal = signal;
    const pid_t worker = pid_t(workerPid);
    if (worker > 0)
        ::kill(worker, signal);
    errno = savedErrno;
}

void noteIgnoredStopSignals()
{
    for (std::size_t i = 0; i < stopSignalCount; ++i) {
        struct sigaction current;
        ignoredOnEntry[i] =
            sigaction(stopSignals[i], nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
    }
}

void setStopHandlers(void (*handler)(int))
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < stopSignalCount; ++i) {
        if (!ignoredOnEntry[i])
            sigaction(stopSignals[i], &action, nullptr);
    }
}

sigset_t stopSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : stopSignals)
        sigaddset(&set, signal);
    return set;
}

// Ends the supervisor by the signal that stopped it, as it would have ended without a
// handler, so whoever sent it sees it obeyed.
int endBy(int signal, const sigset_t &previousMask)
{
    setStopHandlers(SIG_DFL);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    std::fflush(stdout);
    ::raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    return 128 + signal;
}

} // namespace

int run(int argc, char **argv, WorkerEntry worker, const char *abnormalText)
{
    const pid_t supervisor = getpid();
    const sigset_t stopSet = stopSignalSet();
    sigset_t previousMask;
    // A stop signal waits while no worker runs, so it is never lost between two forks.
    sigprocmask(SIG_BLOCK, &stopSet, &previousMask);
    noteIgnoredStopSignals();
    setStopHandlers(forwardToWorker);

    for (;;) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0) {
            setStopHandlers(SIG_DFL);
            sigprocmask(SIG_SETMASK, &previousMask, nullptr);
            return -1;
        }
        if (child == 0) {
            setStopHandlers(SIG_DFL);
            // Two workers would share the bus client id and throw each other off the broker:
            // the worker must not outlive its supervisor, whatever it does with SIGTERM. The
            // death signal follows the forking thread, which is the supervisor's only one.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != supervisor)
                ::raise(SIGKILL); // the supervisor died before the line above took effect
            sigprocmask(SIG_SETMASK, &previousMask, nullptr);
            return worker(argc, argv);
        }

        workerPid = child;
        sigprocmask(SIG_SETMASK, &previousMask, nullptr);
        // Waited for without reaping, so the forwarding handler can never hit a reused pid.
        siginfo_t ended;
        int waited;
        do {
            std::memset(&ended, 0, sizeof ended);
            waited = waitid(P_PID, id_t(child), &ended, WEXITED | WNOWAIT);
        } while (waited < 0 && errno == EINTR);
        const int waitError = errno;
        sigprocmask(SIG_BLOCK, &stopSet, nullptr);
        workerPid = 0;
        int status = 0;
        if (waited == 0)
            waitpid(child, &status, 0);

        if (waited < 0) {
            // The child is no longer ours to wait for (SIGCHLD ignored by whoever started us,
            // for one): nothing tells how it ended, so it is not forked again blindly.
            std::fprintf(stderr, "supervisor: cannot wait for tarn_main: %s\n",
                         std::strerror(waitError));
            setStopHandlers(SIG_DFL);
            sigprocmask(SIG_SETMASK, &previousMask, nullptr);
            return -1;
        }
        if (WIFEXITED(status)) {
            const int code = WEXITSTATUS(status);
            std::printf("%s%d\n", normalEndText, int(int8_t(code)));
            std::fflush(stdout);
            setStopHandlers(SIG_DFL);
            sigprocmask(SIG_SETMASK, &previousMask, nullptr);
            return code;
        }
        if (stopSignal != 0) {
            std::printf("%s%d\n", stoppedText, int(stopSignal));
            return endBy(int(stopSignal), previousMask);
        }
        std::printf("%s\n", abnormalText);
        std::fflush(stdout);
    }
}

} // namespace Supervisor
