/*
 * Runs the bridge worker: it installs the size-limited log file before the application exists,
 * then starts the Manager and the event loop.
 */
#include "tarnmain.h"

#include "manager.h"

#include <debugfilelog.h>

#include <QCoreApplication>

namespace BridgeLog {
void install()
{
    DebugFileLog::install(QString::fromLatin1(fileName), sizeLimit);
}
} // namespace BridgeLog

int tarn_main(int argc, char **argv)
{
    BridgeLog::install();
    QCoreApplication application(argc, argv);
    Manager manager;
    manager.start();
    return application.exec();
}
