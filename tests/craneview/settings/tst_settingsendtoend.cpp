// The settings members against the test's own broker and a fake settings keeper: every
// command reaches the keeper on its topic with QoS 1 and its retain flag, and the keeper's
// reports, retained before the bridge started, reach every list on the GUI thread.
#include "busobserver.h"
#include "networkisolation.h"
#include "qmlapi.h"
#include "settingskeeper.h"
#include "settingstestsupport.h"

#include <testmain.h>

#include <QThread>

#include <functional>

using TestPeers::SettingsKeeper;

namespace {

// One row for each QmlApi sender: how to send it, the topic it must reach, how to recognise it
// there, and whether the broker must keep it.
struct Command
{
    const char *name;
    std::function<bool(QmlApi *)> send;
    const char *topic;
    // A plain-text request is recognised by its "rcal&" prefix instead of a JSON member.
    const char *kind; // the "command" or "upload" value; empty for a plain-text request
    bool retained;
};

// The list is built once. The data function passes only an index, so the std::function never has
// to travel through a test column.
const QList<Command> &commands()
{
    static const QList<Command> list{
        {"crane rate", [](QmlApi *api) { return api->sendRateData("1|2|3|4|5|6|7"); },
         "Local/KOSA/CraneInfo", "craneinfo", true},
        {"crane-rate request",
         [](QmlApi *api) {
             // sendCalRequest returns nothing, so the row reports success itself and relies on the
             // keeper seeing the request.
             api->sendCalRequest();
             return true;
         },
         "Local/KOSA/Tx", "", false},
        {"work set",
         [](QmlApi *api) {
             return api->writeConfigWorkset("50|10|3|10|2|crop|1.8|5|12|6|120|loadhook|top");
         },
         "Local/Config/Rx", "CfgWorkset", false},
        {"load chart", [](QmlApi *api) { return api->writeConfigTorque("2.5|6|50|1.3"); },
         "Local/Config/Rx", "CfgMoment", false},
        {"masking", [](QmlApi *api) { return api->writeConfigScreen("collide", true); },
         "Local/Config/Rx", "CfgScreen", false},
        {"camera mount",
         [](QmlApi *api) { return api->writeConfigVideoPostion("armendpostion|0|0|1|1"); },
         "Local/Config/Rx", "CfgGeneric", false},
        {"calibration point",
         [](QmlApi *api) { return api->writeCalibration("weight@analog", "1023.5|2.5"); },
         "Local/Calibration/Rx", "WriteCalibration", false},
        {"calibration point deleted",
         [](QmlApi *api) { return api->deleteCalibration("weight@analog", "1023.5|2.5"); },
         "Local/Calibration/Rx", "DeleteCalibration", false},
        {"calibration cleared", [](QmlApi *api) { return api->clearCalibration("travel@encoder"); },
         "Local/Calibration/Rx", "ClearCalibration", false},
        {"time delays", [](QmlApi *api) { return api->writeTimeCalibration("1|2|3|4|5|6|7|8|9"); },
         "Local/TimeDelay/Rx", "WriteTimeDelay", false},
        {"alarm limit",
         [](QmlApi *api) {
             return api->writeAlarm("向外停止告警", 25, "tower.gantry", "travel", ">=", 48);
         },
         "Local/Threshold/Rx", "WriteThreshold", false},
        {"alarm limits reset", [](QmlApi *api) { return api->clearAlarm(); }, "Local/Threshold/Rx",
         "ResetThreshold", false},
        {"neighbour list", [](QmlApi *api) { return api->writeCollideList(); },
         "Local/Vicinity/Attribute/Rx", "CfgVicinity", false},
        {"operation record",
         [](QmlApi *api) {
             return api->writeOperation("system", "personalmanagement", "null", "enter");
         },
         "Local/Operation/KOSA", "Operation", true},
    };
    return list;
}

} // namespace

class SettingsEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void retainedReportsReachEveryListOnTheGuiThread();
    void commandsReachTheKeeper_data();
    void commandsReachTheKeeper();

private:
    SettingsKeeper *keeper = nullptr;
    QmlApi *api = nullptr;
    // The receiver of every list connection. A signal emitted on another thread is queued to this
    // object's thread, the test's own, and the lambda runs there.
    QObject context;
    // Each list as it last arrived, and whether it arrived on another thread than the test's.
    QMap<QString, QVariant> lists;
    bool offGuiThread = false;
};

