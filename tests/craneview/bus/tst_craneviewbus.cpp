/*
 * Tests the screen program's bus thread against a real broker, and with one test the plain client
 * base. The tests cover subscription order and QoS as the broker logs them, the online report
 * being sent again after a broker restart, which topic and retain flag each publish key uses,
 * which signal each received topic reaches, NUL handling, silence after stop, and plain
 * publishing. A `BusObserver` is a second client that records what crosses the bus. The
 * table-driven receive and publish cases reuse one lazily started thread. Tests that restart the
 * broker or must own the connection build their own `RunningBusThread`, and only one of these may
 * be connected at a time because they share a client id.
 */
#include "brokerfixture.h"
#include "buscontract.h"
#include "busobserver.h"
#include "mqttthread.h"
#include "networkisolation.h"

#include <testmain.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

using TestSupport::BrokerFixture;
using TestSupport::BusObserver;
using TestSupport::ObservedMessage;

namespace {

// What the screen program's online announcement says of it.
const QByteArray onlineStatus = R"({"object":"KOSA", "status":"online"})";

// The screen program's subscriptions as the broker logged them: "<time>: <client> <qos> <topic>".
QList<QPair<QString, int>> loggedSubscriptions()
{
    QList<QPair<QString, int>> result;
    QFile log(BrokerFixture::logFile());
    // An unreadable log yields an empty list, so callers polling on its size simply keep waiting
    // until their timeout.
    if (!log.open(QIODevice::ReadOnly))
        return result;
    // Anchored to a whole line and to this one client id, so other clients' lines are skipped;
    // "12: tower_uiClient_2021 1 Local/Data" gives ("Local/Data", 1).
    const QRegularExpression line(QStringLiteral("^\\d+: tower_uiClient_2021 (\\d) (\\S+)$"));
    // The whole log is reread on every call, so lines from earlier connections stay in the result
    // and counts only grow.
    for (const QByteArray &raw : log.readAll().split('\n')) {
        const auto match = line.match(QString::fromUtf8(raw));
        if (match.hasMatch())
            result.append({match.captured(2), match.captured(1).toInt()});
    }
    return result;
}

// Owns one bus thread whose lifetime is the scope of this object: the constructor starts it and
// the destructor stops it.
struct RunningBusThread
{
    RunningBusThread(BusObserver &observer)
    {
        thread.start();
        // The observer must already be subscribed when the thread starts, or the online report on
        // this topic is missed and `ok` stays false.
        ok = observer.waitForTopic(QStringLiteral("Local/KOSA/Tx"), 5000);
    }
    ~RunningBusThread() { thread.stop(); }
    MqttThread thread;
    bool ok = false;
};

} // namespace

// QtTest runs the private slots in declaration order. `stoppedThreadHandsNothingOn` drops the
// shared thread, and any later `shared()` call builds a new thread with a new observer.
class TestCraneviewBus : public QObject
{
    Q_OBJECT

    // One running bus thread serves the receive tables; tests that restart the broker or need
    // a fresh connection make their own.
    std::unique_ptr<BusObserver> m_observer;
    std::unique_ptr<RunningBusThread> m_shared;
    // Creates the observer before the thread so the first connection's online report is heard. A
    // later call after `m_shared` was reset also replaces the old observer.
    RunningBusThread &shared()
    {
        if (!m_shared) {
            m_observer = std::make_unique<BusObserver>();
            m_shared = std::make_unique<RunningBusThread>(*m_observer);
        }
        return *m_shared;
    }

    // Counts generic deliveries of one topic only: the program also hears its own reports.
    static int genericOn(const QSignalSpy &spy, const QString &topic)
    {
        int count = 0;
        for (const QList<QVariant> &arguments : spy)
            count += arguments.at(0).toString() == topic;
        return count;
    }

