#pragma once

#include <busframe.h>

// The bus client: takes requests on "Local/Qrcode/Tx" and publishes replies on
// "Local/Qrcode/Rx".
class MqttClient : public MqttClientBase
{
    Q_OBJECT
public:
    using MqttClientBase::MqttClientBase;

public slots:
    void mqttThreadSub();
    void mqttThreadPub(const QString &type, const QString &pubMsg) override;
};

// The bus thread. The object itself stays on the main thread, where the requests are handled;
// only the client runs in the bus thread.
class MqttThread : public MqttThreadBase
{
    Q_OBJECT
public:
    explicit MqttThread(QObject *parent = nullptr);

    // The offline status the broker publishes for us when we vanish.
    static QByteArray lastWill();

signals:
    void mqttMessageSignal(const QString &type, const QString &strData);

public slots:
    void onReceived(const QMQTT::Message &message);

protected:
    void mqttMode() override;
};
