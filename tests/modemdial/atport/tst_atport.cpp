/*
 * Tests the AT-port layer in two ways. The first is finding which numbered serial port answers a
 * bare AT and exchanging one command to read the value after a key. The second is the pure AtReply
 * parsers for signal, system info, operator, identity, GPS and reset answers. Port tests create
 * ScriptedModem peers and link them into a temporary directory as ttyUSB<n>, so TTY talks to them
 * like devices, while parser tests feed literal reply strings. Every test is data driven: QFETCH
 * and QTEST find values by the column names its _data slot declares, so a renamed column must
 * change in both slots.
 */
#include "atreplies.h"
#include "scriptedmodem.h"
#include "tty.h"

#include <testmain.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using ModemPeer::ScriptedModem;

class AtPortTest : public QObject
{
    Q_OBJECT

private slots:
    void findsTheOnlyPortThatAnswersAt_data();
    void findsTheOnlyPortThatAnswersAt();
    void exchangeReadsTheValueAfterTheKey_data();
    void exchangeReadsTheValueAfterTheKey();
    void exchangeWithoutAnswerFails();

    void keyValueFollowsTheAnswerLine_data();
    void keyValueFollowsTheAnswerLine();
    void signalLevelFromRssi_data();
    void signalLevelFromRssi();
    void sysInfoGivesServiceModeAndSim_data();
    void sysInfoGivesServiceModeAndSim();
    void operatorCodeSelectsAccessPoint_data();
    void operatorCodeSelectsAccessPoint();
    void identityAndNameReplies_data();
    void identityAndNameReplies();
    void gpsLocationNeedsBothCoordinates_data();
    void gpsLocationNeedsBothCoordinates();
    void resetAnswerNeedsOkLine_data();
    void resetAnswerNeedsOkLine();
};

// Port numbers and what sits behind each: 'a' answers "OK", 'l' answers "ok", 's' is silent,
// 'e' answers "ERROR". The dialer must take the first that answers, never number 0.
void AtPortTest::findsTheOnlyPortThatAnswersAt_data()
{
    QTest::addColumn<QString>("ports"); // one letter per port number, starting at 0
    QTest::addColumn<int>("expected");  // -1: none

    // A '-' leaves no device at that number, so "-sa" gives nothing at 0, a silent modem at 1 and
    // an answering one at 2, hence 2.
    QTest::newRow("only number 2 answers") << QStringLiteral("-sa") << 2;
    QTest::newRow("lower-case ok") << QStringLiteral("--sl") << 3;
    QTest::newRow("first of two answering") << QStringLiteral("-saa") << 2;
    // "-es-a" puts ERROR at 1, silence at 2, a gap at 3 and an answer at 4, so an ERROR reply must
    // be skipped exactly like silence.
    QTest::newRow("error is no answer") << QStringLiteral("-es-a") << 4;
    // An answering modem sits at 0 and still the expected result is none; the test body also
    // checks that modem 0 received no command at all.
    QTest::newRow("number 0 never tried") << QStringLiteral("as") << -1;
    // Twelve letters put the only answering modem at 11, so the scan must reach at least that
    // number.
    QTest::newRow("number 11 is the last") << QStringLiteral("-----------a") << 11;
    QTest::newRow("none answers") << QStringLiteral("-ss") << -1;
    // A null string builds no modems, and findAT must then return an empty string.
    QTest::newRow("no device at all") << QString() << -1;
}

