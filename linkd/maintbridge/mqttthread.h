#pragma once

#include <busframe.h>

#include <QByteArray>
#include <QPointer>
#include <QString>

// The maintenance bridge's client: publishes every message with QoS 1 and subscribes only on
// request, while connected.
class MqttClient : public MqttClientBase
{
    Q_OBJECT
public:
    explicit MqttClient(QObject *parent = nullptr);

public slots:
    void mqttThreadPub(const QString &type, const QString &pubMsg) override;
    void mqttThreadSub(const QString &topic);
    void mqttThreadUnSub(const QString &topic);

    // The bridge's own log lines; they hide the frame's lines of the same name.
    void onError(QMQTT::ClientError error);
    void onDisconnected();
    void onUnsubscribed(const QString &topic);
    void onPublished(const QMQTT::Message &message, quint16 msgid = 0);
};

// One broker connection of the bridge: the local bus or the platform broker.
class MqttThread : public MqttThreadBase
{
    Q_OBJECT
public:
    // The user name is empty on the local bus; the platform may require one (settings).
    MqttThread(const QString &host, quint16 port, const QString &clientId, const QString &password,
               const QString &userName = QString(), QObject *parent = nullptr);

    QString clientId() const { return currentMqttPara.userClientid; }

public slots:
    void onReceived(const QMQTT::Message &message);

signals:
    void MqttToMainMsgSignal(const QString &type, const QString &msg);
    void MainThreadToMattSubSignal(const QString &topic);
    void MainThreadToMattUnSubSignal(const QString &topic);
    void MqttConnectSignal();
    void mqttRrrorSignal(QMQTT::ClientError error);
    void mqttDisconnectSignal();

protected:
    void mqttMode() override;

private:
    // Kept apart from the frame's client pointer: this client is deleted with its thread,
    // and a guarded pointer notices that.
    QPointer<MqttClient> m_bridgeClient;
};
