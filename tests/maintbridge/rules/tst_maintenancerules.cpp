/*
 * Table-driven checks of the pure functions in Maintenance: topic classification, payload
 * decoding, per-device topic names, reading the device id and screen status, mapping platform
 * commands, the debug flag steps, camera settings and control, and the exact JSON the bridge
 * publishes. No broker is involved; each function gets a topic, payload or value and its result is
 * compared. The exact-form tests pin key order and number formatting as the compact JSON writer
 * produces them, with keys in sorted order.
 */
#include "maintenancerules.h"

#include <testmain.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Maintenance;

// Registered so these types can serve as QTest data columns.
Q_DECLARE_METATYPE(Maintenance::CommandKind)
Q_DECLARE_METATYPE(std::optional<QString>)

class MaintenanceRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void classifiesMessagesByTopic_data();
    void classifiesMessagesByTopic();
    void payloadTextEndsAtFirstNul();
    void buildsMaintenanceTopicsOnlyForAKnownDevice();
    void readsDeviceIdFromDuidReport_data();
    void readsDeviceIdFromDuidReport();
    void mapsPlatformCommandsToTheirLocalTopics_data();
    void mapsPlatformCommandsToTheirLocalTopics();
    void debugCommandSetsFlagsAndReplays_data();
    void debugCommandSetsFlagsAndReplays();
    void cameraSettingsTakeEveryValueMissingAsZero();
    void cameraSettingsIgnoreOtherObjectsAndNonArrays();
    void cameraReplyHasTheFixedForm();
    void cameraControlRaisesAndClearsTheAlarm();
    void maintenanceAlarmHasTheFixedForm();
    void heartbeatCarriesTheScreenStatus();
    void readsScreenStatusFromItsReports_data();
    void readsScreenStatusFromItsReports();
};

void MaintenanceRulesTest::classifiesMessagesByTopic_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("expected");
    // Only VornDebugAPP topics ending exactly in Response or Demand collapse to that last segment.
    // Any other topic comes back unchanged, including another app's Response or a lowercase
    // suffix.
    QTest::newRow("response") << "F/0/VornDebugAPP/0/0/0/0/0/0/X/Response"
                              << "Response";
    QTest::newRow("demand") << "F/0/VornDebugAPP/0/0/0/0/0/0/X/Demand"
                            << "Demand";
    QTest::newRow("local data") << "Local/Data"
                                << "Local/Data";
    QTest::newRow("response elsewhere") << "F/0/Other/X/Response"
                                        << "F/0/Other/X/Response";
    QTest::newRow("case sensitive") << "F/0/VornDebugAPP/0/0/0/0/0/0/X/response"
                                    << "F/0/VornDebugAPP/0/0/0/0/0/0/X/response";
}

void MaintenanceRulesTest::classifiesMessagesByTopic()
{
    QFETCH(QString, topic);
    QFETCH(QString, expected);
    QCOMPARE(classifyMessage(topic), expected);
}

void MaintenanceRulesTest::payloadTextEndsAtFirstNul()
{
    // The explicit length 15 keeps the embedded NUL and the bytes after it in the array, and the
    // text must end at the NUL. Non-ASCII bytes decode as UTF-8, and an empty array gives an empty
    // string.
    QCOMPARE(payloadText(QByteArray("{\"a\":1}\0garbage", 15)), QStringLiteral("{\"a\":1}"));
    QCOMPARE(payloadText(QByteArray("塔机")), QStringLiteral("塔机"));
    QCOMPARE(payloadText(QByteArray()), QString());
}

void MaintenanceRulesTest::buildsMaintenanceTopicsOnlyForAKnownDevice()
{
    // Each topic is the fixed prefix, the device id, and one of Request, Response, Reply or
    // Demand.
    const Topics topics = Topics::forDevice(QStringLiteral("D1"));
    QCOMPARE(topics.request, QStringLiteral("F/0/VornDebugAPP/0/0/0/0/0/0/D1/Request"));
    QCOMPARE(topics.response, QStringLiteral("F/0/VornDebugAPP/0/0/0/0/0/0/D1/Response"));
    QCOMPARE(topics.reply, QStringLiteral("F/0/VornDebugAPP/0/0/0/0/0/0/D1/Reply"));
    QCOMPARE(topics.demand, QStringLiteral("F/0/VornDebugAPP/0/0/0/0/0/0/D1/Demand"));
    // An empty id gives an empty set whose response topic is empty too.
    QVERIFY(Topics::forDevice(QString()).isEmpty());
    QVERIFY(Topics::forDevice(QString()).response.isEmpty());
    // "+" or "#" would subscribe other devices' commands, "/" another device's topics.
    for (const char *id : {"+", "#", "D/1", "D+1"})
        QVERIFY(Topics::forDevice(QLatin1String(id)).response.isEmpty());
}

