// Device status: the seven sensor flags from status reports, their clearing after silence of
// the acquisition unit, and the device-id and system-information reports.
#include "busobserver.h"
#include "coretestsupport.h"
#include "loopbackcameras.h"
#include "mqttthread.h"
#include "networkisolation.h"
#include "qmlapi.h"

#include <testmain.h>

#include <QJsonArray>
#include <QSignalSpy>

#include <algorithm>

using CoreTest::compact;

namespace {

// Builds the compact JSON text of one status report around the given element array, with a fixed
// version and timestamp and upload kind "status", so rows differ only in their elements.
QString statusReport(const QJsonArray &elements)
{
    return compact(QJsonObject{{"version", "0.1.0"},
                               {"timestamp", 1765700000000.0},
                               {"upload", "status"},
                               {"status", elements}});
}

// One entry of the status array: "object" names the channel as the report spells it, and "status"
// carries its state text such as "online" or "offline".
QJsonObject element(const QString &object, const QString &state)
{
    return QJsonObject{{"object", object}, {"status", state}};
}

// Reads the flag list from the spy's most recent emission; constLast needs a non-empty list, so
// each caller must already have seen at least one emission.
QVector<bool> lastList(const QSignalSpy &spy)
{
    return spy.constLast().at(0).value<QVector<bool>>();
}

// Seven false flags in the column order noted at the data table (unit, height, slewing, travel,
// load, angle, wind); this is the list expected whenever nothing, not even the unit, is lit.
const QVector<bool> allOff(7, false);

} // namespace

class DeviceStatusTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void flagsFollowTheAcquisitionReport_data();
    void flagsFollowTheAcquisitionReport();
    void otherProcessesDoNotLightTheAcquisitionUnit();
    void offlineAcquisitionElementsDoNotLightTheUnit();
    void silenceClearsAllFlagsAndRepeats();
    void otherReportsDoNotPostponeTheClearing();
    void ownOnlineReportOnTheBusDoesNotLightTheUnit();
    void reportWithoutArrayRepublishesTheList();
    void deviceIdIsPublishedByBothTables();
    void systemInfoWithOnlyWirelessKeepsTheWiredAddress();

private:
    // Created anew in init and deleted in cleanup, so no flag, timer or record carries over from
    // one test function or data row to the next.
    QmlApi *api = nullptr;
};

void DeviceStatusTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
}

void DeviceStatusTest::init()
{
    // Called before the bridge is constructed below, so the camera setting is already in place
    // when QmlApi starts.
    TestSupport::keepCamerasOnLoopback();
    // The bridge of the test before left its camera report or its will retained on the status
    // topic: this bridge must hear only what comes now.
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/KOSA/Status"), QByteArray(), 1, true));
    api = new QmlApi;
    // A one-minute clearing interval keeps the silence timer from firing during ordinary tests;
    // the timing tests lower it themselves before they send anything.
    api->setSensorClearInterval(60000);
}

void DeviceStatusTest::cleanup()
{
    // Pairs with init: every test function destroys its own bridge, and the pointer is reset so
    // nothing later reaches a deleted object.
    delete api;
    api = nullptr;
}

void DeviceStatusTest::flagsFollowTheAcquisitionReport_data()
{
    // Each row is one report's element array and the seven flags expected in the single emission
    // that report causes.
    QTest::addColumn<QJsonArray>("elements");
    QTest::addColumn<QVector<bool>>("flags"); // unit, height, slewing, travel, load, angle, wind

    // A single online height element lights the unit flag and the height flag; the other five stay
    // false.
    QTest::newRow("height online") << QJsonArray{element("height[tower.gantry.hoist]", "online")}
                                   << QVector<bool>{true, true, false, false, false, false, false};
    QTest::newRow("every sensor online")
        << QJsonArray{element("rotation[tower]", "online"),
                      element("wind[generic]", "online"),
                      element("angle[tower]", "online"),
                      element("height[tower.gantry.hoist]", "online"),
                      element("weight@analog[tower.gantry.hoist]", "online"),
                      element("travel[tower.gantry]", "online")}
        << QVector<bool>{true, true, true, true, true, true, true};
    // Per the row name, the fixture holds an offline load element and a wind element in another
    // letter case; neither lights its flag, while unit, height, slewing and travel do, so object
    // matching is case-sensitive.
    QTest::newRow("fixture: offline load, wrong-case wind")
        << CoreTest::fixtureObject(QStringLiteral("status-acquisition.json"))
               .value("status")
               .toArray()
        << QVector<bool>{true, true, true, true, false, false, false};
    // Without the "@analog" part the weight object lights only the unit flag; the load flag came
    // on in the row above only for "weight@analog[tower.gantry.hoist]".
    QTest::newRow("weight without @analog matches nothing")
        << QJsonArray{element("weight[tower.gantry.hoist]", "online")}
        << QVector<bool>{true, false, false, false, false, false, false};
    // Text before and after "rotation[tower]" still lights slewing, so a flag is matched by
    // finding the channel inside the object name, not by exact equality.
    QTest::newRow("channel with a longer name still matches")
        << QJsonArray{element("slewing:rotation[tower]#2", "online")}
        << QVector<bool>{true, false, true, false, false, false, false};
    // The second element repeats angle[tower] without a status and turns the angle flag back off:
    // a later element overrides an earlier one, and a missing status counts as not online. The
    // unit stays lit from the first element.
    QTest::newRow("element without status sets its flag false")
        << QJsonArray{element("angle[tower]", "online"), QJsonObject{{"object", "angle[tower]"}}}
        << QVector<bool>{true, false, false, false, false, false, false};
}

