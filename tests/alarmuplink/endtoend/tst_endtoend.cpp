// The alarmuplink program as it runs on the board: live data on the local bus in, alarm
// reports on the platform broker out, also across a stop of the platform broker.

#include <busobserver.h>
#include <networkisolation.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <mqtt/async_client.h>
#include <testmain.h>

#include <cstdio>

namespace {

const QByteArray identity = R"({"version":"0.1.0","timestamp":1,"upload":"reginfo","reginfo":{
    "type":{"id":96,"label":"塔机"},
    "company":{"id":"C01","label":"建工","department":{"id":"D02","label":"一分",
        "project":{"id":"P03","label":"项目"}}},
    "vendor":{"id":"V04","label":"厂"},"owner":{"id":"O05","label":"主"}}})";
const QByteArray deviceId = R"({"duid":{"value":"TC0042"}})";
const QString alarmTopic = QStringLiteral("F/96/0/C01/D02/P03/V04/O05/0/TC0042/Alarm_V2");

const QByteArray rules =
    R"([{"name":"wind","detail":"风速报警","level":21,"value":10,"outtime":3,"compare":2},
        {"name":"travel","detail":"向外减速","level":11,"value":40,"outtime":3,"compare":2}])";

QByteArray liveData(double wind, double travel)
{
    return QStringLiteral(R"({"version":"0.1.0","timestamp":%1,"upload":"data",
        "generic":{"wind":%2},"tower":[{"rotation":90,"gantry":[{"travel":%3,"momentratio":0.5,
        "hoist":[{"height":20,"weight":1.2}]}]}]})")
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(wind)
        .arg(travel)
        .toUtf8();
}

// "detail+" for a raise, "detail-" for a clear.
QString describeReport(const QByteArray &payload)
{
    const QJsonObject report = QJsonDocument::fromJson(payload).object();
    const QJsonObject element = report.value(QLatin1String("alarm")).toArray().at(0).toObject();
    return element.value(QLatin1String("detail")).toString() +
           (element.value(QLatin1String("triggered")).toBool() ? QLatin1Char('+')
                                                               : QLatin1Char('-'));
}

// A platform broker of the test's own on 127.0.0.2:22222, so it can be stopped while the
// local bus stays up. It keeps sessions across a restart, like a real platform broker: it saves
// them in the test's directory at its stop and reads them back at its start. It runs as root,
// as the suite's other brokers do; dropped to its own user it could not write there and would
// keep nothing.
class PlatformBroker
{
public:
    explicit PlatformBroker(const QString &directory)
        : m_directory(directory)
    {
        QFile::remove(stateFile());
        QFile conf(m_directory + QStringLiteral("/platform.conf"));
        if (conf.open(QIODevice::WriteOnly)) {
            // The debug lines tell what the broker has read from each client.
            conf.write(QStringLiteral("per_listener_settings false\nallow_anonymous true\n"
                                      "user root\npersistence true\npersistence_location %1/\n"
                                      "log_dest stderr\nlog_type error\nlog_type debug\n"
                                      "listener 22222 127.0.0.2\n")
                           .arg(m_directory)
                           .toUtf8());
        }
    }

    ~PlatformBroker() { stop(); }

    // Where it saves the sessions.
    QString stateFile() const { return m_directory + QStringLiteral("/mosquitto.db"); }

    bool start()
    {
        m_log.clear();
        m_process.start(QStringLiteral("mosquitto"),
                        {QStringLiteral("-c"), m_directory + QStringLiteral("/platform.conf")});
        if (!m_process.waitForStarted(5000))
            return false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.2"), 22222);
            if (probe.waitForConnected(100))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    // Whether it saved is told by its state file: it ends with 0 also when the save failed.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
        readLog();
    }

    // Waits until the broker has logged a line holding `text` since it last started.
    bool waitForLog(const QByteArray &text, int timeoutMs)
    {
        return QTest::qWaitFor([&] { return readLog().contains(text); }, timeoutMs);
    }

private:
    // What the broker logged since it last started; passed on to the test's output.
    QByteArray readLog()
    {
        const QByteArray more = m_process.readAllStandardError();
        std::fwrite(more.constData(), 1, size_t(more.size()), stderr);
        m_log += more;
        return m_log;
    }

