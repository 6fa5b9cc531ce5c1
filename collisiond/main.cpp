/*
 * Starts the daemon's event loop with two parentless timers that live for the whole run. One
 * starts the workers once, a second after start, and the other prunes old files in "log"
 * periodically.
 */
#include "daemonstartup.h"
#include "loghousekeeping.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qDebug() << "开始运行时间"
             << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));

    // The workers are created a second after start, once the event loop runs.
    auto *startup = new QTimer;
    QObject::connect(startup, &QTimer::timeout, startup, [startup] {
        qDebug() << "Timer timeout!";
        startDaemonWorkers();
        // Stopping inside the handler makes this timer fire only once.
        startup->stop();
    });
    startup->start(1000);

    auto *housekeeping = new QTimer;
    QObject::connect(housekeeping, &QTimer::timeout, housekeeping, [] {
        removeOldLogFiles(QDir(QStringLiteral("log")), QDateTime::currentDateTime());
    });
    // QTimer fires only after a full interval, so nothing is pruned at start; 600000 ms (ten
    // minutes) is passed as the second argument.
    housekeeping->start(intervalFromEnvironment("CRANE_LOG_HOUSEKEEPING_MS", 600000));

    return app.exec();
}
