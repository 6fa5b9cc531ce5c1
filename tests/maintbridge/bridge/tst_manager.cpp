/*
 * Drives a Manager bridge end to end against two real MQTT brokers, a local bus and a platform
 * broker, with timings shortened in initTestCase. Each case starts a fresh bridge and announces a
 * device id through the retained Local/DUID report. It then waits until platform commands for that
 * id reach the local bus before checking anything. init clears retained reports and both
 * observers, and cleanup destroys the bridge. Commands go out through two long-lived BusPublisher
 * clients, one per broker, and results are read from two BusObserver instances, one per broker.
 * syncLocal and probe messages serve as ordering barriers beside a few fixed waits.
 */
#include "buspublisher.h"
#include "manager.h"
#include "mqttthread.h"
#include "updatever.h"

#include <brokerfixture.h>
#include <busobserver.h>
#include <networkisolation.h>
#include <testmain.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

#include <memory>

using TestSupport::BusObserver;
using TestSupport::ObservedMessage;

namespace {
constexpr quint16 localPort = TestSupport::BrokerFixture::localPort;
constexpr quint16 platformPort = TestSupport::BrokerFixture::platformPort;
const QString prefix = QStringLiteral("F/0/VornDebugAPP/0/0/0/0/0/0/");

// Platform topics are the prefix, the device id and a channel: topicFor("D1", "Reply") gives the
// prefix followed by "D1/Reply".
QString topicFor(const QString &device, const char *channel)
{
    return prefix + device + QLatin1Char('/') + QLatin1String(channel);
}

// A missing or unreadable file yields an empty array, which relaysPlatformCommandsByteForByte
// rejects before starting the bridge.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/maintbridge/commands/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A payload that is not a JSON object, including text that is not JSON at all, gives an empty
// object, whose lookups then read as empty strings, zero or false.
QJsonObject objectOf(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}
} // namespace

// The bridge between a real local bus and a real platform broker, with short timers. Each
// observer hears one broker; every check names the topic it expects.
class ManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void relaysPlatformCommandsByteForByte_data();
    void relaysPlatformCommandsByteForByte();
    void storesAndAnswersCameraSettings();
    void cameraControlIsFollowedByTheMaintenanceAlarm();
    void debugStartReplaysTheCacheThenHeartbeatsUntilTimeout();
    void debugFinishStopsCopyingAndHeartbeat();
    void copiesOneLiveDataMessageInTen();
    void heartbeatPresentsTheScreenStatusLastAnnounced();
    void platformLinkWaitsForTheDeviceId();
    void newDeviceIdIsListenedToAtOnce();
    void ignoresMalformedPlatformCommands();
    void replaysOncePerCommandWhileRelayingGoesOn();
    void refusesDeviceIdsThatWouldWidenItsSubscriptions();

private:
    void startBridge();
    void announceDevice(const QString &device);
    // Sends harmless commands until one comes through: the platform side is subscribed. Returns
    // once no probe is on its way any more.
    bool waitUntilListening(const QString &device);
    // Returns once the bridge has handled everything published on the local bus before.
    bool syncLocal();
    bool platformSend(const QString &device, const char *channel, const QByteArray &payload);
    bool openDebug(const QString &mode);
    // Exactly one screenshot command, this one, has reached the local bus.
    void expectOnlyScreenshotRelayed(const QByteArray &payload);
    QList<QByteArray> replies() const;

    // Created anew by startBridge in a case and reset in cleanup, so no bridge carries over from
    // one case to the next.
    std::unique_ptr<Manager> m_manager;
    std::unique_ptr<BusObserver> m_local;
    std::unique_ptr<BusObserver> m_platform;
    std::unique_ptr<BusPublisher> m_localPublisher;
    std::unique_ptr<BusPublisher> m_platformPublisher;
    // Set once in initTestCase. replaysOncePerCommandWhileRelayingGoesOn changes them for itself
    // and restores them.
    ManagerTimings m_timings;
    // Incremented on each syncLocal call, so each marker payload differs from every earlier one
    // and a marker left from an earlier sync cannot end a later wait.
    int m_syncNumber = 0;

    // Any port other than platformPort goes to the local publisher, and the call waits for that
    // broker's acknowledgement.
    bool publishOnBus(const QString &topic, const QByteArray &payload, int qos, bool retained,
                      quint16 port)
    {
        BusPublisher *publisher =
            port == platformPort ? m_platformPublisher.get() : m_localPublisher.get();
        return publisher->publish(topic, payload, qos, retained);
    }
};

void ManagerTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    // Milliseconds, short enough that heartbeats, debug timeouts and replays happen within a
    // single case.
    m_timings.remoteStartDelay = 50;
    m_timings.heartbeatInterval = 300;
    m_timings.debugTimeout = 1500;
    m_timings.replayPause = 100;
    // Both publishers connect once for the whole run, so a broker that cannot be reached fails
    // here and not in every case.
    m_localPublisher.reset(new BusPublisher(localPort));
    m_platformPublisher.reset(new BusPublisher(platformPort));
    QVERIFY(m_localPublisher->isConnected());
    QVERIFY(m_platformPublisher->isConnected());
    // Observers take a while to connect; they serve every case and are cleared between.
    m_local.reset(new BusObserver(localPort));
    m_platform.reset(new BusObserver(platformPort));
    QVERIFY(m_local->isConnected());
    QVERIFY(m_platform->isConnected());
}

void ManagerTest::init()
{
    // Retained reports of an earlier case must not leak into this one.
    for (const char *topic : {"Local/DUID", "Local/KOSA/Status"})
        QVERIFY(publishOnBus(QLatin1String(topic), QByteArray(), 1, true, localPort));
    // An empty retained payload removes the broker's retained message. The short pause lets those
    // publications pass before the observers are cleared.
    QTest::qWait(50);
    m_local->clear();
    m_platform->clear();
}

void ManagerTest::cleanup()
{
    // Each case that needs a bridge calls startBridge, so a new Manager is built with the current
    // m_timings.
    m_manager.reset();
}

void ManagerTest::startBridge()
{
    BridgeSettings bridge;
    bridge.remoteHost = QStringLiteral("127.0.0.1");
    bridge.remotePort = platformPort;
    UpdaterSettings updater;
    // The updater's query interval is longer than any case runs, so the checks do not depend on
    // its queries.
    updater.serviceBase = QStringLiteral("http://127.0.0.1:9");
    updater.packageDirectory = QDir::currentPath();
    updater.queryInterval = 60000;
    m_manager.reset(new Manager(m_timings, bridge, updater));
    m_manager->start();
}

void ManagerTest::announceDevice(const QString &device)
{
    // Retained, so the bridge gets it whenever its local subscription is in place.
    const QByteArray report =
        QStringLiteral(R"({"upload":"DUID","duid":{"value":"%1"}})").arg(device).toUtf8();
    // For D1 the retained report is {"upload":"DUID","duid":{"value":"D1"}}.
    QVERIFY(publishOnBus(QStringLiteral("Local/DUID"), report, 1, true, localPort));
}

bool ManagerTest::platformSend(const QString &device, const char *channel,
                               const QByteArray &payload)
{
    // Commands go with QoS 1 and not retained, so only a bridge already subscribed receives one.
    // That is why cases probe with waitUntilListening before sending.
    return publishOnBus(topicFor(device, channel), payload, 1, false, platformPort);
}

bool ManagerTest::waitUntilListening(const QString &device)
{
    // True once the local observer holds a Local/Screenshot/Rx message whose payload equals the
    // probe exactly, within timeoutMs.
    const auto relayed = [this](const QByteArray &probe, int timeoutMs) {
        return m_local->waitFor(
            [&probe](const ObservedMessage &m) {
                return m.topic == QLatin1String("Local/Screenshot/Rx") && m.payload == probe;
            },
            timeoutMs);
    };
    // Probes embed the device id, e.g. "D1 listening" or "D1 last", so probes for one device never
    // match those of another.
    const auto probe = [&device](const char *name) {
        return QStringLiteral(R"({"command":"Screenshot","probe":"%1 %2"})")
            .arg(device, QLatin1String(name))
            .toUtf8();
    };
    bool listening = false;
    // At most 50 attempts of 200 ms each, about ten seconds, for the platform subscription to
    // appear. Each attempt sends another copy of the same probe.
    for (int attempt = 0; attempt < 50 && !listening; ++attempt) {
        platformSend(device, "Response", probe("listening"));
        listening = relayed(probe("listening"), 200);
    }
    // A probe relayed late may be one of several sent. Relays keep their order: once a last,
    // different one is through, none is left to come after the observers are cleared.
    if (!listening || !platformSend(device, "Response", probe("last")) ||
        !relayed(probe("last"), 5000))
        return false;
    // Both observers start empty for the case, with no probe or earlier message left to disturb
    // its counts.
    m_local->clear();
    m_platform->clear();
    return true;
}

