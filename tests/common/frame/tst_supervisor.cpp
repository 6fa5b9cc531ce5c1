#include <processstate.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <testmain.h>

namespace {

QList<qint64> workersStarted(const QString &path)
{
    QFile file(path);
    QList<qint64> pids;
    if (!file.open(QIODevice::ReadOnly))
        return pids;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            pids.append(line.toLongLong());
    }
    return pids;
}

// Whether the process has ended; one that has not is ended here, so a failing test leaves
// nothing behind (an orphan is ours to reap).
bool processGone(qint64 pid)
{
    if (TestSupport::processEnded(pid)) {
        ::waitpid(pid_t(pid), nullptr, WNOHANG);
        return true;
    }
    ::kill(pid_t(pid), SIGKILL);
    ::waitpid(pid_t(pid), nullptr, 0);
    return false;
}

// Whether the process ignores the signal, from the kernel's mask of ignored signals.
bool ignores(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

// Started with one signal ignored, as launchers leave some: SIGCHLD (the kernel then reaps
// the supervisor's children itself), SIGHUP under nohup.
class IgnoringProcess : public QProcess
{
public:
    explicit IgnoringProcess(int ignored)
        : ignored(ignored)
    {}

protected:
    void setupChildProcess() override { ::signal(ignored, SIG_IGN); }

private:
    int ignored;
};

} // namespace

class TestSupervisor : public QObject
{
    Q_OBJECT
private slots:
    // A worker whose supervisor is killed becomes ours, so the test can see how it ended.
    void initTestCase() { QCOMPARE(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }

    void normalEndReturnsTheWorkersCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("zero") << 0 << QByteArray("0");
        QTest::newRow("three") << 3 << QByteArray("3");
        QTest::newRow("255 prints as a signed byte") << 255 << QByteArray("-1");
    }

    void normalEndReturnsTheWorkersCode()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, printed);
        QProcess probe;
        probe.start(QStringLiteral(FRAME_PROBE), {QStringLiteral("exit"), QString::number(code)});
        QVERIFY(probe.waitForFinished(10000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), code);
        QCOMPARE(probe.readAllStandardOutput(),
                 "tarn_main terminated normally , exit code: " + printed + "\n");
    }

    void workerKilledBySignalIsStartedAgain()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("crashed"));
        QProcess probe;
        probe.start(QStringLiteral(FRAME_PROBE), {QStringLiteral("crash-once"), marker});
        QVERIFY(probe.waitForFinished(10000));
        QVERIFY(QFile::exists(marker));
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(probe.readAllStandardOutput(),
                 QByteArray("tarn_main terminated abnormally , reboot now...\n"
                            "tarn_main terminated normally , exit code: 0\n"));
    }

    // As a service manager, a terminal or `kill PID` stops the program: the worker killed from
    // outside is forked again as ever, then the stop reaches the worker of the moment, and
    // the supervisor ends by that signal without forking again.
    void stopSignalEndsTheWorkerAndTheSupervisor_data()
    {
        QTest::addColumn<int>("stop");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void stopSignalEndsTheWorkerAndTheSupervisor()
    {
        QFETCH(int, stop);
        QTemporaryDir dir;
        const QString starts = dir.filePath(QStringLiteral("starts"));
        QProcess probe;
        probe.start(QStringLiteral(FRAME_PROBE), {QStringLiteral("stay"), starts});
        QVERIFY(probe.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(workersStarted(starts).size(), 1, 10000);

        QCOMPARE(::kill(pid_t(workersStarted(starts).at(0)), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(workersStarted(starts).size(), 2, 10000);
        const qint64 worker = workersStarted(starts).at(1);

        QCOMPARE(::kill(pid_t(probe.processId()), stop), 0);
        QVERIFY(probe.waitForFinished(10000));
        QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
        QCOMPARE(probe.exitCode(), stop);
        QVERIFY(processGone(worker));
        QCOMPARE(workersStarted(starts).size(), 2);
        QCOMPARE(probe.readAllStandardOutput(), "tarn_main terminated abnormally , reboot now...\n"
                                                "tarn_main stopped by signal " +
                                                    QByteArray::number(stop) + "\n");
    }

    // Started under nohup, a hangup stops nothing, as before.
    void hangupIgnoredOnEntryStaysIgnored()
    {
        QTemporaryDir dir;
        const QString starts = dir.filePath(QStringLiteral("starts"));
        IgnoringProcess probe(SIGHUP);
        probe.start(QStringLiteral(FRAME_PROBE), {QStringLiteral("stay"), starts});
        QVERIFY(probe.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(workersStarted(starts).size(), 1, 10000);
        const qint64 worker = workersStarted(starts).at(0);

        QVERIFY(ignores(probe.processId(), SIGHUP));
        QVERIFY(ignores(worker, SIGHUP));
        QVERIFY(!ignores(probe.processId(), SIGTERM));
        QCOMPARE(::kill(pid_t(probe.processId()), SIGTERM), 0);
        QVERIFY(probe.waitForFinished(10000));
        QCOMPARE(probe.exitCode(), SIGTERM);
        QVERIFY(processGone(worker));
        QCOMPARE(workersStarted(starts).size(), 1);
    }

    void workerEndsWithItsKilledSupervisor()
    {
        QTemporaryDir dir;
        const QString starts = dir.filePath(QStringLiteral("starts"));
        QProcess probe;
        probe.start(QStringLiteral(FRAME_PROBE), {QStringLiteral("stay"), starts});
        QVERIFY(probe.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(workersStarted(starts).size(), 1, 10000);
        const pid_t worker = pid_t(workersStarted(starts).at(0));

        probe.kill();
        QVERIFY(probe.waitForFinished(10000));
        // The orphan is ours now: wait for it to end, or end it ourselves.
        int status = 0;
        pid_t ended = 0;
        QDeadlineTimer deadline(10000);
        while ((ended = ::waitpid(worker, &status, WNOHANG)) == 0 && !deadline.hasExpired())
            QTest::qWait(20);
        if (ended == 0) {
            ::kill(worker, SIGKILL);
            ::waitpid(worker, nullptr, 0);
        }
        QCOMPARE(ended, worker);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);
    }

    // A wait that fails for good is not retried for ever.
    void failedWaitEndsTheSupervisor()
    {
        IgnoringProcess probe(SIGCHLD);
        probe.start(QStringLiteral(FRAME_PROBE), {QStringLiteral("exit"), QStringLiteral("3")});
        const bool finished = probe.waitForFinished(10000);
        if (!finished) {
            probe.kill();
            probe.waitForFinished(5000);
        }
        QVERIFY(finished);
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 255);
        QCOMPARE(probe.readAllStandardOutput(), QByteArray());
        QVERIFY(probe.readAllStandardError().contains("cannot wait for tarn_main"));
    }
};

CRANE_TEST_GUILESS_MAIN(TestSupervisor)
#include "tst_supervisor.moc"
