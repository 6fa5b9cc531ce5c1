// The settings members of the bridge: what a refused edit leaves (nothing sent, nothing
// written), the INI settings and the crane-rate file, and the keepers' reports turned into the
// screens' lists and into what the live display and the hook camera use.
#include "logcapture.h"
#include "networkisolation.h"
#include "qmlapi.h"
#include "settingstestsupport.h"

#include <testmain.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>

#include <cmath>

using CoreTest::call;
using SettingsTest::fileContent;
using SettingsTest::fixture;
using SettingsTest::parsed;

namespace {

// Relative to the working directory. init and cleanup remove it around every test, so each test
// starts with no stored crane-rate upload. cleanup also removes a directory of this name.
const QString rateFile = QStringLiteral("craneInfo.txt");

// A report: a fixture path, or an inline text when it starts with "{".
QString report(const QString &source)
{
    // Any source not starting with "{" goes to fixture(), so an inline report that began with "["
    // would be read as a path. Every inline report in this file begins with "{".
    return source.startsWith(QLatin1Char('{')) ? source : fixture(source);
}

QVector<QString> lastList(const QSignalSpy &spy)
{
    // Takes the first argument of the last emission. With no emission it gives an empty vector, so
    // a row that expects an empty list compares the same way as one that expects items.
    return spy.isEmpty() ? QVector<QString>() : spy.constLast().at(0).value<QVector<QString>>();
}

// Maps a writer name from a data row to the bridge member, so one table can drive every writer.
// Writers that need more than the bar-separated text get fixed extra arguments: a sensor property
// for the two calibration members, and a label, number, object, property and comparison for
// writeAlarm.
bool callWriter(QmlApi *api, const QString &writer, const QString &values)
{
    if (writer == QLatin1String("sendRateData"))
        return api->sendRateData(values);
    if (writer == QLatin1String("writeConfigWorkset"))
        return api->writeConfigWorkset(values);
    if (writer == QLatin1String("writeConfigTorque"))
        return api->writeConfigTorque(values);
    if (writer == QLatin1String("writeCalibration"))
        return api->writeCalibration(QStringLiteral("weight@analog"), values);
    if (writer == QLatin1String("deleteCalibration"))
        return api->deleteCalibration(QStringLiteral("height@encoder"), values);
    if (writer == QLatin1String("writeTimeCalibration"))
        return api->writeTimeCalibration(values);
    if (writer == QLatin1String("writeConfigVideoPostion"))
        return api->writeConfigVideoPostion(values);
    if (writer == QLatin1String("writeAlarm"))
        return api->writeAlarm(QStringLiteral("向内停止告警"), 25, QStringLiteral("tower.gantry"),
                               QStringLiteral("travel"), QStringLiteral("<="), values.toDouble());
    // qFatal ends the run, so a misspelt writer name in a data row stops the tests instead of
    // passing as a refused write.
    qFatal("unknown writer %s", qPrintable(writer));
    return false;
}

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around each data row of each test
// function; each _data slot fills the table its namesake reads through QFETCH.
class SettingsBridgeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writersSendWhatTheyAreGiven_data();
    void writersSendWhatTheyAreGiven();
    void refusedValuesSendAndWriteNothing_data();
    void refusedValuesSendAndWriteNothing();

    void settingsFileDefaultsAndWrittenValues();
    void screensCannotStoreOtherSettings_data();
    void screensCannotStoreOtherSettings();
    void calibrationDataSwitchesAutoFollowOnAndReachesTheWorker();
    void craneRateFileRoundTrip();
    void craneRateFileThatCannotBeWrittenStillPublishes();
    void craneRateFileThatIsNoUploadPublishesNothing_data();
    void craneRateFileThatIsNoUploadPublishesNothing();

    void worksetReport_data();
    void worksetReport();
    void worksetSteersTheHookCamera_data();
    void worksetSteersTheHookCamera();
    void heightReferenceOfNewLimits_data();
    void heightReferenceOfNewLimits();
    void towerTypeSwitch();
    void loadChartPointWithoutNumbersShowsMissing();
    void calibrationReportReplacesAllFiveLists_data();
    void calibrationReportReplacesAllFiveLists();
    void timeDelayReport_data();
    void timeDelayReport();
    void thresholdReport_data();
    void thresholdReport();
    void screenReport_data();
    void screenReport();
    void genericReport_data();
    void genericReport();

private:
    // Created anew in init and deleted in cleanup, so every signal spy sees a bridge with no
    // earlier reports. The settings file, by contrast, is shared by all tests.
    QmlApi *api = nullptr;
};

void SettingsBridgeTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    // The bridge reads the settings file once, as the first bridge starts.
    SettingsTest::writeSettingsFile("[voice]\nenlarge=0.5\n");
}

void SettingsBridgeTest::init()
{
    // Removed before the bridge is built, so no rate file is there when the bridge starts.
    QFile::remove(rateFile);
    api = new QmlApi;
}

void SettingsBridgeTest::cleanup()
{
    delete api;
    api = nullptr;
    // QFile::remove does not remove a directory, so the rate path is also removed as a directory,
    // which craneRateFileThatCannotBeWrittenStillPublishes creates there.
    QFile::remove(rateFile);
    QDir(rateFile).removeRecursively();
}