bool ManagerTest::syncLocal()
{
    MqttThread *link = nullptr;
    // The link is picked by client id; if several children matched, the last one found would be
    // used.
    for (MqttThread *thread : m_manager->findChildren<MqttThread *>()) {
        if (thread->clientId() == QLatin1String("debugapp_local"))
            link = thread;
    }
    // Without the local link there is no signal to watch, so the sync reports failure.
    if (!link)
        return false;
    // The local link hands messages to the bridge in order of arrival, on this thread; the spy,
    // connected after the bridge, sees the marker once the bridge has handled it.
    QSignalSpy handed(link, &MqttThread::MqttToMainMsgSignal);
    // The third call publishes {"sync":3} on Local/Sync.
    const QByteArray marker = QStringLiteral(R"({"sync":%1})").arg(++m_syncNumber).toUtf8();
    if (!publishOnBus(QStringLiteral("Local/Sync"), marker, 1, false, localPort))
        return false;
    // Compares the second signal argument with the marker text; everything published locally
    // before the marker was handed over before it.
    return QTest::qWaitFor(
        [&] {
            for (const QList<QVariant> &arguments : qAsConst(handed)) {
                if (arguments.at(1).toString() == QString::fromUtf8(marker))
                    return true;
            }
            return false;
        },
        5000);
}

bool ManagerTest::openDebug(const QString &mode)
{
    const QByteArray command =
        QStringLiteral(R"({"command":"debug","debug":[{"object":"KOSA","debug":"%1"}]})")
            .arg(mode)
            .toUtf8();
    // Debug commands always target device D1 on the Response channel; mode goes unchanged into the
    // KOSA element, e.g. "start", "finish" or "continue".
    return platformSend(QStringLiteral("D1"), "Response", command);
}

QList<QByteArray> ManagerTest::replies() const
{
    // Payloads on the D1 Reply topic, in the order the platform observer received them.
    QList<QByteArray> payloads;
    for (const ObservedMessage &message : m_platform->messagesOn(topicFor("D1", "Reply")))
        payloads.append(message.payload);
    return payloads;
}

void ManagerTest::relaysPlatformCommandsByteForByte_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("localTopic");
    // Each fixture file with the local topic its command must appear on; Config has three source
    // files and Calibration two.
    const QList<QPair<QString, QString>> table{{"WriteThreshold.json", "Local/Threshold/Rx"},
                                               {"WriteCalibration.json", "Local/Calibration/Rx"},
                                               {"DeleteCalibration.json", "Local/Calibration/Rx"},
                                               {"CfgWorkset.json", "Local/Config/Rx"},
                                               {"CfgMoment.json", "Local/Config/Rx"},
                                               {"CfgGeneric.json", "Local/Config/Rx"},
                                               {"Screenshot.json", "Local/Screenshot/Rx"}};
    // Every file is sent on both platform channels: seven files give fourteen rows, named like
    // "WriteThreshold.json on Demand".
    for (const char *channel : {"Response", "Demand"}) {
        for (const auto &row : table)
            QTest::addRow("%s on %s", qPrintable(row.first), channel)
                << row.first << QString::fromLatin1(channel) << row.second;
    }
}

void ManagerTest::relaysPlatformCommandsByteForByte()
{
    QFETCH(QString, file);
    QFETCH(QString, channel);
    QFETCH(QString, localTopic);
    const QByteArray command = fixture(file);
    QVERIFY(!command.isEmpty());

    startBridge();
    announceDevice(QStringLiteral("D1"));
    QVERIFY(waitUntilListening(QStringLiteral("D1")));

    QVERIFY(platformSend(QStringLiteral("D1"), qPrintable(channel), command));
    QVERIFY(m_local->waitForTopic(localTopic));
    // The first message on the topic must equal the file byte for byte and be sent with QoS 1 and
    // not retained.
    const ObservedMessage relayed = m_local->messagesOn(localTopic).first();
    QCOMPARE(relayed.payload, command);
    QCOMPARE(relayed.qos, 1);
    QVERIFY(!relayed.retained);
}

