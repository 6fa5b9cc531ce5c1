// End to end: the real collisiond program between the local bus (1883) and the platform
// broker (22222), with a fake neighbouring crane publishing on the platform.
#include "daemonprocess.h"

#include <busobserver.h>
#include <networkisolation.h>
#include <platformpeer.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using TestPeers::BusPublisher;
using TestPeers::NeighbourWorkset;
using TestPeers::PlatformPeer;
using TestSupport::BusObserver;
using TestSupport::ObservedMessage;

namespace {

// Prefix the fake neighbour publishes under: it shares F/7/0/CO1/DE1/PR1 with the own crane, so it
// matches the platform filter the daemon subscribes to, but differs in the VE and OW levels.
const QString neighbourPrefix = QStringLiteral("F/7/0/CO1/DE1/PR1/VE2/OW2/0/");
// Where the daemon's own reports appear on the platform broker: the data prefix and device id that
// the join test reads back from localdata.txt.
const QString ownPlatformTopic = QStringLiteral("F/7/0/CO1/DE1/PR1/VE1/OW1/0/DEV-OWN");
// Log line awaited as the sign that the daemon has subscribed on the platform broker.
const QString platformSubscribed =
    QStringLiteral("subscribed is sucessed topic: \"F/7/0/CO1/DE1/PR1/+/+/+/#\"");
// sendNeighbourData counts this log line to know that a neighbour data message has been handled.
const QString checkLine = QStringLiteral("回转到回转");
// Vicinity reports on the local bus; attribute and status are retained and cleared in cleanup,
// while attitude is not.
const QString attributeTopic = QStringLiteral("Local/Vicinity/Attribute/TEXT");
const QString attitudeTopic = QStringLiteral("Local/Vicinity/Attitude/TEXT");
const QString statusTopic = QStringLiteral("Local/Vicinity/Status/TEXT");

// The directory is fixed at build time; a missing file aborts the whole run with qFatal rather
// than failing one case.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/collisiond/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Every field keeps its default except the label in fieldnumber; tests then change single fields
// such as armlen.
NeighbourWorkset neighbourWorkset(const QString &label)
{
    NeighbourWorkset workset;
    workset.fieldnumber = label;
    return workset;
}

// Each Local/Alarm payload carries an alarm array; the tests read its first element.
QJsonObject alarmElement(const ObservedMessage &message)
{
    return QJsonDocument::fromJson(message.payload)
        .object()
        .value("alarm")
        .toArray()
        .first()
        .toObject();
}

} // namespace

// Each case gets a fresh local publisher and its own directory case-N. The daemon is started per
// case by startDaemon or setUpOwnCrane and stopped in cleanup, which also clears the retained
// local topics so no case sees another's state.
class CollisionDaemonTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void joinsPlatformWhateverOrderOfIdentityAndDeviceId_data();
    void joinsPlatformWhateverOrderOfIdentityAndDeviceId();
    void refusesIdentityThatWouldReshapeFilter();
    void positionsNewNeighbour();
    void raisesAndWithdrawsCollisionAlarms();
    void publishesVicinityReportsOnceAndRetained();
    void reportsSilentNeighbourOffline();

private:
    void startDaemon();
    void publishLocal(const QString &topic, const QByteArray &payload, bool retained = false);
    void syncLocal();
    void setUpOwnCrane(double rotation, double travel, double height,
                       const QByteArray &workset = fixture("local-workset.json"));
    void sendNeighbourWorkset(const PlatformPeer &peer, const NeighbourWorkset &workset);
    void sendNeighbourData(const PlatformPeer &peer, double rotation, double travel,
                           double height);

    QString m_caseDirectory;
    std::unique_ptr<DaemonProcess> m_daemon;
    std::unique_ptr<BusPublisher> m_local;
    // m_caseNumber names the case directory; m_syncNumber keeps each sync marker unique over the
    // whole run, so a wait cannot match an older marker.
    int m_caseNumber = 0;
    int m_syncNumber = 0;
};

void CollisionDaemonTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
}

void CollisionDaemonTest::init()
{
    // A fresh broker forgets every retained message of the previous case.
    m_local = std::make_unique<BusPublisher>(1883);
    // Numbered in run order, so the first case gets case-1 under the current directory; the
    // daemon's jcjj.txt and localdata.txt land there.
    m_caseDirectory = QDir::current().filePath(QStringLiteral("case-%1").arg(++m_caseNumber));
    QVERIFY(QDir().mkpath(m_caseDirectory));
}