void AtPortTest::findsTheOnlyPortThatAnswersAt()
{
    QFETCH(QString, ports);
    QFETCH(int, expected);

    QTemporaryDir devices;
    QVERIFY(devices.isValid());
    // The vector owns every modem until the test ends, so each one stays alive while findAT probes
    // the linked names.
    std::vector<std::unique_ptr<ScriptedModem>> modems;
    // The letter's index is the port number it is linked under.
    for (int number = 0; number < ports.size(); ++number) {
        const QChar kind = ports.at(number);
        if (kind == QLatin1Char('-'))
            continue;
        // Kind 'a' sets nothing, so it relies on the modem's default reply to AT.
        auto modem = std::make_unique<ScriptedModem>();
        QVERIFY(modem->isValid());
        if (kind == QLatin1Char('s'))
            modem->setSilent(true);
        if (kind == QLatin1Char('l'))
            modem->setReply(QStringLiteral("AT"), QStringLiteral("\r\nok\r\n"));
        if (kind == QLatin1Char('e'))
            modem->setReply(QStringLiteral("AT"), QStringLiteral("\r\nERROR\r\n"));
        // linkPort must succeed in exposing this modem as ttyUSB<number> inside the temporary
        // directory.
        QVERIFY(
            ModemPeer::linkPort(devices.path(), QStringLiteral("ttyUSB"), number, modem->path()));
        modems.push_back(std::move(modem));
    }

    // The expected result is the pattern with %0 replaced by the port number, e.g. "<dir>/ttyUSB2"
    // for the first row.
    const QString found = TTY::findAT(devices.path() + QStringLiteral("/ttyUSB%0"));
    const QString wanted =
        expected < 0 ? QString()
                     : devices.path() + QStringLiteral("/ttyUSB") + QString::number(expected);
    QCOMPARE(found, wanted);

    // Only a row that starts with 'a' has a modem at number 0; its empty command log proves number
    // 0 was never sent anything.
    if (ports.startsWith(QLatin1Char('a')))
        QCOMPARE(modems.front()->commands(), QStringList());
}

void AtPortTest::exchangeReadsTheValueAfterTheKey_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("value");

    // Each row gives the command, the key, the whole scripted reply with its CR LF framing, and
    // the text expected after the key and its space.
    QTest::newRow("csq") << "AT+CSQ"
                         << "+CSQ:"
                         << "\r\n+CSQ: 18,99\r\n\r\nOK\r\n"
                         << "18,99";
    // getValue must still return true here while the value stays empty, so its result reports that
    // an answer came, not that the key was found.
    QTest::newRow("error only") << "AT+CCSQ"
                                << "+CCSQ:"
                                << "\r\nERROR\r\n"
                                << "";
    QTest::newRow("sysinfo") << "AT^SYSINFO"
                             << "^SYSINFO:"
                             << "\r\n^SYSINFO: 2,3,0,17,1\r\n\r\nOK\r\n"
                             << "2,3,0,17,1";
}

void AtPortTest::exchangeReadsTheValueAfterTheKey()
{
    QFETCH(QString, command);
    QFETCH(QString, key);
    QFETCH(QString, reply);
    QFETCH(QString, value);

    ScriptedModem modem;
    QVERIFY(modem.isValid());
    modem.setReply(command, reply);
    TTY port(modem.path());
    // Pre-set so the comparison proves getValue overwrites the output even when the key is
    // missing.
    QString read = QStringLiteral("stale");
    // The command goes out with its CR LF terminator, while the modem's log holds it without one,
    // as the last comparison shows.
    QVERIFY(port.getValue(command + QStringLiteral("\r\n"), key, read));
    QCOMPARE(read, value);
    // Exactly one command must reach the modem per exchange.
    QCOMPARE(modem.commands(), QStringList{command});
}

void AtPortTest::exchangeWithoutAnswerFails()
{
    ScriptedModem modem;
    QVERIFY(modem.isValid());
    modem.setSilent(true);
    TTY port(modem.path());
    // A failed exchange must clear the output rather than leave the old text.
    QString value = QStringLiteral("stale");
    QVERIFY(!port.getValue(QStringLiteral("AT+CSQ\r\n"), QStringLiteral("+CSQ:"), value));
    QCOMPARE(value, QString());
    // After a silent exchange the port must not count as an AT port.
    QVERIFY(!port.isAt());

    // A path that cannot exist: cmd must fail and the port must report itself not open.
    TTY missing(QStringLiteral("/nonexistent/ttyUSB1"));
    QString reply;
    QVERIFY(!missing.cmd(QStringLiteral("AT\r\n"), reply));
    QVERIFY(!missing.isopen());
}