void MaintenanceRulesTest::readsDeviceIdFromDuidReport_data()
{
    QTest::addColumn<QString>("payload");
    // Nothing for a text refused as JSON (its refusal is logged), empty for an unreadable id.
    QTest::addColumn<std::optional<QString>>("expected");
    // Only duid.value is read; other members such as upload are ignored.
    QTest::newRow("report") << R"({"upload":"DUID","duid":{"value":"D1"}})"
                            << std::optional<QString>(QStringLiteral("D1"));
    QTest::newRow("empty value") << R"({"duid":{"value":""}})" << std::optional<QString>(QString());
    QTest::newRow("duid not an object") << R"({"duid":"D1"})" << std::optional<QString>(QString());
    QTest::newRow("no duid") << R"({"value":"D1"})" << std::optional<QString>(QString());
    QTest::newRow("not json") << "duid=D1" << std::optional<QString>();
}

void MaintenanceRulesTest::readsDeviceIdFromDuidReport()
{
    QFETCH(QString, payload);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(deviceIdFromReport(payload), expected);
}

void MaintenanceRulesTest::mapsPlatformCommandsToTheirLocalTopics_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<CommandKind>("kind");
    QTest::addColumn<QString>("localTopic");
    const auto command = [](const char *name) {
        // Builds {"command":"name"}, the smallest payload that selects a kind.
        return QStringLiteral(R"({"command":"%1"})").arg(QLatin1String(name));
    };
    // debug, version and hisversion are handled by the bridge itself and have no local topic. The
    // relay commands each map to a fixed local topic, and several commands share
    // Local/Calibration/Rx or Local/Config/Rx.
    QTest::newRow("debug") << command("debug") << CommandKind::Debug << "";
    QTest::newRow("version") << command("version") << CommandKind::Version << "";
    QTest::newRow("hisversion") << command("hisversion") << CommandKind::HistoryVersion << "";
    QTest::newRow("WriteThreshold")
        << command("WriteThreshold") << CommandKind::Relay << "Local/Threshold/Rx";
    QTest::newRow("WriteCalibration")
        << command("WriteCalibration") << CommandKind::Relay << "Local/Calibration/Rx";
    QTest::newRow("DeleteCalibration")
        << command("DeleteCalibration") << CommandKind::Relay << "Local/Calibration/Rx";
    QTest::newRow("CfgGeneric") << command("CfgGeneric") << CommandKind::Relay << "Local/Config/Rx";
    QTest::newRow("CfgMoment") << command("CfgMoment") << CommandKind::Relay << "Local/Config/Rx";
    QTest::newRow("CfgWorkset") << command("CfgWorkset") << CommandKind::Relay << "Local/Config/Rx";
    QTest::newRow("Screenshot") << command("Screenshot") << CommandKind::Relay
                                << "Local/Screenshot/Rx";
    // The camera commands have their own kinds, each with its own local topic.
    QTest::newRow("CfgCamera") << command("CfgCamera") << CommandKind::CameraSettings
                               << "Local/Camera";
    QTest::newRow("CtlCamera") << command("CtlCamera") << CommandKind::CameraControl
                               << "Local/Camera/Contrl";
    // Names match exactly. Unknown or lowercased names, a missing or non-text command, a top-level
    // array and non-JSON text all give Ignored.
    QTest::newRow("unknown command") << command("Reboot") << CommandKind::Ignored << "";
    QTest::newRow("case matters") << command("writethreshold") << CommandKind::Ignored << "";
    QTest::newRow("no command") << R"({"upload":"data"})" << CommandKind::Ignored << "";
    QTest::newRow("command not a text") << R"({"command":7})" << CommandKind::Ignored << "";
    QTest::newRow("array") << R"([{"command":"Screenshot"}])" << CommandKind::Ignored << "";
    QTest::newRow("not json") << "Screenshot" << CommandKind::Ignored << "";
    // Any peer on the platform broker could grow the bridge with these (Qt's parser leaks).
    QTest::newRow("repeated key") << R"({"command":"Screenshot","command":"Screenshot"})"
                                  << CommandKind::Ignored << "";
    QTest::newRow("repeated key in a member")
        << R"({"command":"CfgCamera","camera":[{"H50":1,"H50":[1]}]})" << CommandKind::Ignored
        << "";
}

