/*
 * Drives the EC20 dialer against a scripted modem to check its decisions. These are the access
 * point handed to the connection manager for each operator, the cases where it logs a refusal and
 * never starts the manager, and the rule that identity queries run once while GNSS is switched on
 * when found off. quickTimings makes dial attempts come every 100 ms while uploads and resets stay
 * outside the test's time. Results come from the fake manager's log, the modem's command log, the
 * shared record and captured log text.
 */
#include "dialerfixture.h"
#include "logcapture.h"

#include <testmain.h>

#include <QtTest>

using ModemPeer::ScriptedModem;

namespace {
DialTimings quickTimings()
{
    DialTimings timings;
    timings.dialIntervalMs = 100;
    timings.uploadIntervalMs = 60000;
    timings.resetIntervalMs = 600000;
    return timings;
}

// Matched character for character in the captured log, so it must stay exactly as the dialer
// prints it.
const QString refusedText = QStringLiteral("ec20 msg error,not to pppd and not to connect network");
} // namespace

// Dial decisions: which access point the connection manager gets, and when the dialer
// must not dial at all.
class DialingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DialerFixture::putFakesOnPath(); }

    void dialsWithTheOperatorsAccessPoint_data();
    void dialsWithTheOperatorsAccessPoint();
    void refusesToDialWithoutAUsableModule_data();
    void refusesToDialWithoutAUsableModule();
    void readsModuleIdentityOnceAndSwitchesGnssOn();
};

void DialingTest::dialsWithTheOperatorsAccessPoint_data()
{
    QTest::addColumn<QString>("cops");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("operatorClass");

    // The arguments column is a managerStarts entry, "<argument count> <arguments>", so "2 -s
    // uinnet" means two arguments.
    QTest::newRow("46001 unicom") << "+COPS: 0,2,\"46001\",7"
                                  << "2 -s uinnet" << 2;
    QTest::newRow("46000 mobile") << "+COPS: 0,2,\"46000\",7"
                                  << "2 -s cmnet" << 1;
    QTest::newRow("46011 telecom") << "+COPS: 0,2,\"46011\",7"
                                   << "2 -s ctnet" << 3;
    // Without a fourth field the dialer still starts the manager, with an empty access point after
    // -s.
    QTest::newRow("three fields, empty apn") << "+COPS: 0,2,\"46001\""
                                             << "2 -s " << 0;
}

void DialingTest::dialsWithTheOperatorsAccessPoint()
{
    QFETCH(QString, cops);
    QFETCH(QString, arguments);
    QFETCH(int, operatorClass);

    DialerFixture fixture;
    fixture.modem.setReply(QStringLiteral("AT+COPS?"), ScriptedModem::answer(cops));
    fixture.start(quickTimings());

    // Waits up to 15 s for linkState to reach 2, then for exactly one manager start with the
    // expected arguments.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.record.linkState(), 2, 15000);
    QTRY_COMPARE(fixture.managerStarts(), QStringList{arguments});

    // Only AT+COPS? is scripted, so every other value here comes from the modem's default replies.
    const ModemStatus status = fixture.record.snapshot();
    QCOMPARE(status.operatorClass, operatorClass);
    QCOMPARE(status.signalLevel, 5); // rssi 18
    QCOMPARE(status.service, 2);
    QCOMPARE(status.sysMode, 17);
    QCOMPARE(status.simValid, 1);
    QCOMPARE(status.maker, QStringLiteral("Quectel"));
    QCOMPARE(status.model, QStringLiteral("EC20F"));
    QCOMPARE(status.imsi, QStringLiteral("460011234567890"));
    QCOMPARE(status.iccid, QStringLiteral("89860112345678901234"));
    QCOMPARE(status.latitude, 31.23);
    QCOMPARE(status.longitude, 121.47);
    QCOMPARE(status.packetLoss, 100); // the watchdog's to write, not the dialer's

    // Up: the module is asked about operators no more, the dial timer has stopped.
    const int copsQueries = fixture.modem.count(QStringLiteral("AT+COPS?"));
    // 400 ms spans four dial intervals; an unchanged query count and a single start show that
    // dialing stopped once the link was up.
    QTest::qWait(400);
    QCOMPARE(fixture.modem.count(QStringLiteral("AT+COPS?")), copsQueries);
    QCOMPARE(fixture.managerStarts().size(), 1);
}

