// End to end: collision alarms and vicinity reports of the running daemon.
#include "daemonfixture.h"

#include <brokerfixture.h>
#include <busobserver.h>
#include <testmain.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using TestSupport::BusObserver;
using TestSupport::ObservedMessage;

class DaemonChecksTest : public DaemonFixture
{
    Q_OBJECT
private slots:
    void raisesAndWithdrawsCollisionAlarms();
    void publishesVicinityReportsOnceAndRetained();
    void reportsSilentNeighbourOffline();
    void keepsCheckingAfterBrokerComesBack();
    void safeDistanceOfZeroKeepsTheChecksOn();
    void alarmsChangedWhileTheLocalBusIsDownReachTheScreenAfterwards();
    void screenBackAfterTheDaemonGetsNeighbourListAndAlarm();
    void reportsItselfAliveUntilItDies();

private:
    void stopLocalBus();
    // Starts the local broker and an observer of `filters` while the daemon is held, so the
    // observer hears whatever the daemon sends on its reconnection.
    std::unique_ptr<BusObserver> restartLocalBus(const QStringList &filters = {
                                                     QStringLiteral("Local/Alarm")});
};

void DaemonChecksTest::raisesAndWithdrawsCollisionAlarms()
{
    QVERIFY(copyFixture(QStringLiteral("jcjj-one-neighbour.json"),
                        m_caseDirectory + QStringLiteral("/jcjj.txt")));
    setUpOwnCrane(0, 10, 5);
    BusObserver alarms(1883, {QStringLiteral("Local/Alarm")});
    QVERIFY(QTest::qWaitFor([&] { return alarms.isConnected(); }, 5000));

    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    sendNeighbourWorkset(neighbour, neighbourWorkset(QStringLiteral("T2")));

    // Jibs overlap in plan, 10 m apart in height: slewing alarm only.
    sendNeighbourData(neighbour, 0, 40, 2);
    QVERIFY(alarms.waitForCount(QStringLiteral("Local/Alarm"), 1));
    const ObservedMessage raised = alarms.messages().first();
    QCOMPARE(raised.qos, 0);
    QVERIFY(!raised.retained);
    const qint64 timestamp =
        qint64(QJsonDocument::fromJson(raised.payload).object().value("timestamp").toDouble());
    QByteArray expected = fixture("alarm-slewing-raised.json");
    expected.replace("1700000000123", QByteArray::number(timestamp));
    QCOMPARE(raised.payload, expected);

    // The same situation again raises nothing; the rope lowered through the own jib raises
    // the structure alarm.
    sendNeighbourData(neighbour, 0, 40, 2);
    sendNeighbourData(neighbour, 0, 40, 20);
    QVERIFY(alarms.waitForCount(QStringLiteral("Local/Alarm"), 2));
    QTest::qWait(200);
    QCOMPARE(alarms.messages().size(), 2);
    const QJsonObject structure = alarmElement(alarms.messages().at(1));
    QCOMPARE(structure.value("detail").toString(), QStringLiteral("\n大臂到T2塔吊吊绳\n0.00米"));
    QCOMPARE(structure.value("level").toInt(), 25);
    QCOMPARE(structure.value("kind").toString(), QStringLiteral("threshold"));
    QCOMPARE(structure.value("triggered").toBool(), true);

    // Slewing away withdraws both, with the texts they were raised with.
    sendNeighbourData(neighbour, 90, 40, 20);
    QVERIFY(alarms.waitForCount(QStringLiteral("Local/Alarm"), 4));
    const QJsonObject slewingEnd = alarmElement(alarms.messages().at(2));
    QCOMPARE(slewingEnd.value("detail").toString(),
             alarmElement(raised).value("detail").toString());
    QCOMPARE(slewingEnd.value("level").toInt(), 15);
    QCOMPARE(slewingEnd.value("triggered").toBool(), false);
    const QJsonObject structureEnd = alarmElement(alarms.messages().at(3));
    QCOMPARE(structureEnd.value("detail").toString(), structure.value("detail").toString());
    QCOMPARE(structureEnd.value("level").toInt(), 25);
    QCOMPARE(structureEnd.value("triggered").toBool(), false);
}