    QString m_directory;
    QProcess m_process;
    QByteArray m_log;
};

// An observer with a lasting session: what the platform receives while the observer is cut
// off by a broker stop is kept for it and delivered when it connects again.
class LastingObserver : public virtual mqtt::callback
{
public:
    LastingObserver()
        : m_client("tcp://127.0.0.2:22222", "alarm-observer")
    {
        m_client.set_callback(*this);
    }

    ~LastingObserver() override
    {
        try {
            if (m_client.is_connected())
                m_client.disconnect(0)->wait_for(std::chrono::milliseconds(500));
        } catch (const mqtt::exception &) {
        }
    }

    bool connect()
    {
        try {
            mqtt::connect_options options;
            options.set_clean_session(false);
            options.set_mqtt_version(MQTTVERSION_3_1_1);
            if (!m_client.connect(options)->wait_for(std::chrono::seconds(5)))
                return false;
            return m_client.subscribe("F/#", 1)->wait_for(std::chrono::seconds(5));
        } catch (const mqtt::exception &error) {
            qWarning("observer cannot connect: %s", error.what());
            return false;
        }
    }

    QList<TestSupport::ObservedMessage> messages() const
    {
        QMutexLocker locker(&m_mutex);
        return m_messages;
    }

    bool waitForCount(int count, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (messages().size() >= count)
                return true;
            QTest::qWait(20);
        }
        return false;
    }

private:
    void message_arrived(mqtt::const_message_ptr message) override
    {
        TestSupport::ObservedMessage observed;
        observed.topic = QString::fromStdString(message->get_topic());
        const auto &payload = message->get_payload_ref();
        observed.payload = QByteArray(payload.data(), int(payload.size()));
        observed.qos = message->get_qos();
        observed.retained = message->is_retained();
        QMutexLocker locker(&m_mutex);
        m_messages.append(observed);
    }

    mqtt::async_client m_client;
    mutable QMutex m_mutex;
    QList<TestSupport::ObservedMessage> m_messages;
};

} // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_workDir{QDir::currentPath() + QStringLiteral("/uplink-XXXXXX")};
    QProcess m_program;
    QByteArray m_programLog;

    bool startProgram(const QString &platformHost)
    {
        QFile file(m_workDir.filePath(QStringLiteral("AlarmInsstruction.txt")));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(rules);
        file.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CRANE_ALARM_TICK_MS"), QStringLiteral("50"));
        environment.insert(QStringLiteral("CRANE_PLATFORM_HOST"), platformHost);
        m_program.setProcessEnvironment(environment);
        m_program.setWorkingDirectory(m_workDir.path());
        // The log is read here (and passed on to the test's output), the rest forwarded.
        m_program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        m_programLog.clear();
        m_program.start(QStringLiteral(ALARMUPLINK_PROGRAM), QStringList());
        return m_program.waitForStarted(5000);
    }

    // Waits until the program has made `count` alarm reports since it started, whether the
    // platform took them or not: it logs each one as it makes it.
    bool waitForReportsMade(int count)
    {
        return QTest::qWaitFor(
            [&] {
                const QByteArray more = m_program.readAllStandardError();
                std::fwrite(more.constData(), 1, size_t(more.size()), stderr);
                m_programLog += more;
                return m_programLog.count("alarm report on") >= count;
            },
            10000);
    }

