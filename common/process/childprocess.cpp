#include "childprocess.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#ifdef CRANE_HAVE_CLOSE_RANGE
#include <linux/close_range.h>
#include <sys/syscall.h>
#endif

void ChildProcess::setupChildProcess()
{
    // In the child, between fork and exec: only async-signal-safe calls. Marked close-on-exec
    // rather than closed, so that QProcess's own pipe still reports an exec that failed.
#ifdef CRANE_HAVE_CLOSE_RANGE
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
#endif
    // Kernels before 5.11, and toolchains without close_range: each descriptor in turn.
    rlimit limit{};
    const int end = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                        ? int(limit.rlim_cur)
                        : 65536;
    for (int descriptor = 3; descriptor < end; ++descriptor) {
        const int flags = ::fcntl(descriptor, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
    }
}