void ManagerTest::storesAndAnswersCameraSettings()
{
    startBridge();
    announceDevice(QStringLiteral("D1"));
    QVERIFY(waitUntilListening(QStringLiteral("D1")));

    // Only H50 and topH are given; the reply and the stored file show the members not given as
    // zero.
    const QByteArray command =
        R"({"command":"CfgCamera","camera":[{"object":"camerahoist","H50":0.2,"topH":12}]})";
    QVERIFY(platformSend(QStringLiteral("D1"), "Response", command));
    QVERIFY(m_local->waitForTopic(QStringLiteral("Local/Camera")));
    QCOMPARE(m_local->messagesOn(QStringLiteral("Local/Camera")).first().payload, command);

    // The answer goes to the platform as a Camera upload on the Reply topic.
    QVERIFY(m_platform->waitForTopic(topicFor("D1", "Reply")));
    const QJsonObject reply = objectOf(replies().first());
    QCOMPARE(reply.value("upload").toString(), QStringLiteral("Camera"));
    const QJsonObject camera = reply.value("camera").toArray().first().toObject();
    QCOMPARE(camera.value("H50").toDouble(), 0.2);
    QCOMPARE(camera.value("H100").toDouble(), 0.0);
    QCOMPARE(camera.value("X").toDouble(), 0.0);
    QCOMPARE(camera.value("topH").toDouble(), 12.0);

    // Read directly from the ini file in the working directory, so the check covers what reached
    // the disk.
    QSettings stored(QStringLiteral("./user_config.ini"), QSettings::IniFormat);
    stored.beginGroup(QStringLiteral("autoFallowCalibration"));
    QCOMPARE(stored.value("H50").toDouble(), 0.2);
    QCOMPARE(stored.value("H300").toDouble(), 0.0);
    QCOMPARE(stored.value("topH").toDouble(), 12.0);
}

void ManagerTest::cameraControlIsFollowedByTheMaintenanceAlarm()
{
    startBridge();
    announceDevice(QStringLiteral("D1"));
    QVERIFY(waitUntilListening(QStringLiteral("D1")));

    const QByteArray start =
        R"({"command":"CtlCamera","camera":[{"object":"camerahoist","status":"start"}]})";
    QVERIFY(platformSend(QStringLiteral("D1"), "Demand", start));
    QVERIFY(m_local->waitForTopic(QStringLiteral("Local/Alarm")));
    // Only the control and alarm topics are kept, in arrival order, so other local traffic does
    // not count and the control message must come first.
    QList<ObservedMessage> seen;
    for (const ObservedMessage &message : m_local->messages()) {
        if (message.topic == QLatin1String("Local/Camera/Contrl") ||
            message.topic == QLatin1String("Local/Alarm"))
            seen.append(message);
    }
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).topic, QStringLiteral("Local/Camera/Contrl"));
    QCOMPARE(seen.at(0).payload, start);
    const QJsonObject alarm =
        objectOf(seen.at(1).payload).value("alarm").toArray().first().toObject();
    QCOMPARE(alarm.value("triggered").toBool(), true);
    QCOMPARE(alarm.value("level").toInt(), 14);
    QCOMPARE(alarm.value("detail").toString(), QStringLiteral("吊点摄像头远程中！"));

    // Cleared so the alarm raised by the stop command is the first one on Local/Alarm.
    m_local->clear();
    QVERIFY(platformSend(
        QStringLiteral("D1"), "Response",
        R"({"command":"CtlCamera","camera":[{"object":"camerahoist","status":"stop"}]})"));
    QVERIFY(m_local->waitForTopic(QStringLiteral("Local/Alarm")));
    QCOMPARE(objectOf(m_local->messagesOn("Local/Alarm").first().payload)
                 .value("alarm")
                 .toArray()
                 .first()
                 .toObject()
                 .value("triggered")
                 .toBool(),
             false);
}

