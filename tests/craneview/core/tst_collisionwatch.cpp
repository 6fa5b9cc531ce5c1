// The anti-collision function as the screen watches it: the daemon's status reports, its
// silence, the neighbours' states, and the alarms and neighbour states the bridge shows.
#include "collisionwatch.h"
#include "coretestsupport.h"
#include "loopbackcameras.h"
#include "networkisolation.h"
#include "qmlapi.h"

#include <testmain.h>

#include <QSignalSpy>

using CoreTest::call;

namespace {

// Reads from the vicinity fixture folder, not CoreTest's craneview folder, and aborts the run if
// the file is missing.
QString vicinity(const char *name)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/vicinity/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return QString::fromUtf8(file.readAll());
}

// A daemon status report with a single TARN object whose status is the given text.
QString daemonStatus(const QString &state)
{
    return QStringLiteral("{\"version\":\"0.1.0\",\"timestamp\":1765700000000,\"upload\":"
                          "\"status\",\"status\":[{\"object\":\"TARN\",\"status\":\"%1\"}]}")
        .arg(state);
}

// A status report for the two neighbours A1 and A12, in that order.
QString neighbourStatus(const QString &a1, const QString &a12)
{
    return QStringLiteral("{\"neighbours\":[{\"duid\":\"A1\",\"status\":\"%1\"},{\"duid\":\"A12\","
                          "\"status\":\"%2\"}],\"upload\":\"VicinityStatus\"}")
        .arg(a1, a12);
}

// The first argument of each emission, in emission order.
QStringList texts(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &arguments : spy)
        list.append(arguments.first().toString());
    return list;
}

// The neighbour list from the latest emission. The spy must hold at least one.
QVector<QString> lastStatus(const QSignalSpy &spy)
{
    return spy.constLast().first().value<QVector<QString>>();
}

const QString lost = QStringLiteral("防碰撞系统失效");
const QString a12Offline = QStringLiteral("周边塔机#3离线");

} // namespace

class CollisionWatchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void silenceOrOfflineReportLosesTheFunctionUntilTheDaemonIsBack_data();
    void silenceOrOfflineReportLosesTheFunctionUntilTheDaemonIsBack();
    void craneWithoutNeighboursRaisesNothingUntilNeighboursArrive();
    void offlineNeighbourRaisesOneReminderNamingItUntilItIsBack();

private:
    void daemonSays(const QString &state);

    QmlApi *api = nullptr;
};

void CollisionWatchTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
}

// A fresh bridge per test. The 60 s silence timeout keeps silence from firing except where a row
// shortens it.
void CollisionWatchTest::init()
{
    TestSupport::keepCamerasOnLoopback();
    api = new QmlApi;
    api->collisionWatch()->setSilenceTimeout(60000);
}

void CollisionWatchTest::cleanup()
{
    delete api;
    api = nullptr;
}

// Delivered through the generic slot with the daemon's topic, as the bus would route it.
void CollisionWatchTest::daemonSays(const QString &state)
{
    QVERIFY(QMetaObject::invokeMethod(api, "getGenericSlot", Qt::DirectConnection,
                                      Q_ARG(QString, QStringLiteral("Local/TARN/Status")),
                                      Q_ARG(QString, daemonStatus(state))));
}

// "never reported" relies on the silence timeout. "last will" gets an online report followed by an
// offline one.
void CollisionWatchTest::silenceOrOfflineReportLosesTheFunctionUntilTheDaemonIsBack_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("never reported") << true;
    QTest::newRow("last will") << false;
}

