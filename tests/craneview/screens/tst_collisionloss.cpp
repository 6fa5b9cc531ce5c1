// End to end: a lost anti-collision function, or a neighbour that is not heard, reaches the
// operator. The screen's host and bridge run in the test process, the real collisiond beside
// it, both brokers are the test's own, and a neighbouring crane "T2" publishes on the platform
// broker at 2 Hz. Each fault must give its alarm and the grey neighbour within 10 s and end
// when the fault ends. A collision alarm that stands while the local broker restarts is raised
// again for the screen, and must still show once. After any reconnection, and from the start,
// the screen shows what collisiond holds: an alarm that ended meanwhile ends on the screen too,
// and T2's jib is drawn where T2 last reported it; across a restart of collisiond too, and
// without the ends of alarms that ended while the screen was there.
#include "broadcastalarm.h"
#include "buscontract.h"
#include "busobserver.h"
#include "daemonprocess.h"
#include "mqttthread.h"
#include "networkisolation.h"
#include "qmlapi.h"
#include "starthost.h"

#include <brokerfixture.h>
#include <platformpeer.h>
#include <testmain.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJSValue>
#include <QQmlProperty>
#include <QQuickItem>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using TestPeers::NeighbourWorkset;
using TestPeers::PlatformPeer;

namespace {

QByteArray daemonFixture(const QString &name)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/collisiond/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

const QString neighbourPrefix = QStringLiteral("F/7/0/CO1/DE1/PR1/VE2/OW2/0/");
const QString platformSubscribed =
    QStringLiteral("subscribed is sucessed topic: \"F/7/0/CO1/DE1/PR1/+/+/+/#\"");
const QString lost = QStringLiteral("防碰撞系统失效");
const QString t2Offline = QStringLiteral("周边塔机T2离线");
// What collisiond logs for each record of T2 it checks.
const QString checkLine = QStringLiteral("回转到回转");
// T2's jib as drawn on the own crane's slewing scale, for T2's slewing readings 90 and 270: in
// its neighbour file T2 stands at offset 0 on the own slewing reading 0.
constexpr double t2DrawnAt90 = -90;
constexpr double t2DrawnAt270 = -270;
// The engine ages neighbours at 500 ms here: ten silent ticks make one offline in 5 s (the
// device's 1 s tick takes 9 to 10 s after the last record).
constexpr int ageingTick = 500;
constexpr int faultTimeout = 10000;
// Ending the fault may take a reconnection to the platform broker.
constexpr int recoveryTimeout = 20000;
// The daemon repeats its alive report every 2 s; the report after the ageing stopped may still
// go out, with the ticks before.
constexpr int aliveRepeat = 2000;
// The screen takes the daemon for lost after 6 s without its alive report.
constexpr int aliveSilence = 6000;
// The daemon is told the screen's keep-alive is 1 s, so the ends it sends again after the
// screen's will, those of the last two keep-alive intervals and 5 s, reach 7 s back only. The
// screen's own keep-alive stays the default.
constexpr int screenKeepAlive = 1;
constexpr int screenWindow = 2000 * screenKeepAlive + 5000;
const QString aliveTopic = QStringLiteral("Local/TARN/Status");
const QString attitudeTopic = QStringLiteral("Local/Vicinity/Attitude/TEXT");

enum class Fault { DaemonKilled, DaemonHung, AgeingHeld, PlatformBrokerDown, NeighbourSilent };

QStringList texts(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &arguments : spy)
        list.append(arguments.first().toString());
    return list;
}

