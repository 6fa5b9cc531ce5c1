#pragma once

#include "foundationdata.h"

#include <busframe.h>

#include <QList>

// Client of the platform-broker link: subscribes the project's filter on every connection;
// publishes with the generic publish.
class MqttClient : public MqttClientBase
{
    Q_OBJECT
public:
    using MqttClientBase::MqttClientBase;

public slots:
    void mqttThreadSub();
};

// The platform-broker link. Hears the neighbouring cranes of the same project (their live
// data and work sets) and publishes the vicinity reports under the own crane's prefix. Its
// set-up waits until the local-bus link knows the own crane's identity; the link and its
// client then live and run in the main thread.
class MqttThread : public MqttThreadBase
{
    Q_OBJECT
public:
    // A work set adds a neighbour only while the list is below this size.
    static constexpr int neighbourLimit = 9999;

    explicit MqttThread(QObject *parent = nullptr);

    // "mymqtt.txt": the platform neighbours across restarts.
    bool ConfigureStaticRead();
    bool ConfigureStaticWrit();

    QList<FoundationData> neighbours() const { return foundata; }
    QString subscriptionFilter() const { return LOCAL_QRCODE_TX; }
    QString ownDevice() const { return mytop; }

    // The broker address: CRANE_PLATFORM_HOST, else the built-in default.
    static QString platformHost();

public slots:
    void onReceived(const QMQTT::Message &message);
    // Deferred start: the first call fixes the filter (prefix + "#") and the own device id and
    // connects; later calls change nothing.
    void TopSlots(QString top, QString name);
    void VicinityAttributeSlots(QString top, QString string);
    void VicinityAttitudeSlots(QString top, QString string);
    void VicinityStatusSlots(QString top, QString string);
    // An alarm report on top + "/Alarm"; nothing in the daemon sends alarms to the platform.
    void AlarmSlots(QString alarm, int level, QString top, bool triggered);

signals:
    void CollideSignal(FoundationData foundata);

protected:
    void run() override;
    void mqttMode() override;

private:
    void onNeighbourData(const QString &sender, const QJsonObject &object);
    void onNeighbourWorkset(const QString &sender, const QJsonObject &object);

    QList<FoundationData> foundata;
    QString mytop;
    QString LOCAL_QRCODE_TX;
    bool m_started = false;
};
