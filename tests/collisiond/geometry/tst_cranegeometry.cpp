#include "jcjj.h"

#include <QtTest>

#include <cmath>

namespace {

bool near(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-3f;
}

FoundationData crane(float craneheight, float armlen, float reararm, float travel, float height)
{
    FoundationData f;
    f.craneheight = craneheight;
    f.armlen = armlen;
    f.reararm = reararm;
    f.travel = travel;
    f.height = height;
    return f;
}

} // namespace

class CraneGeometryTest : public QObject
{
    Q_OBJECT
private slots:
    void normalisesAngles_data();
    void normalisesAngles();
    void computesPlanEndPoint();
    void ownCranePartsStartAtOrigin();
    void neighbourPartsStartFromExactMastPosition();
    void hookRopeFollowsHeightReference_data();
    void hookRopeFollowsHeightReference();
    void jibSegmentAtGivenHeight_data();
    void jibSegmentAtGivenHeight();
    void segmentFamilyTurnsAndHangs();
};

void CraneGeometryTest::normalisesAngles_data()
{
    QTest::addColumn<bool>("neighbour");
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<float>("expected");
    QTest::newRow("own, negative difference") << false << 10.0f << 5.0f << 355.0f;
    QTest::newRow("own, full turn") << false << 5.0f << 365.0f << 0.0f;
    QTest::newRow("own, several turns") << false << -725.0f << 0.0f << 5.0f;
    QTest::newRow("neighbour, offset 90") << true << 0.0f << 90.0f << 270.0f;
    QTest::newRow("neighbour, offset 270") << true << 0.0f << 270.0f << 90.0f;
}

void CraneGeometryTest::normalisesAngles()
{
    QFETCH(bool, neighbour);
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(float, expected);
    const float result = neighbour ? JCJJ::HcalculateDegree(a, b) : JCJJ::McalculateDegree(a, b);
    QCOMPARE(result, expected);
    QVERIFY(result >= 0 && result < 360);
}

void CraneGeometryTest::computesPlanEndPoint()
{
    const QPointF end = JCJJ::calculateEndpoint(QPointF(0, 0), 10, 90);
    QVERIFY(std::abs(end.x()) < 1e-5);
    QVERIFY(std::abs(end.y() - 10) < 1e-5);
    const QPointF basis = JCJJ::Local_basis(50, 0);
    QCOMPARE(basis, QPointF(50, 0));
}

void CraneGeometryTest::ownCranePartsStartAtOrigin()
{
    FoundationData own = crane(40, 50, 15, 20, 10);
    own.foundation = 2;
    own.offset = 90;
    own.rotation = 0; // heading (offset - rotation) = 90: the jib points along +y
    const QList<Line_3D> parts = JCJJ::Lineto3D(own, 0);
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts[0].name, QStringLiteral("大臂"));
    QVERIFY(near(parts[0].start, QVector3D(0, 0, 42)));
    QVERIFY(near(parts[0].end, QVector3D(0, 50, 42)));
    QCOMPARE(parts[1].name, QStringLiteral("塔身"));
    QVERIFY(near(parts[1].start, QVector3D(0, 0, 0)));
    QVERIFY(near(parts[1].end, QVector3D(0, 0, 42)));
    QCOMPARE(parts[2].name, QStringLiteral("吊绳"));
    QVERIFY(near(parts[2].start, QVector3D(0, 20, 42)));
    QVERIFY(near(parts[2].end, QVector3D(0, 20, 32)));
    QCOMPARE(parts[3].name, QStringLiteral("后臂"));
    QVERIFY(near(parts[3].start, QVector3D(0, 0, 42)));
    QVERIFY(near(parts[3].end, QVector3D(0, -15, 42)));
}