void CollisionDaemonTest::cleanup()
{
    // Only on failure is the output shown, and only its last 4000 characters.
    if (QTest::currentTestFailed() && m_daemon)
        qInfo().noquote() << "daemon output:\n" << m_daemon->output().right(4000);
    // Destroying the DaemonProcess stops the program with SIGTERM, then SIGKILL if it is still
    // running after 3 s.
    m_daemon.reset();
    // The next case starts without the retained messages of this one.
    for (const QString &topic : {QStringLiteral("Local/Config/Workset"),
                                 QStringLiteral("Local/IdentityInfo"), QStringLiteral("Local/DUID"),
                                 attributeTopic, statusTopic})
        QVERIFY(m_local->publish(topic, QByteArray(), 1, true));
    // An empty retained payload deletes the broker's retained message on that topic. A failed
    // publish makes QVERIFY return from cleanup before this point.
    m_local.reset();
}

void CollisionDaemonTest::startDaemon()
{
    // The ageing tick stays at the default 100 ms, which the offline test counts on.
    m_daemon = std::make_unique<DaemonProcess>(m_caseDirectory);
    QVERIFY(m_daemon->start());
    // From the Local/# subscription on, local publishes reach the daemon, and messages retained
    // earlier are delivered on it at once.
    QVERIFY(m_daemon->waitForOutput(QStringLiteral("subscribed is sucessed topic: \"Local/#\"")));
}

void CollisionDaemonTest::publishLocal(const QString &topic, const QByteArray &payload,
                                       bool retained)
{
    // A failed QVERIFY returns from this helper only: the case is marked failed, but the caller
    // goes on.
    QVERIFY(m_local->publish(topic, payload, 1, retained));
}

// Local messages are handled in order; once the daemon has logged this marker, everything
// published before it has been handled.
void CollisionDaemonTest::syncLocal()
{
    // For example, the third call publishes {"sync":3} on Local/Alarmlots/Sync and waits for
    // exactly that text in the daemon's output.
    const QByteArray marker = QStringLiteral("{\"sync\":%1}").arg(++m_syncNumber).toUtf8();
    publishLocal(QStringLiteral("Local/Alarmlots/Sync"), marker);
    QVERIFY(m_daemon->waitForOutput(QString::fromUtf8(marker)));
}

void CollisionDaemonTest::setUpOwnCrane(double rotation, double travel, double height,
                                        const QByteArray &workset)
{
    // Workset, identity and device id are retained before the start, so the daemon receives them
    // on its first subscription.
    publishLocal(QStringLiteral("Local/Config/Workset"), workset, true);
    publishLocal(QStringLiteral("Local/IdentityInfo"), fixture("local-identity.json"), true);
    publishLocal(QStringLiteral("Local/DUID"), fixture("local-duid.json"), true);
    startDaemon();
    // The own position is sent only after the daemon has joined the platform.
    QVERIFY(m_daemon->waitForOutput(platformSubscribed));
    publishLocal(QStringLiteral("Local/Data"), PlatformPeer::dataPayload(rotation, travel, height));
    // Local/Data has been handled once the sync returns, before any neighbour message is sent.
    syncLocal();
}

void CollisionDaemonTest::sendNeighbourWorkset(const PlatformPeer &peer,
                                               const NeighbourWorkset &workset)
{
    // Counting before the publish makes the wait need one more occurrence than already logged, so
    // a line from an earlier workset cannot satisfy it.
    const int before = m_daemon->countInOutput(QStringLiteral("mymqtt配置文件写入"));
    QVERIFY(peer.publishWorkset(workset));
    QVERIFY(m_daemon->waitForOutput(QStringLiteral("mymqtt配置文件写入"), before + 1));
}

void CollisionDaemonTest::sendNeighbourData(const PlatformPeer &peer, double rotation,
                                            double travel, double height)
{
    // Same counting scheme as sendNeighbourWorkset, on the line the daemon logs for each checked
    // data message.
    const int before = m_daemon->countInOutput(checkLine);
    QVERIFY(peer.publishData(rotation, travel, height));
    QVERIFY(m_daemon->waitForOutput(checkLine, before + 1));
}

void CollisionDaemonTest::joinsPlatformWhateverOrderOfIdentityAndDeviceId_data()
{
    // The join test runs twice, once for each order in which identity and device id arrive.
    QTest::addColumn<bool>("identityFirst");
    QTest::newRow("identity before device id") << true;
    QTest::newRow("device id before identity") << false;
}

