#include "supervisor.h"

#include <cstdint>
#include <cstdio>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Supervisor {

int run(int argc, char **argv, WorkerEntry worker, const char *abnormalText)
{
    for (;;) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0)
            return -1;
        if (child == 0)
            return worker(argc, argv);

        int status = 0;
        while (waitpid(child, &status, 0) < 0) {
            // Interrupted waits are retried; any other failure means the child is gone.
        }
        if (WIFEXITED(status)) {
            const int code = WEXITSTATUS(status);
            std::printf("%s%d\n", normalEndText, int(int8_t(code)));
            std::fflush(stdout);
            return code;
        }
        std::printf("%s\n", abnormalText);
        std::fflush(stdout);
    }
}

} // namespace Supervisor
