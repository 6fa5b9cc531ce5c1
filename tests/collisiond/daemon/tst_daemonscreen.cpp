// End to end: what the running daemon sends the screen again, across the screen's absences and
// the daemon's own restarts.
#include "daemonfixture.h"

#include <brokerfixture.h>
#include <busobserver.h>
#include <testmain.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>

using TestSupport::BrokerFixture;
using TestSupport::BusObserver;
using TestSupport::ObservedMessage;

namespace {

const QString alarmTopic = QStringLiteral("Local/Alarm");
const QString screenStatusTopic = QStringLiteral("Local/KOSA/Status");
const QString screenAnnouncementTopic = QStringLiteral("Local/KOSA/Tx");
const QByteArray screenWill =
    R"({"version":"0.1.0","timestamp":"0","upload":"status","status":[{"object":"KOSA", "status":"offline"}]})";

// Each alarm message heard since the last call, as "<detail> raised" or "<detail> ended".
QStringList heardAlarms(BusObserver &observer)
{
    QStringList lines;
    for (const ObservedMessage &message : observer.messagesOn(alarmTopic)) {
        const QJsonObject element = alarmElement(message);
        lines << element.value("detail").toString() +
                     (element.value("triggered").toBool() ? " raised" : " ended");
    }
    observer.clear();
    return lines;
}

// The alarm messages heard once `count` have come, and 300 ms more for any that should not.
QStringList settledAlarms(BusObserver &observer, int count, int timeoutMs = 5000)
{
    if (!observer.waitForCount(alarmTopic, count, timeoutMs))
        return {QStringLiteral("<fewer than %1 alarm messages>").arg(count)};
    QTest::qWait(300);
    return heardAlarms(observer);
}

// The screen's bus connection as the broker sees it: a client in a process of its own with the
// screen's will and a keep-alive, which the test can stall or kill. The test announces it online,
// as the screen does once it has subscribed.
class ScreenConnection
{
public:
    explicit ScreenConnection(int keepAliveS)
    {
        m_process.setProgram(QStringLiteral("mosquitto_sub"));
        m_process.setArguments({"-h", "127.0.0.1", "-p", "1883", "-i", "screen-under-test", "-k",
                                QString::number(keepAliveS), "--will-topic", screenStatusTopic,
                                "--will-payload", QString::fromUtf8(screenWill), "--will-qos", "1",
                                "--will-retain", "-t", alarmTopic, "-t", "Local/KOSA/Probe"});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~ScreenConnection()
    {
        resume();
        kill();
    }

    // Once it has subscribed.
    bool start()
    {
        m_process.start();
        return m_process.waitForStarted(5000) &&
               QTest::qWaitFor(
                   [this] {
                       TestSupport::publishOnBus("Local/KOSA/Probe", "probe", 0);
                       QTest::qWait(100);
                       m_output += m_process.readAll();
                       return m_output.contains("probe");
                   },
                   5000);
    }
    bool stall() { return signal(SIGSTOP); }
    bool resume() { return signal(SIGCONT); }
    bool kill()
    {
        if (m_process.state() != QProcess::Running)
            return false;
        m_process.kill();
        return m_process.waitForFinished(3000);
    }

private:
    bool signal(int number)
    {
        return m_process.state() == QProcess::Running &&
               ::kill(pid_t(m_process.processId()), number) == 0;
    }

    QProcess m_process;
    QByteArray m_output;
};

} // namespace

class DaemonScreenTest : public DaemonFixture
{
    Q_OBJECT
private slots:
    void screenHearsOnceTheEndsItMayHaveMissed();
    void screenHeardOnlyByItsStatusReportHearsFromThen();
    void screenStalledPastItsKeepAliveHearsTheEndAgain();
    void retainedOnlineReportOfTheScreenHoldsTheEndsForItsWindow();
    void alarmsOfThePreviousRunEndWhenTheDaemonStarts_data();
    void alarmsOfThePreviousRunEndWhenTheDaemonStarts();
    void raiseIsStoredBeforeItGoesOut();
    void alarmSentIntoAHungBrokerReachesTheScreen_data();
    void alarmSentIntoAHungBrokerReachesTheScreen();

private:
    // Announces the screen online, as craneview does, and returns the alarm messages that answer
    // it, `expected` of them.
    QStringList answerToAnnouncement(BusObserver &screen, int expected);
};

QStringList DaemonScreenTest::answerToAnnouncement(BusObserver &screen, int expected)
{
    announceScreenOnline();
    if (expected > 0)
        return settledAlarms(screen, expected);
    syncLocal();
    QTest::qWait(300);
    return heardAlarms(screen);
}

// The screen hears every end from its online report on, until its will: what went out before its
// first report, or since its will, comes once with its next report, and nothing else does.
void DaemonScreenTest::screenHearsOnceTheEndsItMayHaveMissed()
{
    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    startBesideNeighbourFarApart(neighbour);
    BusObserver screen(1883, {alarmTopic});
    QVERIFY(QTest::qWaitFor([&] { return screen.isConnected(); }, 5000));
    const auto overlapAndPart = [&] {
        sendNeighbourData(neighbour, 0, 40, 2);
        sendNeighbourData(neighbour, 90, 40, 2);
        QVERIFY(screen.waitForCount(alarmTopic, 2));
    };

    // Before its first report.
    overlapAndPart();
    const QString slewing = heardAlarms(screen).first().chopped(int(qstrlen(" raised")));
    QCOMPARE(answerToAnnouncement(screen, 1), QStringList{slewing + " ended"});

    // Announced: it heard the end when it went.
    overlapAndPart();
    QCOMPARE(heardAlarms(screen), (QStringList{slewing + " raised", slewing + " ended"}));
    QCOMPARE(answerToAnnouncement(screen, 0), QStringList());

    // Its process killed: its will goes at once. Ended since: once with its next report, then
    // no more.
    ScreenConnection connection(60);
    QVERIFY(connection.start());
    announceScreenOnline();
    BusObserver status(1883, {screenStatusTopic});
    QVERIFY(QTest::qWaitFor([&] { return status.isConnected(); }, 5000));
    status.clear();
    QVERIFY(connection.kill());
    QVERIFY(status.waitFor([](const ObservedMessage &m) { return m.payload == screenWill; }));
    syncLocal();
    overlapAndPart();
    heardAlarms(screen);
    QCOMPARE(answerToAnnouncement(screen, 1), QStringList{slewing + " ended"});
    QCOMPARE(answerToAnnouncement(screen, 0), QStringList());
}

// At start-up the screen announces itself, and sends its status report a moment later. When the
// daemon subscribes between the two, the report heard live is all it learns of the screen: from
// then on the screen hears, so an end sent to it is not sent again after its will.
void DaemonScreenTest::screenHeardOnlyByItsStatusReportHearsFromThen()
{
    m_screenKeepAliveS = 1; // a window of 7 s
    announceScreenOnline(); // before the daemon subscribes: nobody hears it
    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    startBesideNeighbourFarApart(neighbour);
    publishLocal(
        screenStatusTopic,
        R"({"version":"0.1.0","timestamp":1700000000000,"upload":"status","status":[{"object":"KOSA", "status":"online"},{"object":"video@camera.hoist", "status": "offline" },{"object":"video@camera.face", "status": "offline"}] })",
        true);
    syncLocal();
    BusObserver screen(1883, {alarmTopic});
    QVERIFY(QTest::qWaitFor([&] { return screen.isConnected(); }, 5000));
    sendNeighbourData(neighbour, 0, 40, 2);
    sendNeighbourData(neighbour, 90, 40, 2);
    QVERIFY(screen.waitForCount(alarmTopic, 2));
    heardAlarms(screen);

    // Past the window (two keep-alive intervals and 5 s): its will, and a new screen announces
    // itself.
    QTest::qWait(2000 * m_screenKeepAliveS + 5000 + 500);
    publishLocal(screenStatusTopic, screenWill, true);
    QCOMPARE(answerToAnnouncement(screen, 0), QStringList());
}

// A screen whose process stalls keeps its connection until the broker has heard nothing from it
// for 1.5 keep-alive intervals: an end that goes to it meanwhile may never be read. Ends that
// went within two keep-alive intervals and 5 s before its will come again with its next report.
void DaemonScreenTest::screenStalledPastItsKeepAliveHearsTheEndAgain()
{
    m_screenKeepAliveS = 5; // the least mosquitto_sub takes
    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    startBesideNeighbourFarApart(neighbour);
    ScreenConnection connection(m_screenKeepAliveS);
    QVERIFY(connection.start());
    announceScreenOnline();
    syncLocal();
    BusObserver screen(1883, {alarmTopic});
    BusObserver status(1883, {screenStatusTopic});
    QVERIFY(QTest::qWaitFor([&] { return screen.isConnected() && status.isConnected(); }, 5000));
    sendNeighbourData(neighbour, 0, 40, 2);
    QVERIFY(screen.waitForCount(alarmTopic, 1));
    const QString slewing = heardAlarms(screen).first().chopped(int(qstrlen(" raised")));

    QVERIFY(connection.stall());
    sendNeighbourData(neighbour, 90, 40, 2);
    QVERIFY(screen.waitForCount(alarmTopic, 1));
    QCOMPARE(heardAlarms(screen), QStringList{slewing + " ended"});
    QVERIFY(status.waitFor([](const ObservedMessage &m) { return m.payload == screenWill; },
                           3 * 1000 * m_screenKeepAliveS));
    syncLocal();

    QVERIFY(connection.resume());
    QCOMPARE(answerToAnnouncement(screen, 1), QStringList{slewing + " ended"});
}

// The screen's camera report leaves it online, retained, on its status topic: after the daemon
// starts, the screen may be on the bus all along, or (when the broker kept that report across
// its own restart) not back yet. Ends are kept for the screen's window (two keep-alive intervals
// and 5 s): if the screen has not announced itself by then, they go to it once more and are let
// go.
void DaemonScreenTest::retainedOnlineReportOfTheScreenHoldsTheEndsForItsWindow()
{
    m_screenKeepAliveS = 3; // a window of 11 s
    publishLocal(
        screenStatusTopic,
        R"({"version":"0.1.0","timestamp":1700000000000,"upload":"status","status":[{"object":"KOSA", "status":"online"},{"object":"video@camera.hoist", "status": "offline" },{"object":"video@camera.face", "status": "offline"}] })",
        true);
    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    startBesideNeighbourFarApart(neighbour);
    BusObserver screen(1883, {alarmTopic});
    QVERIFY(QTest::qWaitFor([&] { return screen.isConnected(); }, 5000));
    sendNeighbourData(neighbour, 0, 40, 2);
    sendNeighbourData(neighbour, 90, 40, 2);
    QVERIFY(screen.waitForCount(alarmTopic, 2));
    const QString slewing = heardAlarms(screen).first().chopped(int(qstrlen(" raised")));

    QCOMPARE(settledAlarms(screen, 1, 20000), QStringList{slewing + " ended"});
    QCOMPARE(answerToAnnouncement(screen, 0), QStringList());
}

void DaemonScreenTest::alarmsOfThePreviousRunEndWhenTheDaemonStarts_data()
{
    QTest::addColumn<bool>("stillOverlapping");
    QTest::newRow("parted while it was down") << false;
    QTest::newRow("still overlapping") << true;
}

// The daemon keeps the alarms it raised in "alarms.txt"; a new run ends them on its first
// connection, and the engine raises anew what still stands.
void DaemonScreenTest::alarmsOfThePreviousRunEndWhenTheDaemonStarts()
{
    QFETCH(bool, stillOverlapping);
    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    startBesideNeighbourFarApart(neighbour);
    BusObserver screen(1883, {alarmTopic});
    QVERIFY(QTest::qWaitFor([&] { return screen.isConnected(); }, 5000));
    // Handled after the neighbour's data, the announcement would raise the alarm once more, and
    // that raise could be counted with the next run's messages.
    announceScreenOnline();
    syncLocal();
    sendNeighbourData(neighbour, 0, 40, 2);
    QVERIFY(screen.waitForCount(alarmTopic, 1));
    const QString slewing = heardAlarms(screen).first().chopped(int(qstrlen(" raised")));
    QFile stored(m_caseDirectory + QStringLiteral("/alarms.txt"));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(stored.readAll()).array(),
             (QJsonArray{QJsonObject{{"detail", slewing}, {"level", 15}}}));