void CollisionDaemonTest::joinsPlatformWhateverOrderOfIdentityAndDeviceId()
{
    QFETCH(bool, identityFirst);
    // The neighbour file is in place before the start, so DEV-N1 is in jcjj.txt when the daemon
    // comes up.
    QVERIFY(QFile::copy(QStringLiteral(CRANE_FIXTURES_DIR "/collisiond/jcjj-one-neighbour.json"),
                        m_caseDirectory + QStringLiteral("/jcjj.txt")));
    // Only the workset is retained here; identity and device id are sent live below, in the order
    // the data row picks.
    publishLocal(QStringLiteral("Local/Config/Workset"), fixture("local-workset.json"), true);
    startDaemon();

    // Observes everything under the own platform topic, to see the reports the daemon sends there.
    BusObserver platform(22222, {ownPlatformTopic + QStringLiteral("/#")});
    QVERIFY(QTest::qWaitFor([&] { return platform.isConnected(); }, 5000));
    if (identityFirst) {
        publishLocal(QStringLiteral("Local/IdentityInfo"), fixture("local-identity.json"));
        syncLocal();
        // The sync proves the first message was handled, and the daemon must not have begun its
        // platform subscription with only one of the two.
        QCOMPARE(m_daemon->countInOutput(QStringLiteral("mymqtt开始订阅外部数据")), 0);
        publishLocal(QStringLiteral("Local/DUID"), fixture("local-duid.json"));
    } else {
        publishLocal(QStringLiteral("Local/DUID"), fixture("local-duid.json"));
        syncLocal();
        QCOMPARE(m_daemon->countInOutput(QStringLiteral("mymqtt开始订阅外部数据")), 0);
        publishLocal(QStringLiteral("Local/IdentityInfo"), fixture("local-identity.json"));
    }
    QVERIFY(m_daemon->waitForOutput(platformSubscribed));
    publishLocal(QStringLiteral("Local/Data"), PlatformPeer::dataPayload(0, 10, 5));
    syncLocal();

    // The neighbour is heard and the reports go out under the own platform topic.
    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    sendNeighbourWorkset(neighbour, neighbourWorkset(QStringLiteral("T2")));
    sendNeighbourData(neighbour, 0, 40, 2);
    QVERIFY(platform.waitForTopic(ownPlatformTopic + QStringLiteral("/Vicinity/Attribute")));
    QVERIFY(platform.waitForTopic(ownPlatformTopic + QStringLiteral("/Vicinity/Attitude")));
    QVERIFY(platform.waitForTopic(ownPlatformTopic + QStringLiteral("/Vicinity/Status")));
    // Every report seen on the platform so far went out at QoS 0 and not retained.
    for (const ObservedMessage &message : platform.messages()) {
        QCOMPARE(message.qos, 0);
        QVERIFY(!message.retained);
    }
    // localdata.txt holds what the daemon derived from identity and device id: the platform filter
    // with + in the last three levels, its own data prefix, and its device id.
    const QJsonObject written = QJsonDocument::fromJson([&] {
                                    QFile file(m_caseDirectory + "/localdata.txt");
                                    file.open(QIODevice::ReadOnly);
                                    return file.readAll();
                                }())
                                    .object();
    QCOMPARE(written.value("MqttTop").toString(), QStringLiteral("F/7/0/CO1/DE1/PR1/+/+/+/"));
    QCOMPARE(written.value("MqttDataTop").toString(),
             QStringLiteral("F/7/0/CO1/DE1/PR1/VE1/OW1/0/"));
    QCOMPARE(written.value("top").toString(), QStringLiteral("DEV-OWN"));
}

void CollisionDaemonTest::refusesIdentityThatWouldReshapeFilter()
{
    startDaemon();
    QByteArray identity = fixture("local-identity.json");
    // Putting # in place of PR1 would place it inside the platform filter, where MQTT allows #
    // only as the last level.
    identity.replace("\"PR1\"", "\"#\"");
    publishLocal(QStringLiteral("Local/IdentityInfo"), identity);
    publishLocal(QStringLiteral("Local/DUID"), fixture("local-duid.json"));
    syncLocal();
    // After the sync, no platform subscription has begun and the refusal has been logged.
    QCOMPARE(m_daemon->countInOutput(QStringLiteral("mymqtt开始订阅外部数据")), 0);
    QVERIFY(m_daemon->countInOutput(QStringLiteral("identity refused")) >= 1);
}

