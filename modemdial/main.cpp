/*
 * Passes the arguments and tarn_main to Supervisor::run and returns its result.
 */
#include "supervisor.h"

int tarn_main(int argc, char **argv);

int main(int argc, char **argv)
{
    return Supervisor::run(argc, argv, tarn_main);
}