void SettingsBridgeTest::writersSendWhatTheyAreGiven_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("kind"); // the "command" (or "upload") value

    // The third column is the first argument of mqttCalibraionSignal, and the fourth is the
    // "command" or "upload" value of the JSON in its second argument. The first seven rows use the
    // same valid values the refusal table below starts from.
    QTest::newRow("crane rate") << "sendRateData"
                                << "1|2|3|4|5|6|7"
                                << "Rate"
                                << "craneinfo";
    QTest::newRow("work set") << "writeConfigWorkset"
                              << "50|10|3|10|2|crop|1.8|5|12|6|120|loadhook|top"
                              << "WriteConfig"
                              << "CfgWorkset";
    QTest::newRow("load chart") << "writeConfigTorque"
                                << "2.5|6|50|1.3"
                                << "WriteConfig"
                                << "CfgMoment";
    QTest::newRow("calibration point") << "writeCalibration"
                                       << "1023.5|2.5"
                                       << "WriteCalibration"
                                       << "WriteCalibration";
    // Writing and deleting a point share one signal type; only the command tells them apart.
    QTest::newRow("calibration point deleted") << "deleteCalibration"
                                               << "10|0"
                                               << "WriteCalibration"
                                               << "DeleteCalibration";
    QTest::newRow("time delays") << "writeTimeCalibration"
                                 << "1|2|3|4|5|6|7|8|9"
                                 << "Timedelay"
                                 << "WriteTimeDelay";
    QTest::newRow("camera mount") << "writeConfigVideoPostion"
                                  << "gantrypostion|0|0|1.5|1"
                                  << "WriteConfig"
                                  << "CfgGeneric";
    QTest::newRow("alarm limit") << "writeAlarm"
                                 << "2.5"
                                 << "Threshold"
                                 << "WriteThreshold";
}

void SettingsBridgeTest::writersSendWhatTheyAreGiven()
{
    QFETCH(QString, writer);
    QFETCH(QString, values);
    QFETCH(QString, type);
    QFETCH(QString, kind);

    QSignalSpy publish(api, &QmlApi::mqttCalibraionSignal);
    // Taken before the call, so a timestamp taken from the current clock in milliseconds is at
    // least this. It is compared as a double because JSON numbers are read as doubles.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(callWriter(api, writer, values));
    QCOMPARE(publish.count(), 1);
    QCOMPARE(publish.at(0).at(0).toString(), type);
    const QJsonObject command = parsed(publish.at(0).at(1).toString());
    // The argument to toString is the fallback, so the "upload" value is used when "command" is
    // missing or not a string. One column thus covers both kinds of message.
    QCOMPARE(command.value("command").toString(command.value("upload").toString()), kind);
    QVERIFY(command.value("timestamp").toDouble() >= double(before));
}

void SettingsBridgeTest::refusedValuesSendAndWriteNothing_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("values");

    // One valid set of fields per writer; numberPlaces are the indexes among fields that must
    // parse as numbers, and the bad values are put there.
    struct Writer
    {
        const char *name;
        QStringList fields;
        // Text fields are left out. For the work set, indexes 5, 11 and 12 hold crop, loadhook and
        // top; for the camera mount, index 0 holds the mount type.
        QList<int> numberPlaces;
    };
    const QList<Writer> writers{
        {"sendRateData", {"1", "2", "3", "4", "5", "6", "7"}, {0, 3, 6}},
        {"writeConfigWorkset",
         {"50", "10", "3", "10", "2", "crop", "1.8", "5", "12", "6", "120", "loadhook", "top"},
         {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}},
        {"writeConfigTorque", {"2.5", "6", "50", "1.3"}, {0, 3}},
        {"writeCalibration", {"1023.5", "2.5"}, {0, 1}},
        {"deleteCalibration", {"10", "0"}, {0, 1}},
        {"writeTimeCalibration", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, {0, 4, 8}},
        {"writeConfigVideoPostion", {"gantrypostion", "0", "0", "1.5", "1"}, {1, 4}},
    };
    // Seven values that are no finite number: empty, text, NaN, both infinities, and 1e999, which
    // overflows a double.
    const QStringList badNumbers{"", "N/A", "nan", "inf", "-inf", "1e999", "abc"};

    for (const Writer &writer : writers) {
        // Wrong counts: one short, one too many, and no value at all.
        QTest::addRow("%s one value short", writer.name)
            << writer.name << writer.fields.mid(1).join('|');
        QTest::addRow("%s one value too many", writer.name)
            << writer.name << (writer.fields + QStringList{"1"}).join('|');
        QTest::addRow("%s without values", writer.name) << writer.name << QString();
        // Every bad number, each in turn at another number place.
        for (int i = 0; i < badNumbers.size(); ++i) {
            QStringList fields = writer.fields;
            // The places are used in turn, wrapping round. For sendRateData with places 0, 3 and
            // 6, the seven bad values land at 0, 3, 6, 0, 3, 6 and 0, so each bad value is tried
            // once per writer but not at every place.
            const int place = writer.numberPlaces.at(i % writer.numberPlaces.size());
            fields[place] = badNumbers.at(i);
            // The row name carries the value and the place, so rows stay distinct; the empty value
            // shows as a pair of quotes.
            QTest::addRow("%s with \"%s\" at %d", writer.name, qPrintable(badNumbers.at(i)), place)
                << writer.name << fields.join('|');
        }
    }
    // A zero crane rate is refused, whether written as 0 in the second field or as 0.000 in the
    // last.
    QTest::newRow("crane rate with a zero") << "sendRateData"
                                            << "1|0|3|4|5|6|7";
    QTest::newRow("crane rate with a written zero") << "sendRateData"
                                                    << "1|2|3|4|5|6|0.000";
    // These rows cover shapes the loop does not make: the load chart without its last field, and
    // two bar-separated writers given their first field alone.
    QTest::newRow("load chart with a lone travel") << "writeConfigTorque"
                                                   << "2.5|6|50";
    QTest::newRow("calibration point without a bar") << "writeCalibration"
                                                     << "1023.5";
    QTest::newRow("camera mount without bars") << "writeConfigVideoPostion"
                                               << "gantrypostion";
    // writeAlarm gets no count rows since it takes one number; only NaN and the infinities are
    // tried as its limit.
    for (const char *limit : {"nan", "inf", "-inf"})
        QTest::addRow("alarm limit %s", limit) << "writeAlarm" << limit;
}