// A record line is the text without its line breaks.
QString recorded(QString text, const QString &state)
{
    return text.remove(QLatin1Char('\n')) + QStringLiteral("------") + state;
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class CollisionLossTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void neighbourStandingStillFromTheStartIsDrawnWithItsJib();
    void faultIsSignalledAndEndsWithIt_data();
    void faultIsSignalledAndEndsWithIt();
    void standingAlarmsShowOnceAfterTheLocalBrokerRestarts();
    void alarmsEndedWhileTheScreenIsOffTheBusEndOnItsReturn();
    void noAlarmStaysWhenItEndsWhileTheLocalBrokerRestarts();
    void neighbourSlewedWhileTheLocalBrokerIsDownIsDrawnAtItsNewAngle();
    void neighbourSlewedWhileTheScreenIsOffTheBusIsDrawnAtItsNewAngle();
    void noOldEndReachesTheScreenWhenItComesBack();
    void newScreenAfterACrashTakesTheEndsItNeverSawBeginAsNothing();
    void alarmsStandingWhenCollisiondRestartsEndIfTheCranesParted();
    void noLossAlarmAfterShortOutagesOfTheLocalBroker();
    void cleanup();
    void cleanupTestCase();

private:
    // The work set, identity and device id, retained as the keepers leave them on the bus (a
    // broker restarted keeps nothing).
    bool publishOwnCrane();
    bool startDaemon();
    QStringList popupTexts(int level) const;
    // The planform's merged list entry of T2, with its "status@" state.
    QString planformEntryOfT2() const;
    bool t2ShownAs(const QString &state) const;
    // T2 publishes from a thread of its own: a publish to a stopped broker waits for it, and
    // must not stall the screen's event loop.
    void setT2Publishing(bool on);
    void setT2Pose(double rotation, double height);
    // The device-status record (the history page has a list of that name too), or null.
    QQuickItem *recordList() const;
    // Rows of the device-status record, newest first; not the empty row the list starts with.
    QStringList recordRows() const;
    // Rows of the device-status record that end with `text`; -1 without the record.
    int recordsEndingWith(const QString &text) const;
    // T2's jib as the planform draws it: its slewing, NaN while no jib is drawn.
    double drawnSlewingOfT2() const;
    // Puts T2 over the own jib with its rope down through it, and returns the slewing and the
    // structure alarm texts once the screen shows both.
    QStringList raiseBothAlarms();
    // Swings T2 away; returns once collisiond has checked T2 in its new pose.
    void swingT2Away();
    // Both alarms raised and ended again: their texts once the screen shows them ended, and in
    // `ends` the rows of each end then. Empty if the screen did not show it.
    QStringList raiseAndEndBothAlarms(int *ends);
    // Whether the screen shows neither alarm: no pop-up, not on the bottom line, not spoken, and
    // `ends` records of each end.
    bool showsEnded(const QStringList &alarms, int ends) const;
    // Takes the screen's bus client off the bus, as a lost connection does (its will goes out
    // when the broker is up), and holds it off; or lets it back.
    void setScreenOnBus(bool on);

    std::unique_ptr<Mywidget> host;
    QQuickItem *root = nullptr;
    QmlApi *api = nullptr;
    QString workingDirectory;
    std::unique_ptr<DaemonProcess> daemon;
    PlatformPeer t2{neighbourPrefix, QStringLiteral("DEV-N1")};
    QThread t2Thread;
    QTimer *t2Publisher = nullptr;
    // On T2's thread.
    double t2Rotation = 90;
    double t2Height = 2;
};

void CollisionLossTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    host = ScreenMessages::startHost();
    QVERIFY(host);
    root = host->widget()->rootObject();
    api = root->findChild<QmlApi *>();
    QVERIFY(api);

    // The own crane (work set, identity, device id, retained as the keepers leave them) with
    // T2 in its neighbour file.
    workingDirectory = QDir::current().filePath(QStringLiteral("collisiond"));
    QVERIFY(QDir().mkpath(workingDirectory));
    QVERIFY(QFile::copy(QStringLiteral(CRANE_FIXTURES_DIR "/collisiond/jcjj-one-neighbour.json"),
                        workingDirectory + QStringLiteral("/jcjj.txt")));
    QVERIFY(publishOwnCrane());
    QVERIFY(startDaemon());
    QVERIFY(daemon->waitForOutput(platformSubscribed, 1, 15000));
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Data"),
                                      PlatformPeer::dataPayload(0, 10, 5)));

    NeighbourWorkset workset;
    workset.fieldnumber = QStringLiteral("T2");
    QVERIFY(t2.publishWorkset(workset));
    QVERIFY(daemon->waitForOutput(QStringLiteral("mymqtt配置文件写入")));
    // T2's jib points away from the own one: no collision alarm.
    t2Publisher = new QTimer;
    t2Publisher->setInterval(500);
    t2Publisher->moveToThread(&t2Thread);
    connect(t2Publisher, &QTimer::timeout, t2Publisher,
            [this] { t2.publishData(t2Rotation, 40, t2Height); });
    connect(&t2Thread, &QThread::finished, t2Publisher, &QObject::deleteLater);
    t2Thread.start();
    setT2Publishing(true);

    // Anti-collision shown working: T2 drawn online, nothing raised.
    QTRY_VERIFY_WITH_TIMEOUT(t2ShownAs(QStringLiteral("online")), 15000);
}

// collisiond sends T2's attitude before the neighbour list when it first hears T2, and nothing
// more while T2 stands still.
void CollisionLossTest::neighbourStandingStillFromTheStartIsDrawnWithItsJib()
{
    QTRY_COMPARE_WITH_TIMEOUT(drawnSlewingOfT2(), t2DrawnAt90, 5000);
}

void CollisionLossTest::setT2Publishing(bool on)
{
    QMetaObject::invokeMethod(
        t2Publisher, [this, on] { on ? t2Publisher->start() : t2Publisher->stop(); },
        Qt::BlockingQueuedConnection);
}