    // Whether the program heard itself announce online with another report than `first`: a
    // later connection's, as the report carries its time.
    static bool announcedAgain(const QSignalSpy &spy, const QString &first)
    {
        for (const QList<QVariant> &arguments : spy) {
            // Argument 0 is the topic and argument 1 is the report text.
            const QString report = arguments.at(1).toString();
            // A report equal to `first` is the first connection's own report heard back; a
            // different one with the online status must come from a reconnection.
            if (arguments.at(0).toString() == QLatin1String(BusContract::onlineTopic) &&
                report != first && report.contains(QString::fromUtf8(onlineStatus)))
                return true;
        }
        return false;
    }

private slots:
    // Silences debug output so the test log shows only results.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }
    // Runs before every test function, so each one is subject to the isolation requirement.
    void init() { REQUIRE_ISOLATED_NETWORK(); }
    void cleanupTestCase()
    {
        // The bus thread is stopped before its observer goes away, matching the order in which
        // they were built.
        m_shared.reset();
        m_observer.reset();
    }

    // Uses its own thread rather than the shared one, because the broker restart also drops every
    // other client.
    void subscribesInOrderThenAnnouncesOnlineOnEveryConnection()
    {
        BusObserver observer;
        RunningBusThread bus(observer);
        QVERIFY(bus.ok);
        // Polls until all 51 subscribe lines of the first connection are logged.
        QTRY_COMPARE_WITH_TIMEOUT(loggedSubscriptions().size(), 51, 5000);

        const QVector<BusContract::Subscription> &expected = BusContract::subscriptions();
        QCOMPARE(expected.size(), 51);
        const auto logged = loggedSubscriptions();
        for (int i = 0; i < 51; ++i) {
            QCOMPARE(logged.at(i).first, expected.at(i).topic);
            // Every subscription is QoS 1 except index 39, the face-rectangle topic, which is QoS
            // 0.
            QCOMPARE(logged.at(i).second, i == 39 ? 0 : 1);
        }
        QCOMPARE(logged.at(0).first, QStringLiteral("Local/Data"));
        // `Local/Data` is logged at index 0 and again at index 3, so the duplicate is sent, in
        // contract order.
        QCOMPARE(logged.at(3).first, QStringLiteral("Local/Data"));
        QCOMPARE(logged.at(39).first, QStringLiteral("Local/Video/Camera/FaceRect"));

        // The first message seen on this topic is taken as the online report.
        const ObservedMessage online = observer.messagesOn(QStringLiteral("Local/KOSA/Tx")).first();
        QCOMPARE(online.qos, 1);
        const QJsonObject report = QJsonDocument::fromJson(online.payload).object();
        QCOMPARE(report.value(QStringLiteral("upload")).toString(), QStringLiteral("status"));
        QVERIFY(report.value(QStringLiteral("timestamp")).isString());
        QVERIFY(online.payload.contains(onlineStatus));

        // The broker goes away and comes back: everything is said again without help. The new
        // announcement is heard through the program's own subscription, which the broker holds
        // before it takes the announcement on the same connection. The observer's subscription
        // went with the broker and may come back only after the announcement.
        QSignalSpy heard(&bus.thread, &MqttThread::mqttGenericSignal);
        QVERIFY(BrokerFixture::restart());
        // The first report's full text, including its timestamp, is what tells the new
        // announcement apart.
        QTRY_VERIFY_WITH_TIMEOUT(announcedAgain(heard, QString::fromUtf8(online.payload)), 10000);
        // 102 is two rounds of 51. The second round must repeat the first exactly, in both order
        // and QoS.
        QTRY_COMPARE_WITH_TIMEOUT(loggedSubscriptions().size(), 102, 5000);
        QCOMPARE(loggedSubscriptions().mid(51), logged);
    }