void SettingsBridgeTest::refusedValuesSendAndWriteNothing()
{
    QFETCH(QString, writer);
    QFETCH(QString, values);

    // A marker written before the call: if any writer wrote the rate file, the byte comparison at
    // the end would fail.
    const QByteArray previous("a previous upload\n");
    {
        QFile file(rateFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(previous);
    }
    QSignalSpy publish(api, &QmlApi::mqttCalibraionSignal);
    QVERIFY(!callWriter(api, writer, values));
    QCOMPARE(publish.count(), 0);
    // The byte comparison shows a refused write neither rewrote nor removed the rate file.
    QCOMPARE(fileContent(rateFile), previous);
}

void SettingsBridgeTest::settingsFileDefaultsAndWrittenValues()
{
    // Eight values in the worker's order. The settings file from initTestCase has no calibration
    // group, so all eight are defaults.
    const QVector<double> defaults{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.0, 10.0};
    QSignalSpy toWorker(api, &QmlApi::autoFallowCalibrationSignal);
    QVERIFY(api->readConfig());
    // readConfig hands the values to the worker with one emission.
    QCOMPARE(toWorker.count(), 1);
    QCOMPARE(toWorker.at(0).at(0).value<QVector<double>>(), defaults);

    QSignalSpy shown(api, &QmlApi::autoFalowCalibrationChanged);
    // The screen gets the same eight values through its own signal.
    api->getReadAutoFalowCalibration();
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).value<QVector<double>>(), defaults);

    // What the calibration panel stores is read back in the worker's order.
    QVERIFY(api->writeConfig("autoFallowCalibration", "H50", 0.25));
    QVERIFY(api->writeConfig("autoFallowCalibration", "X", -1.5));
    QVERIFY(api->writeConfig("autoFallowCalibration", "topH", 42));
    QVERIFY(api->readConfig());
    QCOMPARE(toWorker.constLast().at(0).value<QVector<double>>(),
             (QVector<double>{0.25, 0.1, 0.1, 0.1, 0.1, 0.1, -1.5, 42.0}));
    // The stored text is kept for the byte comparison after the refused writes below.
    const QByteArray stored = fileContent(QStringLiteral("user_config.ini"));
    QVERIFY2(stored.contains("H50=0.25") && stored.contains("topH=42"), stored.constData());
    // Writing the calibration keys also puts the camera address in the file, which the file from
    // initTestCase did not have, and keeps the voice gain from that file.
    QVERIFY(stored.contains("ballip=127.0.0.1"));
    QVERIFY(stored.contains("enlarge=0.5"));

    // A value that is no number is not stored.
    QVERIFY(!api->writeConfig("autoFallowCalibration", "H100", qQNaN()));
    QVERIFY(!api->writeConfig("voice", "enlarge", qInf()));
    api->setVoiceEnlarge(qInf());
    QCOMPARE(fileContent(QStringLiteral("user_config.ini")), stored);

    // The voice gain is stored by its own member.
    api->setVoiceEnlarge(4.5);
    QVERIFY(fileContent(QStringLiteral("user_config.ini")).contains("enlarge=4.5"));
    // The gain is written back to 0.5, so tests that run later find the value initTestCase wrote.
    api->setVoiceEnlarge(0.5);
}

void SettingsBridgeTest::screensCannotStoreOtherSettings_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::newRow("administrator password") << "password"
                                            << "admin";
    QTest::newRow("camera login") << "videoIp"
                                  << "password";
    QTest::newRow("camera user") << "videoIp"
                                 << "user";
    QTest::newRow("camera address") << "videoIp"
                                    << "ballip";
    QTest::newRow("platform login") << "server"
                                    << "password";
    QTest::newRow("platform address") << "server"
                                      << "ip";
    // The voice gain has its own member, setVoiceEnlarge, and writeConfig refuses it.
    QTest::newRow("voice gain") << "voice"
                                << "enlarge";
    // H350 sits in the calibration group but is not one of the panel's keys, so the group alone
    // does not admit a key.
    QTest::newRow("calibration key the panel has not") << "autoFallowCalibration"
                                                       << "H350";
}

// What the screens reach through writeConfig: only the calibration panel's keys. A refusal
// names the group and key in the log, never the value.
void SettingsBridgeTest::screensCannotStoreOtherSettings()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    // A byte copy taken before the call, to show the refusal leaves the file as it was.
    const QByteArray before = fileContent(QStringLiteral("user_config.ini"));
    LogCapture log;
    // 1234.5678 appears nowhere else, so the log can be searched for its leading digits.
    QVERIFY(!api->writeConfig(group, key, 1234.5678));
    QCOMPARE(fileContent(QStringLiteral("user_config.ini")), before);
    // The group and key appear in quotes next to each other. For the camera login row that is
    // videoIp" "password, and it must be found in exactly one captured line.
    QCOMPARE(LogCapture::countContaining(group + QStringLiteral("\" \"") + key), 1);
    QCOMPARE(LogCapture::countContaining(QStringLiteral("1234")), 0);
}

void SettingsBridgeTest::calibrationDataSwitchesAutoFollowOnAndReachesTheWorker()
{
    // Auto-follow is switched off first, so getAutoFallow returning true shows the calibration
    // data turned it on.
    api->setAutoFallow(false);
    QSignalSpy toWorker(api, &QmlApi::autoFallowChangedCalibrationSignal);
    QVERIFY(api->setAutoFallowCalibrationData(QStringLiteral("H100|0.35")));
    QVERIFY(api->getAutoFallow());
    QCOMPARE(toWorker.count(), 1);
    // The text reaches the worker as it was given, without being split.
    QCOMPARE(toWorker.at(0).at(0).toString(), QStringLiteral("H100|0.35"));
}