void ManagerTest::debugStartReplaysTheCacheThenHeartbeatsUntilTimeout()
{
    startBridge();
    announceDevice(QStringLiteral("D1"));
    QVERIFY(waitUntilListening(QStringLiteral("D1")));

    // Six cached report kinds, each numbered so its copy in the replay can be told apart.
    const QList<QPair<QString, QByteArray>> reports{
        {"Local/Config/Workset", R"({"upload":"Workset","n":1})"},
        {"Local/Config/Moment", R"({"upload":"Moment","n":2})"},
        {"Local/Config/Generic", R"({"upload":"Generic","n":3})"},
        {"Local/Calibration", R"({"upload":"Calibration","n":4})"},
        {"Local/Threshold", R"({"upload":"Threshold","n":5})"},
        {"Local/IdentityInfo", R"({"upload":"reginfo","n":6})"}};
    for (const auto &report : reports)
        QVERIFY(publishOnBus(report.first, report.second, 1, false, localPort));
    // Not copied before debug mode opens; the reports have been taken in before it does.
    QVERIFY(publishOnBus(
        QStringLiteral("Local/KOSA/Tx"),
        R"({"version":"0.1.0","timestamp":"1","upload":"status","status":[{"object":"KOSA", "status":"online"}]})",
        1, false, localPort));
    // Ensures the bridge has taken in all seven messages before debug opens, so the replay has
    // them to send.
    QVERIFY(syncLocal());
    // No reply may appear in the meantime, because debug mode is not open yet.
    QTest::qWait(200);
    QVERIFY(replies().isEmpty());

    QVERIFY(openDebug(QStringLiteral("start")));
    // Eight replies: the six caches, the camera values and the first heartbeat.
    QVERIFY(m_platform->waitForCount(topicFor("D1", "Reply"), 8, 5000));
    const QList<QByteArray> first = replies();
    // The replay order is not the publication order: Threshold comes third, before Generic and
    // Calibration.
    QCOMPARE(first.at(0), reports.at(0).second); // Workset
    QCOMPARE(first.at(1), reports.at(1).second); // Moment
    QCOMPARE(first.at(2), reports.at(4).second); // Threshold
    QCOMPARE(first.at(3), reports.at(2).second); // Generic
    QCOMPARE(first.at(4), reports.at(3).second); // Calibration
    QCOMPARE(first.at(5), reports.at(5).second); // IdentityInfo
    QCOMPARE(objectOf(first.at(6)).value("upload").toString(), QStringLiteral("Camera"));
    const QJsonObject heartbeat = objectOf(first.at(7));
    // The heartbeat carries the screen status taken from the Local/KOSA/Tx report sent before
    // debug opened.
    QCOMPARE(heartbeat.value("upload").toString(), QStringLiteral("Status"));
    QCOMPARE(heartbeat.value("status").toArray().first().toObject().value("status").toString(),
             QStringLiteral("online"));

    // While open: local traffic is copied, the identity never is, heartbeats repeat.
    QVERIFY(publishOnBus(QStringLiteral("Local/IdentityInfo"), "identity", 1, false, localPort));
    QVERIFY(publishOnBus(QStringLiteral("Local/DUID"), R"({"duid":{"value":"D1"}})", 1, false,
                         localPort));
    QVERIFY(publishOnBus(QStringLiteral("Local/Alarm"), "copied-alarm", 1, false, localPort));
    QVERIFY(m_platform->waitFor([](const ObservedMessage &m) {
        return m.topic.endsWith(QLatin1String("/Reply")) && m.payload == "copied-alarm";
    }));
    // Two replies beyond the first eight give the heartbeat time to repeat before the identity and
    // device-id checks.
    QVERIFY(m_platform->waitForCount(topicFor("D1", "Reply"), 10, 5000));
    QVERIFY(!replies().contains("identity"));
    QVERIFY(!replies().contains(R"({"duid":{"value":"D1"}})"));

    // After the timeout nothing more is copied, but the heartbeat goes on.
    QTRY_VERIFY_WITH_TIMEOUT(!m_manager->debugFlags().open(), m_timings.debugTimeout + 5000);
    m_platform->clear();
    QVERIFY(publishOnBus(QStringLiteral("Local/Alarm"), "late-alarm", 1, false, localPort));
    // Two replies after the late alarm, both heartbeats. At a 300 ms interval they come well
    // inside five seconds, and a copied alarm would fail the loop.
    QVERIFY(m_platform->waitForCount(topicFor("D1", "Reply"), 2, 5000));
    for (const QByteArray &payload : replies())
        QCOMPARE(objectOf(payload).value("upload").toString(), QStringLiteral("Status"));
}