void AtPortTest::keyValueFollowsTheAnswerLine_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // The echo ends in a lone CR before the answer's CR LF; the key is still found on the line
    // after it.
    QTest::newRow("echo then answer") << "AT+CSQ\r\r\n+CSQ: 18,99\r\n\r\nOK\r\n"
                                      << "+CSQ:"
                                      << "18,99";
    // With no final line end, the value runs to the end of the text.
    QTest::newRow("answer without final line end") << "\r\n+QGPS: 1"
                                                   << "+QGPS:"
                                                   << "1";
    // Together with the row above, this shows the key must follow a line break: a key at the very
    // start of the text is not matched.
    QTest::newRow("no line end at all") << "+QGPS: 1 OK"
                                        << "+QGPS:"
                                        << "";
    // A key on the last line, after the OK, is still found.
    QTest::newRow("last line without CR LF") << "\r\nOK\r\n+QGPS: 0"
                                             << "+QGPS:"
                                             << "0";
    QTest::newRow("echo only") << "AT+CSQ\r\r\nERROR\r\n"
                               << "+CSQ:"
                               << "";
    // The key match is case sensitive.
    QTest::newRow("other letter case") << "\r\n+csq: 18,99\r\n"
                                       << "+CSQ:"
                                       << "";
    // The key at the start with nothing after it gives an empty value.
    QTest::newRow("too short") << "+CSQ:"
                               << "+CSQ:"
                               << "";
    QTest::newRow("empty") << ""
                           << "+CSQ:"
                           << "";
}

void AtPortTest::keyValueFollowsTheAnswerLine()
{
    QFETCH(QString, reply);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(AtReply::keyValue(reply, key), value);
}

void AtPortTest::signalLevelFromRssi_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("level");

    // Only the number before the comma decides the level; the rows fix the edges at 15 (still 5),
    // 14 (4), 9 (3), 7 (2), 4 (1) and 3 (0).
    QTest::newRow("31") << "31,99" << 5;
    QTest::newRow("15") << "15,99" << 5;
    QTest::newRow("14") << "14,99" << 4;
    QTest::newRow("9") << "9,99" << 3;
    QTest::newRow("7") << "7,99" << 2;
    QTest::newRow("4") << "4,99" << 1;
    QTest::newRow("3") << "3,99" << 0;
    QTest::newRow("0") << "0,0" << 0;
    // 99 and anything above 31 count as no reading and give 0.
    QTest::newRow("99 no measurement") << "99,99" << 0;
    QTest::newRow("32") << "32,99" << 0;
    // Outside 0..31 is no reading; doubling such a number must not wrap to a strong signal.
    QTest::newRow("negative") << "-1,99" << 0;
    QTest::newRow("far negative") << "-2000000000,99" << 0;
    QTest::newRow("smallest int") << "-2147483648,99" << 0;
    // A number that does not fit an int must give 0, not a truncated value.
    QTest::newRow("beyond int") << "99999999999,99" << 0;
    // The value must have exactly two fields: one or three fields give 0 even with a good first
    // number.
    QTest::newRow("one field") << "18" << 0;
    QTest::newRow("three fields") << "18,99,1" << 0;
    QTest::newRow("not a number") << "x,99" << 0;
    QTest::newRow("empty") << "" << 0;
}

void AtPortTest::signalLevelFromRssi()
{
    QFETCH(QString, value);
    QFETCH(int, level);
    QCOMPARE(AtReply::signalLevelFromValue(value), level);
}