void SettingsBridgeTest::craneRateFileRoundTrip()
{
    QSignalSpy publish(api, &QmlApi::mqttCalibraionSignal);

    // Without a file only the request goes out.
    api->sendCalRequest();
    QCOMPARE(publish.count(), 1);
    QCOMPARE(publish.at(0).at(0).toString(), QStringLiteral("Cal"));
    // Anchored at both ends: rcal&, exactly 13 digits and a closing bar, with nothing after it.
    QVERIFY(QRegularExpression(QStringLiteral("^rcal&\\d{13}\\|$"))
                .match(publish.at(0).at(1).toString())
                .hasMatch());

    publish.clear();
    // A valid upload is both published and stored.
    QVERIFY(api->sendRateData(QStringLiteral("1|2|3|4|5|6|7")));
    QCOMPARE(publish.count(), 1);
    QCOMPARE(publish.at(0).at(0).toString(), QStringLiteral("Rate"));
    const QString text = publish.at(0).at(1).toString();
    // The file holds exactly the published text followed by one newline.
    QCOMPARE(fileContent(rateFile), text.toUtf8() + '\n');
    // Labels follow the order of the seven bar-separated values. Value i+1 is the i-th field of
    // "1|2|3|4|5|6|7", so label and data are checked together.
    const QStringList labels{"gantry_rail",
                             "travel@front_gantry",
                             "travel@front_gantry.hoist",
                             "weight@front_gantry.hoist",
                             "travel@rear_gantry",
                             "travel@rear_gantry.hoist",
                             "weight@rear_gantry.hoist"};
    const QJsonArray info = parsed(text).value("craneinfo").toArray();
    QCOMPARE(info.size(), 7);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(info.at(i).toObject().value("label").toString(), labels.at(i));
        QCOMPARE(info.at(i).toObject().value("data").toDouble(), double(i + 1));
    }

    // The stored upload is published again, and with the request.
    for (int round = 0; round < 2; ++round) {
        publish.clear();
        if (round == 0)
            QVERIFY(api->readRateconfig());
        else
            api->sendCalRequest();
        // Round 0 uses readRateconfig, which publishes the stored upload once. Round 1 uses
        // sendCalRequest, which publishes the request and then the stored upload: two emissions,
        // with the upload last.
        QCOMPARE(publish.count(), round + 1);
        const QList<QVariant> rate = publish.constLast();
        QCOMPARE(rate.at(0).toString(), QStringLiteral("Rate"));
        const QJsonArray again = parsed(rate.at(1).toString()).value("craneinfo").toArray();
        for (int i = 0; i < 7; ++i)
            QCOMPARE(again.at(i).toObject().value("data").toDouble(), double(i + 1));
        // Republishing leaves the file identical to the text it sends.
        QCOMPARE(fileContent(rateFile), rate.at(1).toString().toUtf8() + '\n');
    }
}

void SettingsBridgeTest::craneRateFileThatCannotBeWrittenStillPublishes()
{
    // A directory named like the rate file cannot be opened as a file for writing.
    QVERIFY(QDir().mkdir(rateFile));
    QSignalSpy publish(api, &QmlApi::mqttCalibraionSignal);
    // sendRateData still reports success and publishes, even though nothing was stored.
    QVERIFY(api->sendRateData(QStringLiteral("1.5|2|3|4|5|6|7.25")));
    QCOMPARE(publish.count(), 1);
    QCOMPARE(publish.at(0).at(0).toString(), QStringLiteral("Rate"));
    // The directory stays in place; cleanup removes it.
    QVERIFY(QFileInfo(rateFile).isDir());
}

void SettingsBridgeTest::craneRateFileThatIsNoUploadPublishesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    // Each row is stored content that readRateconfig must not publish: empty, cut-off JSON, an
    // object without the craneinfo array, a top-level array, a near-zero first value, two entries
    // where seven are labelled, and 200 KiB of spaces.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << QByteArray(R"({"craneinfo":[{"label":"gantry_rail","data":)");
    QTest::newRow("no crane rate") << QByteArray(R"({"upload":"craneinfo"})");
    QTest::newRow("array") << QByteArray(R"([{"label":"gantry_rail","data":1}])");
    // The reader refuses this first value of 0.0004, just as the writer refuses zeros.
    QTest::newRow("stored zero") << QByteArray(
        R"({"craneinfo":[{"label":"gantry_rail","data":0.0004},)"
        R"({"label":"travel@front_gantry","data":2},)"
        R"({"label":"travel@front_gantry.hoist","data":3},)"
        R"({"label":"weight@front_gantry.hoist","data":4},)"
        R"({"label":"travel@rear_gantry","data":5},)"
        R"({"label":"travel@rear_gantry.hoist","data":6},)"
        R"({"label":"weight@rear_gantry.hoist","data":7}]})");
    QTest::newRow("six values") << QByteArray(R"({"craneinfo":[{"label":"gantry_rail","data":1},)"
                                              R"({"label":"travel@rear_gantry","data":5}]})");
    QTest::newRow("huge") << QByteArray(200 * 1024, ' ');
}

