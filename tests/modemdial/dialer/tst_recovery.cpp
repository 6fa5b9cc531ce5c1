/*
 * Tests how the dialer keeps its link, driving it through a DialerFixture whose record, modem and
 * list of connection-manager starts are read and steered while the dialer runs. Each test builds a
 * fresh LogCapture and fixture and sets packet loss or modem replies before start(). It then polls
 * with the QTRY macros, because the dialer works on its own timers. The tests wait for link state
 * 2 after dialling and expect 0 once the link is taken down. Timings come from quickTimings, so
 * that reset checks come every few hundred milliseconds.
 */
#include "dialerfixture.h"
#include "logcapture.h"
#include "processstate.h"

#include <QtTest>

#include <signal.h>
#include <testmain.h>

namespace {
// Dials every 100 ms and sets the upload interval to one minute, longer than any wait in these
// tests; only the reset interval differs between tests.
DialTimings quickTimings(int resetIntervalMs)
{
    DialTimings timings;
    timings.dialIntervalMs = 100;
    timings.uploadIntervalMs = 60000;
    timings.resetIntervalMs = resetIntervalMs;
    return timings;
}

// This log line shows that the dialer restarted the link; resetRefusedByModuleKeepsLink requires
// that it never appears when the modem answers ERROR.
const QString restartText = QStringLiteral("------------restart pppd---------------------");
// Module reset command; fixture.modem.count of this string gives how many resets were sent.
const QString resetCommand = QStringLiteral("AT+CFUN=1,1");
} // namespace

// Keeping the link: module reset after total packet loss, redial when the connection
// manager ends, and the reset check that runs even while dialling keeps failing.
class RecoveryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DialerFixture::putFakesOnPath(); }

    void totalLossResetsModuleAndRedials();
    void partialLossOnlyLogs();
    void resetRefusedByModuleKeepsLink();
    void connectionManagerEndTakesLinkDownAndRedials();
    void resetCheckRunsAfterHundredFailedAttempts();
};

// With 100% loss and a 300 ms reset interval, the test expects exactly one reset and the link at
// 0. It then expects a second connection manager with the same arguments while the first process
// has ended.
void RecoveryTest::totalLossResetsModuleAndRedials()
{
    LogCapture log;
    DialerFixture fixture;
    fixture.record.setPacketLoss(100);
    fixture.start(quickTimings(300));

    QTRY_COMPARE_WITH_TIMEOUT(fixture.record.linkState(), 2, 15000);
    QTRY_COMPARE(fixture.managerStarts().size(), 1);
    const qint64 firstManager = fixture.lastManagerPid();

    QTRY_VERIFY_WITH_TIMEOUT(LogCapture::contains(restartText), 5000);
    // The link came back; no further reset is wanted.
    fixture.record.setPacketLoss(0);
    // Loss is cleared first so that no later check can send a second reset; exactly one must have
    // gone out by the time the restart line was logged.
    QCOMPARE(fixture.modem.count(resetCommand), 1);
    QCOMPARE(fixture.record.linkState(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(fixture.managerStarts().size(), 2, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.record.linkState(), 2, 5000);
    QCOMPARE(fixture.managerStarts(), QStringList({"2 -s uinnet", "2 -s uinnet"}));
    // The old connection manager was ended before the new one started.
    QVERIFY(LogCapture::contains(
        QStringLiteral("current process is runing,and will kill it,and restart.")));
    QTRY_VERIFY(TestSupport::processEnded(firstManager));
    QVERIFY(!TestSupport::processEnded(fixture.lastManagerPid()));
}

// 99% loss sits just under total loss: the check still runs and logs the figure at least twice,
// but no reset is sent and the first manager keeps running.
void RecoveryTest::partialLossOnlyLogs()
{
    LogCapture log;
    DialerFixture fixture;
    fixture.record.setPacketLoss(99);
    fixture.start(quickTimings(150));

    QTRY_COMPARE_WITH_TIMEOUT(fixture.record.linkState(), 2, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(LogCapture::count(QStringLiteral("restart ec20 lost: 99")) >= 2, 5000);
    QCOMPARE(fixture.modem.count(resetCommand), 0);
    QCOMPARE(fixture.record.linkState(), 2);
    QCOMPARE(fixture.managerStarts().size(), 1);
}

void RecoveryTest::resetRefusedByModuleKeepsLink()
{
    LogCapture log;
    DialerFixture fixture;
    // The modem answers ERROR to the reset, so the dialer keeps trying (at least twice) without
    // restarting pppd or starting a second manager.
    fixture.modem.setReply(resetCommand, QStringLiteral("\r\nERROR\r\n"));
    fixture.record.setPacketLoss(100);
    fixture.start(quickTimings(150));

    QTRY_COMPARE_WITH_TIMEOUT(fixture.record.linkState(), 2, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(fixture.modem.count(resetCommand) >= 2, 5000);
    QVERIFY(!LogCapture::contains(restartText));
    QCOMPARE(fixture.record.linkState(), 2);
    QCOMPARE(fixture.managerStarts().size(), 1);
}

void RecoveryTest::connectionManagerEndTakesLinkDownAndRedials()
{
    LogCapture log;
    DialerFixture fixture;
    fixture.record.setPacketLoss(0);
    // A ten-minute reset interval keeps the loss check out of this test, so only the manager's end
    // can take the link down.
    fixture.start(quickTimings(600000));

    QTRY_COMPARE_WITH_TIMEOUT(fixture.record.linkState(), 2, 15000);
    QTRY_COMPARE(fixture.managerStarts().size(), 1);
    const qint64 firstManager = fixture.lastManagerPid();
    QVERIFY(firstManager > 0);
    // Counted before the kill so that the later comparison shows the module was queried again on
    // redial.
    const int copsQueries = fixture.modem.count(QStringLiteral("AT+COPS?"));

    // SIGTERM to the first manager; the dialer must see that it ended, log its open status as
    // false and set the link to 0.
    QCOMPARE(::kill(pid_t(firstManager), SIGTERM), 0);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.record.linkState(), 0, 5000);

    // Dialled again: the module is asked again and a new connection manager runs.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.managerStarts().size(), 2, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.record.linkState(), 2, 5000);
    QVERIFY(fixture.modem.count(QStringLiteral("AT+COPS?")) > copsQueries);
    QVERIFY(fixture.lastManagerPid() != firstManager);
    QVERIFY(LogCapture::contains(QStringLiteral("quectel-CM open status: false")));
}

// A silent modem makes every dial fail, and a 1 ms interval produces the failures quickly; 50%
// loss makes the reset check only log, and at least 100 path errors must come before its first
// line.
void RecoveryTest::resetCheckRunsAfterHundredFailedAttempts()
{
    LogCapture log;
    DialerFixture fixture;
    fixture.modem.setSilent(true);
    fixture.record.setPacketLoss(50);
    DialTimings timings = quickTimings(20);
    timings.dialIntervalMs = 1;
    fixture.start(timings);

    const QString checked = QStringLiteral("restart ec20 lost: 50");
    QTRY_VERIFY_WITH_TIMEOUT(LogCapture::contains(checked), 30000);
    const QStringList lines = LogCapture::messages();
    // Only failures logged before the first check line count toward the 100.
    const QStringList before = lines.mid(0, lines.indexOf(checked));
    QVERIFY2(before.count(QStringLiteral("find path is error")) >= 100,
             qPrintable(QString::number(before.count(QStringLiteral("find path is error")))));
}

CRANE_TEST_GUILESS_MAIN(RecoveryTest)
#include "tst_recovery.moc"