void MaintenanceRulesTest::mapsPlatformCommandsToTheirLocalTopics()
{
    QFETCH(QString, payload);
    QFETCH(CommandKind, kind);
    QFETCH(QString, localTopic);
    const RemoteCommand command =
        parseRemoteCommand(QStringLiteral("F/0/VornDebugAPP/0/0/0/0/0/0/D1/Response"), payload);
    QCOMPARE(command.kind, kind);
    // Ignored rows leave localTopic unchecked.
    if (kind != CommandKind::Ignored)
        QCOMPARE(command.localTopic, localTopic);
}

void MaintenanceRulesTest::debugCommandSetsFlagsAndReplays_data()
{
    QTest::addColumn<QString>("debug");
    // The columns are: the start flag beforehand, then the expected handled result, start and
    // resume flags afterwards, replay count, and whether finish was seen.
    QTest::addColumn<bool>("startBefore");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("resume");
    QTest::addColumn<int>("replays");
    QTest::addColumn<bool>("finish");
    // start sets start, clears resume and asks for one replay. continue clears start and sets
    // resume. finish clears start and reports finishSeen. Any other text clears both flags.
    QTest::newRow("start") << R"([{"object":"KOSA","debug":"start"}])" << false << true << true
                           << false << 1 << false;
    QTest::newRow("continue") << R"([{"object":"KOSA","debug":"continue"}])" << true << true
                              << false << true << 0 << false;
    QTest::newRow("finish") << R"([{"object":"KOSA","debug":"finish"}])" << true << true << false
                            << false << 0 << true;
    QTest::newRow("other text closes")
        << R"([{"object":"KOSA","debug":"pause"}])" << true << true << false << false << 0 << false;
    QTest::newRow("other object ignored")
        << R"([{"object":"TARN","debug":"start"}])" << true << true << true << false << 0 << false;
    // Items apply in order: start adds its replay, and continue then sets the flags. The result is
    // resume true, start false and one replay.
    QTest::newRow("last KOSA decides") << R"([{"object":"KOSA","debug":"start"},
        {"object":"KOSA","debug":"continue"}])"
                                       << false << true << false << true << 1 << false;
    // A single object instead of an array is not handled and leaves start as it was.
    QTest::newRow("not an array") << R"({"object":"KOSA","debug":"finish"})" << true << false
                                  << true << false << 0 << false;
}

void MaintenanceRulesTest::debugCommandSetsFlagsAndReplays()
{
    QFETCH(QString, debug);
    QFETCH(bool, startBefore);
    QFETCH(bool, handled);
    QFETCH(bool, start);
    QFETCH(bool, resume);
    QFETCH(int, replays);
    QFETCH(bool, finish);

    const QJsonDocument document = QJsonDocument::fromJson(debug.toUtf8());
    // The value is passed as an array or an object depending on what the JSON holds, so the last
    // row reaches the function as an object.
    const QJsonValue value =
        document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    DebugFlags flags;
    flags.start = startBefore;
    const DebugStep step = applyDebugCommand(value, flags);
    QCOMPARE(step.handled, handled);
    QCOMPARE(flags.start, start);
    QCOMPARE(flags.resume, resume);
    QCOMPARE(step.replays, replays);
    QCOMPARE(step.finishSeen, finish);
}

void MaintenanceRulesTest::cameraSettingsTakeEveryValueMissingAsZero()
{
    CameraValues values;
    // h100 and x are set beforehand to show that every value missing from the item is reset to 0,
    // not kept. H150 given as the text "7" also counts as 0.
    values.h100 = 5;
    values.x = 3;
    const QJsonArray camera =
        QJsonDocument::fromJson(R"([{"object":"camerahoist","H50":0.2,"topH":12,"H150":"7"}])")
            .array();
    QVERIFY(applyCameraSettings(camera, values));
    // H50 is first in the list and topH last.
    QCOMPARE(cameraValueList(values), (QVector<double>{0.2, 0, 0, 0, 0, 0, 0, 12}));
}

void MaintenanceRulesTest::cameraSettingsIgnoreOtherObjectsAndNonArrays()
{
    CameraValues values;
    const QVector<double> before = cameraValueList(values);
    // An item for another object, or a value that is not an array, returns false and leaves every
    // value as it was, including the topH default of 10.
    QVERIFY(!applyCameraSettings(QJsonDocument::fromJson(R"([{"object":"gun","H50":1}])").array(),
                                 values));
    QVERIFY(!applyCameraSettings(
        QJsonDocument::fromJson(R"({"object":"camerahoist","H50":1})").object(), values));
    QCOMPARE(cameraValueList(values), before);
    QCOMPARE(values.topH, 10.0);
}

