/*
 * Runs the platform side of the alarm uplink. On its own thread it builds a Pv_Api client for the
 * configured platform host and port, with a bounded offline buffer, and subscribes to "Local" once
 * connected. Each alarm report arriving from the local thread is handed to onRegDevice with the
 * device's Alarm_V2 topic. Messages received from the platform are only parsed.
 */
#include "mqttsendthread.h"

#include <bustext.h>

#include <QDebug>

void Pv_Api::mqttThreadSub()
{
    // Skipped while disconnected; the connected signal calls it again when the link comes up.
    if (!isConnectedToHost())
        return;
    subscribe(QStringLiteral("Local"), 1);
}

void Pv_Api::mqttThreadPub(const QString &type, const QString &pubMsg)
{
    // Sent with QoS 1 and not retained.
    publish(QMQTT::Message(22222, type, pubMsg.toUtf8(), 1, false, false));
}

MqttSendThread::MqttSendThread(QObject *parent)
    : MqttThreadBase(parent)
{}

void MqttSendThread::run()
{
    qDebug() << "开始";
    mqttMode();
    exec();

    // Only reached when the thread is stopped (tests).
    delete m_client;
    m_client = nullptr;
}

void MqttSendThread::mqttMode()
{
    registerBusMetaTypes();
    currentMqttPara.hostAddr = m_platformHost;
    currentMqttPara.port = platformPort;
    currentMqttPara.topic = QStringLiteral("Local");

    auto *client = new Pv_Api(currentMqttPara.topic);
    m_client = client;
    wireClient(client, true);
    connect(client, &QMQTT::Client::connected, client, &Pv_Api::mqttThreadSub);
    connect(client, &QMQTT::Client::received, this, &MqttSendThread::onReceived);
    configureClient(client);
    client->setOfflineBufferLimit(offlineReportLimit);
    client->connectToHost();
}

// The platform link only publishes; a message it receives is only checked, and logged when
// refused.
void MqttSendThread::onReceived(const QMQTT::Message &message)
{
    BusText::parseObject(message.topic(), message.payload());
}

void MqttSendThread::AlarmMessageSlots(const QString &alarm, const QString &top)
{
    // top is the platform prefix plus the device id, so "F/3/0/c/d/p/v/o/0/dev7" becomes
    // "F/3/0/c/d/p/v/o/0/dev7/Alarm_V2".
    const QString topic = top + QLatin1String("/Alarm_V2");
    qDebug() << "alarm report on" << topic << alarm;
    onRegDevice(topic, alarm);
}
