// End to end: the anti-collision daemon's vicinity reports, published on the real local broker,
// reach the bridge's three neighbour lists through its own bus thread.
#include "busobserver.h"
#include "loopbackcameras.h"
#include "networkisolation.h"
#include "qmlapi.h"

#include <testmain.h>

#include <QFile>
#include <QtTest>

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/vicinity/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

const QString attributeTopic = QStringLiteral("Local/Vicinity/Attribute/TEXT");
const QString attitudeTopic = QStringLiteral("Local/Vicinity/Attitude/TEXT");
const QString statusTopic = QStringLiteral("Local/Vicinity/Status/TEXT");

const QString ownCrane = QStringLiteral(
    "self|towerNumber@KS0001|label@#1|towerX@0|towerY@0|towerArmLen@60|towerHeight@45.5");

constexpr int busTimeout = 15000;

} // namespace

class VicinityEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void retainedReportsReachTheThreeLists();
};

void VicinityEndToEndTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
}

void VicinityEndToEndTest::retainedReportsReachTheThreeLists()
{
    // The daemon retains the crane list and the status list; they are on the broker before the
    // screen program starts.
    QVERIFY(TestSupport::publishOnBus(attributeTopic, fixture("vicinity_two_neighbours.json"), 1,
                                      true));
    QVERIFY(TestSupport::publishOnBus(statusTopic, fixture("status_two_neighbours.json"), 1, true));

    TestSupport::keepCamerasOnLoopback();
    QmlApi api;
    QTRY_COMPARE_WITH_TIMEOUT(api.gettowerCollideList().size(), 3, busTimeout);
    QCOMPARE(api.gettowerCollideList().first(), ownCrane);
    QCOMPARE(api.gettowerCollideList().last(),
             QStringLiteral("other|towerNumber@A12|label@#3|towerX@1234567|towerY@45.67"
                            "|towerArmLen@55.5|towerHeight@60.25"));
    QTRY_COMPARE_WITH_TIMEOUT(
        api.gettowerCollideListStatus(),
        (QVector<QString>{QStringLiteral("A1|online"), QStringLiteral("A12|offline")}), busTimeout);

    // Attitudes are sent live, not retained.
    QVERIFY(TestSupport::publishOnBus(attitudeTopic, fixture("attitude_two_neighbours.json"), 0,
                                      false));
    QTRY_COMPARE_WITH_TIMEOUT(
        api.gettowerCollideCurrentData(),
        (QVector<QString>{QStringLiteral("A1|123"), QStringLiteral("A12|-340")}), busTimeout);

    // The neighbours leave: every list empties instead of showing them as still there.
    QVERIFY(
        TestSupport::publishOnBus(attributeTopic, fixture("vicinity_no_neighbours.json"), 1, true));
    QVERIFY(
        TestSupport::publishOnBus(attitudeTopic, fixture("attitude_no_neighbours.json"), 0, false));
    QVERIFY(TestSupport::publishOnBus(statusTopic, fixture("status_no_neighbours.json"), 1, true));
    QTRY_COMPARE_WITH_TIMEOUT(api.gettowerCollideList(), QVector<QString>{ownCrane}, busTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(api.gettowerCollideCurrentData().isEmpty(), busTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(api.gettowerCollideListStatus().isEmpty(), busTimeout);
}

CRANE_TEST_MAIN(VicinityEndToEndTest)
#include "tst_vicinityendtoend.moc"
