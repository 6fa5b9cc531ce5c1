/*
 * Gives each broker connection of the maintenance bridge its own client. MqttThread stores the
 * connection parameters at construction, and mqttMode builds an MqttClient, wires it and connects
 * it to the host. The main thread reaches the client only through signals: publish, subscribe and
 * unsubscribe requests travel to the client's slots. Each received message comes back as
 * MqttToMainMsgSignal, with a type classified from its topic and the payload as text. Connect,
 * disconnect and error events are relayed outward as this thread's signals and are also logged by
 * the client.
 */
#include "mqttthread.h"

#include "maintenancerules.h"

#include <QDebug>

namespace {
// The bridge numbers every message it publishes alike.
constexpr quint16 publishMessageId = 10;
} // namespace

MqttClient::MqttClient(QObject *parent)
    : MqttClientBase(QString(), parent)
{}

// Every publish goes out with QoS 1, without the retain or duplicate flag, and the text is sent as
// UTF-8 bytes.
void MqttClient::mqttThreadPub(const QString &type, const QString &pubMsg)
{
    publish(QMQTT::Message(publishMessageId, type, pubMsg.toUtf8(), 1, false, false));
}

void MqttClient::mqttThreadSub(const QString &topic)
{
    // The next connection subscribes again, so a request while disconnected can be dropped.
    if (isConnectedToHost())
        subscribe(topic, 1);
}

// An unsubscribe is sent only while connected; otherwise the request is dropped.
void MqttClient::mqttThreadUnSub(const QString &topic)
{
    if (isConnectedToHost())
        unsubscribe(topic);
}

void MqttClient::onError(QMQTT::ClientError error)
{
    qDebug().noquote() << QStringLiteral("clientid(%1) mqtt connect current error number:").arg(1)
                       << int(error);
}

void MqttClient::onDisconnected()
{
    qDebug().noquote()
        << QStringLiteral("clientid(%1) mqtt disconnected ......,ready connected").arg(1);
}

void MqttClient::onUnsubscribed(const QString &topic)
{
    Q_UNUSED(topic)
}

// Only messages whose topic contains "Reply" are logged, so replies show in the log and ordinary
// traffic does not.
void MqttClient::onPublished(const QMQTT::Message &message, quint16 msgid)
{
    if (message.topic().contains(QLatin1String("Reply")))
        qDebug().noquote() << "published is sucessed : " << message.topic() << " msgid:" << msgid
                           << "msg:" << QString::fromUtf8(message.payload());
}

MqttThread::MqttThread(const QString &host, quint16 port, const QString &clientId,
                       const QString &password, const QString &userName, QObject *parent)
    : MqttThreadBase(parent)
{
    currentMqttPara.hostAddr = host;
    currentMqttPara.port = port;
    currentMqttPara.userClientid = clientId;
    currentMqttPara.userName = userName;
    currentMqttPara.userPasswod = password.toUtf8();
}

// Every connection is wired before connectToHost, so no connected, error or received signal of the
// first connection can be missed.
void MqttThread::mqttMode()
{
    registerBusMetaTypes();
    auto *client = new MqttClient;
    m_bridgeClient = client;
    // The client lives in this thread and goes with it, so a bridge that is torn down (in
    // tests) leaves no connection behind under its client id.
    connect(this, &QThread::finished, client, &QObject::deleteLater);

    // The client's error, disconnect and connect signals are forwarded unchanged as this thread's
    // signals, and they also drive the client's own log slots.
    connect(client, &QMQTT::Client::error, this, &MqttThread::mqttRrrorSignal);
    connect(client, &QMQTT::Client::disconnected, this, &MqttThread::mqttDisconnectSignal);
    connect(client, &QMQTT::Client::connected, this, &MqttThread::MqttConnectSignal);
    connect(client, &QMQTT::Client::error, client, &MqttClient::onError);
    connect(client, &QMQTT::Client::disconnected, client, &MqttClient::onDisconnected);
    connect(client, &QMQTT::Client::subscribed, client, &MqttClientBase::onSubscribed);
    connect(client, &QMQTT::Client::unsubscribed, client, &MqttClient::onUnsubscribed);
    connect(client, &QMQTT::Client::published, client, &MqttClient::onPublished);
    connect(client, &QMQTT::Client::received, this, &MqttThread::onReceived);
    // Requests from the main thread reach the client only through these three signals.
    connect(this, &MqttThreadBase::MainTheadToMqttTHreadSignal, client, &MqttClient::mqttThreadPub);
    connect(this, &MqttThread::MainThreadToMattSubSignal, client, &MqttClient::mqttThreadSub);
    connect(this, &MqttThread::MainThreadToMattUnSubSignal, client, &MqttClient::mqttThreadUnSub);

    configureClient(client);
    client->connectToHost();
}

// Classifies the message by its topic and turns its payload into text before handing both to the
// main thread.
void MqttThread::onReceived(const QMQTT::Message &message)
{
    const QString topic = message.topic();
    emit MqttToMainMsgSignal(Maintenance::classifyMessage(topic),
                             Maintenance::payloadText(message.payload()));
}