void DialingTest::refusesToDialWithoutAUsableModule_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<int>("signalLevel");

    // Each row scripts one reply that should stop the attempt: SIM state 255, service 0, or an
    // rssi of 99 or 3, which gives level 0.
    QTest::newRow("operator 46012") << "AT+COPS?"
                                    << "+COPS: 0,2,\"46012\",7" << refusedText << 5;
    QTest::newRow("foreign operator") << "AT+COPS?"
                                      << "+COPS: 0,2,\"26201\",7" << refusedText << 5;
    QTest::newRow("no sim") << "AT^SYSINFO"
                            << "^SYSINFO: 2,3,0,17,255" << refusedText << 5;
    QTest::newRow("no service") << "AT^SYSINFO"
                                << "^SYSINFO: 0,0,0,0,1" << refusedText << 5;
    QTest::newRow("no signal") << "AT+CSQ"
                               << "+CSQ: 99,99" << refusedText << 0;
    QTest::newRow("weak signal") << "AT+CSQ"
                                 << "+CSQ: 3,99" << refusedText << 0;
    // An empty reply makes the modem silent, so no port answers AT and a different line is logged.
    QTest::newRow("no AT port") << "AT"
                                << "" << QStringLiteral("find path is error") << 0;
}

void DialingTest::refusesToDialWithoutAUsableModule()
{
    QFETCH(QString, command);
    QFETCH(QString, reply);
    QFETCH(QString, logged);
    QFETCH(int, signalLevel);

    LogCapture log;
    DialerFixture fixture;
    if (reply.isEmpty())
        fixture.modem.setSilent(true);
    else
        fixture.modem.setReply(command, ScriptedModem::answer(reply));
    fixture.start(quickTimings());

    // One whole attempt decides: the dial would have come at its end.
    QTRY_VERIFY_WITH_TIMEOUT(LogCapture::contains(logged), 15000);
    QCOMPARE(fixture.managerStarts(), QStringList());
    QCOMPARE(fixture.record.linkState(), 0);
    QCOMPARE(fixture.record.snapshot().signalLevel, signalLevel);
    // This line must also appear after the refusal.
    QTRY_VERIFY(LogCapture::contains(QStringLiteral("frist connect  continue.")));
    if (command == QLatin1String("AT+COPS?"))
        QCOMPARE(fixture.modem.count(QStringLiteral("AT+COPS?")), 1);
}

void DialingTest::readsModuleIdentityOnceAndSwitchesGnssOn()
{
    LogCapture log;
    DialerFixture fixture;
    fixture.modem.setReply(QStringLiteral("AT+COPS?"),
                           ScriptedModem::answer(QStringLiteral("+COPS: 0,2,\"46012\",7")));
    fixture.modem.setReply(QStringLiteral("AT+QGPS?"),
                           ScriptedModem::answer(QStringLiteral("+QGPS: 0")));
    fixture.start(quickTimings());

    // Three refusals mean at least three attempts: the signal is read on each, while each identity
    // command must have been sent once.
    QTRY_VERIFY_WITH_TIMEOUT(LogCapture::count(refusedText) >= 3, 15000);
    for (const char *once : {"AT+CIMI", "AT+QCCID", "AT+CGMI", "AT+CGMM"})
        QCOMPARE(fixture.modem.count(QString::fromLatin1(once)), 1);
    QVERIFY(fixture.modem.count(QStringLiteral("AT+CSQ")) >= 3);
    QVERIFY(LogCapture::contains(QStringLiteral("gEC20_EMSI: 460011234567890")));
    QVERIFY(LogCapture::contains(QStringLiteral("gEC20_QCCID: 89860112345678901234")));

    // GNSS off: switched on, then the position is read.
    const QStringList commands = fixture.modem.commands();
    // The command log is in order; the switch-on must come after the first command and be followed
    // at once by the position query.
    const int switchedOn = int(commands.indexOf(QStringLiteral("AT+QGPS=1")));
    QVERIFY(switchedOn > 0);
    QCOMPARE(commands.at(switchedOn + 1), QStringLiteral("AT+QGPSLOC=2"));
    // The position comes from the modem's default location reply, and the log prints it longitude
    // first.
    QCOMPARE(fixture.record.snapshot().latitude, 31.23);
    QVERIFY(LogCapture::contains(QStringLiteral("gps(121.47,31.23)")));
}

CRANE_TEST_GUILESS_MAIN(DialingTest)
#include "tst_dialing.moc"