void SettingsBridgeTest::craneRateFileThatIsNoUploadPublishesNothing()
{
    QFETCH(QByteArray, content);
    {
        QFile file(rateFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QSignalSpy publish(api, &QmlApi::mqttCalibraionSignal);
    // readRateconfig returns true even when the content is refused and nothing is published.
    QVERIFY(api->readRateconfig());
    QCOMPARE(publish.count(), 0);
    // The refused file is left byte for byte, neither rewritten nor deleted.
    QCOMPARE(fileContent(rateFile), content);
}

void SettingsBridgeTest::worksetReport_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QVector<QString>>("items"); // empty: nothing published, reminder raised
    QTest::addColumn<double>("jibLength");       // NaN: unchanged from the start
    QTest::addColumn<double>("towerHeight");
    QTest::addColumn<QString>("towerType");
    QTest::addColumn<QString>("cameraType");
    QTest::addColumn<QString>("heightZero");

    // NaN marks the gantry values the report must leave unset; the test compares them through
    // std::isnan.
    const double unknown = qQNaN();
    // The tower height of 40 comes from the first section, the section height and the section
    // count together. sectionnum shows as a whole number while the other numbers take two
    // decimals. cusp selects this row's tower type string, and the camera type, absent here, stays
    // at loadhook&wingear.
    QTest::newRow("sections give the tower height")
        << R"({"upload":"Workset","workset":[{"object":"general","armlen":50,"fristsection":10,)"
           R"("sectionhigh":3,"sectionnum":10,"type":"cusp"}]})"
        << QVector<QString>{"armlen|50.00", "fristsection|10.00", "sectionhigh|3.00",
                            "sectionnum|10", "type|cusp"}
        << 50.0 << 40.0 << "尖头"
        << "loadhook&wingear"
        << "top";
    // The fixture's elements other than the general one are skipped; rate also shows as a whole
    // number, and heightzero bottom changes the height reference.
    QTest::newRow("whole report, other objects skipped")
        << "vicinity/workset_general.json"
        << QVector<QString>{"armlen|50.00",     "fristsection|10.00",
                            "sectionhigh|3.00", "sectionnum|10",
                            "rate|2",           "type|cusp",
                            "armwidth|1.80",    "safelen|6.00",
                            "reararm|12.00",    "maxweight|6.00",
                            "maxmoment|120.00", "cameratype|loadhook",
                            "heightzero|bottom"}
        << 50.0 << 40.0 << "尖头"
        << "loadhook"
        << "bottom";
    // A heightzero that is not text is left out of the list and the reference stays top. swingboom
    // gives a third tower type string, and no length is set without armlen.
    QTest::newRow("height reference that is no text")
        << R"({"upload":"Workset","workset":[{"object":"general","heightzero":0,"type":"swingboom"}]})"
        << QVector<QString>{"type|swingboom"} << unknown << unknown << "动臂"
        << "loadhook&wingear"
        << "top";
    // Bad types per field: text for a number shows nan, and a fraction or text for a whole number
    // shows 0. A non-string type falls back to crop and a non-string camera type to
    // loadhook&wingear. The jib length stays unset because armlen is no number.
    QTest::newRow("values that are no numbers")
        << R"({"upload":"Workset","workset":[{"object":"general","armlen":"abc","sectionnum":3.5,)"
           R"("rate":"2","type":7,"cameratype":false}]})"
        << QVector<QString>{"armlen|nan", "sectionnum|0", "rate|0", "type|crop",
                            "cameratype|loadhook&wingear"}
        << unknown << unknown << "平头"
        << "loadhook&wingear"
        << "top";
    // Two of the three section values are not enough for a tower height.
    QTest::newRow("a section missing gives no height")
        << R"({"upload":"Workset","workset":[{"object":"general","fristsection":10,"sectionhigh":3}]})"
        << QVector<QString>{"fristsection|10.00", "sectionhigh|3.00"} << unknown << unknown
        << "平头"
        << "loadhook&wingear"
        << "top";
    // An unknown type still appears in the list, but the tower type string keeps its default.
    QTest::newRow("unknown crane type keeps the type")
        << R"({"upload":"Workset","workset":[{"object":"general","type":"hammerhead"}]})"
        << QVector<QString>{"type|hammerhead"} << unknown << unknown << "平头"
        << "loadhook&wingear"
        << "top";
    // With no general element, an empty one, or a work set that is not an array, nothing is
    // published and the reminder flag is 1.
    QTest::newRow("no general element")
        << R"({"upload":"Workset","workset":[{"object":"limiter","armlen":99}]})"
        << QVector<QString>() << unknown << unknown << "平头"
        << "loadhook&wingear"
        << "top";
    QTest::newRow("empty general element")
        << R"({"upload":"Workset","workset":[{"object":"general"}]})" << QVector<QString>()
        << unknown << unknown << "平头"
        << "loadhook&wingear"
        << "top";
    QTest::newRow("work set that is no array")
        << R"({"upload":"Workset","workset":{"object":"general","armlen":50}})"
        << QVector<QString>() << unknown << unknown << "平头"
        << "loadhook&wingear"
        << "top";
}

void SettingsBridgeTest::worksetReport()
{
    QFETCH(QString, report);
    QFETCH(QVector<QString>, items);
    QFETCH(double, jibLength);
    QFETCH(double, towerHeight);
    QFETCH(QString, towerType);
    QFETCH(QString, cameraType);
    QFETCH(QString, heightZero);

    QSignalSpy list(api, &QmlApi::configWorksetChanged);
    QSignalSpy remind(api, &QmlApi::towerOtherRemindChanged);
    // ::report is needed because the QFETCH local named report hides the helper of that name.
    call(api, "getTowerConfigWorkset", ::report(report));

    // The reminder text ends in a bar and a flag: 1 when nothing was published, 0 when a list was.
    const QString reminder = QStringLiteral("现场工况未配置！\n请在设置页配置。|");
    // Every report raises the reminder once, whether or not a list is published.
    QCOMPARE(remind.count(), 1);
    if (items.isEmpty()) {
        QCOMPARE(list.count(), 0);
        QCOMPARE(remind.at(0).at(0).toString(), reminder + '1');
    } else {
        QCOMPARE(list.count(), 1);
        QCOMPARE(lastList(list), items);
        QCOMPARE(api->getconfigWorkset(), items);
        QCOMPARE(remind.at(0).at(0).toString(), reminder + '0');
    }
    const Gantry &gantry = api->currentRecord().towerGantry;
    // NaN never equals itself, so both sides are first checked for being unset together, and only
    // then are the values compared.
    QCOMPARE(std::isnan(gantry.maxTravel), std::isnan(jibLength));
    if (!std::isnan(jibLength))
        QCOMPARE(gantry.maxTravel, jibLength);
    QCOMPARE(std::isnan(gantry.hoist.maxHeight), std::isnan(towerHeight));
    if (!std::isnan(towerHeight))
        QCOMPARE(gantry.hoist.maxHeight, towerHeight);
    // The tower type, camera type and height reference are read back through their getters after
    // the report.
    QCOMPARE(api->getTowerType(), towerType);
    QCOMPARE(api->getConfigType(), cameraType);
    QCOMPARE(api->getHeightZero(), heightZero);
}

// The work set and the camera mount decide where the hook camera looks.
void SettingsBridgeTest::worksetSteersTheHookCamera_data()
{
    QTest::addColumn<QString>("workset");
    QTest::addColumn<QString>("generic");
    QTest::addColumn<QVector<double>>("aim"); // x, y, z, height, travel, enlargement

    // First row traced: the height goes out as the live 20. The travel goes out as 60 - 15, with
    // 60 the jib length in settings/workset.json and 15 the live travel. x, y, z and the
    // enlargement are the mount values genericReport also reads from settings/generic.json.
    QTest::newRow("height from the jib, camera at the jib head")
        << "settings/workset.json"
        << "settings/generic.json" << QVector<double>{0.5, -0.25, 1.5, 20, 60 - 15, 2};
    // Second row: workset_general.json sets the reference to bottom, a 40 m tower and a 50 m jib,
    // so the height is 40 - 20 and the travel 50 - 15. The mount gives no enlargement, which then
    // goes out as 1.0.
    QTest::newRow("height from the ground, no enlargement given")
        << "vicinity/workset_general.json"
        << R"({"upload":"Generic","generic":[{"type":"armendpostion","compensatorX":0,)"
           R"("compensatorY":0,"compensatorZ":1}]})"
        << QVector<double>{0, 0, 1, 40 - 20, 50 - 15, 1.0};
}

void SettingsBridgeTest::worksetSteersTheHookCamera()
{
    QFETCH(QString, workset);
    QFETCH(QString, generic);
    QFETCH(QVector<double>, aim);

    // No local named report here, so the helper is reached without ::.
    call(api, "getTowerConfigWorkset", report(workset));
    call(api, "getTowerConfigGeneric", report(generic));
    // Auto-follow must be on for towerData to aim the camera. The spy starts after this, so only
    // the emission from towerData is counted.
    api->setHoistVideoStatus(QStringLiteral("autoFallow"), true);
    QSignalSpy toWorker(api, &QmlApi::autoFallowSignal);

    // Live values: hook height (slot 4) 20 m, trolley travel (slot 5) 15 m.
    QVector<QString> live(19, QStringLiteral("0"));
    live[4] = QStringLiteral("20");
    live[5] = QStringLiteral("15");
    // towerData is invoked through the meta-object with a direct connection, so it runs at once
    // and its emission is in the spy before the count is read.
    QVERIFY(QMetaObject::invokeMethod(api, "towerData", Qt::DirectConnection,
                                      Q_ARG(QVector<QString>, live)));
    QCOMPARE(toWorker.count(), 1);
    const QList<QVariant> &arguments = toWorker.at(0);
    QCOMPARE(arguments.at(0).toString(), QStringLiteral("127.0.0.1"));
    QVector<double> sent;
    for (int i = 1; i < arguments.size(); ++i)
        sent.append(arguments.at(i).toDouble());
    QCOMPARE(sent, aim);
}

// Hoist limits saved after the installer sent a work set with another height reference, but
// before the keeper reported it, compare the way the installer set; the live display and the
// hook camera go on with the reported one.
void SettingsBridgeTest::heightReferenceOfNewLimits_data()
{
    QTest::addColumn<QStringList>("events"); // "report:", "sent:" or "refused:" and a reference
    // forLimits is what getLimitHeightZero returns, and reported is what getHeightZero returns.
    QTest::addColumn<QString>("forLimits");
    QTest::addColumn<QString>("reported");
    QTest::newRow("reported only") << QStringList{"report:bottom"} << "bottom"
                                   << "bottom";
    QTest::newRow("sent, not reported yet") << QStringList{"report:top", "sent:bottom"} << "bottom"
                                            << "top";
    QTest::newRow("the keeper reports it")
        << QStringList{"report:top", "sent:bottom", "report:bottom"} << "bottom"
        << "bottom";
    QTest::newRow("the keeper keeps its own")
        << QStringList{"report:top", "sent:bottom", "report:top"} << "top"
        << "top";
    QTest::newRow("a refused work set is not sent")
        << QStringList{"report:top", "refused:bottom"} << "top"
        << "top";
}

void SettingsBridgeTest::heightReferenceOfNewLimits()
{
    QFETCH(QStringList, events);
    QFETCH(QString, forLimits);
    QFETCH(QString, reported);
    for (const QString &event : events) {
        // The text before the first colon is the kind, and the rest is the height reference.
        const QString kind = event.section(QLatin1Char(':'), 0, 0);
        const QString reference = event.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("report")) {
            call(api, "getTowerConfigWorkset",
                 QStringLiteral(R"({"upload":"Workset","workset":[{"object":"general",)"
                                R"("heightzero":"%1"}]})")
                     .arg(reference));
        } else {
            // An empty jib length makes the work set refused, as the empty-value rows of
            // refusedValuesSendAndWriteNothing show; a sent work set uses 60.
            const QString jib = kind == QLatin1String("sent") ? QStringLiteral("60") : QString();
            QCOMPARE(api->writeConfigWorkset(
                         QStringLiteral("%1|12.5|2.8|14|4|crop|1.6|5|15.2|8|160|loadhook|%2")
                             .arg(jib, reference)),
                     kind == QLatin1String("sent"));
        }
    }
    // Only a sent work set moves the limit reference ahead of the report. A later report sets
    // both, whichever reference it carries, as the last two sent rows show.
    QCOMPARE(api->getLimitHeightZero(), forLimits);
    QCOMPARE(api->getHeightZero(), reported);
}