void CollisionLossTest::setT2Pose(double rotation, double height)
{
    QMetaObject::invokeMethod(
        t2Publisher,
        [this, rotation, height] {
            t2Rotation = rotation;
            t2Height = height;
        },
        Qt::BlockingQueuedConnection);
}

QQuickItem *CollisionLossTest::recordList() const
{
    QQuickItem *deviceStatus = root->findChild<QQuickItem *>(QStringLiteral("deviceItem"));
    return deviceStatus ? deviceStatus->findChild<QQuickItem *>(QStringLiteral("alarmList"))
                        : nullptr;
}

QStringList CollisionLossTest::recordRows() const
{
    QQuickItem *records = recordList();
    if (!records)
        return {QStringLiteral("<no record list>")};
    QStringList rows;
    const int count = records->property("count").toInt();
    for (int index = 0; index < count; ++index) {
        QVariant row;
        QMetaObject::invokeMethod(records, "rowAt", Q_RETURN_ARG(QVariant, row),
                                  Q_ARG(QVariant, index));
        const QString text = row.toMap().value(QStringLiteral("mtext")).toString();
        if (!text.isEmpty())
            rows << text;
    }
    return rows;
}

int CollisionLossTest::recordsEndingWith(const QString &text) const
{
    if (!recordList())
        return -1;
    const QStringList rows = recordRows();
    return int(std::count_if(rows.cbegin(), rows.cend(),
                             [&text](const QString &row) { return row.endsWith(text); }));
}

double CollisionLossTest::drawnSlewingOfT2() const
{
    QQuickItem *planform = root->findChild<QQuickItem *>(QStringLiteral("mainPlanform"));
    if (!planform)
        return std::nan("");
    QVariant drawn = QQmlProperty::read(planform, "neighbours");
    if (drawn.userType() == qMetaTypeId<QJSValue>())
        drawn = drawn.value<QJSValue>().toVariant();
    for (const QVariant &neighbour : drawn.toList()) {
        const QVariantMap crane = neighbour.toMap();
        if (crane.value(QStringLiteral("name")).toString() == QLatin1String("T2"))
            return crane.value(QStringLiteral("slewing")).toDouble();
    }
    return std::nan("");
}

QStringList CollisionLossTest::raiseBothAlarms()
{
    QSignalSpy reminders(api, &QmlApi::towerRemindChanged);
    QSignalSpy alarms(api, &QmlApi::towerAlarmChanged);
    // The own crane as the daemon started last has not heard it yet.
    if (!TestSupport::publishOnBus(QStringLiteral("Local/Data"),
                                   PlatformPeer::dataPayload(0, 10, 5)))
        return {};
    setT2Pose(0, 20);
    auto raisedText = [](const QSignalSpy &spy) {
        for (const QString &value : texts(spy)) {
            if (value.endsWith(QLatin1String("|1")))
                return value.chopped(2);
        }
        return QString();
    };
    if (!QTest::qWaitFor(
            [&] { return !raisedText(reminders).isEmpty() && !raisedText(alarms).isEmpty(); },
            faultTimeout))
        return {};
    const QString slewing = raisedText(reminders);
    const QString structure = raisedText(alarms);
    if (!QTest::qWaitFor(
            [&] { return popupTexts(3).contains(slewing) && popupTexts(2).contains(structure); },
            faultTimeout))
        return {};
    return {slewing, structure};
}

void CollisionLossTest::swingT2Away()
{
    const int checks = daemon->countInOutput(checkLine);
    setT2Pose(90, 2);
    // Records already under way may still carry the old pose.
    QVERIFY(daemon->waitForOutput(checkLine, checks + 3, faultTimeout));
}

QStringList CollisionLossTest::raiseAndEndBothAlarms(int *ends)
{
    const QStringList raised = raiseBothAlarms();
    if (raised.size() != 2)
        return {};
    *ends = recordsEndingWith(recorded(raised.at(0), QStringLiteral("停止"))) + 1;
    swingT2Away();
    if (!QTest::qWaitFor([&] { return showsEnded(raised, *ends); }, faultTimeout))
        return {};
    return raised;
}

bool CollisionLossTest::showsEnded(const QStringList &alarms, int ends) const
{
    const QString bottomLine =
        QQmlProperty::read(root->findChild<QQuickItem *>(QStringLiteral("bottomLineText")), "text")
            .toString();
    const QList<QString> spoken = api->voicePlayer()->activeKeys();
    for (const QString &alarm : alarms) {
        if (popupTexts(2).contains(alarm) || popupTexts(3).contains(alarm) ||
            bottomLine == recorded(alarm, QStringLiteral("触发")) || spoken.contains(alarm) ||
            recordsEndingWith(recorded(alarm, QStringLiteral("停止"))) != ends)
            return false;
    }
    return true;
}

