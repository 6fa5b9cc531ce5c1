/*
 * Connects an MQTT client to the broker on the local host and subscribes to the request topic once
 * connected. Each request's payload is forwarded as text through mqttMessageSignal, and replies of
 * type "qrcode" are published on the reply topic. The last will is registered on the request
 * topic, so the broker posts the offline status there when the client drops.
 */
#include "mqttthread.h"

namespace {
const QString requestTopic = QStringLiteral("Local/Qrcode/Tx");
const QString replyTopic = QStringLiteral("Local/Qrcode/Rx");
} // namespace

void MqttClient::mqttThreadSub()
{
    // The connected signal triggers this, and the check skips subscribing when the link is down.
    if (!isConnectedToHost())
        return;
    subscribe(requestTopic, 1);
}

void MqttClient::mqttThreadPub(const QString &type, const QString &pubMsg)
{
    // Replies of any other type are dropped.
    if (type != QLatin1String("qrcode"))
        return;
    // The reply goes with QoS 1, not retained and not marked as a duplicate.
    publish(QMQTT::Message(1883, replyTopic, pubMsg.toUtf8(), 1, false, false));
}

MqttThread::MqttThread(QObject *parent)
    : MqttThreadBase(parent)
{}

QByteArray MqttThread::lastWill()
{
    return QByteArrayLiteral(
        R"({"version":"0.1.0","timestamp":"0","upload":"status","status":[{"object":"QRCODE", "status":"offline"}]})");
}

void MqttThread::mqttMode()
{
    registerBusMetaTypes();
    currentMqttPara.hostAddr = QStringLiteral("127.0.0.1");
    currentMqttPara.userClientid = QStringLiteral("qrcode_vorn_2023");
    currentMqttPara.port = 1883;
    currentMqttPara.topic = requestTopic;

    auto *client = new MqttClient(currentMqttPara.topic);
    m_client = client;
    client->setWillTopic(requestTopic);
    client->setWillQos(1);
    client->setWillMessage(lastWill());
    client->setWillRetain(false);
    wireClient(client);
    // The subscription is made again on every connect, including reconnects.
    connect(client, &QMQTT::Client::connected, client, &MqttClient::mqttThreadSub);
    // Queued: requests are handled on the main thread, where this object lives.
    connect(client, &QMQTT::Client::received, this, &MqttThread::onReceived);
    configureClient(client);
    client->connectToHost();
}

void MqttThread::onReceived(const QMQTT::Message &message)
{
    // Messages on other topics are ignored.
    if (message.topic() != requestTopic)
        return;
    const QByteArray payload = message.payload();
    // The text ends at the first zero byte. For example, "abc\0xyz" becomes "abc"; without a zero,
    // the whole payload is used.
    const int end = payload.indexOf('\0');
    emit mqttMessageSignal(QStringLiteral("qrcode"),
                           QString::fromUtf8(end < 0 ? payload : payload.left(end)));
}
