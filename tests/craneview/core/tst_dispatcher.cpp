// The message dispatcher: which "upload" or "command" values reach which parser, and what the
// bridge records of the last message.
#include "coretestsupport.h"
#include "jsontemplate.h"
#include "loopbackcameras.h"
#include "networkisolation.h"
#include "qmlapi.h"

#include <testmain.h>

#include <QJsonArray>
#include <QSignalSpy>

// One bridge serves every test function and row of this class, so the current record a test reads
// may have been set by a message of an earlier test.
class DispatcherTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void dispatchesByKindOnly_data();
    void dispatchesByKindOnly();
    void screenshotCommandSetsCommandAndEmptiesUpload();
    void uploadWinsOverCommand();
    void loadChartReportIsStoredAndReminds();
    void operationRecordKeepsPageNamesInsideTheirStrings();
    void templateFillsEachPlaceholderOnce();

private:
    QmlApi *api = nullptr;
};

void DispatcherTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    // The camera setting is applied before the single QmlApi below is constructed.
    TestSupport::keepCamerasOnLoopback();
    api = new QmlApi;
}

void DispatcherTest::cleanupTestCase()
{
    // Deleted once, after the last test function; the pointer is not used again.
    delete api;
}

void DispatcherTest::dispatchesByKindOnly_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("alarms");     // towerAlarmChanged
    QTest::addColumn<int>("statuses");   // towerSensorStatusChanged
    QTest::addColumn<QString>("upload"); // recorded "upload" afterwards

    // One triggered threshold alarm, split into two raw literals that the compiler joins; three
    // rows reuse it.
    const QString raise = R"({"upload":"alarm","alarm":[{"kind":"threshold","detail":"x",)"
                          R"("level":30,"triggered":true}]})";
    // Upload "alarm" reaches the alarm parser once and the status parser not at all.
    QTest::newRow("alarm on the alarm topic") << "Local/Alarm" << raise << 1 << 0 << "alarm";
    // The topic does not pick the parser: the same alarm text on another topic is parsed the same
    // way.
    QTest::newRow("alarm on another topic is parsed the same")
        << "Local/Violation" << raise << 1 << 0 << "alarm";
    QTest::newRow("status report") << "Local/PELD/Status"
                                   << R"({"upload":"status","status":[]})" << 0 << 1 << "status";
    // "Status" does not match "status", so no parser runs, yet the value is still recorded as the
    // upload.
    QTest::newRow("kind is case-sensitive")
        << "Local/PELD/Status"
        << R"({"upload":"Status","status":[]})" << 0 << 0 << "Status";
    // A numeric upload is recorded as an empty string and reaches no parser.
    QTest::newRow("upload given as a number counts as empty")
        << "Local/TARN/Tx"
        << R"({"upload":7,"status":[]})" << 0 << 0 << "";
    // A top-level array is not an object; nothing is dispatched and the recorded upload becomes
    // empty.
    QTest::newRow("array at the top level dispatches nothing")
        << "Local/TARN/Tx"
        << R"([{"upload":"alarm"}])" << 0 << 0 << "";
    // Text after the NUL character is ignored, so the alarm before it parses as if the text ended
    // there.
    QTest::newRow("text cut at a NUL byte")
        << "Local/TARN/Tx" << QString(raise + QChar(0) + "trailing") << 1 << 0 << "alarm";
}

void DispatcherTest::dispatchesByKindOnly()
{
    QFETCH(QString, topic);
    QFETCH(QString, message);
    QFETCH(int, alarms);
    QFETCH(int, statuses);
    QFETCH(QString, upload);

    QSignalSpy alarmSpy(api, &QmlApi::towerAlarmChanged);
    QSignalSpy statusSpy(api, &QmlApi::towerSensorStatusChanged);
    // The generic slot is called directly with topic and text, as a bus message would arrive;
    // QVERIFY fails if the slot cannot be invoked by that name.
    QVERIFY(QMetaObject::invokeMethod(api, "getGenericSlot", Qt::DirectConnection,
                                      Q_ARG(QString, topic), Q_ARG(QString, message)));
    QCOMPARE(alarmSpy.count(), alarms);
    QCOMPARE(statusSpy.count(), statuses);
    QCOMPARE(api->currentRecord().upload, upload);
}

void DispatcherTest::screenshotCommandSetsCommandAndEmptiesUpload()
{
    // The alarm message first sets upload to "alarm", so emptying it afterwards is visible.
    CoreTest::call(api, "towerAlarm", R"({"upload":"alarm","alarm":[]})");
    CoreTest::call(api, "towerAlarm", R"({"version":"0.1.0","command":"Screenshot"})");
    // A message carrying only "command" records that command and clears the recorded upload.
    QCOMPARE(api->currentRecord().command, QStringLiteral("Screenshot"));
    QCOMPARE(api->currentRecord().upload, QString());

    // Invalid JSON changes neither.
    CoreTest::call(api, "towerAlarm", QStringLiteral("{\"command\":"));
    // The truncated text does not parse, so the command recorded from the message before it
    // remains.
    QCOMPARE(api->currentRecord().command, QStringLiteral("Screenshot"));
}

