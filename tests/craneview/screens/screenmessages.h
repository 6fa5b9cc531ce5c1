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

// craneview's report on "Local/KOSA/Tx" that it is online.
inline bool isOnlineAnnouncement(const TestSupport::ObservedMessage &message)
{
    return message.topic == QLatin1String("Local/KOSA/Tx") && message.payload.contains("online");
}

} // namespace ScreenMessages