void DeviceStatusTest::flagsFollowTheAcquisitionReport()
{
    QFETCH(QJsonArray, elements);
    QFETCH(QVector<bool>, flags);

    QSignalSpy spy(api, &QmlApi::towerSensorStatusChanged);
    // Each report yields exactly one emission of the whole seven-flag list, checked below.
    CoreTest::call(api, "getTowerStatus", statusReport(elements));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(lastList(spy), flags);
}

// Two reports from other sources, an online fixture on Local/KOSA/Tx and a QRCODE element on
// Local/PELD/Status, each republish the list (two emissions) but light nothing, not even the unit
// flag.
void DeviceStatusTest::otherProcessesDoNotLightTheAcquisitionUnit()
{
    QSignalSpy spy(api, &QmlApi::towerSensorStatusChanged);
    QMetaObject::invokeMethod(api, "getGenericSlot", Qt::DirectConnection,
                              Q_ARG(QString, QStringLiteral("Local/KOSA/Tx")),
                              Q_ARG(QString, CoreTest::fixtureText("status-kosa-online.json")));
    QMetaObject::invokeMethod(api, "getGenericSlot", Qt::DirectConnection,
                              Q_ARG(QString, QStringLiteral("Local/PELD/Status")),
                              Q_ARG(QString, statusReport({element("QRCODE", "online")})));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(lastList(spy), allOff);
}

void DeviceStatusTest::offlineAcquisitionElementsDoNotLightTheUnit()
{
    QSignalSpy spy(api, &QmlApi::towerSensorStatusChanged);
    // An element named NOVU reported offline keeps all seven flags false.
    CoreTest::call(api, "getTowerStatus", statusReport({element("NOVU", "offline")}));
    QCOMPARE(lastList(spy), allOff);
}

// With a 300 ms interval one online report lights unit and height; within 5 s the list falls back
// to all off, and a further emission after that shows the clearing repeats rather than firing
// once.
void DeviceStatusTest::silenceClearsAllFlagsAndRepeats()
{
    api->setSensorClearInterval(300);
    QSignalSpy spy(api, &QmlApi::towerSensorStatusChanged);
    CoreTest::call(api, "getTowerStatus",
                   statusReport({element("height[tower.gantry.hoist]", "online")}));
    QCOMPARE(lastList(spy), (QVector<bool>{true, true, false, false, false, false, false}));

    // The bridge's own reports on the bus may publish the list meanwhile; the clearing comes
    // all the same, and again one interval later.
    QTRY_COMPARE_WITH_TIMEOUT(lastList(spy), allOff, 5000);
    // Count at the moment of the first clearing; any emission beyond it proves the timer fired
    // again.
    const int cleared = spy.count();
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() > cleared, 5000);
    QCOMPARE(lastList(spy), allOff);
}

void DeviceStatusTest::otherReportsDoNotPostponeTheClearing()
{
    // At 1500 ms, the loop below sends a KOSA/Tx report every 250 ms, up to 20 times (5000 ms,
    // more than three intervals), and stops early once the unit flag drops; if those reports
    // restarted the timer, the flag would still be lit at the end.
    api->setSensorClearInterval(1500);
    QSignalSpy spy(api, &QmlApi::towerSensorStatusChanged);
    CoreTest::call(api, "getTowerStatus", statusReport({element("NOVU", "online")}));
    // Reports of other processes keep arriving; the unit still goes dark when it falls silent.
    for (int i = 0; i < 20 && lastList(spy).at(0); ++i) {
        QMetaObject::invokeMethod(api, "getGenericSlot", Qt::DirectConnection,
                                  Q_ARG(QString, QStringLiteral("Local/KOSA/Tx")),
                                  Q_ARG(QString, CoreTest::fixtureText("status-kosa-online.json")));
        QTest::qWait(250);
    }
    QCOMPARE(lastList(spy), allOff);
}

