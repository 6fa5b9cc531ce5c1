#pragma once

#include <qmqtt.h>

#include <QByteArray>
#include <QString>
#include <QThread>
#include <QVector>

// Keep-alive of the screen's (craneview's) local-bus connection, in seconds:
// CRANE_SCREEN_KEEPALIVE_S, else 60, the client's default. collisiond reads it too: the broker
// sends the will of a screen that stopped answering only after 1.5 of these intervals.
int screenKeepAliveSeconds();

// Connection parameters of one bus thread.
struct UserMqttPara
{
    QString hostAddr;
    int port = 0; // always set by the program's mqttMode() before use
    QString topic;
    QString userName;
    QString userClientid;
    QByteArray userPasswod;
    QVector<QString> mqttServerSubmsg;
};

// The client half of the bus frame: lives in the bus thread, logs connection events and
// offers the generic publish. Each program derives its own MqttClient (or LocalClient, ...)
// and adds its subscription slot and, where it has a topic table, its own publish.
class MqttClientBase : public QMQTT::Client
{
    Q_OBJECT
public:
    explicit MqttClientBase(const QString &topics, QObject *parent = nullptr);
    ~MqttClientBase() override;

public slots:
    void onError(QMQTT::ClientError error);
    void onDisconnected();
    void onSubscribed(const QString &topic, quint8 qos = 0);
    void onUnsubscribed(const QString &topic);
    void onPublished(const QMQTT::Message &message, quint16 msgid = 0);

    // Generic publish: topic = type, payload = pubMsg as UTF-8, id 22222, QoS 0, not retained.
    virtual void mqttThreadPub(const QString &type, const QString &pubMsg);

protected:
    QString _topic;
};

// The thread half of the bus frame: owns the connection parameters; run() calls the
// program's mqttMode(), which builds the client inside the bus thread, then runs the loop.
class MqttThreadBase : public QThread
{
    Q_OBJECT
public:
    explicit MqttThreadBase(QObject *parent = nullptr);
    ~MqttThreadBase() override;

    UserMqttPara currentMqttPara;

    // Cuts the client's signal connections, ends the event loop and waits for the thread.
    void stop();

    MqttClientBase *client() const { return m_client; }

public slots:
    // Carries a publish request from any thread to the client in the bus thread.
    void onRegDevice(const QString &type, const QString &regMessage);

signals:
    void MainTheadToMqttTHreadSignal(const QString &type, const QString &pubMsg);

protected:
    void run() override;
    // Builds, wires and connects the client; runs in the bus thread.
    virtual void mqttMode() = 0;

    // Registers the message types that cross threads; first step of every mqttMode().
    static void registerBusMetaTypes();
    // Applies the connection parameters, client id, MQTT 3.1.1, clean session and
    // automatic reconnection; the caller sets a will beforehand where it has one.
    void configureClient(MqttClientBase *client) const;
    // Wires the client's connection events to its logging slots and the thread's publish
    // requests to the client's mqttThreadPub.
    void wireClient(MqttClientBase *client, bool withUnsubscribed = false);

    MqttClientBase *m_client = nullptr;
};
