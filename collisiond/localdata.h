#pragma once

#include "alarmreport.h"
#include "foundationdata.h"
#include "screenends.h"
#include "untakenends.h"

#include <busframe.h>

#include <QElapsedTimer>
#include <QMap>
#include <QTimer>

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
// report as its last will. An end goes again after the next connection until the broker is
// heard to have taken it (UntakenEnds). It keeps the alarms the screen may show in "alarms.txt",
// so that a new run of the daemon ends those of the run before.
//
// The object lives in the main thread, where its slots run; its thread runs the client.
class LocalData : public MqttThreadBase
{
    Q_OBJECT
public:
    // Withdrawals the broker has not taken (held while the local bus is down, or not heard back
    // yet), and ends kept for the screen; beyond this the oldest is dropped.
    static constexpr int heldWithdrawalLimit = 1000;
    // The raised alarms "alarms.txt" is read for. The engine raises at most 17 alarms a
    // neighbour (one slewing, sixteen structure): this holds 58 neighbours each in every alarm.
    static constexpr int raisedAlarmLimit = 1000;
    // Most alarms "alarms.txt" is read with: as many as it is written with, the raised alarms,
    // the withdrawals the broker has not taken and the ends kept for the screen.
    static constexpr int storedAlarmLimit = raisedAlarmLimit + 2 * heldWithdrawalLimit;
    // For the screen's keep-alive at the client's default of 60 s (ScreenEnds).
    static constexpr qint64 defaultScreenWindowMs = ScreenEnds::windowFor(60);

    explicit LocalData(qint64 screenWindowMs = defaultScreenWindowMs, QObject *parent = nullptr);

    // Reads "localdata.txt" into the record; a missing or unusable file keeps the defaults.
    bool ConfigureStaticRead();
    bool ConfigureStaticWrit();

    // Reads "alarms.txt": the alarms an earlier run left raised, or ended without the broker or
    // the screen having surely taken it. Each is ended on the first connection of the local
    // bus, as a withdrawal held while the bus is down; the engine raises anew what still
    // stands. A missing or unusable file means none (logged). Call before the thread starts.
    void readStandingAlarms();

    FoundationData ownRecord() const { return founData; }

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
    // The screen announced itself online (or its live status report stood in for the
    // announcement the link missed); it may have come back after the alarms were raised
    // again on the reconnection, so the engine raises them once more and the daemon reports
    // itself alive. The ends it may have missed and the last attitude report have gone to it
    // just before.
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
    void onScreenStatus(const QMQTT::Message &message, const QJsonObject &object);
    void onScreenOnline();
    void onScreenSettled();
    void onAlarmHeard(const QByteArray &report);
    // Counts the end for the screen's kept ends (see ScreenEnds::sent) and as not taken by the
    // broker yet, then sends it.
    void publishEnd(const CollisionAlarm &alarm);
    void publishEnds(const QList<CollisionAlarm> &ends);
    void storeAlarms();
    void republishRetainedReports();
    void republishLastAttitude();
    qint64 now() const { return m_clock.elapsed(); }

    FoundationData founData;
    bool m_linkUp = false;
    // Alarm reports go out at QoS 0, which the client drops while the bus is down and a broker
    // that hangs never reads. A raise lost there is raised again by the engine after the
    // reconnection; a withdrawal lost there would leave the screen showing an alarm that has
    // ended, so it is kept until the broker is heard to have taken it.
    UntakenEnds m_untakenEnds;
    // The alarms raised and not ended, as they went out.
    QList<CollisionAlarm> m_raised;
    // The ends the screen may have missed, sent again when it announces itself.
    ScreenEnds m_screenEnds;
    QElapsedTimer m_clock;
    // Started when a retained online report of the screen begins to stand in for its
    // announcement; settling does nothing once the screen has announced itself, left, or the
    // bus has connected again.
    QTimer m_screenSettle;
    // What "alarms.txt" holds: the raised alarms, the withdrawals the broker has not taken and
    // the ends kept for the screen.
    QByteArray m_storedAlarms;
    // The last attitude report: it goes only when an angle changes and is not retained, so a
    // neighbour standing still would be drawn where it stood before a reconnection.
    QString m_lastAttitude;
    // The last text of each retained report (topic -> text), sent again on every connection.
    QMap<QString, QString> m_retainedReports;
};