void CraneGeometryTest::neighbourPartsStartFromExactMastPosition()
{
    FoundationData neighbour = crane(40, 50, 15, 20, 10);
    neighbour.location_X = 40.6f;
    neighbour.offset = 0;
    neighbour.rotation = 0; // heading ((0 - 180) mod 360 - 0) = 180: along -x
    const QList<Line_3D> parts = JCJJ::Lineto3D(neighbour, 1);
    QVERIFY(near(parts[0].start, QVector3D(40.6f, 0, 40)));
    QVERIFY(near(parts[0].end, QVector3D(40.6f - 50, 0, 40)));
    QVERIFY(near(parts[1].start, QVector3D(40.6f, 0, 0)));
    QVERIFY(near(parts[2].start, QVector3D(40.6f - 20, 0, 40)));
    QVERIFY(near(parts[3].end, QVector3D(40.6f + 15, 0, 40)));
}

void CraneGeometryTest::hookRopeFollowsHeightReference_data()
{
    QTest::addColumn<QString>("heightzero");
    QTest::addColumn<float>("hookZ");
    QTest::newRow("top: measured down from the jib") << QStringLiteral("top") << 30.0f;
    QTest::newRow("bottom: above ground") << QStringLiteral("bottom") << 12.0f;
    QTest::newRow("unset: as top") << QString() << 30.0f;
}

void CraneGeometryTest::hookRopeFollowsHeightReference()
{
    QFETCH(QString, heightzero);
    QFETCH(float, hookZ);
    FoundationData f = crane(40, 50, 15, 20, 12);
    f.foundation = 2; // jib at 42
    f.heightzero = heightzero;
    const Line_3D rope = JCJJ::Lineto3D(f, 0).at(2);
    QCOMPARE(rope.start.z(), 42.0f);
    QCOMPARE(rope.end.z(), hookZ);
}

void CraneGeometryTest::jibSegmentAtGivenHeight_data()
{
    QTest::addColumn<float>("mastX");
    QTest::newRow("whole metres") << 80.0f;
    // A mast between whole metres: the jib's end must not be drawn from a rounded base.
    QTest::newRow("fractional") << 40.6f;
    QTest::newRow("negative fractional") << -2.5f;
}

void CraneGeometryTest::jibSegmentAtGivenHeight()
{
    QFETCH(float, mastX);
    FoundationData neighbour = crane(40, 60, 15, 20, 10);
    neighbour.location_X = mastX;
    neighbour.offset = 0;
    neighbour.rotation = 90; // heading 90: along +y
    QVector3D begin, end;
    JCJJ::rotationT3D(neighbour, neighbour.armlen, 3, &begin, &end, 1);
    QVERIFY(near(begin, QVector3D(mastX, 0, 3)));
    QVERIFY(near(end, QVector3D(mastX, 60, 3)));
}

void CraneGeometryTest::segmentFamilyTurnsAndHangs()
{
    FoundationData own = crane(40, 50, 15, 20, 10); // heading 0: along +x
    QVector3D begin, end;
    JCJJ::rotationT3DREAR(own, own.reararm, 40, &begin, &end, 0);
    QVERIFY(near(begin, QVector3D(0, 0, 40)));
    QVERIFY(near(end, QVector3D(-15, 0, 40)));
    JCJJ::heightT3D(own, own.travel, 40, &begin, &end, 0);
    QVERIFY(near(begin, QVector3D(20, 0, 40)));
    QVERIFY(near(end, QVector3D(20, 0, 30)));
    JCJJ::rotationT3DBrack(own, own.armlen, 0, &begin, &end, 0);
    QVERIFY(near(end, QVector3D(50, 0, 0)));

    FoundationData neighbour = crane(40, 60, 15, 20, 10);
    neighbour.location_X = 80; // rotation 0, offset 0: heading 180, along -x
    JCJJ::rotationT3DBrack(neighbour, neighbour.armlen, 0, &begin, &end, 1);
    QVERIFY(near(begin, QVector3D(80, 0, 0)));
    QVERIFY(near(end, QVector3D(140, 0, 0)));
    JCJJ::rotationT3DREAR(neighbour, neighbour.reararm, 0, &begin, &end, 1);
    QVERIFY(near(end, QVector3D(95, 0, 0)));
}

QTEST_APPLESS_MAIN(CraneGeometryTest)
#include "tst_cranegeometry.moc"
