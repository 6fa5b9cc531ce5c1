/*
 * Tests PingThread, which measures packet loss by running ping and keeps it in a Config record,
 * along with nextPingDelayMs, which chooses the wait before the next measurement. The fake ping,
 * first on PATH, replays ping-output.txt, on standard error when CRANE_FAKE_PING_STDERR is set,
 * and writes one line of arguments to ping.log per run. init removes both files and the stderr
 * switch before each test. useOutput replaces the recorded output through QSaveFile, so a running
 * watchdog never reads a half-written file.
 */
#include "modemstatus.h"
#include "pingthread.h"

#include <testmain.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtTest>

namespace {
QString fixture(const QString &name)
{
    return QStringLiteral(CRANE_FIXTURES_DIR "/modemdial/ping/") + name;
}

// Number of ping runs, one log line each; a missing log means none so far.
int pingRuns()
{
    QFile log(QStringLiteral("ping.log"));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return int(log.readAll().count('\n'));
}

bool useOutput(const QString &name)
{
    QFile source(fixture(name));
    QSaveFile target(QStringLiteral("ping-output.txt"));
    // False if either file can't be opened or the commit fails; the target is replaced only at
    // commit.
    return source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly) &&
           target.write(source.readAll()) >= 0 && target.commit();
}
} // namespace

// The ping watchdog runs the fake `ping` (first on PATH) that prints a recorded output.
class WatchdogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void measuresLossFromPingOutput_data();
    void measuresLossFromPingOutput();
    void pingsTheHostWithFiveSecondDeadline();
    void measuresAgainSoonOnlyAfterTotalLoss_data();
    void measuresAgainSoonOnlyAfterTotalLoss();
    void threadKeepsTheRecordCurrent();
};

void WatchdogTest::initTestCase()
{
    const QByteArray fakes = CRANE_SOURCE_DIR "/tests/peers/modem";
    qputenv("PATH", fakes + ':' + qgetenv("PATH"));
    // Absolute paths, so that the fake ping finds the files whatever directory it runs in.
    qputenv("CRANE_FAKE_PING_OUTPUT", QDir::current().absoluteFilePath("ping-output.txt").toUtf8());
    qputenv("CRANE_FAKE_PING_LOG", QDir::current().absoluteFilePath("ping.log").toUtf8());
}

void WatchdogTest::init()
{
    QFile::remove(QStringLiteral("ping.log"));
    QFile::remove(QStringLiteral("ping-output.txt"));
    qunsetenv("CRANE_FAKE_PING_STDERR");
}

void WatchdogTest::measuresLossFromPingOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("onStandardError");
    QTest::addColumn<int>("loss");

    // Loss is rounded to the nearest percent (66.6667 to 67, 33.3333 to 33). Errors, unknown host,
    // unreachable network, a garbled figure or no output all count as 100, and the summary is also
    // read from standard error.
    QTest::newRow("iputils all replies") << "iputils-reachable.txt" << false << 0;
    QTest::newRow("iputils all lost") << "iputils-all-lost.txt" << false << 100;
    QTest::newRow("iputils with errors") << "iputils-errors.txt" << false << 100;
    QTest::newRow("iputils errors, some replies") << "iputils-errors-partial.txt" << false << 75;
    QTest::newRow("iputils 66.6667 rounds up") << "iputils-one-of-three.txt" << false << 67;
    QTest::newRow("iputils 33.3333 rounds down") << "iputils-two-of-three.txt" << false << 33;
    QTest::newRow("busybox some lost") << "busybox-partial.txt" << false << 20;
    QTest::newRow("busybox all lost") << "busybox-all-lost.txt" << false << 100;
    QTest::newRow("unknown host") << "unknown-host.txt" << true << 100;
    QTest::newRow("network unreachable") << "network-unreachable.txt" << true << 100;
    QTest::newRow("summary on standard error") << "busybox-partial.txt" << true << 20;
    QTest::newRow("garbled figure") << "garbled-figure.txt" << false << 100;
    QTest::newRow("no output") << "empty.txt" << false << 100;
}

void WatchdogTest::measuresLossFromPingOutput()
{
    QFETCH(QString, output);
    QFETCH(bool, onStandardError);
    QFETCH(int, loss);

    QVERIFY(useOutput(output));
    if (onStandardError)
        qputenv("CRANE_FAKE_PING_STDERR", "1");
    Config record;
    PingThread watchdog(record, PingTimings(), QStringLiteral("127.0.0.1"));
    // getLost runs ping once and returns the figure without the thread being started; exactly one
    // run is logged.
    QCOMPARE(watchdog.getLost(), loss);
    QCOMPARE(pingRuns(), 1);
}

void WatchdogTest::pingsTheHostWithFiveSecondDeadline()
{
    QVERIFY(useOutput(QStringLiteral("iputils-reachable.txt")));
    Config record;
    PingThread watchdog(record, PingTimings(), QStringLiteral("127.0.0.1"));
    watchdog.getLost();
    QFile log(QStringLiteral("ping.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The host and a five-second deadline, -w 5, are ping's only arguments.
    QCOMPARE(log.readAll(), QByteArray("127.0.0.1 -w 5\n"));
}

void WatchdogTest::measuresAgainSoonOnlyAfterTotalLoss_data()
{
    QTest::addColumn<int>("loss");
    QTest::addColumn<int>("delay");

    // Only exactly 100 gets the short delay (10000 ms with default timings); even 99 waits the
    // long 60000 ms.
    QTest::newRow("100") << 100 << 10000;
    QTest::newRow("99") << 99 << 60000;
    QTest::newRow("66") << 66 << 60000;
    QTest::newRow("0") << 0 << 60000;
}

void WatchdogTest::measuresAgainSoonOnlyAfterTotalLoss()
{
    QFETCH(int, loss);
    QTEST(nextPingDelayMs(loss, PingTimings()), "delay");
}

void WatchdogTest::threadKeepsTheRecordCurrent()
{
    QVERIFY(useOutput(QStringLiteral("iputils-errors.txt")));
    Config record;
    record.setPacketLoss(0);
    PingTimings timings;
    // A 50 ms pause after total loss gives several runs quickly; a one-minute pause after replies
    // makes the drop in rate visible.
    timings.afterTotalLossMs = 50;
    timings.afterReplyMs = 60000;
    PingThread watchdog(record, timings, QStringLiteral("127.0.0.1"));
    watchdog.start();

    // Total loss: stored, and measured again soon.
    QTRY_COMPARE(record.packetLoss(), 100);
    QTRY_VERIFY(pingRuns() >= 3);

    // The link answers again: stored, and the next measurement waits the long interval.
    QVERIFY(useOutput(QStringLiteral("iputils-one-of-three.txt")));
    QTRY_COMPARE(record.packetLoss(), 67);
    const int runs = pingRuns();
    QTest::qWait(500);
    // Within 500 ms at most one more run is allowed, for a run already under way when the output
    // changed.
    QVERIFY(pingRuns() <= runs + 1);
    QCOMPARE(record.packetLoss(), 67);

    // The thread is then in a one-minute pause, yet wait must succeed within 10 s, so the loop has
    // to notice the interruption during its pause.
    watchdog.requestInterruption();
    QVERIFY(watchdog.wait(10000));
}

CRANE_TEST_GUILESS_MAIN(WatchdogTest)
#include "tst_watchdog.moc"