void CollisionDaemonTest::positionsNewNeighbour()
{
    QByteArray workset = fixture("local-workset.json");
    workset.replace("\"armlen\":50", "\"armlen\":999");
    setUpOwnCrane(90, 20, 5, workset);

    BusObserver local(1883, {attributeTopic});
    QVERIFY(QTest::qWaitFor([&] { return local.isConnected(); }, 5000));
    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N9"));
    NeighbourWorkset marked = neighbourWorkset(QStringLiteral("T9"));
    marked.armlen = 999;
    sendNeighbourWorkset(neighbour, marked);
    // Two identical data messages: jcjj.txt must still hold a single record for DEV-N9, not one
    // per message.
    sendNeighbourData(neighbour, 250, 30, 5);
    sendNeighbourData(neighbour, 250, 30, 5);

    QFile file(m_caseDirectory + QStringLiteral("/jcjj.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray stored = QJsonDocument::fromJson(file.readAll()).array();
    QCOMPARE(stored.size(), 1);
    const QJsonObject record = stored.first().toObject();
    QCOMPARE(record.value("top").toString(), QStringLiteral("DEV-N9"));
    QCOMPARE(record.value("name").toString(), QStringLiteral("T9"));
    // With the own crane at rotation 90 and the neighbour at 250, the stored record has moffset 90
    // and hoffset 250, with location_X 50.
    QCOMPARE(record.value("location_X").toDouble(), 50.0);
    QCOMPARE(record.value("moffset").toDouble(), 90.0);
    QCOMPARE(record.value("hoffset").toDouble(), 250.0);

    // Earlier attribute reports may differ, so this waits for one whose first neighbour is T9 at x
    // 50, y 0 rather than reading the first message.
    QVERIFY(local.waitFor(
        [](const ObservedMessage &message) {
            const QJsonObject entry = QJsonDocument::fromJson(message.payload)
                                          .object()
                                          .value("neighbours")
                                          .toArray()
                                          .first()
                                          .toObject();
            return entry.value("label").toString() == QLatin1String("T9")
                && entry.value("x").toDouble() == 50.0 && entry.value("y").toDouble() == 0.0;
        },
        5000));
}

void CollisionDaemonTest::raisesAndWithdrawsCollisionAlarms()
{
    QVERIFY(QFile::copy(QStringLiteral(CRANE_FIXTURES_DIR "/collisiond/jcjj-one-neighbour.json"),
                        m_caseDirectory + QStringLiteral("/jcjj.txt")));
    setUpOwnCrane(0, 10, 5);
    // Subscribed after setUpOwnCrane, so only alarms caused by the neighbour messages below are
    // seen.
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
    // The fixture's timestamp 1700000000123 is replaced with the received one, so everything else
    // is compared byte for byte.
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
    // A repeat of the slewing alarm caused by the identical message would arrive within this pause
    // and raise the count to 3.
    QTest::qWait(200);
    QCOMPARE(alarms.messages().size(), 2);
    const QJsonObject structure = alarmElement(alarms.messages().at(1));
    QCOMPARE(structure.value("detail").toString(), QStringLiteral("\n大臂到T2塔吊吊绳\n0.00米"));
    // The structure alarm has level 25; the slewing alarm has level 15, as its withdrawal below
    // shows.
    QCOMPARE(structure.value("level").toInt(), 25);
    QCOMPARE(structure.value("kind").toString(), QStringLiteral("threshold"));
    QCOMPARE(structure.value("triggered").toBool(), true);

    // Slewing away withdraws both, with the texts they were raised with.
    sendNeighbourData(neighbour, 90, 40, 20);
    // One move ends both alarms: messages at index 2 and 3 are the slewing and structure
    // withdrawals, in that order.
    QVERIFY(alarms.waitForCount(QStringLiteral("Local/Alarm"), 4));
    const QJsonObject slewingEnd = alarmElement(alarms.messages().at(2));
    QCOMPARE(slewingEnd.value("detail").toString(), alarmElement(raised).value("detail").toString());
    QCOMPARE(slewingEnd.value("level").toInt(), 15);
    QCOMPARE(slewingEnd.value("triggered").toBool(), false);
    const QJsonObject structureEnd = alarmElement(alarms.messages().at(3));
    QCOMPARE(structureEnd.value("detail").toString(), structure.value("detail").toString());
    QCOMPARE(structureEnd.value("level").toInt(), 25);
    QCOMPARE(structureEnd.value("triggered").toBool(), false);
}

void CollisionDaemonTest::publishesVicinityReportsOnceAndRetained()
{
    QVERIFY(QFile::copy(QStringLiteral(CRANE_FIXTURES_DIR "/collisiond/jcjj-one-neighbour.json"),
                        m_caseDirectory + QStringLiteral("/jcjj.txt")));
    setUpOwnCrane(0, 10, 5);
    // Reports go to the local bus and, under the own topic, to the platform, so both are observed.
    BusObserver local(1883, {QStringLiteral("Local/Vicinity/#")});
    BusObserver platform(22222, {ownPlatformTopic + QStringLiteral("/#")});
    QVERIFY(QTest::qWaitFor([&] { return local.isConnected() && platform.isConnected(); }, 5000));

    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    sendNeighbourWorkset(neighbour, neighbourWorkset(QStringLiteral("T2")));
    sendNeighbourData(neighbour, 0, 40, 2);
    QVERIFY(local.waitForCount(attributeTopic, 1));
    QVERIFY(local.waitForCount(attitudeTopic, 1));
    QVERIFY(local.waitForCount(statusTopic, 1));
    // Payloads are compared byte for byte with fixtures, so key order and number formatting
    // matter.
    QCOMPARE(local.messagesOn(attributeTopic).first().payload,
             fixture("e2e-vicinity-attribute.json"));
    QCOMPARE(local.messagesOn(attitudeTopic).first().payload, fixture("e2e-vicinity-attitude.json"));
    QCOMPARE(local.messagesOn(statusTopic).first().payload, fixture("e2e-vicinity-status.json"));
    for (const ObservedMessage &message : local.messages())
        QCOMPARE(message.qos, 0);

    // The attribute report on the platform is read without its own wait, once the status report
    // there has come in.
    QVERIFY(platform.waitForCount(ownPlatformTopic + QStringLiteral("/Vicinity/Status"), 1));
    QCOMPARE(platform.messagesOn(ownPlatformTopic + QStringLiteral("/Vicinity/Attribute"))
                 .first()
                 .payload,
             fixture("e2e-vicinity-attribute.json"));

    // An identical message sends nothing; a moved jib sends the attitude alone. Publishes go
    // out in order, so once the second attitude is here nothing else is on its way.
    sendNeighbourData(neighbour, 0, 40, 2);
    // 12.5 changes only the neighbour's rotation, so only the attitude report changes.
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
    // The pause gives any retained attitude time to arrive before the test asserts that none came.
    QTest::qWait(200);
    QVERIFY(late.messagesOn(attitudeTopic).isEmpty());
}

void CollisionDaemonTest::reportsSilentNeighbourOffline()
{
    // Two neighbours in the file: DEV-N1 stays silent, and DEV-N2 keeps talking.
    QVERIFY(QFile::copy(QStringLiteral(CRANE_FIXTURES_DIR "/collisiond/jcjj-two-neighbours.json"),
                        m_caseDirectory + QStringLiteral("/jcjj.txt")));
    setUpOwnCrane(0, 10, 5);
    BusObserver local(1883, {statusTopic});
    QVERIFY(QTest::qWaitFor([&] { return local.isConnected(); }, 5000));

    const PlatformPeer silent(neighbourPrefix, QStringLiteral("DEV-N1"));
    const PlatformPeer talking(neighbourPrefix, QStringLiteral("DEV-N2"));
    sendNeighbourWorkset(silent, neighbourWorkset(QStringLiteral("T2")));
    sendNeighbourWorkset(talking, neighbourWorkset(QStringLiteral("T3")));
    // Both speak once, so both begin online.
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
    QVERIFY(local.waitForCount(statusTopic, 1));
    // The silent neighbour is first in the neighbours array and the talking one second, as the
    // index arguments here and below assume.
    QCOMPARE(statusOf(local.messages().last(), 0), QStringLiteral("online"));

    // Ten silent ticks of 100 ms, noticed with the next message of the other neighbour.
    const bool offline = QTest::qWaitFor(
        [&] {
            // Each poll sends one message from the talking neighbour and waits 100 ms, since a new
            // status report only follows a message. Eight seconds leaves ample room for the ten
            // ticks.
            talking.publishData(0, 40, 2);
            QTest::qWait(100);
            // last() is the newest status report, and the poll ends once it shows the silent
            // neighbour offline.
            return !local.messages().isEmpty()
                && statusOf(local.messages().last(), 0) == QLatin1String("offline");
        },
        8000);
    QVERIFY(offline);
    // In that same report, the talking neighbour is still online.
    QCOMPARE(statusOf(local.messages().last(), 1), QStringLiteral("online"));
}

// A QCoreApplication is enough: QProcess and the MQTT clients need its event loop, not a GUI.
QTEST_GUILESS_MAIN(CollisionDaemonTest)
#include "tst_collisiondaemon.moc"