void SettingsBridgeTest::towerTypeSwitch()
{
    // false selects one tower type string and true the other. The true string is also the default
    // the work set reports fall back to.
    api->setTowerType(false);
    QCOMPARE(api->getTowerType(), QStringLiteral("尖头"));
    api->setTowerType(true);
    QCOMPARE(api->getTowerType(), QStringLiteral("平头"));
}

void SettingsBridgeTest::loadChartPointWithoutNumbersShowsMissing()
{
    QSignalSpy chart(api, &QmlApi::configMomentChanged);
    call(api, "getTowerConfigMoment",
         R"({"upload":"Moment","moment":[{"point":[{"travel":2.5},{"travel":"x","weight":6}]}]})");
    // The first point lacks a weight and the second has a travel that is no number. Each missing
    // number shows as nan, and present ones take two decimals.
    QCOMPARE(lastList(chart), (QVector<QString>{"2.50|nan", "nan|6.00"}));
}

void SettingsBridgeTest::calibrationReportReplacesAllFiveLists_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QVector<QVector<QString>>>("lists"); // weight, height, rotation, travel, angle

    // AD values take three decimals and calibrated values two, except rotation, which takes one.
    QTest::newRow("every sensor") << "settings/calibration.json"
                                  << QVector<QVector<QString>>{{"412.000|0.00", "1023.500|2.50"},
                                                               {"10.000|0.00", "52000.000|48.25"},
                                                               {"100.000|90.0", "3700.000|270.5"},
                                                               {"0.000|2.50", "61234.125|58.00"},
                                                               {"800.000|15.00"}};
    // A report naming one sensor still replaces all five lists, emptying the four it does not
    // name.
    QTest::newRow("rotation only empties the other four")
        << R"({"upload":"Calibration","calibration":[{"object":"tower","property":)"
           R"("rotation@encoder","point":[{"AD":100,"value":90}]}]})"
        << QVector<QVector<QString>>{{}, {}, {"100.000|90.0"}, {}, {}};
    // The first element has no object key and is still read. speed@encoder is no known sensor and
    // is skipped, and height@encoder with no points gives an empty list.
    QTest::newRow("missing numbers, unknown sensor, sensor without points")
        << R"({"upload":"Calibration","calibration":[{"property":"weight@analog","point":)"
           R"([{"AD":"x"},{"value":3}]},{"property":"speed@encoder","point":[{"AD":1,"value":1}]},)"
           R"({"property":"height@encoder","point":[]}]})"
        << QVector<QVector<QString>>{{"nan|nan", "nan|3.00"}, {}, {}, {}, {}};
    // A calibration value that is not an array empties all five lists.
    QTest::newRow("no list") << R"({"upload":"Calibration","calibration":"none"})"
                             << QVector<QVector<QString>>{{}, {}, {}, {}, {}};
}

