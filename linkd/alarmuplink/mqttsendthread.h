#pragma once

#include <busframe.h>

#include <QString>

// The platform client. Alarm reports go out with QoS 1, so that those made while the
// cellular link is down wait in the client's bounded offline buffer and follow in order
// once the link is back.
class Pv_Api : public MqttClientBase
{
    Q_OBJECT
public:
    using MqttClientBase::MqttClientBase;

public slots:
    void mqttThreadSub();
    // `type` is the full topic.
    void mqttThreadPub(const QString &type, const QString &pubMsg) override;
};

// The platform thread: holds the connection to the platform broker and publishes every
// alarm report on the device's "Alarm_V2" channel. The object is moved into its own thread.
class MqttSendThread : public MqttThreadBase
{
    Q_OBJECT
public:
    static constexpr quint16 platformPort = 22222;
    // Alarm reports kept while the platform link is down.
    static constexpr int offlineReportLimit = 1000;

    explicit MqttSendThread(QObject *parent = nullptr);

    // Set before start().
    void setPlatformHost(const QString &host) { m_platformHost = host; }

signals:
    void mqttMessageSignal(const QString &type, const QString &strData);

public slots:
    void onReceived(const QMQTT::Message &message);
    void AlarmMessageSlots(const QString &alarm, const QString &top);

protected:
    void run() override;
    void mqttMode() override;

private:
    QString m_platformHost;
};
