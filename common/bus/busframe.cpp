/*
 * Shared frame of the bus threads: a client class that logs connection events and publishes, and a
 * thread class that builds that client inside its own thread and passes publish requests to it.
 * run() calls the program's mqttMode(), which can use registerBusMetaTypes, configureClient and
 * wireClient to set up m_client, then runs the event loop. Other threads call onRegDevice; its
 * signal reaches the client's mqttThreadPub through a queued connection. stop() ends the thread.
 */
#include "busframe.h"

#include <QDebug>

// An unset variable gives 60 silently; a non-numeric, zero, negative or too large value also gives
// 60, with a warning. 65535 is the most a quint16 keep-alive can hold.
int screenKeepAliveSeconds()
{
    constexpr int defaultSeconds = 60;
    const char *name = "CRANE_SCREEN_KEEPALIVE_S";
    if (!qEnvironmentVariableIsSet(name))
        return defaultSeconds;
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue(name, &ok);
    if (!ok || seconds <= 0 || seconds > 65535) {
        qWarning() << name << "is not a keep-alive in whole seconds (1 to 65535); using"
                   << defaultSeconds;
        return defaultSeconds;
    }
    return seconds;
}

// Host and port start as the local broker on 1883; configureClient replaces both with the thread's
// parameters.
MqttClientBase::MqttClientBase(const QString &topics, QObject *parent)
    : QMQTT::Client(QHostAddress::LocalHost, 1883, parent)
    , _topic(topics)
{}

MqttClientBase::~MqttClientBase() = default;

void MqttClientBase::onError(QMQTT::ClientError error)
{
    qDebug() << "mqtt connect current error number:" << int(error);
}

void MqttClientBase::onDisconnected()
{
    qDebug() << "mqtt disconnected ......,ready connected";
}

void MqttClientBase::onSubscribed(const QString &topic, quint8 qos)
{
    qDebug() << "subscribed is sucessed topic:" << topic << "qos:" << qos;
}

void MqttClientBase::onUnsubscribed(const QString &topic)
{
    qDebug() << "unsubscribed is sucessed topic:" << topic;
}

void MqttClientBase::onPublished(const QMQTT::Message &message, quint16 msgid)
{
    Q_UNUSED(msgid)
    qDebug() << "published is sucessed : " << message.topic();
}

void MqttClientBase::mqttThreadPub(const QString &type, const QString &pubMsg)
{
    publish(QMQTT::Message(22222, type, pubMsg.toUtf8(), 0, false, false));
}

MqttThreadBase::MqttThreadBase(QObject *parent)
    : QThread(parent)
{}

MqttThreadBase::~MqttThreadBase()
{
    if (m_client)
        QObject::disconnect(m_client, nullptr, nullptr, nullptr);
}

// Cuts every connection from the client's signals before quit(), so no client signal reaches a
// slot while the loop winds down. wait() blocks until run() returns, so call this from another
// thread.
void MqttThreadBase::stop()
{
    if (m_client)
        QObject::disconnect(m_client, nullptr, nullptr, nullptr);
    requestInterruption();
    quit();
    wait();
}

void MqttThreadBase::onRegDevice(const QString &type, const QString &regMessage)
{
    // Emitted on the caller's thread. The client lives in the bus thread, so the connection made
    // in wireClient queues the call and mqttThreadPub runs there.
    emit MainTheadToMqttTHreadSignal(type, regMessage);
}

void MqttThreadBase::run()
{
    // The client is built here, inside the thread, so its timers and the events posted to it run
    // in this thread's loop, which exec() keeps running until quit().
    mqttMode();
    exec();
}

void MqttThreadBase::registerBusMetaTypes()
{
    // Queued connections copy their arguments, and copying needs these types registered by name.
    qRegisterMetaType<QMQTT::Message>("QMQTT::Message");
    qRegisterMetaType<QMQTT::ClientError>("QMQTT::ClientError");
}

void MqttThreadBase::configureClient(MqttClientBase *client) const
{
    QHostAddress address;
    if (address.setAddress(currentMqttPara.hostAddr))
        client->setHost(address);
    else
        client->setHostName(currentMqttPara.hostAddr);
    client->setPort(quint16(currentMqttPara.port));
    client->setClientId(currentMqttPara.userClientid);
    if (!currentMqttPara.userName.isEmpty())
        client->setUsername(currentMqttPara.userName);
    if (!currentMqttPara.userPasswod.isEmpty())
        client->setPassword(currentMqttPara.userPasswod);
    client->setAutoReconnect(true);
    // Version 4 selects MQTT 3.1.1; 3 would select 3.1.
    client->setVersion(4);
    client->setCleanSession(true);
}

void MqttThreadBase::wireClient(MqttClientBase *client, bool withUnsubscribed)
{
    // The client is the context of each connection, so its slots run in the client's thread
    // whichever thread emits.
    connect(client, &QMQTT::Client::error, client, &MqttClientBase::onError);
    connect(client, &QMQTT::Client::disconnected, client, &MqttClientBase::onDisconnected);
    connect(client, &QMQTT::Client::subscribed, client, &MqttClientBase::onSubscribed);
    connect(client, &QMQTT::Client::published, client, &MqttClientBase::onPublished);
    if (withUnsubscribed)
        connect(client, &QMQTT::Client::unsubscribed, client, &MqttClientBase::onUnsubscribed);
    connect(this, &MqttThreadBase::MainTheadToMqttTHreadSignal, client,
            &MqttClientBase::mqttThreadPub);
}