void AtPortTest::sysInfoGivesServiceModeAndSim_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("service");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("sim");

    // Service comes from the first field, mode from the fourth and SIM validity from the fifth;
    // SIM states 1 and 240 both give 1, and 255 gives 0.
    QTest::newRow("lte valid sim") << "2,3,0,17,1" << 2 << 17 << 1;
    QTest::newRow("sim state 240") << "2,3,0,9,240" << 2 << 9 << 1;
    QTest::newRow("no sim") << "0,0,0,0,255" << 0 << 0 << 0;
    // Fields after the fifth are ignored.
    QTest::newRow("extra fields") << "1,3,0,5,1,,5" << 1 << 5 << 1;
    // Fewer than five fields give zero for all three outputs.
    QTest::newRow("four fields") << "2,3,0,17" << 0 << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0 << 0;
}

void AtPortTest::sysInfoGivesServiceModeAndSim()
{
    QFETCH(QString, value);
    const AtReply::SysInfo info = AtReply::parseSysInfo(value);
    QTEST(info.service, "service");
    QTEST(info.sysMode, "mode");
    QTEST(info.simValid, "sim");
}

void AtPortTest::operatorCodeSelectsAccessPoint_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<int>("operatorClass");
    QTest::addColumn<QString>("apn");

    // Each code is wrapped into a full value such as 0,2,"46000",7, whose third field selects
    // class 1 and access point "cmnet".
    const char *mobile[] = {"46000", "46002", "46004", "46007", "46008", "46013"};
    for (const char *code : mobile)
        QTest::addRow("%s", code) << QStringLiteral("0,2,\"%1\",7").arg(QLatin1String(code)) << true
                                  << 1 << "cmnet";
    const char *unicom[] = {"46001", "46006", "46009", "46010"};
    for (const char *code : unicom)
        QTest::addRow("%s", code) << QStringLiteral("0,2,\"%1\",7").arg(QLatin1String(code)) << true
                                  << 2 << "uinnet";
    const char *telecom[] = {"46003", "46005", "46011"};
    for (const char *code : telecom)
        QTest::addRow("%s", code) << QStringLiteral("0,2,\"%1\",7").arg(QLatin1String(code)) << true
                                  << 3 << "ctnet";
    // A 460 code outside the three lists, and any foreign code, make the value unusable with class
    // 0 and no access point.
    QTest::newRow("46012 no dial") << "0,2,\"46012\",7" << false << 0 << "";
    QTest::newRow("foreign no dial") << "0,2,\"26201\",7" << false << 0 << "";
    // A name instead of a numeric code is also refused.
    QTest::newRow("alphanumeric no dial") << "0,0,\"CHN-UNICOM\",7" << false << 0 << "";
    // Without a fourth field the value stays usable but gets class 0, and accessPointName(0) is
    // empty.
    QTest::newRow("three fields dial without apn") << "0,2,\"46001\"" << true << 0 << "";
    // Short or empty values stay usable; only a code that is read and refused makes them unusable.
    QTest::newRow("not registered") << "0" << true << 0 << "";
    QTest::newRow("no value") << "" << true << 0 << "";
}

void AtPortTest::operatorCodeSelectsAccessPoint()
{
    QFETCH(QString, value);
    const AtReply::CopsResult cops = AtReply::parseCops(value);
    QTEST(cops.usable, "usable");
    QTEST(cops.operatorClass, "operatorClass");
    QTEST(AtReply::accessPointName(cops.operatorClass), "apn");
}

void AtPortTest::identityAndNameReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("imsi");
    QTest::addColumn<QString>("iccid");
    QTest::addColumn<QString>("name");

    // The same reply feeds all three parsers, so each row also states what the other two must not
    // find, e.g. a maker line yields no IMSI.
    QTest::newRow("imsi with echo") << "AT+CIMI\r\r\n460011234567890\r\n\r\nOK\r\n"
                                    << "460011234567890"
                                    << ""
                                    << "460011234567890";
    // The ICCID is taken from after its "+QCCID:" prefix, while firstInfoLine keeps the whole
    // line.
    QTest::newRow("iccid") << "AT+QCCID\r\r\n+QCCID: 89860112345678901234\r\n\r\nOK\r\n"
                           << ""
                           << "89860112345678901234"
                           << "+QCCID: 89860112345678901234";
    QTest::newRow("maker") << "AT+CGMI\r\r\nQuectel\r\n\r\nOK\r\n"
                           << ""
                           << ""
                           << "Quectel";
    QTest::newRow("model without echo") << "\r\nEC20F\r\n\r\nOK\r\n"
                                        << ""
                                        << ""
                                        << "EC20F";
    QTest::newRow("error") << "AT+CGMI\r\r\nERROR\r\n"
                           << ""
                           << ""
                           << "";
    // An error line is not an info line, so the name stays empty.
    QTest::newRow("cme error") << "\r\n+CME ERROR: 10\r\n"
                               << ""
                               << ""
                               << "";
    QTest::newRow("only ok") << "\r\nOK\r\n"
                             << ""
                             << ""
                             << "";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
}