void SettingsBridgeTest::calibrationReportReplacesAllFiveLists()
{
    QFETCH(QString, report);
    QFETCH(QVector<QVector<QString>>, lists);

    // A full report first, so that every list has something to lose.
    call(api, "getTowerCalibration", fixture("settings/calibration.json"));
    // This second report is what the rows check. The first report fills every list, so a merge
    // would show. ::report is used for the same reason as in worksetReport.
    call(api, "getTowerCalibration", ::report(report));
    const QVector<QVector<QString>> shown{
        api->gettowerWeightCalibration(), api->gettowerHeightCalibration(),
        api->gettowerRotationCalibration(), api->gettowerTravelCalibration(),
        api->gettowerAngleCalibration()};
    QCOMPARE(shown, lists);
}

void SettingsBridgeTest::timeDelayReport_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QVector<QString>>("delays");

    // Nine delays with two decimals each, in a fixed order; hoistbrake is slot 7.
    QTest::newRow("all nine") << "settings/timedelay.json"
                              << QVector<QString>{"2.00", "1.50", "3.00", "2.50", "4.00",
                                                  "3.50", "1.20", "0.80", "0.60"};
    // Delays the report omits show as nan, and the list is still nine long.
    QTest::newRow("hoist brake only")
        << R"({"upload":"TimeDelay","timedelay":{"hoistbrake":1.5}})"
        << QVector<QString>{"nan", "nan", "nan", "nan", "nan", "nan", "nan", "1.50", "nan"};
    // A timedelay that is not an object still yields nine nan entries, published once.
    QTest::newRow("no object") << R"({"upload":"TimeDelay","timedelay":[1,2]})"
                               << QVector<QString>(9, QStringLiteral("nan"));
}