void ManagerTest::debugFinishStopsCopyingAndHeartbeat()
{
    startBridge();
    announceDevice(QStringLiteral("D1"));
    QVERIFY(waitUntilListening(QStringLiteral("D1")));

    QVERIFY(openDebug(QStringLiteral("start")));
    QVERIFY(m_platform->waitForCount(topicFor("D1", "Reply"), 8, 5000));
    // finish must close debug mode without waiting for the timeout.
    QVERIFY(openDebug(QStringLiteral("finish")));
    QTRY_VERIFY(!m_manager->debugFlags().open());
    // A heartbeat sent before the finish may still be on its way. Replies keep their order, and
    // a camera setting that sets nothing is answered after it.
    m_platform->clear();
    // An empty camera array sets nothing but is still answered, and that answer follows any
    // heartbeat sent before the finish.
    QVERIFY(
        platformSend(QStringLiteral("D1"), "Response", R"({"command":"CfgCamera","camera":[]})"));
    QVERIFY(m_platform->waitFor([](const ObservedMessage &m) {
        return m.topic.endsWith(QLatin1String("/Reply")) &&
               objectOf(m.payload).value("upload").toString() == QLatin1String("Camera");
    }));
    m_platform->clear();

    QVERIFY(publishOnBus(QStringLiteral("Local/Alarm"), "after-finish", 1, false, localPort));
    // Three heartbeat intervals, 900 ms, in which neither a heartbeat nor a copy of the alarm may
    // arrive.
    QTest::qWait(3 * m_timings.heartbeatInterval);
    QVERIFY2(replies().isEmpty(), replies().value(0).constData());
}

void ManagerTest::copiesOneLiveDataMessageInTen()
{
    startBridge();
    announceDevice(QStringLiteral("D1"));
    QVERIFY(waitUntilListening(QStringLiteral("D1")));
    // continue sets the resume flag, and the data below is only published once it is set.
    QVERIFY(openDebug(QStringLiteral("continue")));
    QTRY_VERIFY(m_manager->debugFlags().resume);

    // Twenty-five messages: the tenth and twentieth are copied, the other twenty-three are not.
    for (int i = 1; i <= 25; ++i)
        QVERIFY(
            publishOnBus(QStringLiteral("Local/Data"), QByteArray::number(i), 1, false, localPort));
    // The alarm is copied like other local traffic and, sent after the data, shows that the data
    // has been handled.
    QVERIFY(publishOnBus(QStringLiteral("Local/Alarm"), "end", 1, false, localPort));
    QVERIFY(m_platform->waitFor([](const ObservedMessage &m) {
        return m.topic.endsWith(QLatin1String("/Reply")) && m.payload == "end";
    }));
    // The list must hold exactly these three replies, in this order.
    QCOMPARE(replies(), (QList<QByteArray>{"10", "20", "end"}));
}

void ManagerTest::heartbeatPresentsTheScreenStatusLastAnnounced()
{
    startBridge();
    announceDevice(QStringLiteral("D1"));
    QVERIFY(waitUntilListening(QStringLiteral("D1")));
    // Status of the last heartbeat among the replies, or an empty string if none has arrived yet.
    const auto lastHeartbeatStatus = [this] {
        QString status;
        for (const QByteArray &payload : replies()) {
            const QJsonObject object = objectOf(payload);
            if (object.value("upload").toString() == QLatin1String("Status"))
                status =
                    object.value("status").toArray().first().toObject().value("status").toString();
        }
        return status;
    };

    // Nothing announced yet: the screen is not presented as online.
    QVERIFY(openDebug(QStringLiteral("start")));
    QVERIFY(m_platform->waitForCount(topicFor("D1", "Reply"), 8, 5000));
    // init removed any retained screen status, so with no announcement the first heartbeat shows
    // offline.
    QCOMPARE(lastHeartbeatStatus(), QStringLiteral("offline"));

    QVERIFY(publishOnBus(
        QStringLiteral("Local/KOSA/Tx"),
        R"({"version":"0.1.0","timestamp":"5","upload":"status","status":[{"object":"KOSA", "status":"online"}]})",
        1, false, localPort));
    // A later heartbeat must take up the online report within five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(lastHeartbeatStatus(), QStringLiteral("online"), 5000);

    // The screen's last will.
    QVERIFY(publishOnBus(
        QStringLiteral("Local/KOSA/Status"),
        R"({"version":"0.1.0","timestamp":"0","upload":"status","status":[{"object":"KOSA", "status":"offline"}]})",
        1, false, localPort));
    // A status on Local/KOSA/Status replaces the online report announced before.
    QTRY_COMPARE_WITH_TIMEOUT(lastHeartbeatStatus(), QStringLiteral("offline"), 5000);
}