void DispatcherTest::uploadWinsOverCommand()
{
    // The recorded command becomes "AuthReport" before the spy starts.
    CoreTest::call(api, "towerAlarm", R"({"command":"AuthReport"})");
    QSignalSpy alarmSpy(api, &QmlApi::towerAlarmChanged);
    CoreTest::call(api, "towerAlarm",
                   R"({"upload":"alarm","command":"Screenshot","alarm":[{"kind":"threshold",)"
                   R"("detail":"y","level":30,"triggered":true}]})");
    // A message with both keys goes to the alarm parser, and the recorded command stays
    // "AuthReport" instead of becoming "Screenshot".
    QCOMPARE(alarmSpy.count(), 1);
    QCOMPARE(api->currentRecord().command, QStringLiteral("AuthReport"));
}

void DispatcherTest::loadChartReportIsStoredAndReminds()
{
    QSignalSpy chartSpy(api, &QmlApi::configMomentChanged);
    QSignalSpy remindSpy(api, &QmlApi::towerOtherRemindChanged);
    CoreTest::call(api, "getTowerConfigMoment", CoreTest::fixtureText("moment.json"));
    // The fixture's three table rows come back as two numbers with two decimals each, joined by
    // "|".
    QCOMPARE(chartSpy.constLast().at(0).value<QVector<QString>>(),
             (QVector<QString>{"10.00|6.00", "20.00|4.00", "30.00|2.00"}));
    // The reminder ends in "|0" while the table holds rows and in "|1" after the empty table
    // below; the message text before the suffix does not change.
    QCOMPARE(remindSpy.constLast().at(0).toString(),
             QStringLiteral("力矩表未配置！\n请在设置页面设置！|0"));

    CoreTest::call(api, "getTowerConfigMoment", R"({"upload":"Moment","moment":[]})");
    QVERIFY(chartSpy.constLast().at(0).value<QVector<QString>>().isEmpty());
    QCOMPARE(remindSpy.constLast().at(0).toString(),
             QStringLiteral("力矩表未配置！\n请在设置页面设置！|1"));
}

void DispatcherTest::operationRecordKeepsPageNamesInsideTheirStrings()
{
    QSignalSpy publish(api, &QmlApi::mqttCalibraionSignal);
    // The subpage text contains quotes and an "operation" key; the record parsed back below must
    // keep it as one string value.
    QVERIFY(api->writeOperation(QStringLiteral("system"), QStringLiteral("a\",\"operation\":\"x"),
                                QStringLiteral("null"), QStringLiteral("enter")));
    QCOMPARE(publish.count(), 1);
    // Published once on mqttCalibraionSignal, with "Operation" as the first argument and the JSON
    // text as the second.
    QCOMPARE(publish.at(0).at(0).toString(), QStringLiteral("Operation"));
    const QString text = publish.at(0).at(1).toString();
    // The text must begin with exactly this prefix, spacing included.
    QVERIFY(text.startsWith(QStringLiteral("{\"version\": \"0.1.0\",\"timestamp\": ")));
    const QJsonObject record = QJsonDocument::fromJson(text.toUtf8())
                                   .object()
                                   .value("operation")
                                   .toArray()
                                   .at(0)
                                   .toObject();
    // The subpage comes back unchanged, and the record's own "operation" still reads "enter", so
    // the quotes in the page name did not break the JSON structure.
    QCOMPARE(record.value("subpage").toString(), QStringLiteral("a\",\"operation\":\"x"));
    QCOMPARE(record.value("operation").toString(), QStringLiteral("enter"));
    // The object field is "KOSA" although no argument passed it.
    QCOMPARE(record.value("object").toString(), QStringLiteral("KOSA"));
}

void DispatcherTest::templateFillsEachPlaceholderOnce()
{
    // %1 becomes 42, the list fills %2 and %3 in order, and a "%3" inserted for %2 is not filled
    // again; the newline in the last value is written as the JSON escape backslash-n.
    QCOMPARE(JsonTemplate::fill(QStringLiteral("%1 \"%2\" \"%3\""), 42,
                                {QStringLiteral("%3"), QStringLiteral("线\n")}),
             QStringLiteral("42 \"%3\" \"线\\n\""));
}

CRANE_TEST_MAIN(DispatcherTest)
#include "tst_dispatcher.moc"