void SettingsBridgeTest::timeDelayReport()
{
    QFETCH(QString, report);
    QFETCH(QVector<QString>, delays);
    QSignalSpy list(api, &QmlApi::towerTimeCalibrationChanged);
    call(api, "getTowerTimeDelay", ::report(report));
    QCOMPARE(list.count(), 1);
    QCOMPARE(lastList(list), delays);
}

void SettingsBridgeTest::thresholdReport_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QVector<QString>>("limits");

    // Each entry is the label, a bar and the value. Numbers take two decimals, while the fixture's
    // weight alarm shows a whole 1.
    QTest::newRow("recorded limits")
        << "settings/threshold.json"
        << QVector<QString>{"向内减速告警|5.00", "向内停止告警|2.50", "向外停止告警|58.00",
                            "起升向上告警|3.00", "重量告警|1"};
    // Only the part of the label before its colon is kept.
    QTest::newRow("label cut at its colon")
        << R"({"upload":"Threshold","threshold":[{"label":"向外停止告警:out","condition":)"
           R"([{"object":"tower.gantry","value":48}]}]})"
        << QVector<QString>{"向外停止告警|48.00"};
    // Each condition gives its own entry under the same label. For limiter objects the value is
    // read as a boolean, so false and the number 1 both show 0; a text value elsewhere shows nan.
    QTest::newRow("one item per condition, switches as 0 or 1")
        << R"({"upload":"Threshold","threshold":[{"label":"重量告警","condition":[)"
           R"({"object":"limiter.weight","value":false},{"object":"limiter","value":1},)"
           R"({"object":"generic","value":"x"}]}]})"
        << QVector<QString>{"重量告警|0", "重量告警|0", "重量告警|nan"};
    // An element without a label is skipped; a label that is not text shows as a single space.
    QTest::newRow("unlabelled skipped, label that is no text")
        << R"({"upload":"Threshold","threshold":[{"condition":[{"object":"tower","value":1}]},)"
           R"({"label":5,"condition":[{"object":"tower","value":2}]}]})"
        << QVector<QString>{" |2.00"};
    // With no usable entry, a single error text is published instead of an empty list.
    QTest::newRow("nothing usable")
        << R"({"upload":"Threshold","threshold":[{"label":"风速告警","condition":[]}]})"
        << QVector<QString>{"config alarm is error,or config is null"};
    QTest::newRow("no list") << R"({"upload":"Threshold"})"
                             << QVector<QString>{"config alarm is error,or config is null"};
}

void SettingsBridgeTest::thresholdReport()
{
    QFETCH(QString, report);
    QFETCH(QVector<QString>, limits);
    QSignalSpy list(api, &QmlApi::configAlarmChanged);
    call(api, "gettowerConfigAlarm", ::report(report));
    QCOMPARE(list.count(), 1);
    QCOMPARE(lastList(list), limits);
}

void SettingsBridgeTest::screenReport_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QVector<bool>>("masks"); // empty: nothing published

    // Five flags per report, in the order hoist, travel, rotation, weight and collide as the
    // inline rows name them. A flag is true for a missing key or a true value.
    QTest::newRow("recorded masks")
        << "settings/screen.json" << QVector<bool>{false, false, true, false, false};
    QTest::newRow("missing functions show masked")
        << R"({"upload":"Screen","screen":[{"hoist":false}]})"
        << QVector<bool>{false, true, true, true, true};
    // Only a JSON true gives true; text, numbers and null give false, like an explicit false.
    QTest::newRow("values that are no booleans count as active")
        << R"({"upload":"Screen","screen":[{"hoist":"true","travel":1,"rotation":null,)"
           R"("weight":true,"collide":false},7]})"
        << QVector<bool>{false, false, false, true, false};
    // An empty screen list publishes nothing.
    QTest::newRow("empty list") << R"({"upload":"Screen","screen":[]})" << QVector<bool>();
}

void SettingsBridgeTest::screenReport()
{
    QFETCH(QString, report);
    QFETCH(QVector<bool>, masks);
    QSignalSpy list(api, &QmlApi::configScreenChanged);
    call(api, "getTowerConfigScreen", ::report(report));
    QCOMPARE(list.count(), masks.isEmpty() ? 0 : 1);
    if (!masks.isEmpty())
        QCOMPARE(list.at(0).at(0).value<QVector<bool>>(), masks);
}

void SettingsBridgeTest::genericReport_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QVector<QString>>("items"); // empty: nothing published

    // The type is followed by four numbers with two decimals; the last is the enlargement the hook
    // camera test sends as 2.
    QTest::newRow("recorded mount")
        << "settings/generic.json"
        << QVector<QString>{"armendpostion", "0.50", "-0.25", "1.50", "2.00"};
    // Values the report omits show as nan.
    QTest::newRow("missing values")
        << R"({"upload":"Generic","generic":[{"type":"gantrypostion","compensatorX":1}]})"
        << QVector<QString>{"gantrypostion", "1.00", "nan", "nan", "nan"};
    // An element without a type is skipped, and with none left nothing is published.
    QTest::newRow("elements without a type skipped")
        << R"({"upload":"Generic","generic":[{"compensatorX":1}]})" << QVector<QString>();
}

void SettingsBridgeTest::genericReport()
{
    QFETCH(QString, report);
    QFETCH(QVector<QString>, items);
    QSignalSpy list(api, &QmlApi::configGenericChanged);
    call(api, "getTowerConfigGeneric", ::report(report));
    QCOMPARE(list.count(), items.isEmpty() ? 0 : 1);
    // lastList gives an empty vector when nothing was published, so this one comparison covers
    // both kinds of row.
    QCOMPARE(lastList(list), items);
}

CRANE_TEST_MAIN(SettingsBridgeTest)
#include "tst_settingsbridge.moc"