// Either way, the function is lost once: one fault and one repeating prompt, with every neighbour
// shown offline. Only the daemon coming back online ends it.
void CollisionWatchTest::silenceOrOfflineReportLosesTheFunctionUntilTheDaemonIsBack()
{
    QFETCH(bool, silent);
    QSignalSpy faults(api, &QmlApi::towerFaultChanged);
    QSignalSpy voice(api, &QmlApi::playAlarmSignal);
    QSignalSpy shown(api, &QmlApi::towerCollideListStatusChanged);
    if (silent)
        api->collisionWatch()->setSilenceTimeout(300);
    call(api, "getCollideListProperty", vicinity("vicinity_two_neighbours.json"));
    call(api, "getCollideListStatus", neighbourStatus("online", "online"));
    if (!silent) {
        daemonSays(QStringLiteral("online"));
        daemonSays(QStringLiteral("offline"));
    }

    // Polls, because in the silent row the fault arrives only after the timer fires.
    QTRY_COMPARE_WITH_TIMEOUT(texts(faults), QStringList{lost + QStringLiteral("|1")}, 5000);
    QCOMPARE(voice.size(), 1);
    QCOMPARE(voice.first(), (QList<QVariant>{lost + QStringLiteral("|1"), true}));
    QCOMPARE(lastStatus(shown),
             (QVector<QString>{QStringLiteral("A1|offline"), QStringLiteral("A12|offline")}));
    // The daemon's own reports are no sign of life of the acquisition unit.
    QCOMPARE(api->gettowerSensorStatus().value(0), false);

    // Reports that arrive meanwhile are kept, but the neighbours stay offline.
    call(api, "getCollideListStatus", neighbourStatus("online", "online"));
    QCOMPARE(lastStatus(shown),
             (QVector<QString>{QStringLiteral("A1|offline"), QStringLiteral("A12|offline")}));

    // Back online, the fault and the prompt end, and the neighbour reports kept meanwhile are
    // shown again.
    daemonSays(QStringLiteral("online"));
    QCOMPARE(texts(faults),
             (QStringList{lost + QStringLiteral("|1"), lost + QStringLiteral("|0")}));
    QCOMPARE(voice.size(), 2);
    QCOMPARE(voice.last(), (QList<QVariant>{lost + QStringLiteral("|0"), false}));
    QCOMPARE(lastStatus(shown),
             (QVector<QString>{QStringLiteral("A1|online"), QStringLiteral("A12|online")}));
    // A repeated online report does not end the alarm a second time.
    daemonSays(QStringLiteral("online"));
    QCOMPARE(faults.size(), 2);
}

// Losing the function with no neighbours raises nothing. The fault follows the neighbour list: it
// is raised when neighbours appear and ended when they vanish.
void CollisionWatchTest::craneWithoutNeighboursRaisesNothingUntilNeighboursArrive()
{
    QSignalSpy faults(api, &QmlApi::towerFaultChanged);
    QSignalSpy voice(api, &QmlApi::playAlarmSignal);
    call(api, "getCollideListProperty", vicinity("vicinity_no_neighbours.json"));
    daemonSays(QStringLiteral("offline"));
    QVERIFY(faults.isEmpty());
    QVERIFY(voice.isEmpty());

    // Neighbours that become known while the function is lost raise it then; when they are
    // gone again the alarm ends.
    call(api, "getCollideListProperty", vicinity("vicinity_two_neighbours.json"));
    QCOMPARE(texts(faults), QStringList{lost + QStringLiteral("|1")});
    call(api, "getCollideListProperty", vicinity("vicinity_no_neighbours.json"));
    QCOMPARE(texts(faults),
             (QStringList{lost + QStringLiteral("|1"), lost + QStringLiteral("|0")}));
}

// A neighbour going offline is a reminder, not a fault. Repeated identical reports raise it only
// once.
void CollisionWatchTest::offlineNeighbourRaisesOneReminderNamingItUntilItIsBack()
{
    QSignalSpy reminders(api, &QmlApi::towerRemindChanged);
    QSignalSpy faults(api, &QmlApi::towerFaultChanged);
    QSignalSpy once(api, &QmlApi::playAlarmSingleSignal);
    QSignalSpy shown(api, &QmlApi::towerCollideListStatusChanged);
    daemonSays(QStringLiteral("online"));
    call(api, "getCollideListProperty", vicinity("vicinity_two_neighbours.json"));
    call(api, "getCollideListStatus", vicinity("status_two_neighbours.json"));
    // Same report again; the reminder and the single prompt must not repeat.
    call(api, "getCollideListStatus", vicinity("status_two_neighbours.json"));

    QCOMPARE(texts(reminders), QStringList{a12Offline + QStringLiteral("|1")});
    QCOMPARE(texts(once), QStringList{a12Offline + QStringLiteral("|1")});
    QCOMPARE(lastStatus(shown),
             (QVector<QString>{QStringLiteral("A1|online"), QStringLiteral("A12|offline")}));
    QVERIFY(faults.isEmpty());

    // A12 back online ends the reminder without speaking again.
    call(api, "getCollideListStatus", neighbourStatus("online", "online"));
    QCOMPARE(texts(reminders),
             (QStringList{a12Offline + QStringLiteral("|1"), a12Offline + QStringLiteral("|0")}));
    QCOMPARE(once.size(), 1);
}

CRANE_TEST_MAIN(CollisionWatchTest)
#include "tst_collisionwatch.moc"
