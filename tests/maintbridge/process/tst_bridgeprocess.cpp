/*
 * Runs the built bridge program under QProcess and checks it from outside, using a broker on port
 * 1883 and a platform broker on port 22222. initTestCase writes the settings file, publishes the
 * retained device id, starts the supervisor and waits for its start banner. The slots run in
 * declaration order and depend on one another: the crash test needs the running worker, and the
 * stop test counts the banners the crash left. Merged output collects in m_output, which
 * waitForOutput polls. workerPid finds the worker as the supervisor's child through /proc.
 */
#include <busobserver.h>
#include <networkisolation.h>
#include <processstate.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <testmain.h>

// The real program under its supervisor: start-up, log file, relaying through the real
// broker, a new worker after a crash, and a stop that ends the worker too.
class BridgeProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void relaysACommandFromThePlatform();
    void supervisorForksANewWorkerAfterACrash();
    void stoppingTheSupervisorEndsItsWorker();

private:
    pid_t workerPid() const;
    bool waitForOutput(const QByteArray &text, int count, int timeoutMs);

    QProcess m_supervisor;
    QByteArray m_output;
    QString m_folder;
};

void BridgeProcessTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    // This folder is both the working directory and CRANE_UPDATE_PACKAGE_DIR. The log file
    // vorndebugapp_log.txt is later read from it.
    m_folder = QDir::current().filePath(QStringLiteral("bridge"));
    QVERIFY(QDir().mkpath(m_folder));
    QFile settings(QDir(m_folder).filePath(QStringLiteral("user_config.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // Points the bridge's platform connection at the broker on port 22222, the port
    // relaysACommandFromThePlatform publishes to.
    settings.write("[server]\nip=127.0.0.1\nport=22222\n");
    settings.close();

    // Announced before the bridge runs: it reads the retained id as it subscribes.
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/DUID"), R"({"duid":{"value":"P1"}})", 1,
                                      true, 1883));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CRANE_UPDATE_PACKAGE_DIR"), m_folder);
    m_supervisor.setProcessEnvironment(environment);
    m_supervisor.setWorkingDirectory(m_folder);
    m_supervisor.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_supervisor, &QProcess::readyRead, this,
            [this] { m_output += m_supervisor.readAll(); });
    m_supervisor.start(QStringLiteral(MAINTBRIDGE_PROGRAM), QStringList());
    QVERIFY(m_supervisor.waitForStarted());
    // Waits up to 10 s for the first start banner and shows the output so far on failure.
    QVERIFY2(waitForOutput("-------debug app start----------------", 1, 10000),
             m_output.constData());
}

void BridgeProcessTest::cleanupTestCase()
{
    // The supervisor first, so that it does not fork again, then its worker.
    const pid_t worker = workerPid();
    if (m_supervisor.state() != QProcess::NotRunning) {
        m_supervisor.kill();
        m_supervisor.waitForFinished(5000);
    }
    // Zero means no child was found. kill with pid 0 would signal the whole process group, which
    // is why zero is excluded.
    if (worker > 0)
        ::kill(worker, SIGKILL);
}

pid_t BridgeProcessTest::workerPid() const
{
    const qint64 supervisor = m_supervisor.processId();
    // The file lists child pids separated by spaces. The main thread's task id equals the process
    // id, so the same number fills both places.
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(supervisor));
    if (supervisor <= 0 || !children.open(QIODevice::ReadOnly))
        return 0;
    // Takes the first listed child. An empty or unreadable file gives 0, which callers treat as no
    // worker.
    return pid_t(children.readAll().trimmed().split(' ').value(0).toLongLong());
}

bool BridgeProcessTest::waitForOutput(const QByteArray &text, int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // qWait keeps processing events, so the readyRead handler goes on filling m_output while this
    // polls every 20 ms. count counts occurrences, not lines.
    while (m_output.count(text) < count && timer.elapsed() < timeoutMs)
        QTest::qWait(20);
    return m_output.count(text) >= count;
}

void BridgeProcessTest::relaysACommandFromThePlatform()
{
    TestSupport::BusObserver local(1883, {QStringLiteral("Local/Screenshot/Rx")});
    const QByteArray command = R"({"version":"0.1.0","command":"Screenshot"})";
    bool relayed = false;
    for (int attempt = 0; attempt < 40 && !relayed; ++attempt) {
        // Publishes without retain, so a message sent before the bridge has subscribed is lost.
        // The loop resends every 500 ms for up to 40 tries, about 20 s.
        TestSupport::publishOnBus(QStringLiteral("F/0/VornDebugAPP/0/0/0/0/0/0/P1/Response"),
                                  command, 1, false, 22222);
        relayed = local.waitForTopic(QStringLiteral("Local/Screenshot/Rx"), 500);
    }
    QVERIFY2(relayed, m_output.right(2000).constData());
    // The relayed payload must match the published command byte for byte.
    QCOMPARE(local.messagesOn(QStringLiteral("Local/Screenshot/Rx")).first().payload, command);

    QFile log(QDir(m_folder).filePath(QStringLiteral("vorndebugapp_log.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    QVERIFY(lines.contains(": Debug: -------debug app start----------------"));
    QVERIFY(lines.contains("platform command Screenshot to Local/Screenshot/Rx"));
    // The payload itself stays out of the log.
    QVERIFY(!lines.contains(command));
}

void BridgeProcessTest::supervisorForksANewWorkerAfterACrash()
{
    const pid_t first = workerPid();
    QVERIFY(first > 0);
    // SIGKILL cannot be caught, so the worker dies as in a crash. The supervisor must report it
    // and start a new worker, whose banner is the second.
    QCOMPARE(::kill(first, SIGKILL), 0);
    QVERIFY2(waitForOutput("debugg app tarn_main terminated abnormally , reboot now...", 1, 10000),
             m_output.constData());
    QVERIFY(waitForOutput("-------debug app start----------------", 2, 10000));
    // QTRY_VERIFY retries until a child with a pid other than the killed one appears.
    QTRY_VERIFY(workerPid() > 0 && workerPid() != first);
    QCOMPARE(m_supervisor.state(), QProcess::Running);
}

// As a service manager stops it: a worker left behind would share the bus client ids with the
// next start's worker.
void BridgeProcessTest::stoppingTheSupervisorEndsItsWorker()
{
    const pid_t worker = workerPid();
    QVERIFY(worker > 0);
    // Only the supervisor is signalled; ending the worker is left to the supervisor.
    QCOMPARE(::kill(pid_t(m_supervisor.processId()), SIGTERM), 0);
    QVERIFY(m_supervisor.waitForFinished(10000));
    // QProcess reports death by a signal as CrashExit with the signal number as exit code. The
    // test therefore expects the supervisor to die of SIGTERM rather than exit normally.
    QCOMPARE(m_supervisor.exitStatus(), QProcess::CrashExit);
    QCOMPARE(m_supervisor.exitCode(), SIGTERM);
    const bool gone = TestSupport::processEnded(worker);
    // A surviving worker is killed anyway so it does not linger, and the check below then fails.
    if (!gone)
        ::kill(worker, SIGKILL);
    QVERIFY(gone);
    // These counts carry over from the crash test: one abnormal termination and two starts.
    // Stopping must neither report a crash nor start a third worker.
    QCOMPARE(m_output.count("debugg app tarn_main terminated abnormally , reboot now..."), 1);
    QCOMPARE(m_output.count("-------debug app start----------------"), 2);
}

CRANE_TEST_GUILESS_MAIN(BridgeProcessTest)
#include "tst_bridgeprocess.moc"