    QVERIFY(m_daemon->kill());
    startDaemon();
    QVERIFY(m_daemon->waitForOutput(platformSubscribed));
    QVERIFY(screen.waitForCount(alarmTopic, 1));
    publishLocal(QStringLiteral("Local/Data"), PlatformPeer::dataPayload(0, 10, 5));
    syncLocal();
    sendNeighbourData(neighbour, stillOverlapping ? 0 : 90, 40, 2);
    if (stillOverlapping)
        QVERIFY(screen.waitForCount(alarmTopic, 2));
    QTest::qWait(300);
    QStringList expected{slewing + " ended"};
    if (stillOverlapping)
        expected << slewing + " raised";
    QCOMPARE(heardAlarms(screen), expected);
}

// A raise goes out only once "alarms.txt" holds it, however long the write takes (here the disk
// holds each write of the file 300 ms): a daemon killed meanwhile must leave it for its next run
// to end.
void DaemonScreenTest::raiseIsStoredBeforeItGoesOut()
{
    m_daemonEnvironment = {{QStringLiteral("LD_PRELOAD"), QStringLiteral(SLOW_DISK_LIBRARY)},
                           {QStringLiteral("CRANE_TEST_SLOW_DISK_MS"), QStringLiteral("300")}};
    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    startBesideNeighbourFarApart(neighbour);
    QVERIFY(m_daemon->waitForOutput(QStringLiteral("slow disk: alarms.txt held")));
    // Filled on the observer's network thread: the observer is made after what its responder
    // uses, so it stops before they go.
    QMutex mutex;
    QList<QByteArray> storedAtRaise;
    const QString stored = m_caseDirectory + QStringLiteral("/alarms.txt");
    BusObserver screen(1883, {alarmTopic});
    screen.setResponder([&](const ObservedMessage &message) {
        if (alarmElement(message).value("triggered").toBool()) {
            QFile file(stored);
            const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : "<none>";
            QMutexLocker locker(&mutex);
            storedAtRaise << content;
        }
        return QList<TestSupport::Publication>();
    });
    QVERIFY(QTest::qWaitFor([&] { return screen.isConnected(); }, 5000));

    sendNeighbourData(neighbour, 0, 40, 2);
    QVERIFY(screen.waitForCount(alarmTopic, 1));
    const QString slewing =
        alarmElement(screen.messagesOn(alarmTopic).first()).value("detail").toString();
    QMutexLocker locker(&mutex);
    QCOMPARE(
        storedAtRaise,
        QList<QByteArray>{QJsonDocument(QJsonArray{QJsonObject{{"detail", slewing}, {"level", 15}}})
                              .toJson(QJsonDocument::Compact)});
}