void DaemonChecksTest::publishesVicinityReportsOnceAndRetained()
{
    // The device's tick: the neighbour of the file must not age offline (which is reported by
    // itself) before it first speaks.
    m_ageingTickMs = 1000;
    QVERIFY(copyFixture(QStringLiteral("jcjj-one-neighbour.json"),
                        m_caseDirectory + QStringLiteral("/jcjj.txt")));
    setUpOwnCrane(0, 10, 5);
    BusObserver local(1883, {QStringLiteral("Local/Vicinity/#")});
    BusObserver platform(22222, {ownPlatformTopic + QStringLiteral("/#")});
    QVERIFY(QTest::qWaitFor([&] { return local.isConnected() && platform.isConnected(); }, 5000));

    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    sendNeighbourWorkset(neighbour, neighbourWorkset(QStringLiteral("T2")));
    sendNeighbourData(neighbour, 0, 40, 2);
    QVERIFY(local.waitForCount(attributeTopic, 1));
    QVERIFY(local.waitForCount(attitudeTopic, 1));
    QVERIFY(local.waitForCount(statusTopic, 1));
    QCOMPARE(local.messagesOn(attributeTopic).first().payload,
             fixture("e2e-vicinity-attribute.json"));
    QCOMPARE(local.messagesOn(attitudeTopic).first().payload,
             fixture("e2e-vicinity-attitude.json"));
    QCOMPARE(local.messagesOn(statusTopic).first().payload, fixture("e2e-vicinity-status.json"));
    for (const ObservedMessage &message : local.messages())
        QCOMPARE(message.qos, 0);

    QVERIFY(platform.waitForCount(ownPlatformTopic + QStringLiteral("/Vicinity/Status"), 1));
    QCOMPARE(platform.messagesOn(ownPlatformTopic + QStringLiteral("/Vicinity/Attribute"))
                 .first()
                 .payload,
             fixture("e2e-vicinity-attribute.json"));

    // An identical message sends nothing; a moved jib sends the attitude alone. Publishes go
    // out in order, so once the second attitude is here nothing else is on its way.
    sendNeighbourData(neighbour, 0, 40, 2);
    sendNeighbourData(neighbour, 12.5, 40, 2);
    QVERIFY(local.waitForCount(attitudeTopic, 2));
    QCOMPARE(local.messagesOn(attributeTopic).size(), 1);
    QCOMPARE(local.messagesOn(statusTopic).size(), 1);
    QCOMPARE(local.messagesOn(attitudeTopic).size(), 2);

    // A late subscriber gets the retained vicinity and status reports at once, not the attitude.
    BusObserver late(1883, {QStringLiteral("Local/Vicinity/#")});
    QVERIFY(late.waitForTopic(attributeTopic));
    QVERIFY(late.waitForTopic(statusTopic));
    QCOMPARE(late.messagesOn(attributeTopic).first().payload,
             fixture("e2e-vicinity-attribute.json"));
    QVERIFY(late.messagesOn(attributeTopic).first().retained);
    QTest::qWait(200);
    QVERIFY(late.messagesOn(attitudeTopic).isEmpty());
}

