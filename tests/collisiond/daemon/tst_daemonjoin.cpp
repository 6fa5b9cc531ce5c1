// End to end: the daemon joins the platform and positions a new neighbour.
#include "daemonfixture.h"

#include <busobserver.h>
#include <testmain.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using TestSupport::BusObserver;
using TestSupport::ObservedMessage;

class DaemonJoinTest : public DaemonFixture
{
    Q_OBJECT
private slots:
    void joinsPlatformWhateverOrderOfIdentityAndDeviceId_data();
    void joinsPlatformWhateverOrderOfIdentityAndDeviceId();
    void refusesIdentityThatWouldReshapeFilter();
    void positionsNewNeighbour();
    void corruptStateFilesNeverZeroTheSafeDistance();
};

void DaemonJoinTest::joinsPlatformWhateverOrderOfIdentityAndDeviceId_data()
{
    QTest::addColumn<bool>("identityFirst");
    QTest::newRow("identity before device id") << true;
    QTest::newRow("device id before identity") << false;
}

void DaemonJoinTest::joinsPlatformWhateverOrderOfIdentityAndDeviceId()
{
    QFETCH(bool, identityFirst);
    // The neighbour file is put in place before the daemon starts, so the neighbour is already
    // known when its workset and data arrive below.
    QVERIFY(copyFixture(QStringLiteral("jcjj-one-neighbour.json"),
                        m_caseDirectory + QStringLiteral("/jcjj.txt")));
    publishLocal(QStringLiteral("Local/Config/Workset"), fixture("local-workset.json"), true);
    startDaemon();

    // This observer listens on port 22222 to everything under the own platform topic, so it sees
    // every report the daemon sends there.
    BusObserver platform(22222, {ownPlatformTopic + QStringLiteral("/#")});
    QVERIFY(QTest::qWaitFor([&] { return platform.isConnected(); }, 5000));
    // Whichever of identity and device id comes first, it must not start the platform subscription
    // on its own. The subscription log line is checked to be absent until the second one arrives.
    if (identityFirst) {
        publishLocal(QStringLiteral("Local/IdentityInfo"), fixture("local-identity.json"));
        syncLocal();
        QCOMPARE(m_daemon->countInOutput(QStringLiteral("mymqtt开始订阅外部数据")), 0);
        publishLocal(QStringLiteral("Local/DUID"), fixture("local-duid.json"));
    } else {
        publishLocal(QStringLiteral("Local/DUID"), fixture("local-duid.json"));
        syncLocal();
        QCOMPARE(m_daemon->countInOutput(QStringLiteral("mymqtt开始订阅外部数据")), 0);
        publishLocal(QStringLiteral("Local/IdentityInfo"), fixture("local-identity.json"));
    }
    // The daemon is expected to subscribe only once both have arrived.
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
    // Every report under the own platform topic must go out at QoS 0 and not retained.
    for (const ObservedMessage &message : platform.messages()) {
        QCOMPARE(message.qos, 0);
        QVERIFY(!message.retained);
    }
    // If the file cannot be opened, readAll gives an empty array and the object is empty. The
    // comparisons below then fail instead of crashing.
    const QJsonObject written = QJsonDocument::fromJson([&] {
                                    QFile file(m_caseDirectory + "/localdata.txt");
                                    file.open(QIODevice::ReadOnly);
                                    return file.readAll();
                                }())
                                    .object();
    // The filter keeps three "+" levels where the data topic has VE1/OW1/0, so the daemon hears
    // its neighbours on the same project.
    QCOMPARE(written.value("MqttTop").toString(), QStringLiteral("F/7/0/CO1/DE1/PR1/+/+/+/"));
    QCOMPARE(written.value("MqttDataTop").toString(),
             QStringLiteral("F/7/0/CO1/DE1/PR1/VE1/OW1/0/"));
    QCOMPARE(written.value("top").toString(), QStringLiteral("DEV-OWN"));
}

void DaemonJoinTest::refusesIdentityThatWouldReshapeFilter()
{
    startDaemon();
    QByteArray identity = fixture("local-identity.json");
    // Replacing "PR1" with "#" would turn the project level of the filter into a multi-level
    // wildcard. The identity must be refused outright, with no subscription and at least one
    // "identity refused" line.
    identity.replace("\"PR1\"", "\"#\"");
    publishLocal(QStringLiteral("Local/IdentityInfo"), identity);
    publishLocal(QStringLiteral("Local/DUID"), fixture("local-duid.json"));
    syncLocal();
    QCOMPARE(m_daemon->countInOutput(QStringLiteral("mymqtt开始订阅外部数据")), 0);
    QVERIFY(m_daemon->countInOutput(QStringLiteral("identity refused")) >= 1);
}

