#pragma once

// What both screen tests send and wait for: recorded bus messages from the fixtures, stamped
// with the current time, and craneview's announcement that it is online.

#include "busobserver.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTimer>

namespace ScreenMessages {

// The recorded message `name` with the current time; each alarm in it set to `triggered`.
inline QByteArray fixture(const QString &name, bool triggered = true)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/screens/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject message = QJsonDocument::fromJson(file.readAll()).object();
    message.insert(QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch());
    if (message.contains(QStringLiteral("alarm"))) {
        QJsonArray alarms = message.value(QStringLiteral("alarm")).toArray();
        for (int i = 0; i < alarms.size(); ++i) {
            QJsonObject alarm = alarms.at(i).toObject();
            alarm.insert(QStringLiteral("triggered"), triggered);
            alarms[i] = alarm;
        }
        message.insert(QStringLiteral("alarm"), alarms);
    }
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

// A recorded message published at once and then every `intervalMs`, freshly stamped, until
// it is destroyed: the steady stream of a service outside the system (live data at 10 Hz,
// the acquisition unit's status every 2 s). Runs on the test's event loop.
class RepeatedMessage
{
public:
    RepeatedMessage(const QString &topic, const QString &name, int intervalMs)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, topic, name] { publish(topic, name); });
        publish(topic, name);
        timer.start(intervalMs);
    }

    // Messages the broker has taken so far.
    int sent() const { return count; }

private:
    void publish(const QString &topic, const QString &name)
    {
        if (TestSupport::publishOnBus(topic, fixture(name)))
            ++count;
    }

    QTimer timer;
    int count = 0;
};

// craneview's report on "Local/KOSA/Tx" that it is online.
inline bool isOnlineAnnouncement(const TestSupport::ObservedMessage &message)
{
    return message.topic == QLatin1String("Local/KOSA/Tx") && message.payload.contains("online");
}

} // namespace ScreenMessages
