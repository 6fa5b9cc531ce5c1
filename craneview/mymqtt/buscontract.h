#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

// What the screen program says and hears on the local bus.
namespace BusContract {

constexpr const char *clientId = "tower_uiClient_2021";
constexpr const char *firstTopic = "Local/Data";
constexpr const char *statusTopic = "Local/KOSA/Status";
constexpr const char *onlineTopic = "Local/KOSA/Tx";

struct Subscription
{
    QString topic;
    quint8 qos;
};

// The 51 subscriptions, in the order they are sent on every connection.
const QVector<Subscription> &subscriptions();

struct PublishRoute
{
    QString topic;
    bool retained;
};

// The topic and retain flag for a publish key; nothing for an unknown key.
std::optional<PublishRoute> publishRoute(const QString &key);

// The last will and the online report, exactly as peers expect them.
QByteArray lastWill();
QByteArray onlineReport(qint64 timestampMs);

} // namespace BusContract