private slots:
    void initTestCase()
    {
        REQUIRE_ISOLATED_NETWORK();
        QVERIFY(m_workDir.isValid());
        // What the keeper of settings leaves on the bus for late subscribers.
        QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/IdentityInfo"), identity, 1, true));
        QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/DUID"), deviceId, 1, true));
    }

    void cleanup()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
        const QByteArray rest = m_program.readAllStandardError();
        std::fwrite(rest.constData(), 1, size_t(rest.size()), stderr);
        QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Data"), QByteArray(), 1, true));
    }

    void raisedAndClearedAlarmsArriveInOrderOnTheDeviceTopic()
    {
        TestSupport::BusObserver platform(22222, {QStringLiteral("#")});
        QVERIFY(platform.isConnected());
        QVERIFY(
            TestSupport::publishOnBus(QStringLiteral("Local/Data"), liveData(12.5, 41), 1, true));
        QVERIFY(startProgram(QStringLiteral("127.0.0.1")));

        QVERIFY(platform.waitForCount(alarmTopic, 2, 10000));
        QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Data"), liveData(3, 41), 1, true));
        QVERIFY(platform.waitForCount(alarmTopic, 3, 10000));
        QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Data"), liveData(3, 10), 1, true));
        QVERIFY(platform.waitForCount(alarmTopic, 4, 10000));

        QStringList order;
        const QList<TestSupport::ObservedMessage> reports = platform.messagesOn(alarmTopic);
        for (const TestSupport::ObservedMessage &report : reports) {
            order << describeReport(report.payload);
            QCOMPARE(report.qos, 1);
            QVERIFY(!report.retained);
        }
        QCOMPARE(order,
                 (QStringList{QStringLiteral("风速报警10.00+"), QStringLiteral("向外减速40.00+"),
                              QStringLiteral("风速报警10.00-"), QStringLiteral("向外减速40.00-")}));

        const QJsonObject first = QJsonDocument::fromJson(reports.first().payload).object();
        QCOMPARE(first.value(QLatin1String("upload")).toString(), QStringLiteral("alarm"));
        QCOMPARE(first.value(QLatin1String("version")).toString(), QStringLiteral("0.1.0"));
        const QJsonObject element = first.value(QLatin1String("alarm")).toArray().at(0).toObject();
        QCOMPARE(element.value(QLatin1String("kind")).toString(), QStringLiteral("threshold"));
        QCOMPARE(element.value(QLatin1String("level")).toInt(), 21);
        QCOMPARE(element.value(QLatin1String("value")).toDouble(), 10.0);

        // Nothing anywhere else on the platform, above all not on a bare "/Alarm_V2".
        for (const TestSupport::ObservedMessage &message : platform.messages())
            QVERIFY2(!message.topic.endsWith(QLatin1String("Alarm_V2")) ||
                         message.topic == alarmTopic,
                     qPrintable(message.topic));
    }

    void reportsMadeWhileThePlatformBrokerIsStoppedArriveAfterItIsBack()
    {
        PlatformBroker broker(m_workDir.path());
        QVERIFY(broker.start());
        LastingObserver observer;
        QVERIFY(observer.connect());

        QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Data"), liveData(15, 10), 1, true));
        QVERIFY(startProgram(QStringLiteral("127.0.0.2")));
        QVERIFY(observer.waitForCount(1, 10000)); // the wind alarm: the link is up
        // The broker has read the observer's acknowledgement, so it keeps no copy of the report
        // as still on its way to the observer, to be sent again after the restart.
        QVERIFY(broker.waitForLog("Received PUBACK from alarm-observer", 10000));

        broker.stop();
        // The observer's session, its subscription with it, outlasts the stop: whichever of the
        // program and the observer comes back first, the reports wait for the observer.
        QVERIFY2(QFile::exists(broker.stateFile()), "the platform broker saved no sessions");
        // Cleared and raised during the stop, in one tick (wind before travel), then cleared;
        // the program has made its reports of one message before the next one comes.
        QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Data"), liveData(1, 45), 1, true));
        QVERIFY(waitForReportsMade(3));
        QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Data"), liveData(1, 10), 1, true));
        QVERIFY(waitForReportsMade(4));
        QCOMPARE(observer.messages().size(), 1);

        QVERIFY(broker.start());
        QVERIFY(observer.connect());
        QVERIFY(observer.waitForCount(4, 15000));
        QTest::qWait(300); // and nothing twice

        QStringList order;
        for (const TestSupport::ObservedMessage &report : observer.messages()) {
            QCOMPARE(report.topic, alarmTopic);
            order << describeReport(report.payload);
        }
        QCOMPARE(order,
                 (QStringList{QStringLiteral("风速报警10.00+"), QStringLiteral("风速报警10.00-"),
                              QStringLiteral("向外减速40.00+"), QStringLiteral("向外减速40.00-")}));
    }
};

CRANE_TEST_GUILESS_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
