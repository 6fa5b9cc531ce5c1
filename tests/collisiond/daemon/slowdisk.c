// A slow disk for "alarms.txt", loaded into collisiond with LD_PRELOAD: each time the file is
// about to take its new content (the temporary file linked or renamed to its name), the
// process is held for CRANE_TEST_SLOW_DISK_MS, as a worn flash card can hold it in its flush.
// A test then sees what reaches the bus while the daemon is in that write. The first hold is
// announced on standard error, so the test knows the shim took effect.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int takesAlarmFile(const char *path)
{
    const char *name = strrchr(path, '/');
    return strcmp(name ? name + 1 : path, "alarms.txt") == 0;
}

static void hold(void)
{
    static int announced = 0;
    const char *setting = getenv("CRANE_TEST_SLOW_DISK_MS");
    const long ms = setting ? atol(setting) : 0;
    if (!announced) {
        announced = 1;
        fprintf(stderr, "slow disk: alarms.txt held %ld ms\n", ms);
    }
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
}

int linkat(int olddirfd, const char *oldpath, int newdirfd, const char *newpath, int flags)
{
    int (*next)(int, const char *, int, const char *, int) =
        (int (*)(int, const char *, int, const char *, int))dlsym(RTLD_NEXT, "linkat");
    if (takesAlarmFile(newpath))
        hold();
    return next(olddirfd, oldpath, newdirfd, newpath, flags);
}

int rename(const char *oldpath, const char *newpath)
{
    int (*next)(const char *, const char *) =
        (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "rename");
    if (takesAlarmFile(newpath))
        hold();
    return next(oldpath, newpath);
}
