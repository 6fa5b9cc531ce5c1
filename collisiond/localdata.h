#pragma once

#include "foundationdata.h"

#include <busframe.h>

#include <QMap>

// Client of the local-bus link: subscribes "Local/#" on every connection and publishes with
// its own settings (the two vicinity reports that late subscribers need are retained).
class LocalClient : public MqttClientBase
{
    Q_OBJECT
public:
    using MqttClientBase::MqttClientBase;

public slots:
    void mqttThreadSub();
    void mqttThreadPub(const QString &type, const QString &pubMsg) override;
};

// The local-bus link. Keeps the own crane record from the live data, the work set, the
// identity and the device id, stores its fixed part in "localdata.txt", hands the record to
// the collision engine, tells the platform link where to join, and publishes the collision
// alarms and vicinity reports on the local bus. Its client leaves the daemon's offline status
// report as its last will.
//
// The object lives in the main thread, where its slots run; its thread runs the client.
class LocalData : public MqttThreadBase
{
    Q_OBJECT
public:
    explicit LocalData(QObject *parent = nullptr);

    // Reads "localdata.txt" into the record; a missing or unusable file keeps the defaults.
    bool ConfigureStaticRead();
    bool ConfigureStaticWrit();

    FoundationData ownRecord() const { return founData; }

    // Withdrawals kept while the local bus is down, and ends kept until the screen's next
    // online report; beyond this the oldest is dropped.
    static constexpr int heldWithdrawalLimit = 1000;

public slots:
    void onReceived(const QMQTT::Message &message);
    void AlarmSlots(QString alarm, int level, QString top, bool triggered);
    void onLinkConnected();
    void onLinkDisconnected();
    void VicinityAttributeSlots(QString string);
    void VicinityAttitudeSlots(QString string);
    void VicinityStatusSlots(QString string);

signals:
    // Platform subscription prefix and own device id, once both are known.
    void TopSignals(QString top, QString name);
    void Localdatasignals(FoundationData data);
    void Radiosignals(QString string);
    // The local bus is (again) connected: the engine raises its raised alarms once more.
    void LocalLinkConnectedSignal();
    // The screen announced itself online; it may have come back after the alarms were raised
    // again on the reconnection, so the engine raises them once more. The ends since its
    // previous announcement and the last attitude report have gone to it just before.
    void ScreenOnlineSignal();

protected:
    void run() override;
    void mqttMode() override;

private:
    void onLiveData(const QJsonObject &message);
    void onWorkset(const QMQTT::Message &message, const QJsonObject &object);
    void onIdentity(const QMQTT::Message &message, const QJsonObject &object);
    void onDeviceId(const QJsonObject &object);
    void announcePlatformIdentity();
    void onScreenOnline();
    void publishAlarm(const QString &alarm, int level, bool triggered);
    void republishRetainedReports();
    void republishLastAttitude();

    struct Withdrawal
    {
        QString alarm;
        int level = 0;
    };
    // Keeps the end of an alarm in `ends`, once; a raise of the same alarm takes it out. `kept`
    // names the list in the warning when its oldest end gives way.
    static void keepEnd(QList<Withdrawal> &ends, const char *kept, const QString &alarm, int level,
                        bool triggered);

    FoundationData founData;
    bool m_linkUp = false;
    // Alarm reports go out at QoS 0, which the client drops while the bus is down. A raise
    // lost there is raised again by the engine after the reconnection; a withdrawal lost
    // there would leave the screen showing an alarm that has ended, so it is kept.
    QList<Withdrawal> m_heldWithdrawals;
    // Every end since the screen last announced itself online. The screen may have been off
    // the bus when one went out (its connection lost, or its subscription not yet renewed when
    // the ends held above went), so they go again with its next announcement; an end it has
    // seen changes nothing there.
    QList<Withdrawal> m_endsSinceScreenOnline;
    // The last attitude report: it goes only when an angle changes and is not retained, so a
    // neighbour standing still would be drawn where it stood before a reconnection.
    QString m_lastAttitude;
    // The last text of each retained report (topic -> text), sent again on every connection.
    QMap<QString, QString> m_retainedReports;
};