void CollisionLossTest::setScreenOnBus(bool on)
{
    MqttClientBase *client = api->busThread()->client();
    const auto onBusThread = [client](const std::function<void()> &call) {
        QMetaObject::invokeMethod(client, call, Qt::BlockingQueuedConnection);
    };
    if (on) {
        onBusThread([client] {
            client->setAutoReconnect(true);
            client->connectToHost();
        });
        return;
    }
    bool connected = false;
    onBusThread([client, &connected] {
        client->setAutoReconnect(false);
        connected = client->isConnectedToHost();
    });
    // The worker never leaves the bus of its own accord; taking its client id over makes the
    // broker drop it as it drops a lost connection.
    if (connected && TestSupport::takeOverClientId(QString::fromLatin1(BusContract::clientId))) {
        QVERIFY(QTest::qWaitFor([&] {
            onBusThread([client, &connected] { connected = client->isConnectedToHost(); });
            return !connected;
        }));
    }
    onBusThread([client] { client->disconnectFromHost(); }); // no attempt left pending
}

bool CollisionLossTest::publishOwnCrane()
{
    return TestSupport::publishOnBus(QStringLiteral("Local/Config/Workset"),
                                     daemonFixture("local-workset.json"), 1, true) &&
           TestSupport::publishOnBus(QStringLiteral("Local/IdentityInfo"),
                                     daemonFixture("local-identity.json"), 1, true) &&
           TestSupport::publishOnBus(QStringLiteral("Local/DUID"), daemonFixture("local-duid.json"),
                                     1, true);
}

bool CollisionLossTest::startDaemon()
{
    daemon = std::make_unique<DaemonProcess>(workingDirectory, ageingTick);
    daemon->setEnvironmentValue(QStringLiteral("CRANE_SCREEN_KEEPALIVE_S"),
                                QString::number(screenKeepAlive));
    // The own pose, as the acquisition service's stream gives it at once: until then the engine
    // would check T2 against a crane of zeros.
    return daemon->start() &&
           daemon->waitForOutput(QStringLiteral("subscribed is sucessed topic: \"Local/#\"")) &&
           TestSupport::publishOnBus(QStringLiteral("Local/Data"),
                                     PlatformPeer::dataPayload(0, 10, 5));
}

QStringList CollisionLossTest::popupTexts(int level) const
{
    QVariant shown;
    QMetaObject::invokeMethod(root->findChild<QQuickItem *>(QStringLiteral("alarmWidgetShow")),
                              "visibleTexts", Q_RETURN_ARG(QVariant, shown),
                              Q_ARG(QVariant, level));
    return shown.toStringList();
}

QString CollisionLossTest::planformEntryOfT2() const
{
    QQuickItem *planform = root->findChild<QQuickItem *>(QStringLiteral("mainPlanform"));
    if (!planform)
        return QString();
    const QStringList merged = QQmlProperty::read(planform, "collideFullList").toStringList();
    for (const QString &entry : merged) {
        if (entry.startsWith(QLatin1String("other|towerNumber@DEV-N1|")))
            return entry;
    }
    return QString();
}

bool CollisionLossTest::t2ShownAs(const QString &state) const
{
    return api->gettowerCollideListStatus() ==
               QVector<QString>{QStringLiteral("DEV-N1|") + state} &&
           planformEntryOfT2().endsWith(QStringLiteral("|status@") + state);
}

void CollisionLossTest::faultIsSignalledAndEndsWithIt_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<int>("popupLevel");
    QTest::newRow("collisiond killed") << Fault::DaemonKilled << lost << 1;
    QTest::newRow("collisiond hung") << Fault::DaemonHung << lost << 1;
    QTest::newRow("collisiond's ageing stopped") << Fault::AgeingHeld << lost << 1;
    QTest::newRow("platform broker down") << Fault::PlatformBrokerDown << t2Offline << 3;
    QTest::newRow("T2 silent") << Fault::NeighbourSilent << t2Offline << 3;
}

