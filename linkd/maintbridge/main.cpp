/*
 * Runs tarn_main through Supervisor::run with an abnormal-termination message.
 */
#include "tarnmain.h"

#include <supervisor.h>

int main(int argc, char **argv)
{
    return Supervisor::run(argc, argv, tarn_main,
                           "debugg app tarn_main terminated abnormally , reboot now...");
}