void DaemonChecksTest::reportsSilentNeighbourOffline()
{
    QVERIFY(copyFixture(QStringLiteral("jcjj-two-neighbours.json"),
                        m_caseDirectory + QStringLiteral("/jcjj.txt")));
    setUpOwnCrane(0, 10, 5);
    BusObserver local(1883, {statusTopic});
    QVERIFY(QTest::qWaitFor([&] { return local.isConnected(); }, 5000));

    const PlatformPeer silent(neighbourPrefix, QStringLiteral("DEV-N1"));
    const PlatformPeer talking(neighbourPrefix, QStringLiteral("DEV-N2"));
    sendNeighbourWorkset(silent, neighbourWorkset(QStringLiteral("T2")));
    sendNeighbourWorkset(talking, neighbourWorkset(QStringLiteral("T3")));
    sendNeighbourData(silent, 0, 40, 2);
    sendNeighbourData(talking, 0, 40, 2);

    auto statusOf = [](const ObservedMessage &message, int index) {
        return QJsonDocument::fromJson(message.payload)
            .object()
            .value("neighbours")
            .toArray()
            .at(index)
            .toObject()
            .value("status")
            .toString();
    };
    // The report of both aged offline since the start may be retained: wait for the one that
    // says the silent neighbour spoke. From then on the last report is a fresh one.
    QVERIFY(local.waitFor([&](const ObservedMessage &message) {
        return !message.retained && statusOf(message, 0) == QLatin1String("online");
    }));

    // Ten silent ticks of 100 ms, noticed with the next message of the other neighbour.
    const bool offline = QTest::qWaitFor(
        [&] {
            talking.publishData(0, 40, 2);
            QTest::qWait(100);
            return !local.messages().isEmpty() &&
                   statusOf(local.messages().last(), 0) == QLatin1String("offline");
        },
        8000);
    QVERIFY(offline);
    QCOMPARE(statusOf(local.messages().last(), 1), QStringLiteral("online"));
}

void DaemonChecksTest::keepsCheckingAfterBrokerComesBack()
{
    startBesideNeighbourFarApart(PlatformPeer(neighbourPrefix, QStringLiteral("DEV-N1")));

    const QString localSubscribed = QStringLiteral("subscribed is sucessed topic: \"Local/#\"");
    QVERIFY(TestSupport::BrokerFixture::restart());
    // Both links reconnect by themselves and subscribe again.
    QVERIFY(m_daemon->waitForOutput(localSubscribed, 2, 15000));
    QVERIFY(m_daemon->waitForOutput(platformSubscribed, 2, 15000));

    BusObserver alarms(1883, {QStringLiteral("Local/Alarm")});
    QVERIFY(QTest::qWaitFor([&] { return alarms.isConnected(); }, 5000));
    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    sendNeighbourData(neighbour, 0, 40, 2); // jibs overlap: the slewing alarm
    QVERIFY(alarms.waitForCount(QStringLiteral("Local/Alarm"), 1));
    const QJsonObject element = alarmElement(alarms.messages().first());
    QCOMPARE(element.value("level").toInt(), 15);
    QCOMPARE(element.value("triggered").toBool(), true);
}

void DaemonChecksTest::safeDistanceOfZeroKeepsTheChecksOn()
{
    QVERIFY(copyFixture(QStringLiteral("jcjj-one-neighbour.json"),
                        m_caseDirectory + QStringLiteral("/jcjj.txt")));
    QByteArray workset = fixture("local-workset.json");
    QVERIFY(workset.contains("\"safelen\":5,"));
    workset.replace("\"safelen\":5,", "\"safelen\":0,");
    setUpOwnCrane(0, 10, 5, workset);
    BusObserver alarms(1883, {QStringLiteral("Local/Alarm")});
    QVERIFY(QTest::qWaitFor([&] { return alarms.isConnected(); }, 5000));

    // The jibs overlap in plan, the neighbour's 3 m above the own one (jib at 40 m).
    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    NeighbourWorkset close = neighbourWorkset(QStringLiteral("T2"));
    close.craneheight = 43;
    sendNeighbourWorkset(neighbour, close);
    sendNeighbourData(neighbour, 0, 40, 0.5);
    QVERIFY(alarms.waitFor([](const ObservedMessage &message) {
        const QJsonObject element = alarmElement(message);
        return element.value("level").toInt() == 25 && element.value("triggered").toBool() &&
               element.value("detail").toString() == QStringLiteral("\n大臂到T2塔吊大臂\n3.00米");
    }));
    QVERIFY(m_daemon->output().contains(QStringLiteral("is not a positive number")));
}