void MaintenanceRulesTest::cameraReplyHasTheFixedForm()
{
    CameraValues values;
    values.h50 = 0.2;
    values.topH = 12;
    // Keys come out sorted, whole numbers such as 12 print without a decimal point, and the
    // timestamp is copied as given.
    QCOMPARE(cameraReply(values, 1702540800123),
             QByteArray(R"({"camera":[{"H100":0,"H150":0,"H200":0,"H250":0,"H300":0,"H50":0.2,)"
                        R"("X":0,"object":"camerahoist","topH":12}],"timestamp":1702540800123,)"
                        R"("upload":"Camera","version":"0.1.0"})"));
}

void MaintenanceRulesTest::cameraControlRaisesAndClearsTheAlarm()
{
    const auto requests = [](const char *json) {
        return cameraControlRequests(QJsonDocument::fromJson(json).array());
    };
    // start asks to raise the alarm and stop to clear it. Other statuses, other objects and
    // non-array values give no request.
    QCOMPARE(requests(R"([{"object":"camerahoist","status":"start"}])"), QVector<bool>{true});
    QCOMPARE(requests(R"([{"object":"camerahoist","status":"stop"}])"), QVector<bool>{false});
    QCOMPARE(
        requests(R"([{"object":"camerahoist","status":"zoom"},{"object":"gun","status":"start"}])"),
        QVector<bool>{});
    QCOMPARE(cameraControlRequests(QJsonValue(QStringLiteral("start"))), QVector<bool>{});
}

void MaintenanceRulesTest::maintenanceAlarmHasTheFixedForm()
{
    // The texts and level 14 are fixed; only triggered and the timestamp vary.
    QCOMPARE(QString::fromUtf8(maintenanceAlarm(true, 5)),
             QStringLiteral(R"({"alarm":[{"detail":"吊点摄像头远程中！","kind":"运维检查",)"
                            R"("level":14,"source":"远程控制","triggered":true}],"timestamp":5,)"
                            R"("upload":"alarm","version":"0.1.0"})"));
    QVERIFY(maintenanceAlarm(false, 5).contains("\"triggered\":false"));
}

void MaintenanceRulesTest::heartbeatCarriesTheScreenStatus()
{
    // The status text is placed as given in a single KOSA entry.
    QCOMPARE(heartbeat(QStringLiteral("online"), 1702540800123),
             QByteArray(R"({"status":[{"object":"KOSA","status":"online"}],)"
                        R"("timestamp":1702540800123,"upload":"Status","version":"0.1.0"})"));
    QVERIFY(heartbeat(QStringLiteral("offline"), 1).contains(R"("status":"offline")"));
}

void MaintenanceRulesTest::readsScreenStatusFromItsReports_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("expected"); // empty: no status
    // The timestamp may be text or a number. The KOSA entry decides even when entries for other
    // objects follow it.
    QTest::newRow("online report")
        << R"({"version":"0.1.0","timestamp":"17","upload":"status","status":[{"object":"KOSA", "status":"online"}]})"
        << "online";
    QTest::newRow("last will")
        << R"({"version":"0.1.0","timestamp":"0","upload":"status","status":[{"object":"KOSA", "status":"offline"}]})"
        << "offline";
    QTest::newRow("camera status")
        << R"({"version":"0.1.0","timestamp":17,"upload":"status","status":[{"object":"KOSA", "status":"online"},{"object":"user@example.com", "status": "offline" }] })"
        << "online";
    // Other objects, statuses other than online and offline, and non-JSON text give no status.
    QTest::newRow("other process") << R"({"status":[{"object":"TARN","status":"online"}]})"
                                   << "";
    QTest::newRow("odd status") << R"({"status":[{"object":"KOSA","status":"sleeping"}]})"
                                << "";
    QTest::newRow("calibration request") << "rcal&weight"
                                         << "";
}

void MaintenanceRulesTest::readsScreenStatusFromItsReports()
{
    QFETCH(QString, payload);
    QFETCH(QString, expected);
    const std::optional<QString> status =
        screenStatusFromReport(QStringLiteral("Local/KOSA/Status"), payload);
    // No status compares as an empty string, matching the empty expected column.
    QCOMPARE(status.value_or(QString()), expected);
}

CRANE_TEST_GUILESS_MAIN(MaintenanceRulesTest)
#include "tst_maintenancerules.moc"
