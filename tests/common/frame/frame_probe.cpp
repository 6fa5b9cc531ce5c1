// frame_probe exit N            the worker returns N
// frame_probe crash-once FILE   the first worker kills itself with SIGKILL, the next returns 0
// frame_probe stay FILE         each worker appends its process id to FILE, then waits to be ended
// frame_probe towerlog          logs one message per level through the screen program's handler
// frame_probe debugfilelog FILE LIMIT   the same through the daemons' handler
#include "debugfilelog.h"
#include "supervisor.h"
#include "towerlog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

void logOnePerLevel()
{
    qDebug("plain debug");
    qInfo("some info");
    qWarning("a warning");
    qCritical("a critical");
    qDebug() << QString::fromUtf8("力矩预警");
}

int tarn_main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    if (std::strcmp(argv[1], "exit") == 0 && argc > 2)
        return std::atoi(argv[2]);
    if (std::strcmp(argv[1], "crash-once") == 0 && argc > 2) {
        QFile marker(QString::fromLocal8Bit(argv[2]));
        if (!marker.exists()) {
            marker.open(QIODevice::WriteOnly);
            marker.close();
            std::raise(SIGKILL);
        }
        return 0;
    }
    if (std::strcmp(argv[1], "stay") == 0 && argc > 2) {
        QFile starts(QString::fromLocal8Bit(argv[2]));
        if (!starts.open(QIODevice::Append))
            return 2;
        starts.write(QByteArray::number(qint64(getpid())) + '\n');
        starts.close();
        for (;;)
            pause();
    }
    if (std::strcmp(argv[1], "towerlog") == 0) {
        qInstallMessageHandler(customMessageHandler);
        logOnePerLevel();
        return 0;
    }
    if (std::strcmp(argv[1], "debugfilelog") == 0 && argc > 3) {
        DebugFileLog::install(QString::fromLocal8Bit(argv[2]), std::atoll(argv[3]));
        logOnePerLevel();
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    return Supervisor::run(argc, argv, tarn_main);
}