void AtPortTest::identityAndNameReplies()
{
    QFETCH(QString, reply);
    QTEST(AtReply::imsiFromReply(reply), "imsi");
    QTEST(AtReply::iccidFromReply(reply), "iccid");
    QTEST(AtReply::firstInfoLine(reply), "name");
}

void AtPortTest::gpsLocationNeedsBothCoordinates_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");

    // %1 and %2 fill the second and third fields with latitude and longitude; the line has eleven
    // fields in all.
    const QString fix =
        QStringLiteral("AT+QGPSLOC=2\r\r\n+QGPSLOC: "
                       "022727.0,%1,%2,1.0,50.0,2,0.00,0.0,0.0,140821,05\r\n\r\nOK\r\n");
    QTest::newRow("fix") << fix.arg(QLatin1String("31.23000"), QLatin1String("121.47000")) << true
                         << true << 31.23 << 121.47;
    QTest::newRow("southern western") << fix.arg(QLatin1String("-33.86"), QLatin1String("-70.65"))
                                      << true << true << -33.86 << -70.65;
    // A coordinate as small as 0.05 or 0.1 makes the fix unusable, and both outputs then stay 0.
    QTest::newRow("latitude 0.05")
        << fix.arg(QLatin1String("0.05"), QLatin1String("121.47")) << true << false << 0.0 << 0.0;
    QTest::newRow("longitude 0.1")
        << fix.arg(QLatin1String("31.23"), QLatin1String("0.1")) << true << false << 0.0 << 0.0;
    // Only ten fields: the answer counts as given but not as a usable fix.
    QTest::newRow("ten fields")
        << "\r\n+QGPSLOC: 022727.0,31.23,121.47,1.0,50.0,2,0.00,0.0,0.0,1\r\n"
        << true << false << 0.0 << 0.0;
    // An echo followed by a CME error is no answer at all.
    QTest::newRow("no fix, echo only") << "AT+QGPSLOC=2\r\r\n+CME ERROR: 516\r\n"
                                       << false << false << 0.0 << 0.0;
    QTest::newRow("empty") << "" << false << false << 0.0 << 0.0;
}

void AtPortTest::gpsLocationNeedsBothCoordinates()
{
    QFETCH(QString, reply);
    const AtReply::GpsFix fix = AtReply::parseGpsLocation(reply);
    QTEST(fix.answered, "answered");
    QTEST(fix.usable, "usable");
    QTEST(fix.latitude, "latitude");
    QTEST(fix.longitude, "longitude");
}

void AtPortTest::resetAnswerNeedsOkLine_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("ok");

    // isOkReply needs an OK line; ERROR or a bare echo gives false.
    QTest::newRow("ok with echo") << "AT+CFUN=1,1\r\r\nOK\r\n" << true;
    QTest::newRow("error") << "AT+CFUN=1,1\r\r\nERROR\r\n" << false;
    QTest::newRow("echo only") << "AT+CFUN=1,1\r" << false;
    QTest::newRow("empty") << "" << false;
}

void AtPortTest::resetAnswerNeedsOkLine()
{
    QFETCH(QString, reply);
    QTEST(AtReply::isOkReply(reply), "ok");
}

CRANE_TEST_GUILESS_MAIN(AtPortTest)
#include "tst_atport.moc"