// Waits for a real round trip on the bus instead of injecting a report, so it covers the report
// the bridge's own client causes on connecting.
void DeviceStatusTest::ownOnlineReportOnTheBusDoesNotLightTheUnit()
{
    // The bridge's own bus client announces "KOSA" online on every connection, and that
    // report comes back to it; it must not count as the acquisition unit.
    api->setSensorClearInterval(60000);
    // Recorded after the bridge's own handler has run: it was connected first.
    QSignalSpy heard(api->busThread(), &MqttThread::mqttGenericSignal);
    // Polls for up to 10 s until the bus thread has delivered a message on Local/KOSA/Tx; because
    // the bridge's handler ran before the spy recorded it, the flag list can be checked right
    // after.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(heard.cbegin(), heard.cend(),
                                         [](const QList<QVariant> &message) {
                                             return message.at(0).toString() ==
                                                    QLatin1String("Local/KOSA/Tx");
                                         }),
                             10000);
    // Reads the stored list directly, since the bus message may not have produced any
    // towerSensorStatusChanged for a spy to see.
    QCOMPARE(api->gettowerSensorStatus(), allOff);
}

void DeviceStatusTest::reportWithoutArrayRepublishesTheList()
{
    QSignalSpy spy(api, &QmlApi::towerSensorStatusChanged);
    // The "status" value is a string, not an array; the list is still emitted once, with every
    // flag off.
    CoreTest::call(api, "getTowerStatus",
                   compact(QJsonObject{{"upload", "status"}, {"status", "online"}}));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(lastList(spy), allOff);
}

void DeviceStatusTest::deviceIdIsPublishedByBothTables()
{
    // One device-id report emits regDuidChanged twice; the second emission carries the id, and the
    // current record stores it too.
    QSignalSpy spy(api, &QmlApi::regDuidChanged);
    CoreTest::call(api, "devDuid", CoreTest::fixtureText(QStringLiteral("duid.json")));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("TC5613-0042"));
    QCOMPARE(api->currentRecord().duid, QStringLiteral("TC5613-0042"));

    // An empty value is published as an empty string, again in two emissions, taking the count
    // from 2 to 4.
    CoreTest::call(api, "devDuid", R"({"upload":"duid","duid":{"value":""}})");
    QCOMPARE(spy.count(), 4);
    QCOMPARE(spy.at(3).at(0).toString(), QString());

    // A "duid" given as a plain string instead of an object emits nothing, so the count stays at
    // 4.
    CoreTest::call(api, "devDuid", R"({"upload":"duid","duid":"TC1"})");
    QCOMPARE(spy.count(), 4);
}

void DeviceStatusTest::systemInfoWithOnlyWirelessKeepsTheWiredAddress()
{
    // The list carries the wired address first and the wireless one second when both are present.
    QSignalSpy spy(api, &QmlApi::regDevMsgChanged);
    CoreTest::call(
        api, "devIP",
        R"({"upload":"systeminfo","systeminfo":{"ethernet":"10.0.0.5","wireless":"10.8.1.2"}})");
    QCOMPARE(spy.constLast().at(0).value<QVector<QString>>(),
             (QVector<QString>{"10.0.0.5", "10.8.1.2"}));
    // With only a wireless address the list holds one entry, yet getDevIp still returns the wired
    // address from the earlier report.
    CoreTest::call(api, "devIP", R"({"upload":"systeminfo","systeminfo":{"wireless":"10.8.1.3"}})");
    QCOMPARE(spy.constLast().at(0).value<QVector<QString>>(), QVector<QString>{"10.8.1.3"});
    QCOMPARE(api->getDevIp(), QStringLiteral("10.0.0.5"));
    // An empty systeminfo object emits nothing: the count stays at the two earlier emissions.
    CoreTest::call(api, "devIP", R"({"upload":"systeminfo","systeminfo":{}})");
    QCOMPARE(spy.count(), 2);
}

CRANE_TEST_MAIN(DeviceStatusTest)
#include "tst_devicestatus.moc"