void DaemonChecksTest::stopLocalBus()
{
    const QString lost = QStringLiteral("mqtt disconnected ......,ready connected");
    const int before = m_daemon->countInOutput(lost);
    QVERIFY(TestSupport::BrokerFixture::stop(TestSupport::BrokerFixture::localPort));
    QVERIFY(m_daemon->waitForOutput(lost, before + 1));
}

std::unique_ptr<BusObserver> DaemonChecksTest::restartLocalBus(const QStringList &filters)
{
    const QString localSubscribed = QStringLiteral("subscribed is sucessed topic: \"Local/#\"");
    const int before = m_daemon->countInOutput(localSubscribed);
    if (!m_daemon->freeze())
        return nullptr;
    auto thaw = qScopeGuard([this] { m_daemon->thaw(); });
    if (!TestSupport::BrokerFixture::start(TestSupport::BrokerFixture::localPort))
        return nullptr;
    auto alarms = std::make_unique<BusObserver>(1883, filters);
    if (!alarms->isConnected())
        return nullptr;
    thaw.dismiss();
    if (!m_daemon->thaw() || !m_daemon->waitForOutput(localSubscribed, before + 1, 15000))
        return nullptr;
    return alarms;
}

void DaemonChecksTest::alarmsChangedWhileTheLocalBusIsDownReachTheScreenAfterwards()
{
    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    startBesideNeighbourFarApart(neighbour);

    // The jibs come to overlap while the screen's bus is down; they stay so.
    stopLocalBus();
    sendNeighbourData(neighbour, 0, 40, 2);
    std::unique_ptr<BusObserver> alarms = restartLocalBus();
    QVERIFY(alarms);
    QVERIFY(alarms->waitForCount(QStringLiteral("Local/Alarm"), 1));
    const QJsonObject raised = alarmElement(alarms->messages().first());
    QCOMPARE(raised.value("level").toInt(), 15);
    QCOMPARE(raised.value("triggered").toBool(), true);
    QTest::qWait(300);
    QCOMPARE(alarms->messages().size(), 1); // once

    // The cranes part while it is down again: the screen learns it when it is back.
    alarms.reset();
    stopLocalBus();
    sendNeighbourData(neighbour, 90, 40, 2);
    alarms = restartLocalBus();
    QVERIFY(alarms);
    QVERIFY(alarms->waitForCount(QStringLiteral("Local/Alarm"), 1));
    const QJsonObject cleared = alarmElement(alarms->messages().first());
    QCOMPARE(cleared.value("detail").toString(), raised.value("detail").toString());
    QCOMPARE(cleared.value("triggered").toBool(), false);
    QTest::qWait(300);
    QCOMPARE(alarms->messages().size(), 1);
}