void DaemonJoinTest::positionsNewNeighbour()
{
    QByteArray workset = fixture("local-workset.json");
    // The arm length 999 on both sides marks values the daemon takes from the worksets, as opposed
    // to those it derives.
    workset.replace("\"armlen\":50", "\"armlen\":999");
    setUpOwnCrane(90, 20, 5, workset);

    BusObserver local(1883, {attributeTopic});
    QVERIFY(QTest::qWaitFor([&] { return local.isConnected(); }, 5000));
    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N9"));
    NeighbourWorkset marked = neighbourWorkset(QStringLiteral("T9"));
    marked.armlen = 999;
    sendNeighbourWorkset(neighbour, marked);
    sendNeighbourData(neighbour, 250, 30, 5);
    sendNeighbourData(neighbour, 250, 30, 5);

    QFile file(m_caseDirectory + QStringLiteral("/jcjj.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray stored = QJsonDocument::fromJson(file.readAll()).array();
    // The two data reports must leave one record, not two.
    QCOMPARE(stored.size(), 1);
    const QJsonObject record = stored.first().toObject();
    QCOMPARE(record.value("top").toString(), QStringLiteral("DEV-N9"));
    QCOMPARE(record.value("name").toString(), QStringLiteral("T9"));
    // location_X is the derived position, while moffset and hoffset equal the 90 given to
    // setUpOwnCrane and the 250 sent in the neighbour's data.
    QCOMPARE(record.value("location_X").toDouble(), 50.0);
    QCOMPARE(record.value("moffset").toDouble(), 90.0);
    QCOMPARE(record.value("hoffset").toDouble(), 250.0);

    // The local attribute report must list the neighbour first with label T9 at x 50, y 0,
    // matching the stored location.
    QVERIFY(local.waitFor(
        [](const ObservedMessage &message) {
            const QJsonObject entry = QJsonDocument::fromJson(message.payload)
                                          .object()
                                          .value("neighbours")
                                          .toArray()
                                          .first()
                                          .toObject();
            return entry.value("label").toString() == QLatin1String("T9") &&
                   entry.value("x").toDouble() == 50.0 && entry.value("y").toDouble() == 0.0;
        },
        5000));
}

void DaemonJoinTest::corruptStateFilesNeverZeroTheSafeDistance()
{
    QVERIFY(copyFixture(QStringLiteral("jcjj-one-neighbour.json"),
                        m_caseDirectory + QStringLiteral("/jcjj.txt")));
    // Both state files get the same truncated text, which is not valid JSON even though it starts
    // with safelen 0. The daemon must not read a zero from it.
    for (const QString &name : {QStringLiteral("localdata.txt"), QStringLiteral("mymqtt.txt")}) {
        QFile file(m_caseDirectory + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"safelen\": 0, \"armlen\": "); // cut off mid-write
    }
    QByteArray workset = fixture("local-workset.json");
    // With safelen removed from the workset there is no configured value left, so the default has
    // to be used.
    workset.replace("\"safelen\":5,", "");
    setUpOwnCrane(0, 10, 5, workset);
    BusObserver alarms(1883, {QStringLiteral("Local/Alarm")});
    QVERIFY(QTest::qWaitFor([&] { return alarms.isConnected(); }, 5000));

    // A 25 m jib pointing back from 80 m ends 5 m from the own jib's tip: inside the
    // 10 m slewing threshold of the default safe distance of 5 m.
    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    NeighbourWorkset shortJib = neighbourWorkset(QStringLiteral("T2"));
    shortJib.armlen = 25;
    sendNeighbourWorkset(neighbour, shortJib);
    sendNeighbourData(neighbour, 0, 20, 2);
    QVERIFY(alarms.waitForCount(QStringLiteral("Local/Alarm"), 1));
    // The alarm text must carry the 5.00 safe distance, showing the default reached the check
    // rather than the zero.
    QVERIFY(alarms.messages().first().payload.contains("5.00米"));

    // The daemon rewrites localdata.txt, and what it stores must hold the default 5, not the
    // cut-off zero.
    QFile stored(m_caseDirectory + QStringLiteral("/localdata.txt"));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(stored.readAll()).object().value("safelen").toDouble(), 5.0);
}

CRANE_TEST_GUILESS_MAIN(DaemonJoinTest)
#include "tst_daemonjoin.moc"