// The order matters. The keeper publishes its retained reports before QmlApi exists, so the bridge
// can get them only as retained messages when it subscribes.
void SettingsEndToEndTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    SettingsTest::writeSettingsFile();
    keeper = new SettingsKeeper;
    QVERIFY(keeper->isConnected());
    // The keeper's reports wait on the broker before the bridge starts.
    QVERIFY(keeper->publishAllFixtures());

    api = new QmlApi;
    // No signal spy on list signals: a spy would register the list types itself and hide lists
    // that cannot cross from the bus thread.
    auto record = [this](const char *name) {
        // Each list signal stores its value under its name, replacing the previous one. It also
        // sets offGuiThread once any delivery runs on a thread other than the test object's.
        return [this, name](const auto &value) {
            lists.insert(QLatin1String(name), QVariant::fromValue(value));
            offGuiThread = offGuiThread || QThread::currentThread() != thread();
        };
    };
    connect(api, &QmlApi::configWorksetChanged, &context, record("workset"));
    connect(api, &QmlApi::configMomentChanged, &context, record("moment"));
    connect(api, &QmlApi::configScreenChanged, &context, record("screen"));
    connect(api, &QmlApi::configGenericChanged, &context, record("generic"));
    connect(api, &QmlApi::configAlarmChanged, &context, record("alarm"));
    connect(api, &QmlApi::towerWeightCalibrationChanged, &context, record("weight"));
    connect(api, &QmlApi::towerHeightCalibrationChanged, &context, record("height"));
    connect(api, &QmlApi::towerRotationCalibrationChanged, &context, record("rotation"));
    connect(api, &QmlApi::towerTravelCalibrationChanged, &context, record("travel"));
    connect(api, &QmlApi::towerAngleCalibrationChanged, &context, record("angle"));
    connect(api, &QmlApi::towerTimeCalibrationChanged, &context, record("time"));

    // The bridge is on the bus once its online report has come by.
    QVERIFY(keeper->waitFor(
        [](const TestSupport::ObservedMessage &m) {
            return m.topic == QLatin1String("Local/KOSA/Tx") && m.payload.contains("online");
        },
        10000));
}

void SettingsEndToEndTest::cleanupTestCase()
{
    // The API is deleted before the keeper it was talking to.
    delete api;
    delete keeper;
}

void SettingsEndToEndTest::retainedReportsReachEveryListOnTheGuiThread()
{
    // All 11 connected lists must arrive within 10 s, each delivered on the test thread.
    QTRY_COMPARE_WITH_TIMEOUT(lists.size(), 11, 10000);
    QVERIFY(!offGuiThread);

    auto texts = [this](const char *name) {
        return lists.value(QLatin1String(name)).value<QVector<QString>>();
    };
    QCOMPARE(texts("workset").constFirst(), QStringLiteral("armlen|60.00"));
    QCOMPARE(texts("workset").size(), 13);
    QCOMPARE(texts("moment").constLast(), QStringLiteral("60.00|2.65"));
    QCOMPARE(lists.value("screen").value<QVector<bool>>(),
             (QVector<bool>{false, false, true, false, false}));
    QCOMPARE(texts("generic").constFirst(), QStringLiteral("armendpostion"));
    QCOMPARE(texts("alarm").constLast(), QStringLiteral("重量告警|1"));
    QCOMPARE(texts("weight").constLast(), QStringLiteral("1023.500|2.50"));
    QCOMPARE(texts("height").size(), 2);
    QCOMPARE(texts("rotation").constFirst(), QStringLiteral("100.000|90.0"));
    QCOMPARE(texts("travel").constLast(), QStringLiteral("61234.125|58.00"));
    QCOMPARE(texts("angle"), QVector<QString>{QStringLiteral("800.000|15.00")});
    QCOMPARE(texts("time").at(7), QStringLiteral("0.80"));
    QCOMPARE(api->currentRecord().towerGantry.maxTravel, 60.0);
    // The highest hook height follows the same rule as craneheight: 12.5 + 2.8 * 14.
    QCOMPARE(api->currentRecord().towerGantry.hoist.maxHeight, 12.5 + 2.8 * 14);
}

void SettingsEndToEndTest::commandsReachTheKeeper_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < commands().size(); ++i)
        QTest::newRow(commands().at(i).name) << i;
}

// Each row clears the keeper's log, sends one command and waits up to 10 s for it. Every copy seen
// on the topic must have QoS 1.
void SettingsEndToEndTest::commandsReachTheKeeper()
{
    QFETCH(int, index);
    const Command &command = commands().at(index);
    const QString topic = QLatin1String(command.topic);
    const QString kind = QString::fromUtf8(command.kind);

    auto isTheCommand = [&](const TestSupport::ObservedMessage &m) {
        if (m.topic != topic)
            return false;
        if (kind.isEmpty())
            return m.payload.startsWith("rcal&");
        const QJsonObject object = SettingsTest::parsed(QString::fromUtf8(m.payload));
        // Commands name themselves in "command". The crane rate and operation record use "upload"
        // instead, so that member is the fallback.
        return object.value("command").toString(object.value("upload").toString()) == kind;
    };

    keeper->clear();
    QVERIFY(command.send(api));
    QVERIFY(keeper->waitFor(isTheCommand, 10000));
    for (const TestSupport::ObservedMessage &m : keeper->commandsOn(topic)) {
        if (isTheCommand(m))
            QCOMPARE(m.qos, 1);
    }

    // A subscriber that comes later gets the command only when it is kept on the broker. The
    // marker published after it subscribed shows that nothing kept came first.
    TestSupport::BusObserver late(1883, {topic});
    QVERIFY(late.isConnected());
    QVERIFY(TestSupport::publishOnBus(topic, "marker", 1, false));
    QVERIFY(late.waitForTopic(topic, 10000));
    const TestSupport::ObservedMessage first = late.messages().constFirst();
    QCOMPARE(isTheCommand(first), command.retained);
    // The broker must also mark that first message as retained exactly when the command row
    // expects retention.
    QCOMPARE(first.retained, command.retained);
}

CRANE_TEST_MAIN(SettingsEndToEndTest)
#include "tst_settingsendtoend.moc"
