#pragma once

#include "busframe.h"

// The screen program's bus client: subscribes its topics and announces itself on every
// connection, and publishes through the key table.
class MqttClient : public MqttClientBase
{
    Q_OBJECT
public:
    explicit MqttClient(const QString &topics, QObject *parent = nullptr);

public slots:
    void mqttThreadSub();
    void mqttThreadPub(const QString &type, const QString &pubMsg) override;
};