void ManagerTest::platformLinkWaitsForTheDeviceId()
{
    startBridge();
    // Waits 350 ms, past the remote start delay, so a platform link would already exist if it did
    // not wait for the id.
    QTest::qWait(m_timings.remoteStartDelay + 300);
    QVERIFY(!m_manager->remoteThread());

    announceDevice(QStringLiteral("D9"));
    QTRY_VERIFY(m_manager->remoteThread());
    // The platform client id is the device id followed by "/debugapp_remote".
    QCOMPARE(m_manager->remoteThread()->clientId(), QStringLiteral("D9/debugapp_remote"));
    QVERIFY(waitUntilListening(QStringLiteral("D9")));
}

void ManagerTest::newDeviceIdIsListenedToAtOnce()
{
    startBridge();
    announceDevice(QStringLiteral("D1"));
    QVERIFY(waitUntilListening(QStringLiteral("D1")));

    announceDevice(QStringLiteral("D2"));
    // The reply topic switches to D2 without restarting the bridge.
    QTRY_COMPARE(m_manager->topics().reply, topicFor("D2", "Reply"));
    QVERIFY(waitUntilListening(QStringLiteral("D2")));

    // An empty id keeps the topics.
    announceDevice(QString());
    // 200 ms for the empty report to be handled before the topics are compared.
    QTest::qWait(200);
    QCOMPARE(m_manager->topics().reply, topicFor("D2", "Reply"));

    // The old id's commands are not ours any more.
    QVERIFY(platformSend(QStringLiteral("D1"), "Response", fixture("Screenshot.json")));
    QVERIFY(platformSend(QStringLiteral("D2"), "Demand", R"({"command":"Screenshot","n":2})"));
    expectOnlyScreenshotRelayed(R"({"command":"Screenshot","n":2})");
}

void ManagerTest::expectOnlyScreenshotRelayed(const QByteArray &payload)
{
    // After the first relay, 200 ms more lets any second one arrive before counting.
    QVERIFY(m_local->waitForTopic(QStringLiteral("Local/Screenshot/Rx")));
    QTest::qWait(200);
    const auto relayed = m_local->messagesOn(QStringLiteral("Local/Screenshot/Rx"));
    QCOMPARE(relayed.size(), 1);
    QCOMPARE(relayed.first().payload, payload);
}

void ManagerTest::ignoresMalformedPlatformCommands()
{
    startBridge();
    announceDevice(QStringLiteral("D1"));
    QVERIFY(waitUntilListening(QStringLiteral("D1")));

    // Seven payloads: not JSON, a JSON array, an unknown command, a debug member that is not an
    // array, camera members given as an object or a string, and 1 MiB of opening braces.
    for (const QByteArray &payload :
         {QByteArray("not json"), QByteArray(R"([{"command":"Screenshot"}])"),
          QByteArray(R"({"command":"Reboot"})"),
          QByteArray(R"({"command":"debug","debug":"start"})"),
          QByteArray(R"({"command":"CfgCamera","camera":{"object":"camerahoist","H50":9}})"),
          QByteArray(R"({"command":"CtlCamera","camera":"start"})"), QByteArray(1 << 20, '{')})
        QVERIFY(platformSend(QStringLiteral("D1"), "Response", payload));
    // A valid command last: relays keep their order, so once it is seen every payload before it
    // has been handled.
    QVERIFY(publishOnBus(topicFor("D1", "Response"), R"({"command":"Screenshot","n":"last"})", 1,
                         false, platformPort));
    QVERIFY(m_local->waitFor([](const ObservedMessage &m) {
        return m.topic == QLatin1String("Local/Screenshot/Rx") &&
               m.payload == R"({"command":"Screenshot","n":"last"})";
    }));
    // Members that are no arrays change nothing but are still relayed.
    QVERIFY(!m_manager->debugFlags().open());
    // The H50 of 9 given in object form must not be taken in.
    QCOMPARE(m_manager->cameraValues().h50, 0.0);
    // The CfgCamera and CtlCamera payloads each reach their topic once; neither raises an alarm
    // nor gets a reply.
    QCOMPARE(m_local->messagesOn(QStringLiteral("Local/Camera")).size(), 1);
    QCOMPARE(m_local->messagesOn(QStringLiteral("Local/Camera/Contrl")).size(), 1);
    QVERIFY(m_local->messagesOn(QStringLiteral("Local/Alarm")).isEmpty());
    QVERIFY(replies().isEmpty());
}

