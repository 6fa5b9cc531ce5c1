#include "mqttsendthread.h"
#include "mqttthread.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// The platform broker is set per installation; tests point it at their own broker.
QString platformHost()
{
    const QString host = qEnvironmentVariable("CRANE_PLATFORM_HOST");
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
}

int tickInterval()
{
    if (!qEnvironmentVariableIsSet("CRANE_ALARM_TICK_MS"))
        return MqttThread::defaultTickInterval;
    bool ok = false;
    const int milliseconds = qEnvironmentVariable("CRANE_ALARM_TICK_MS").toInt(&ok);
    if (!ok || milliseconds <= 0) {
        qWarning() << "CRANE_ALARM_TICK_MS is not a positive number of milliseconds; using"
                   << MqttThread::defaultTickInterval;
        return MqttThread::defaultTickInterval;
    }
    return milliseconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    // Both threads live as long as the process; the program runs until it is killed.
    auto *platform = new MqttSendThread;
    platform->setPlatformHost(platformHost());
    platform->moveToThread(platform);
    platform->start();

    auto *local = new MqttThread;
    local->setTickInterval(tickInterval());
    local->moveToThread(local);
    // Queued across the two threads; made before the local thread can raise anything.
    QObject::connect(local, &MqttThread::AlarmMessageSignals, platform,
                     &MqttSendThread::AlarmMessageSlots);
    local->start();

    return app.exec();
}