void DaemonScreenTest::alarmSentIntoAHungBrokerReachesTheScreen_data()
{
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("brokerKilled");
    QTest::newRow("ended, broker killed and started again") << true << true;
    QTest::newRow("ended, broker went on") << true << false;
    QTest::newRow("raised, broker killed and started again") << false << true;
}

// The local broker hangs (its process held, as by a stalled disk) while the alarm ends or begins:
// the daemon's connection still looks up, and the report is written into it but not read. Killed
// and started again, the broker has lost it. After the screen's announcement the screen holds
// the alarms the daemon holds: the end comes again, and the raise as every standing alarm does.
// A broker that went on read the end, and the daemon, hearing it back, does not send it again.
void DaemonScreenTest::alarmSentIntoAHungBrokerReachesTheScreen()
{
    QFETCH(bool, ends);
    QFETCH(bool, brokerKilled);
    // A failed case leaves the broker running for the next.
    const auto runningBroker = qScopeGuard([] {
        BrokerFixture::thaw();
        if (!BrokerFixture::isListening(BrokerFixture::localPort))
            BrokerFixture::start(BrokerFixture::localPort);
    });
    const PlatformPeer neighbour(neighbourPrefix, QStringLiteral("DEV-N1"));
    startBesideNeighbourFarApart(neighbour);
    BusObserver screen(1883, {alarmTopic, screenAnnouncementTopic});
    QVERIFY(QTest::qWaitFor([&] { return screen.isConnected(); }, 5000));
    // Handled before the neighbour's data, so that it raises nothing the counts below could take
    // for the end or for the report sent into the hung broker.
    announceScreenOnline();
    syncLocal();
    sendNeighbourData(neighbour, 0, 40, 2);
    QVERIFY(screen.waitForCount(alarmTopic, 1));
    const QString slewing =
        alarmElement(screen.messagesOn(alarmTopic).first()).value("detail").toString();
    if (!ends) {
        sendNeighbourData(neighbour, 90, 40, 2);
        QVERIFY(screen.waitForCount(alarmTopic, 2));
    }
    syncLocal();
    const QString sentLine = QStringLiteral("published is sucessed :  \"Local/Alarm\"");
    const int sentBefore = m_daemon->countInOutput(sentLine);

    QVERIFY(BrokerFixture::freeze());
    // The daemon has handled the neighbour's report once its check is logged, and the report of
    // the alarm goes into the connection.
    sendNeighbourData(neighbour, ends ? 90 : 0, 40, 2);
    QVERIFY(m_daemon->waitForOutput(sentLine, sentBefore + 1));
    // The screen may still show the alarm: a new run would end it.
    const QByteArray standing =
        QJsonDocument(QJsonArray{QJsonObject{{"detail", slewing}, {"level", 15}}})
            .toJson(QJsonDocument::Compact);
    const auto stored = [this] {
        QFile file(m_caseDirectory + QStringLiteral("/alarms.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    QCOMPARE(stored(), standing);

    if (brokerKilled) {
        QVERIFY(BrokerFixture::kill());
    } else {
        QVERIFY(BrokerFixture::thaw());
        QVERIFY(screen.waitFor([&](const ObservedMessage &message) {
            return message.topic == alarmTopic &&
                   !alarmElement(message).value("triggered").toBool();
        }));
        // Heard back by the daemon too.
        QTRY_COMPARE(stored(), QByteArray("[]"));
        QVERIFY(BrokerFixture::stop(BrokerFixture::localPort));
    }
    // The daemon is held while the broker starts, so the observer is back first and hears what
    // the daemon sends on its reconnection: all of it has come before the announcement below.
    const QString subscribed = QStringLiteral("subscribed is sucessed topic: \"Local/#\"");
    const int subscribedBefore = m_daemon->countInOutput(subscribed);
    const int screenConnections = screen.connections();
    QVERIFY(m_daemon->freeze());
    auto thaw = qScopeGuard([this] { m_daemon->thaw(); });
    QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
    QVERIFY(QTest::qWaitFor([&] { return screen.connections() > screenConnections; }, 15000));
    screen.clear();
    thaw.dismiss();
    QVERIFY(m_daemon->thaw());
    QVERIFY(m_daemon->waitForOutput(subscribed, subscribedBefore + 1, 15000));
    // On the reconnection: the end the broker lost, or the standing alarm raised again.
    QStringList reconnection;
    if (!ends)
        reconnection << slewing + " raised";
    else if (brokerKilled)
        reconnection << slewing + " ended";
    QVERIFY(screen.waitForCount(alarmTopic, int(reconnection.size())));
    syncLocal();
    QCOMPARE(heardAlarms(screen), reconnection);

    // What answers the announcement: the observer hears the announcement itself first.
    announceScreenOnline();
    const auto answer = [&screen] {
        QStringList lines;
        bool announced = false;
        for (const ObservedMessage &message : screen.messages()) {
            announced = announced || message.topic == screenAnnouncementTopic;
            if (announced && message.topic == alarmTopic) {
                const QJsonObject element = alarmElement(message);
                lines << element.value("detail").toString() +
                             (element.value("triggered").toBool() ? " raised" : " ended");
            }
        }
        return lines;
    };
    QStringList expected;
    if (!ends)
        expected << slewing + " raised";
    else if (brokerKilled)
        expected << slewing + " ended";
    if (expected.isEmpty())
        syncLocal();
    else
        QVERIFY(QTest::qWaitFor([&] { return answer().size() >= expected.size(); }, 5000));
    QTest::qWait(300);
    QCOMPARE(answer(), expected);
}

CRANE_TEST_GUILESS_MAIN(DaemonScreenTest)
#include "tst_daemonscreen.moc"