void ManagerTest::replaysOncePerCommandWhileRelayingGoesOn()
{
    const ManagerTimings saved = m_timings;
    // The guard restores the shared timings whenever the case ends, failed or not, so later cases
    // keep the short values.
    auto restore = qScopeGuard([this, saved] { m_timings = saved; });
    m_timings.replayPause = 1000; // the replay takes seven seconds
    // A 60-second debug timeout keeps debug mode open for the whole check.
    m_timings.debugTimeout = 60000;
    startBridge();
    announceDevice(QStringLiteral("D1"));
    QVERIFY(waitUntilListening(QStringLiteral("D1")));

    // Five elements that each ask for a replay, then a command to relay.
    QJsonArray elements;
    for (int i = 0; i < 5; ++i)
        elements.append(QJsonObject{{"object", "KOSA"}, {"debug", "start"}});
    // Five identical start elements in one command, serialized as an indented JSON document.
    const QByteArray debug =
        QJsonDocument(QJsonObject{{"command", "debug"}, {"debug", elements}}).toJson();
    QVERIFY(platformSend(QStringLiteral("D1"), "Response", debug));
    // The screenshot must be relayed within four seconds, well before the seven-second replay
    // ends.
    QVERIFY(platformSend(QStringLiteral("D1"), "Response", R"({"command":"Screenshot","n":1})"));
    QVERIFY(m_local->waitFor(
        [](const ObservedMessage &m) {
            return m.topic == QLatin1String("Local/Screenshot/Rx") &&
                   m.payload == R"({"command":"Screenshot","n":1})";
        },
        4000));
    // Each reply is reduced to its upload kind. Empty payloads count as caches, since nothing was
    // reported on the local bus yet.
    const auto uploads = [this] {
        QStringList kinds;
        for (const QByteArray &payload : replies())
            kinds << (payload.isEmpty() ? QStringLiteral("cache")
                                        : objectOf(payload).value("upload").toString());
        return kinds;
    };
    // The camera values come near the end of the replay, so they must not have been sent yet.
    QVERIFY(!uploads().contains(QStringLiteral("Camera")));

    // One replay: the six caches (empty yet), the camera values, then the first heartbeat.
    QTRY_VERIFY_WITH_TIMEOUT(uploads().contains(QStringLiteral("Status")), 20000);
    QTest::qWait(2500); // a second replay would be under way by now
    QStringList kinds = uploads();
    kinds.removeAll(QStringLiteral("Status"));
    // One set of six caches and one Camera value; a second replay would add more.
    QCOMPARE(kinds, (QStringList{"cache", "cache", "cache", "cache", "cache", "cache", "Camera"}));
    // The first heartbeat comes right after the replay, at index 7.
    QCOMPARE(uploads().indexOf(QStringLiteral("Status")), 7);
}

void ManagerTest::refusesDeviceIdsThatWouldWidenItsSubscriptions()
{
    // "+" would subscribe every device's command topics on the platform broker.
    startBridge();
    // A wildcard id must start no platform link and set no topics.
    announceDevice(QStringLiteral("+"));
    QTest::qWait(m_timings.remoteStartDelay + 300);
    QVERIFY(!m_manager->remoteThread());
    QVERIFY(m_manager->topics().isEmpty());

    announceDevice(QStringLiteral("D1"));
    QVERIFY(waitUntilListening(QStringLiteral("D1")));
    // Three more ids, each containing a wildcard or a topic level separator, must leave D1 in
    // place.
    for (const QString &id : {QStringLiteral("#"), QStringLiteral("D/7"), QStringLiteral("D+")})
        announceDevice(id);
    QTest::qWait(200);
    QCOMPARE(m_manager->duid(), QStringLiteral("D1"));
    QCOMPARE(m_manager->topics().reply, topicFor("D1", "Reply"));

    // Commands for D7 must not be relayed, and D1's must be relayed once.
    QVERIFY(platformSend(QStringLiteral("D7"), "Response", R"({"command":"Screenshot","n":7})"));
    QVERIFY(platformSend(QStringLiteral("D1"), "Response", R"({"command":"Screenshot","n":1})"));
    expectOnlyScreenshotRelayed(R"({"command":"Screenshot","n":1})");
}

CRANE_TEST_GUILESS_MAIN(ManagerTest)
#include "tst_manager.moc"
