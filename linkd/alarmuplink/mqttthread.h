#pragma once

#include "alarmrule.h"
#include "livedata.h"
#include "staticconfig.h"

#include <busframe.h>

#include <QList>
#include <QQueue>
#include <QString>

class QTimer;

// The local-bus client: subscribes the four topics the rules need on every connection.
class MqttClient : public MqttClientBase
{
    Q_OBJECT
public:
    using MqttClientBase::MqttClientBase;

public slots:
    void mqttThreadSub();
};

// What the local bus thread currently holds; a copy for inspection.
struct LocalBusState
{
    JsonData jsondata;
    QString ProjectTOP;
    QString NameTOP;
    QList<Alarm_S> AlarmConfig;
    bool liveDataSeen = false;
    int heldReports = 0;
};

// The local bus thread: follows live data, identity, device id and thresholds, evaluates the
// alarm rules on every tick and hands each raise or clear to the platform thread. The object
// is moved into its own thread, so the decoder, the tick and the rule files all run there.
class MqttThread : public MqttThreadBase
{
    Q_OBJECT
public:
    static constexpr int defaultTickInterval = 1000;
    // Reports kept while the device's platform address is not yet known.
    static constexpr int heldReportLimit = 1000;

    explicit MqttThread(QObject *parent = nullptr);

    // Set before start().
    void setTickInterval(int milliseconds) { m_tickInterval = milliseconds; }

    // Only from the bus thread (or through a blocking queued call).
    LocalBusState state() const;

    void ConfigureStaticRead();
    void AlarmStaticRead();
    void AlarmStaticWrit();
    void WorkAlarm(JsonData data);
    void AlarmCalculate(AlarmData_S data);
    QString AlarmtoDetail(Alarm_S alarm);

signals:
    void mqttMessageSignal(const QString &type, const QString &strData);
    // A report text and the device's topic prefix (identity prefix followed by the device id).
    void AlarmMessageSignals(const QString &alarm, const QString &top);

public slots:
    void onReceived(const QMQTT::Message &message);
    void alarmTick();

protected:
    void run() override;
    void mqttMode() override;

private:
    void decodeThreshold(const QJsonObject &message);
    void sendReport(const QString &report);
    void releaseHeldReports();
    bool platformAddressKnown() const;

    int m_tickInterval = defaultTickInterval;
    QTimer *m_tick = nullptr;

    JsonData jsondata;
    StaticConfig staticConfig;
    QString ProjectTOP;
    QString NameTOP;
    QList<Alarm_S> AlarmConfig;
    bool m_liveDataSeen = false;
    QQueue<QString> m_heldReports;
};
