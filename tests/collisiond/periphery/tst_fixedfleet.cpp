/*
 * Tests MyModbus's fixed-fleet collision check: the compass convention of calculateEndpoint, the
 * alarm pass that checkFleet runs over the cranes in foundationData, and the
 * jib-against-counter-jib distance from rotationTrotation. The tests expect checkFleet to emit
 * Alarmsignals once for each crane about each neighbour that is too close, with the alarm text and
 * the crane's device id, and to count these in alarmCount. A pair alarms again only after it has
 * moved farther apart than the alarm distance and then closed in again.
 */
#include "mymodbus.h"

#include <testmain.h>

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

// The device id is "DEV-" plus the name, the id that the alarm signal carries as its second
// argument.
FoundationData crane(float x, float y, float armlen, float rotation, const QString &name)
{
    FoundationData f;
    f.location_X = x;
    f.location_Y = y;
    f.armlen = armlen;
    f.rotation = rotation;
    f.name = name;
    f.top = QStringLiteral("DEV-") + name;
    return f;
}

} // namespace

class FixedFleetTest : public QObject
{
    Q_OBJECT
private slots:
    void pointsHeadingsLikeACompass_data();
    void pointsHeadingsLikeACompass();
    void startingFleetAlarmsEveryPairOnce();
    void alarmsOnceUntilPairMovesApart();
    void counterJibPointsTheOtherWay();
};

// Heading 0 points along +y and angles grow clockwise toward +x. Angles outside 0 to 360 wrap, so
// 450 acts as 90 and -90 as 270.
void FixedFleetTest::pointsHeadingsLikeACompass_data()
{
    QTest::addColumn<float>("angle");
    QTest::addColumn<QPointF>("end");
    QTest::newRow("0: +y") << 0.0f << QPointF(0, 10);
    QTest::newRow("90: +x") << 90.0f << QPointF(10, 0);
    QTest::newRow("180: -y") << 180.0f << QPointF(0, -10);
    QTest::newRow("270: -x") << 270.0f << QPointF(-10, 0);
    QTest::newRow("360: as 0") << 360.0f << QPointF(0, 10);
    QTest::newRow("450: as 90") << 450.0f << QPointF(10, 0);
    QTest::newRow("-90: as 270") << -90.0f << QPointF(-10, 0);
}

void FixedFleetTest::pointsHeadingsLikeACompass()
{
    QFETCH(float, angle);
    QFETCH(QPointF, end);
    const QPointF computed = MyModbus::calculateEndpoint(QPointF(0, 0), 10, angle);
    QVERIFY2(std::abs(computed.x() - end.x()) < 1e-4 && std::abs(computed.y() - end.y()) < 1e-4,
             qPrintable(QStringLiteral("(%1, %2)").arg(computed.x()).arg(computed.y())));
}

void FixedFleetTest::startingFleetAlarmsEveryPairOnce()
{
    MyModbus check;
    QSignalSpy alarms(&check, &MyModbus::Alarmsignals);
    check.checkFleet();
    // The fleet as constructed gives 20 alarms, 4 of them for crane 0: one per crane about each of
    // four others. The second pass adds none.
    QCOMPARE(alarms.size(), 20);
    QCOMPARE(alarms.first().at(0).toString(), QStringLiteral("距离进入回转区域还有0.00米"));
    QCOMPARE(check.foundationData[0].alarmCount, 4);
    check.checkFleet();
    QCOMPARE(alarms.size(), 20);
}

void FixedFleetTest::alarmsOnceUntilPairMovesApart()
{
    MyModbus check;
    // Crane A points east from the origin; B stands 60 m east pointing west. The other
    // three stand far away.
    check.foundationData[0] = crane(0, 0, 40, 90, QStringLiteral("A"));
    // A's tip is at x=40 and B's at 60-10=50, so the tips are exactly 10 m apart.
    check.foundationData[1] = crane(60, 0, 10, 270, QStringLiteral("B")); // tips 10 m apart
    for (int i = 2; i < MyModbus::fleetSize; ++i)
        check.foundationData[size_t(i)] = crane(1000.0f * i, 0, 10, 0, QString::number(i));
    QSignalSpy alarms(&check, &MyModbus::Alarmsignals);

    check.checkFleet();
    QCOMPARE(alarms.size(), 0); // exactly 10 m: no alarm

    // B's tip moves to 45, 5 m from A's tip at 40.
    check.foundationData[1].armlen = 15; // 5 m apart
    check.checkFleet();
    QCOMPARE(alarms.size(), 2); // A about B and B about A
    QCOMPARE(alarms.at(0).at(0).toString(), QStringLiteral("距离进入B回转区域还有5.00米"));
    QCOMPARE(alarms.at(0).at(1).toString(), QStringLiteral("DEV-A"));
    check.checkFleet();
    QCOMPARE(alarms.size(), 2);

    // Returning to 10 m does not re-arm the pair, so closing to 5 m again stays silent.
    check.foundationData[1].armlen = 10; // back to exactly 10: not yet re-armed
    check.checkFleet();
    check.foundationData[1].armlen = 15;
    check.checkFleet();
    QCOMPARE(alarms.size(), 2);

    // B's tip at 55 is 15 m from A's, which re-arms the pair and resets alarmCount to 0. The next
    // 5 m then alarms twice more, for 4 in total.
    check.foundationData[1].armlen = 5; // 15 m apart: re-armed
    check.checkFleet();
    QCOMPARE(check.foundationData[0].alarmCount, 0);
    check.foundationData[1].armlen = 15;
    check.checkFleet();
    QCOMPARE(alarms.size(), 4);
}

void FixedFleetTest::counterJibPointsTheOtherWay()
{
    FoundationData a = crane(0, 0, 40, 180, QStringLiteral("A")); // jib south, counter-jib north
    a.reararm = 15;
    FoundationData b = crane(0, 20, 1, 0, QStringLiteral("B"));
    // A's jib and counter-jib against B's: B's short jib stands 5 m beyond A's counter-jib tip.
    QVERIFY(std::abs(MyModbus::rotationTrotation(a, b) - 5.0f) < 1e-3f);
    // With B 100 m away on the x axis, the distance stays well above 50 when A's heading is off by
    // one degree.
    a.rotation = 179;
    b.location_Y = 0;
    b.location_X = 100;
    QVERIFY(MyModbus::rotationTrotation(a, b) > 50);
}

CRANE_TEST_GUILESS_MAIN(FixedFleetTest)
#include "tst_fixedfleet.moc"