    // One row per publish key. Only Status, Rate and Operation expect the broker to keep the
    // message.
    void publishKeysPickTopicAndRetainFlag_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<bool>("retained");
        QTest::newRow("Cal") << "Cal"
                             << "Local/KOSA/Tx" << false;
        QTest::newRow("Reg") << "Reg"
                             << "Remote/Request" << false;
        QTest::newRow("Status") << "Status"
                                << "Local/KOSA/Status" << true;
        QTest::newRow("Rate") << "Rate"
                              << "Local/KOSA/CraneInfo" << true;
        QTest::newRow("WriteCalibration") << "WriteCalibration"
                                          << "Local/Calibration/Rx" << false;
        QTest::newRow("Timedelay") << "Timedelay"
                                   << "Local/TimeDelay/Rx" << false;
        QTest::newRow("WriteConfig") << "WriteConfig"
                                     << "Local/Config/Rx" << false;
        QTest::newRow("Authentication") << "Authentication"
                                        << "Local/Authentication/Rx" << false;
        QTest::newRow("Threshold") << "Threshold"
                                   << "Local/Threshold/Rx" << false;
        QTest::newRow("Collide") << "Collide"
                                 << "Local/Vicinity/Attribute/Rx" << false;
        QTest::newRow("QueryHistory") << "QueryHistory"
                                      << "Local/History/Rx" << false;
        QTest::newRow("Operation") << "Operation"
                                   << "Local/Operation/KOSA" << true;
        QTest::newRow("Qrcode") << "Qrcode"
                                << "Local/Qrcode/Tx" << false;
        QTest::newRow("Screenshot") << "Screenshot"
                                    << "Local/Screenshot" << false;
    }

    void publishKeysPickTopicAndRetainFlag()
    {
        QFETCH(QString, key);
        QFETCH(QString, topic);
        QFETCH(bool, retained);
        BusObserver observer;
        RunningBusThread &bus = shared();
        QVERIFY(bus.ok);

        // Carries the key and non-ASCII text, so an exact text match finds this row's message and
        // also checks that UTF-8 survives.
        const QString text = QStringLiteral("{\"key\":\"%1\",\"text\":\"塔机\"}").arg(key);
        bus.thread.onRegDevice(key, text); // from the GUI thread, as the screens do
        ObservedMessage sent;
        // The predicate copies the matching message into `sent` for the QoS check.
        QVERIFY(observer.waitFor(
            [&](const ObservedMessage &m) {
                if (m.topic != topic || QString::fromUtf8(m.payload) != text)
                    return false;
                sent = m;
                return true;
            },
            5000));
        QCOMPARE(sent.qos, 1);

        // A client subscribing after the publish receives only what the broker retained. The 3000
        // ms wait covers an expected retained message, and 300 ms is enough to show there is none.
        BusObserver late(1883, {topic});
        const bool keptByBroker = late.waitForTopic(topic, retained ? 3000 : 300);
        QCOMPARE(keptByBroker, retained);
    }

    void unknownOrEmptyKeyPublishesNothing()
    {
        BusObserver observer;
        RunningBusThread &bus = shared();
        QVERIFY(bus.ok);
        // A lowercase "status" and an empty key are both expected to publish nothing.
        bus.thread.onRegDevice(QStringLiteral("status"), QStringLiteral("x"));
        bus.thread.onRegDevice(QString(), QStringLiteral("x"));
        // "marker" goes out last as a sentinel. Waiting for it, then 200 ms more, gives the two
        // earlier calls time to show up if they published.
        bus.thread.onRegDevice(QStringLiteral("Cal"), QStringLiteral("marker"));
        QVERIFY(observer.waitFor([](const ObservedMessage &m) { return m.payload == "marker"; }));
        QTest::qWait(200);
        // Only what was sent now counts, not the retained reports of earlier cases.
        int live = 0;
        // The fresh observer also receives retained reports left by earlier publish rows, so only
        // messages without the retained flag are counted.
        for (const ObservedMessage &m : observer.messages())
            live += !m.retained;
        QCOMPARE(live, 1);
    }

    void publishRequestsRunInTheBusThread()
    {
        RunningBusThread &bus = shared();
        QVERIFY(bus.ok);
        // Written on the bus thread, read here.
        std::atomic<QThread *> publishedIn{nullptr};
        // A direct connection runs the lambda in whichever thread emits `published`, which is the
        // thread being checked.
        const QMetaObject::Connection watch = connect(
            bus.thread.client(), &QMQTT::Client::published, bus.thread.client(),
            [&publishedIn](const QMQTT::Message &message) {
                if (message.topic() == QLatin1String("Local/Calibration/Rx"))
                    publishedIn = QThread::currentThread();
            },
            Qt::DirectConnection);
        // Disconnects on every exit, including failed checks, so the lambda never outlives the
        // stack variable it writes.
        auto unwatch = qScopeGuard([&watch] { disconnect(watch); });
        bus.thread.onRegDevice(QStringLiteral("WriteCalibration"), QStringLiteral("{}"));
        QTRY_VERIFY_WITH_TIMEOUT(publishedIn.load() != nullptr, 5000);
        // `MqttThread` is itself the `QThread`, so the publish must have run on that object's
        // thread.
        QCOMPARE(publishedIn.load(), static_cast<QThread *>(&bus.thread));
        QVERIFY(publishedIn.load() != QThread::currentThread());
    }

    void receivedTopicsReachTheirSignals_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QByteArray>("signal");
        // Each topic is paired with the normalized signature of the signal that should carry its
        // payload.
        const QList<QPair<const char *, const char *>> rows = {
            {"Local/NOVU/weight/Status", "mqttStatusSignal(QString)"},
            {"Local/NOVU/x/Status", "mqttStatusSignal(QString)"},
            {"Local/Data", "mqttMessageSignal(QString)"},
            {"Local/Alarm", "mqttAlarmMsgSignal(QString)"},
            {"Local/Vicinity/Attribute/TEXT", "mqttTowerCollideListPropertySignal(QString)"},
            {"Local/Vicinity/Attitude/TEXT", "mqttTowerCollideListCurrentDataSignal(QString)"},
            {"Local/Vicinity/Status/TEXT", "mqttTowerCollideListStatusSignal(QString)"},
            {"Remote/Response", "mqttRegMsgSignal(QString)"},
            {"Local/GSM", "mqttGsmMsgSignal(QString)"},
            {"Local/DeviceInfo", "mqttDevSignal(QString)"},
            {"Local/DUID", "mqttUUIDSignal(QString)"},
            {"Local/IdentityInfo", "mqttIDSignal(QString)"},
            {"Local/Calibration", "mqttTowerCalibrationSignal(QString)"},
            {"Local/TimeDelay", "mqttTowerTimeDelaySignal(QString)"},
            {"Local/Config/Workset", "mqttTowerCfWorksetSignal(QString)"},
            {"Local/Config/Screen", "mqttTowerCfScreenSignal(QString)"},
            {"Local/Config/Collide", "mqttTowerCfCollideSignal(QString)"},
            {"Local/Config/Limiter", "mqttTowerCfLimiterSignal(QString)"},
            {"Local/Config/Moment", "mqttTowerCfTorqueSignal(QString)"},
            {"Local/Config/Generic", "mqttTowerCfGenericSignal(QString)"},
            {"Local/Threshold", "mqttTowerCfAlarmSignal(QString)"},
            {"Local/ECU/Status", "mqttTowerVeskStatusSignal(QString)"},
            {"Local/VESK/Status", "mqttTowerPLCVeskStatusSignal(QString)"},
            {"Local/Video/Camera/Status", "mqttTowerVideoStatusSignal(QString)"},
            {"Local/Video/Camera/Format", "mqttTowerVideoFormatSignal(QString)"},
            {"Local/Video/Camera/FaceRect", "mqttTowerVideoFacerectSignal(QString)"},
            {"Local/Authentication", "mqttTowerCurrentAuthSignal(QString)"},
            {"Local/Authentication/Tx", "mqttTowerAuthListSignal(QString)"},
            {"Local/Authentication/Status", "mqttAuthStatusSignal(QString)"},
            {"Local/History/Result", "mqttQueryHistorySignal(QString)"},
            {"Local/Qrcode/Rx", "mqttQrcodeSignal(QString)"},
        };
        for (const auto &row : rows)
            QTest::newRow(row.first) << QString::fromLatin1(row.first) << QByteArray(row.second);
    }

    void receivedTopicsReachTheirSignals()
    {
        QFETCH(QString, topic);
        QFETCH(QByteArray, signal);
        RunningBusThread &bus = shared();
        QVERIFY(bus.ok);
        // A leading "2" is the marker Qt's `SIGNAL()` macro adds, which `QSignalSpy` needs for a
        // signature given as a string.
        QSignalSpy spy(&bus.thread, QByteArray("2" + signal).constData());
        QSignalSpy generic(&bus.thread, &MqttThread::mqttGenericSignal);
        // Chinese text under LANG=C: the payload is UTF-8 whatever the locale says.
        const QString text = QStringLiteral("{\"alarm\":\"力矩预警\"}");
        QVERIFY(TestSupport::publishOnBus(topic, text.toUtf8()));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
        QCOMPARE(spy.first().at(0).toString(), text);
        // A topic with its own signal must not also be handed to the generic signal.
        QCOMPARE(genericOn(generic, topic), 0);
    }

    void otherTopicsReachTheGenericSignalWithTheirTopic_data()
    {
        QTest::addColumn<QString>("topic");
        // None of these topics has its own signal, so each must arrive through the generic one.
        for (const char *topic : {"Local/TARN/Status", "Local/Violation", "Local/KOSA/Log",
                                  "Remote/Demand", "Local/PELD/Status", "Local/History/Tx",
                                  "Local/Camera/Contrl", "Local/Screenshot/Rx"})
            QTest::newRow(topic) << QString::fromLatin1(topic);
    }

    void otherTopicsReachTheGenericSignalWithTheirTopic()
    {
        QFETCH(QString, topic);
        RunningBusThread &bus = shared();
        QVERIFY(bus.ok);
        QSignalSpy generic(&bus.thread, &MqttThread::mqttGenericSignal);
        QVERIFY(TestSupport::publishOnBus(topic, "payload"));
        QTRY_COMPARE_WITH_TIMEOUT(genericOn(generic, topic), 1, 5000);
        // Every generic delivery for this topic must carry the published text unchanged.
        for (const QList<QVariant> &arguments : generic)
            if (arguments.at(0).toString() == topic)
                QCOMPARE(arguments.at(1).toString(), QStringLiteral("payload"));
    }

    void textPayloadEndsAtNulButCameraFramesKeepEveryByte()
    {
        RunningBusThread &bus = shared();
        QVERIFY(bus.ok);
        QSignalSpy alarms(&bus.thread, &MqttThread::mqttAlarmMsgSignal);
        QSignalSpy frames(&bus.thread, &MqttThread::mqttTowerVideoImageSignal);
        // The explicit length keeps the NUL and the "def" that follows it; without it the array
        // would stop at the NUL.
        const QByteArray withNul("abc\0def", 7);
        QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Alarm"), withNul));
        QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Video/Camera"), withNul));
        QTRY_COMPARE_WITH_TIMEOUT(alarms.count(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(frames.count(), 1, 5000);
        // The text signal stops at the NUL, leaving "abc", while the camera frame keeps all 7
        // bytes.
        QCOMPARE(alarms.first().at(0).toString(), QStringLiteral("abc"));
        QCOMPARE(frames.first().at(0).toByteArray(), withNul);
    }

    void stoppedThreadHandsNothingOn()
    {
        m_shared.reset(); // one client id: the broker would drop one of two connections
        BusObserver observer;
        // Built on the heap so it can be stopped and checked inside the test and only then
        // destroyed.
        auto *bus = new RunningBusThread(observer);
        QVERIFY(bus->ok);
        QSignalSpy data(&bus->thread, &MqttThread::mqttMessageSignal);
        bus->thread.stop();
        // The thread must have fully finished before the publish, so any delivery after that would
        // come from a stopped thread.
        QVERIFY(bus->thread.isFinished());
        QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Data"), "{}"));
        // Leaves 300 ms for a delivery that must not happen.
        QTest::qWait(300);
        QCOMPARE(data.count(), 0);
        delete bus;
    }

    void genericPublishSendsTopicTextQos0NotRetained()
    {
        BusObserver observer;
        // Exercises the client base class directly, without a bus thread.
        MqttClientBase client(QStringLiteral("A/B"));
        QSignalSpy connected(&client, &QMQTT::Client::connected);
        // Uses its own client id, so this client does not clash with the bus thread's connection.
        client.setClientId(QStringLiteral("generic-publisher"));
        client.connectToHost();
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 5000);
        // This generic publish is expected to go out at QoS 0 and without the retain flag.
        client.mqttThreadPub(QStringLiteral("A/B"), QStringLiteral("x"));
        QVERIFY(observer.waitForTopic(QStringLiteral("A/B"), 5000));
        const ObservedMessage sent = observer.messagesOn(QStringLiteral("A/B")).first();
        QCOMPARE(sent.payload, QByteArray("x"));
        QCOMPARE(sent.qos, 0);
        BusObserver late(1883, {QStringLiteral("A/B")});
        // A late subscriber hearing nothing within 300 ms shows the broker kept nothing.
        QVERIFY(!late.waitForTopic(QStringLiteral("A/B"), 300));
    }
};

// The test class is declared in this .cpp file, so its moc output is included right after.
CRANE_TEST_MAIN(TestCraneviewBus)
#include "tst_craneviewbus.moc"