void DaemonChecksTest::screenBackAfterTheDaemonGetsNeighbourListAndAlarm()
{
    QVERIFY(copyFixture(QStringLiteral("jcjj-one-neighbour.json"),
                        m_caseDirectory + QStringLiteral("/jcjj.txt")));
    setUpOwnCrane(0, 10, 5);
    const QString alarmTopic = QStringLiteral("Local/Alarm");
    auto raised = std::make_unique<BusObserver>(1883, QStringList{alarmTopic});
    QVERIFY(QTest::qWaitFor([&] { return raised->isConnected(); }, 5000));
    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    sendNeighbourWorkset(neighbour, neighbourWorkset(QStringLiteral("T2")));
    sendNeighbourData(neighbour, 0, 40, 2); // the jibs overlap: the slewing alarm stands
    // Out before the broker goes: a raise still on its way then may come after the restart too,
    // besides the one the daemon sends on its reconnection, and reach the screen below.
    QVERIFY(raised->waitForCount(alarmTopic, 1));
    raised.reset();

    // The local broker restarts and keeps nothing; the daemon is back before the screen and
    // sends the list and the alarm to nobody but this probe.
    stopLocalBus();
    std::unique_ptr<BusObserver> probe =
        restartLocalBus({alarmTopic, QStringLiteral("Local/Vicinity/#")});
    QVERIFY(probe);
    QVERIFY(probe->waitForTopic(attributeTopic));
    QVERIFY(probe->waitForTopic(statusTopic));
    QVERIFY(probe->waitForTopic(alarmTopic));

    // The screen's client comes back: the list is retained for it, the alarm is not.
    BusObserver screen(1883, {alarmTopic, QStringLiteral("Local/Vicinity/#")});
    QVERIFY(screen.isConnected());
    QVERIFY(screen.waitForTopic(attributeTopic));
    QVERIFY(screen.waitForTopic(statusTopic));
    const ObservedMessage list = screen.messagesOn(attributeTopic).first();
    QVERIFY(list.retained);
    QCOMPARE(list.payload, fixture("e2e-vicinity-attribute.json"));
    QVERIFY(screen.messagesOn(statusTopic).first().retained);
    QVERIFY(screen.messagesOn(alarmTopic).isEmpty());

    // It announces itself online as craneview does: the standing alarm is raised for it.
    announceScreenOnline();
    QVERIFY(screen.waitForTopic(alarmTopic));
    const ObservedMessage alarm = screen.messagesOn(alarmTopic).first();
    QVERIFY(!alarm.retained);
    const QJsonObject element = alarmElement(alarm);
    QCOMPARE(element.value("level").toInt(), 15);
    QCOMPARE(element.value("triggered").toBool(), true);
}

void DaemonChecksTest::reportsItselfAliveUntilItDies()
{
    const QString aliveTopic = QStringLiteral("Local/TARN/Status");
    BusObserver alive(1883, {aliveTopic});
    QVERIFY(QTest::qWaitFor([&] { return alive.isConnected(); }, 5000));
    startDaemon();

    auto report = [](const ObservedMessage &message) {
        return QJsonDocument::fromJson(message.payload).object();
    };
    auto state = [&report](const ObservedMessage &message) {
        const QJsonArray elements = report(message).value("status").toArray();
        return elements.size() == 1 && elements.first().toObject().value("object").toString() ==
                                           QLatin1String("TARN")
                   ? elements.first().toObject().value("status").toString()
                   : QStringLiteral("<not one TARN element>");
    };

    // Online at once on the connection, then again every two seconds.
    QVERIFY(alive.waitForCount(aliveTopic, 1));
    const QJsonObject first = report(alive.messages().first());
    QCOMPARE(first.value("upload").toString(), QStringLiteral("status"));
    QCOMPARE(first.value("version").toString(), QStringLiteral("0.1.0"));
    QVERIFY(first.value("timestamp").toDouble() > 1.6e12);
    QVERIFY(!alive.messages().first().retained);
    QVERIFY(alive.waitForCount(aliveTopic, 3, 8000));
    // Spaced by the daemon's clock, when they were sent: a busy test process may take in the
    // first report late and the third at once.
    const double third = report(alive.messages().at(2)).value("timestamp").toDouble();
    QVERIFY(third - first.value("timestamp").toDouble() >= 3000);
    for (const ObservedMessage &message : alive.messages())
        QCOMPARE(state(message), QStringLiteral("online"));

    // Killed, it leaves its will behind.
    QVERIFY(m_daemon->kill());
    QVERIFY(alive.waitFor([&](const ObservedMessage &message) {
        return state(message) == QLatin1String("offline");
    }));
}

CRANE_TEST_GUILESS_MAIN(DaemonChecksTest)
#include "tst_daemonchecks.moc"
