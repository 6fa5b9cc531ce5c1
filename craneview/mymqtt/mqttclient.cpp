/*
 * Publishes and subscribes according to BusContract: on each connection it subscribes every listed
 * topic and sends an online report, and each publish key is resolved through the route table.
 */
#include "mqttclient.h"

#include "buscontract.h"

#include <QDateTime>
#include <QDebug>

MqttClient::MqttClient(const QString &topics, QObject *parent)
    : MqttClientBase(topics, parent)
{}

void MqttClient::mqttThreadSub()
{
    if (isConnectedToHost()) {
        // Topics go out in the contract's order, each with its own QoS.
        for (const BusContract::Subscription &subscription : BusContract::subscriptions())
            subscribe(subscription.topic, subscription.qos);
    }
    qDebug() << "mqtt connect   is ok";
    const QByteArray report = BusContract::onlineReport(QDateTime::currentMSecsSinceEpoch());
    // The report uses QoS 1 and is not retained, with the current time in milliseconds since the
    // epoch.
    publish(QMQTT::Message(1883, QString::fromLatin1(BusContract::onlineTopic), report, 1, false));
}

void MqttClient::mqttThreadPub(const QString &type, const QString &pubMsg)
{
    const std::optional<BusContract::PublishRoute> route = BusContract::publishRoute(type);
    // An unknown key publishes nothing and logs nothing.
    if (!route)
        return;
    publish(QMQTT::Message(1883, route->topic, pubMsg.toUtf8(), 1, route->retained));

    if (type == QLatin1String("Reg")) {
        qDebug() << pubMsg;
    } else if (type == QLatin1String("WriteCalibration")) {
        qDebug() << "------------WriteCalibration--------------";
        qDebug() << pubMsg;
    } else if (type == QLatin1String("Timedelay")) {
        qDebug() << "----------Timedelay----------------";
        qDebug() << pubMsg;
    } else if (type == QLatin1String("WriteConfig")) {
        qDebug() << "-------------pub WriteConfig-------------";
        qDebug() << pubMsg;
    }
}