void CollisionLossTest::faultIsSignalledAndEndsWithIt()
{
    QFETCH(Fault, fault);
    QFETCH(QString, alarm);
    QFETCH(int, popupLevel);
    const bool functionLost = alarm == lost;
    QSignalSpy raised(api, functionLost ? &QmlApi::towerFaultChanged : &QmlApi::towerRemindChanged);
    QSignalSpy faults(api, &QmlApi::towerFaultChanged);
    QSignalSpy repeating(api, &QmlApi::playAlarmSignal);
    QSignalSpy once(api, &QmlApi::playAlarmSingleSignal);
    const QString shownAlarm = alarm + (functionLost ? QStringLiteral(".！！") : QString());

    switch (fault) {
    case Fault::DaemonKilled:
        QVERIFY(daemon->kill());
        break;
    case Fault::DaemonHung:
        QVERIFY(daemon->freeze());
        break;
    case Fault::AgeingHeld:
        // The engine's slots, the links and the alive report's thread go on.
        QVERIFY(daemon->holdThread("JCJJ"));
        break;
    case Fault::PlatformBrokerDown:
        QVERIFY(TestSupport::BrokerFixture::stop(TestSupport::BrokerFixture::platformPort));
        break;
    case Fault::NeighbourSilent:
        setT2Publishing(false);
        break;
    }

    bool faultEnded = false;
    auto endFault = [&] {
        faultEnded = true;
        switch (fault) {
        case Fault::DaemonKilled:
            return startDaemon();
        case Fault::DaemonHung:
            return daemon->thaw();
        case Fault::AgeingHeld:
            return daemon->releaseThread();
        case Fault::PlatformBrokerDown:
            return TestSupport::BrokerFixture::start(TestSupport::BrokerFixture::platformPort);
        case Fault::NeighbourSilent:
            setT2Publishing(true);
            return true;
        }
        return false;
    };
    // The next case starts from a working system whatever happens here.
    auto restore = qScopeGuard([&] {
        if (!faultEnded)
            endFault();
    });

    const int timeout = fault == Fault::AgeingHeld ? faultTimeout + aliveRepeat : faultTimeout;
    QTRY_VERIFY_WITH_TIMEOUT(texts(raised).contains(alarm + QStringLiteral("|1")), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(t2ShownAs(QStringLiteral("offline")), timeout);
    QVERIFY(popupTexts(popupLevel).contains(shownAlarm));
    if (functionLost) {
        QCOMPARE(repeating.first(), (QList<QVariant>{alarm + QStringLiteral("|1"), true}));
    } else {
        QCOMPARE(texts(once), QStringList{alarm + QStringLiteral("|1")});
        QVERIFY(faults.isEmpty()); // the daemon itself still works
    }

    QVERIFY(endFault());
    QTRY_VERIFY_WITH_TIMEOUT(texts(raised).contains(alarm + QStringLiteral("|0")), recoveryTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(t2ShownAs(QStringLiteral("online")), recoveryTimeout);
    QVERIFY(!popupTexts(popupLevel).contains(shownAlarm));
    QCOMPARE(texts(raised).count(alarm + QStringLiteral("|1")), 1);
    if (functionLost)
        QCOMPARE(repeating.last(), (QList<QVariant>{alarm + QStringLiteral("|0"), false}));
}

// The daemon raises its standing alarms again each time the screen announces itself online,
// which it does on every connection of the local bus. Two restarts of the local broker under a
// slewing and a structure alarm: each still shows one pop-up and one record of its beginning.
void CollisionLossTest::standingAlarmsShowOnceAfterTheLocalBrokerRestarts()
{
    QSignalSpy reminders(api, &QmlApi::towerRemindChanged);
    QSignalSpy alarms(api, &QmlApi::towerAlarmChanged);
    const QStringList raised = raiseBothAlarms();
    QCOMPARE(raised.size(), 2);
    auto away = qScopeGuard([this] { setT2Pose(90, 2); });
    const QString slewing = raised.at(0);
    const QString structure = raised.at(1);
    QVERIFY2(slewing.contains(QStringLiteral("T2")), qPrintable(slewing));
    QVERIFY2(structure.contains(QStringLiteral("T2")), qPrintable(structure));
    const auto raises = [](const QSignalSpy &spy, const QString &text) {
        return texts(spy).count(text + QStringLiteral("|1"));
    };

    for (int restart = 1; restart <= 2; ++restart) {
        const int slewingRaises = raises(reminders, slewing);
        const int structureRaises = raises(alarms, structure);
        QVERIFY(TestSupport::BrokerFixture::restart(TestSupport::BrokerFixture::localPort));
        QTRY_VERIFY_WITH_TIMEOUT(raises(reminders, slewing) > slewingRaises &&
                                     raises(alarms, structure) > structureRaises,
                                 recoveryTimeout);
    }
    QCOMPARE(popupTexts(3).count(slewing), 1);
    QCOMPARE(popupTexts(2).count(structure), 1);
    QCOMPARE(recordsEndingWith(recorded(slewing, QStringLiteral("触发"))), 1);
    QCOMPARE(recordsEndingWith(recorded(structure, QStringLiteral("触发"))), 1);

    // Slewing away ends each with its one pop-up.
    away.dismiss();
    setT2Pose(90, 2);
    QTRY_VERIFY_WITH_TIMEOUT(texts(reminders).contains(slewing + QStringLiteral("|0")) &&
                                 texts(alarms).contains(structure + QStringLiteral("|0")),
                             faultTimeout);
    QVERIFY(!popupTexts(3).contains(slewing));
    QVERIFY(!popupTexts(2).contains(structure));
}

// The screen's connection lost while the alarms end: collisiond sends the ends to nobody, and
// again when the screen announces itself back.
void CollisionLossTest::alarmsEndedWhileTheScreenIsOffTheBusEndOnItsReturn()
{
    const QStringList raised = raiseBothAlarms();
    QCOMPARE(raised.size(), 2);
    const int ends = recordsEndingWith(recorded(raised.at(0), QStringLiteral("停止")));
    QCOMPARE(recordsEndingWith(recorded(raised.at(1), QStringLiteral("停止"))), ends);
    TestSupport::BusObserver bus(TestSupport::BrokerFixture::localPort,
                                 {QStringLiteral("Local/Alarm")});
    QVERIFY(QTest::qWaitFor([&] { return bus.isConnected(); }, 5000));

    setScreenOnBus(false);
    auto back = qScopeGuard([this] { setScreenOnBus(true); });
    swingT2Away();
    QVERIFY(bus.waitForCount(QStringLiteral("Local/Alarm"), 2)); // both ends, to nobody else
    QVERIFY(!showsEnded(raised, ends + 1));

    back.dismiss();
    setScreenOnBus(true);
    QTRY_VERIFY_WITH_TIMEOUT(showsEnded(raised, ends + 1), recoveryTimeout);
    // The observer is a client of its own: the screen having the ends does not mean it has.
    QVERIFY(bus.waitForCount(QStringLiteral("Local/Alarm"), 4)); // the ends went twice
    QCOMPARE(bus.messages().size(), 4);
}

// Each round: the alarms stand, the local broker stops, T2 swings away, the broker starts again.
// Every other round the screen comes back after collisiond, which sends the ends it held before
// the screen has subscribed again.
void CollisionLossTest::noAlarmStaysWhenItEndsWhileTheLocalBrokerRestarts()
{
    const QString localSubscribed = QStringLiteral("subscribed is sucessed topic: \"Local/#\"");
    for (int round = 1; round <= 4; ++round) {
        const QStringList raised = raiseBothAlarms();
        QCOMPARE(raised.size(), 2);
        const int ends = recordsEndingWith(recorded(raised.at(0), QStringLiteral("停止")));
        const bool screenLast = round % 2 == 1;

        QVERIFY(TestSupport::BrokerFixture::stop(TestSupport::BrokerFixture::localPort));
        if (screenLast)
            setScreenOnBus(false);
        auto back = qScopeGuard([this, screenLast] {
            if (screenLast)
                setScreenOnBus(true);
        });
        swingT2Away();
        const int subscriptions = daemon->countInOutput(localSubscribed);
        QVERIFY(TestSupport::BrokerFixture::start(TestSupport::BrokerFixture::localPort));
        if (screenLast)
            QVERIFY(daemon->waitForOutput(localSubscribed, subscriptions + 1, recoveryTimeout));
        back.dismiss();
        if (screenLast)
            setScreenOnBus(true);
        QTRY_VERIFY2_WITH_TIMEOUT(showsEnded(raised, ends + 1), qPrintable(QString::number(round)),
                                  recoveryTimeout);
    }
}

// collisiond sends T2's attitude only when it changes, and not retained: one sent while the
// broker was down is lost, and T2 standing still sends no other.
void CollisionLossTest::neighbourSlewedWhileTheLocalBrokerIsDownIsDrawnAtItsNewAngle()
{
    QTRY_COMPARE_WITH_TIMEOUT(drawnSlewingOfT2(), t2DrawnAt90, faultTimeout);
    QVERIFY(TestSupport::BrokerFixture::stop(TestSupport::BrokerFixture::localPort));
    const int checks = daemon->countInOutput(checkLine);
    setT2Pose(270, 2);
    auto back = qScopeGuard([this] { setT2Pose(90, 2); });
    QVERIFY(daemon->waitForOutput(checkLine, checks + 3, faultTimeout));
    QVERIFY(TestSupport::BrokerFixture::start(TestSupport::BrokerFixture::localPort));
    QTRY_COMPARE_WITH_TIMEOUT(drawnSlewingOfT2(), t2DrawnAt270, recoveryTimeout);
}

// collisiond sends T2's attitude again when the screen announces itself: with the broker up, the
// link of collisiond never went down.
void CollisionLossTest::neighbourSlewedWhileTheScreenIsOffTheBusIsDrawnAtItsNewAngle()
{
    QTRY_COMPARE_WITH_TIMEOUT(drawnSlewingOfT2(), t2DrawnAt90, faultTimeout);
    setScreenOnBus(false);
    auto back = qScopeGuard([this] { setScreenOnBus(true); });
    const int checks = daemon->countInOutput(checkLine);
    setT2Pose(270, 2);
    auto away = qScopeGuard([this] { setT2Pose(90, 2); });
    QVERIFY(daemon->waitForOutput(checkLine, checks + 3, faultTimeout));
    QCOMPARE(drawnSlewingOfT2(), t2DrawnAt90);
    back.dismiss();
    setScreenOnBus(true);
    QTRY_COMPARE_WITH_TIMEOUT(drawnSlewingOfT2(), t2DrawnAt270, recoveryTimeout);
}

// Alarms that began and ended with the screen on the bus: when the screen comes back after being
// off it (a new worker, or its connection lost), no end of theirs reaches it.
void CollisionLossTest::noOldEndReachesTheScreenWhenItComesBack()
{
    int ends = 0;
    const QStringList raised = raiseAndEndBothAlarms(&ends);
    QCOMPARE(raised.size(), 2);
    QTest::qWait(screenWindow + 500); // before what collisiond sends again after a will

    QSignalSpy reminders(api, &QmlApi::towerRemindChanged);
    QSignalSpy alarms(api, &QmlApi::towerAlarmChanged);
    TestSupport::BusObserver bus(TestSupport::BrokerFixture::localPort,
                                 {QStringLiteral("Local/Alarm"), attitudeTopic});
    QVERIFY(QTest::qWaitFor([&] { return bus.isConnected(); }, 5000));
    setScreenOnBus(false);
    setScreenOnBus(true);
    // collisiond answers the screen's online report with the ends it may have missed, then the
    // last attitude.
    QVERIFY(bus.waitForTopic(attitudeTopic, recoveryTimeout));
    QTest::qWait(500);
    QCOMPARE(bus.messagesOn(QStringLiteral("Local/Alarm")).size(), 0);
    for (const QString &shown : texts(reminders) + texts(alarms)) {
        for (const QString &alarm : raised)
            QVERIFY2(!shown.startsWith(alarm), qPrintable(shown));
    }
    QVERIFY(showsEnded(raised, ends));
}

// Alarms raised and ended with the screen on the bus; then its worker crashes (its will goes at
// once) and a new one starts, within collisiond's window. collisiond cannot tell a crash from a
// stall and sends the new screen the ends of that window: they reach it, and its record stays
// empty.
void CollisionLossTest::newScreenAfterACrashTakesTheEndsItNeverSawBeginAsNothing()
{
    int ends = 0;
    const QStringList raised = raiseAndEndBothAlarms(&ends);
    QCOMPARE(raised.size(), 2);

    TestSupport::BusObserver bus(TestSupport::BrokerFixture::localPort,
                                 {QStringLiteral("Local/Alarm"), QStringLiteral("Local/KOSA/Tx")});
    QVERIFY(QTest::qWaitFor([&] { return bus.isConnected(); }, 5000));
    setScreenOnBus(false);
    host.reset();
    host = ScreenMessages::startHost();
    QVERIFY(host);
    root = host->widget()->rootObject();
    api = root->findChild<QmlApi *>();
    QVERIFY(api);

    // Its announcement, then both ends, which the new screen has taken.
    QVERIFY(bus.waitForCount(QStringLiteral("Local/Alarm"), 2, recoveryTimeout));
    QTRY_COMPARE_WITH_TIMEOUT(api->gettowerRemind(), raised.at(0) + QStringLiteral("|0"),
                              recoveryTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(api->gettowerAlarm(), raised.at(1) + QStringLiteral("|0"),
                              recoveryTimeout);
    QStringList heard;
    for (const TestSupport::ObservedMessage &message : bus.messages())
        heard << message.topic;
    QCOMPARE(heard, (QStringList{QStringLiteral("Local/KOSA/Tx"), QStringLiteral("Local/Alarm"),
                                 QStringLiteral("Local/Alarm")}));
    const QStringList rows = recordRows();
    QVERIFY2(rows.isEmpty(), qPrintable(rows.join(QLatin1Char('\n'))));
    QVERIFY(showsEnded(raised, 0));
}

// collisiond killed under both alarms, T2 swings away, collisiond started again: the new run
// ends what the old one raised.
void CollisionLossTest::alarmsStandingWhenCollisiondRestartsEndIfTheCranesParted()
{
    const QStringList raised = raiseBothAlarms();
    QCOMPARE(raised.size(), 2);
    const int ends = recordsEndingWith(recorded(raised.at(0), QStringLiteral("停止")));
    QCOMPARE(recordsEndingWith(recorded(raised.at(1), QStringLiteral("停止"))), ends);

    QVERIFY(daemon->kill());
    setT2Pose(90, 2);
    QVERIFY(publishOwnCrane());
    QVERIFY(startDaemon());
    // The new run has heard T2 where it is now before the screen is judged: the next case
    // must not meet its first records.
    QVERIFY(daemon->waitForOutput(platformSubscribed, 1, recoveryTimeout));
    QVERIFY(daemon->waitForOutput(checkLine, 3, faultTimeout));
    QTRY_VERIFY_WITH_TIMEOUT(showsEnded(raised, ends + 1), recoveryTimeout);
    // The restart's own loss alarm has come and gone.
    QTRY_VERIFY_WITH_TIMEOUT(t2ShownAs(QStringLiteral("online")), recoveryTimeout);
    QVERIFY(!popupTexts(1).contains(lost + QStringLiteral(".！！")));
}

// The local broker gone for a few seconds (killed: a broker that stops sends collisiond's will,
// and the screen rightly shows the loss until collisiond reports again); the screen subscribes
// again only after collisiond, whose alive report on its reconnection so goes to nobody, and
// whose next one comes 2 s after that. Its report on the screen's online report reaches the
// screen within its 6 s of silence: no loss alarm for a daemon that was there all along.
void CollisionLossTest::noLossAlarmAfterShortOutagesOfTheLocalBroker()
{
    const QString localSubscribed = QStringLiteral("subscribed is sucessed topic: \"Local/#\"");
    const quint16 localPort = TestSupport::BrokerFixture::localPort;
    QSignalSpy faults(api, &QmlApi::towerFaultChanged);
    // Since the last alive report the screen heard, and the silence before it.
    QElapsedTimer sinceHeard;
    qint64 silence = 0;
    int heard = 0;
    const QMetaObject::Connection listener =
        connect(api->busThread(), &MqttThread::mqttGenericSignal, this,
                [&](const QString &topic, const QString &) {
                    if (topic == aliveTopic) {
                        silence = sinceHeard.isValid() ? sinceHeard.elapsed() : 0;
                        sinceHeard.start();
                        ++heard;
                    }
                });
    auto stopListening = qScopeGuard([&listener] { disconnect(listener); });
    for (int round = 1; round <= 3; ++round) {
        const int before = heard;
        QVERIFY(QTest::qWaitFor([&] { return heard > before; }, 2 * aliveRepeat));
        QVERIFY(TestSupport::BrokerFixture::kill(localPort));
        setScreenOnBus(false);
        auto back = qScopeGuard([this] { setScreenOnBus(true); });

        // The broker comes back, but answers nobody until 4.5 s after the report: collisiond
        // connects then, and its next report would come 6.5 s after the one the screen heard.
        const int subscriptions = daemon->countInOutput(localSubscribed);
        QVERIFY(TestSupport::BrokerFixture::start(localPort));
        TestSupport::BusObserver linkUp(localPort, {aliveTopic});
        QVERIFY(linkUp.isConnected());
        QVERIFY(TestSupport::BrokerFixture::freeze(localPort));
        auto thaw = qScopeGuard([localPort] { TestSupport::BrokerFixture::thaw(localPort); });
        QTest::qWait(int(4500 - sinceHeard.elapsed()));
        thaw.dismiss();
        QVERIFY(TestSupport::BrokerFixture::thaw(localPort));
        QVERIFY(linkUp.waitForTopic(aliveTopic, recoveryTimeout));
        QVERIFY(daemon->waitForOutput(localSubscribed, subscriptions + 1, recoveryTimeout));
        const qint64 daemonBack = sinceHeard.elapsed();

        back.dismiss();
        setScreenOnBus(true);
        const qint64 screenBack = sinceHeard.elapsed();
        QVERIFY(QTest::qWaitFor([&] { return heard > before + 1; }, aliveSilence));
        QTest::qWait(aliveSilence - aliveRepeat);
        QVERIFY2(!texts(faults).contains(lost + QStringLiteral("|1")),
                 qPrintable(QStringLiteral("round %1: collisiond back %2 ms, the screen %3 ms "
                                           "after the last report; it heard the next after %4 ms")
                                .arg(round)
                                .arg(daemonBack)
                                .arg(screenBack)
                                .arg(silence)));
    }
}

void CollisionLossTest::cleanup()
{
    if (daemon && QTest::currentTestFailed())
        qInfo().noquote() << "daemon output:\n" << daemon->output().right(6000);
}

void CollisionLossTest::cleanupTestCase()
{
    if (t2Publisher)
        setT2Publishing(false);
    t2Thread.quit();
    t2Thread.wait();
    daemon.reset();
    host.reset();
}

CRANE_TEST_MAIN(CollisionLossTest)
#include "tst_collisionloss.moc"
