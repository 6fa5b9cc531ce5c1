// End to end: a lost anti-collision function, or a neighbour that is not heard, reaches the
// operator. The screen's host and bridge run in the test process, the real collisiond beside
// it, both brokers are the test's own, and a neighbouring crane "T2" publishes on the platform
// broker at 2 Hz. Each fault must give its alarm and the grey neighbour within 10 s and end
// when the fault ends. A collision alarm that stands while the local broker restarts is raised
// again for the screen, and must still show once.
#include "busobserver.h"
#include "daemonprocess.h"
#include "networkisolation.h"
#include "qmlapi.h"
#include "starthost.h"

#include <brokerfixture.h>
#include <platformpeer.h>

#include <QDir>
#include <QFile>
#include <QQmlProperty>
#include <QQuickItem>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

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
// The engine ages neighbours at 500 ms here: ten silent ticks make one offline in 5 s (the
// device's 1 s tick takes 9 to 10 s after the last record).
constexpr int ageingTick = 500;
constexpr int faultTimeout = 10000;
// Ending the fault may take a reconnection to the platform broker.
constexpr int recoveryTimeout = 20000;
// The daemon repeats its alive report every 2 s; the report after the ageing stopped may still
// go out, with the ticks before.
constexpr int aliveRepeat = 2000;

enum class Fault { DaemonKilled, DaemonHung, AgeingHeld, PlatformBrokerDown, NeighbourSilent };

QStringList texts(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &arguments : spy)
        list.append(arguments.first().toString());
    return list;
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class CollisionLossTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void faultIsSignalledAndEndsWithIt_data();
    void faultIsSignalledAndEndsWithIt();
    void standingAlarmsShowOnceAfterTheLocalBrokerRestarts();
    void cleanupTestCase();

private:
    bool startDaemon();
    QStringList popupTexts(int level) const;
    // The planform's merged list entry of T2, with its "status@" state.
    QString planformEntryOfT2() const;
    bool t2ShownAs(const QString &state) const;
    // T2 publishes from a thread of its own: a publish to a stopped broker waits for it, and
    // must not stall the screen's event loop.
    void setT2Publishing(bool on);
    void setT2Pose(double rotation, double height);
    // Rows of the device-status record that end with `text`.
    int recordsEndingWith(const QString &text) const;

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
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Config/Workset"),
                                      daemonFixture("local-workset.json"), 1, true));
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/IdentityInfo"),
                                      daemonFixture("local-identity.json"), 1, true));
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/DUID"),
                                      daemonFixture("local-duid.json"), 1, true));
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

int CollisionLossTest::recordsEndingWith(const QString &text) const
{
    QQuickItem *records = root->findChild<QQuickItem *>(QStringLiteral("alarmList"));
    if (!records)
        return -1;
    int rows = 0;
    const int count = records->property("count").toInt();
    for (int index = 0; index < count; ++index) {
        QVariant row;
        QMetaObject::invokeMethod(records, "rowAt", Q_RETURN_ARG(QVariant, row),
                                  Q_ARG(QVariant, index));
        rows += row.toMap().value(QStringLiteral("mtext")).toString().endsWith(text);
    }
    return rows;
}

bool CollisionLossTest::startDaemon()
{
    daemon = std::make_unique<DaemonProcess>(workingDirectory, ageingTick);
    return daemon->start() &&
           daemon->waitForOutput(QStringLiteral("subscribed is sucessed topic: \"Local/#\""));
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
    // The own crane as the daemon started last has not heard it yet; T2's jib over the own
    // one, its rope down through it.
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Data"),
                                      PlatformPeer::dataPayload(0, 10, 5)));
    setT2Pose(0, 20);
    auto away = qScopeGuard([this] { setT2Pose(90, 2); });
    auto raisedText = [](const QSignalSpy &spy) {
        for (const QString &value : texts(spy)) {
            if (value.endsWith(QLatin1String("|1")))
                return value.chopped(2);
        }
        return QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!raisedText(reminders).isEmpty() && !raisedText(alarms).isEmpty(),
                             faultTimeout);
    const QString slewing = raisedText(reminders);
    const QString structure = raisedText(alarms);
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
    // A record line is the text without its line breaks.
    const auto recorded = [](QString text) {
        return text.remove(QLatin1Char('\n')) + QStringLiteral("------触发");
    };
    QCOMPARE(recordsEndingWith(recorded(slewing)), 1);
    QCOMPARE(recordsEndingWith(recorded(structure)), 1);

    // Slewing away ends each with its one pop-up.
    away.dismiss();
    setT2Pose(90, 2);
    QTRY_VERIFY_WITH_TIMEOUT(texts(reminders).contains(slewing + QStringLiteral("|0")) &&
                                 texts(alarms).contains(structure + QStringLiteral("|0")),
                             faultTimeout);
    QVERIFY(!popupTexts(3).contains(slewing));
    QVERIFY(!popupTexts(2).contains(structure));
}

void CollisionLossTest::cleanupTestCase()
{
    if (t2Publisher)
        setT2Publishing(false);
    t2Thread.quit();
    t2Thread.wait();
    if (daemon && QTest::currentTestFailed())
        qInfo().noquote() << "daemon output:\n" << daemon->output().right(4000);
    daemon.reset();
    host.reset();
}

QTEST_MAIN(CollisionLossTest)
#include "tst_collisionloss.moc"
