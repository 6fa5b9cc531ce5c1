/*
 * Checks the crane library's plane geometry, its obstacle and crane value types, and its string,
 * array and time helpers, each slot building its own values with no state shared between slots.
 * Bearings are measured in degrees clockwise from north, and north points towards smaller y. The
 * forbidden-area slots describe each wall by (radius, bearing) corners through polarPolygon. They
 * then probe the resulting path with points built by the same createPointForCircle. Meta-object
 * reads through readGadgetProperty check the property names that QML binds to.
 */
#include "cartesianobstacleobject.h"
#include "coordinatetranslator.h"
#include "cranegeometryobject.h"
#include "geometry.h"
#include "polarobstacleobject.h"
#include "stringutil.h"
#include "timeutil.h"

#include <testmain.h>

#include <QMetaProperty>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace TARN::Core;

namespace {

// The default obstacle height, which the tests below treat as an absolute ban; negative infinity
// counts as a ban too.
const double infinity = std::numeric_limits<double>::infinity();

// The tolerance is absolute, not relative, so the default 1e-9 fits values of the order of the
// coordinates used here (about 100). For example, near(120.5, 120.5 + 1e-10) is true.
bool near(double a, double b, double tolerance = 1e-9)
{
    return std::fabs(a - b) <= tolerance;
}

// Each pair is (radius, bearing in degrees) around the centre. For example, {150, 350} is the
// point 150 out at 10 degrees west of north.
QPolygonF polarPolygon(const QPointF &centre, std::initializer_list<std::pair<double, double>> rt)
{
    QPolygonF polygon;
    for (const auto &point : rt)
        polygon << Geometry::createPointForCircle(centre, point.first, point.second);
    return polygon;
}

// Reads a gadget property by name, as QML does. A property that does not exist gives an invalid
// QVariant, which converts to an empty string or zero, so a renamed property fails the comparison
// instead of crashing.
QVariant readGadgetProperty(const QMetaObject &metaObject, const void *gadget, const char *name)
{
    const int index = metaObject.indexOfProperty(name);
    if (index < 0)
        return QVariant();
    return metaObject.property(index).readOnGadget(gadget);
}

} // namespace

class GeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void bearingPointsLieClockwiseFromNorth_data();
    void bearingPointsLieClockwiseFromNorth();
    void polarRoundTripsAroundOffsetCentre_data();
    void polarRoundTripsAroundOffsetCentre();
    void measuresDistances_data();
    void measuresDistances();
    void bearingOfCentreItselfIsNorth();
    void forbiddenAreaStraddlingNorthCoversOnlyItsSector();
    void forbiddenAreaIsWholeDiscWhenPolygonHoldsCentre();
    void forbiddenAreaIsEmptyBeyondRadius();
    void forbiddenAreaCountsOnlyTheReachablePart();
    void invertedForbiddenAreaIsTheRestOfTheDisc();
    void arcRunsClockwiseFromNorthToBearing();

    void coordinatesValidityAndFuzzyEquality();
    void invalidPolarPointConvertsToOrigin();
    void nanPolarPointsEqualOnlyWhenNull();
    void obstacleHeightsAreMagnitudesExceptBans();
    void defaultObstaclesAreAbsoluteBansWithoutVertices();
    void nullVerticesAreRefused();
    void obstacleEqualityComparesNamesOnlyWithOperator();
    void movedFromObstacleIsReset();
    void polygonContainsPoint();
    void gadgetsExposeWhatQmlReads();
    void craneGeometryKeepsItsAttribute();

    void splitKeepsEmptyLevelsUnlessAsked();
    void arrayAtRefusesIndexAtSize();
    void timestampTextHasMilliseconds();
};

// With centre (120.5, -40.25) and r 25, east adds 25 to x (145.5) and north subtracts 25 from y
// (-65.25). The last two rows require bearings outside 0..360 to wrap round: 360 lands on north
// and -90 lands on west.
void GeometryTest::bearingPointsLieClockwiseFromNorth_data()
{
    QTest::addColumn<double>("bearing");
    QTest::addColumn<QPointF>("expected");
    // centre (120.5, -40.25), r 25; north is towards smaller y
    QTest::newRow("north") << 0.0 << QPointF(120.5, -65.25);
    QTest::newRow("east") << 90.0 << QPointF(145.5, -40.25);
    QTest::newRow("south") << 180.0 << QPointF(120.5, -15.25);
    QTest::newRow("west") << 270.0 << QPointF(95.5, -40.25);
    QTest::newRow("full turn is north") << 360.0 << QPointF(120.5, -65.25);
    QTest::newRow("negative bearing") << -90.0 << QPointF(95.5, -40.25);
}

void GeometryTest::bearingPointsLieClockwiseFromNorth()
{
    QFETCH(double, bearing);
    QFETCH(QPointF, expected);
    // QCOMPARE compares doubles fuzzily, which absorbs the tiny residues that sine and cosine
    // leave at multiples of 90 degrees.
    const QPointF point = Geometry::createPointForCircle(QPointF(120.5, -40.25), 25.0, bearing);
    QCOMPARE(point.x(), expected.x());
    QCOMPARE(point.y(), expected.y());
}

void GeometryTest::polarRoundTripsAroundOffsetCentre_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("theta");
    for (double theta : {0.0, 45.0, 90.0, 180.0, 270.0, 359.9}) {
        QTest::addRow("r 25 at %g", theta) << 25.0 << theta;
        QTest::addRow("r 0.5 at %g", theta) << 0.5 << theta;
    }
}

void GeometryTest::polarRoundTripsAroundOffsetCentre()
{
    QFETCH(double, r);
    QFETCH(double, theta);
    const QPointF centre(120.5, -40.25);

    // Polar to Cartesian and back must reproduce both r and theta to within 1e-9.
    const QPointF cartesian = PolarPoint::polar2Cartesian(PolarPoint(r, theta), centre);
    const PolarPoint back = PolarPoint::cartesian2Polar(cartesian, centre);
    QVERIFY2(near(back.r(), r), qPrintable(QString::number(back.r(), 'g', 17)));
    QVERIFY2(near(back.theta(), theta), qPrintable(QString::number(back.theta(), 'g', 17)));

    // The same through the translator, and Cartesian -> polar -> Cartesian.
    CoordinateTranslator translator(CartesianPoint(0, 0));
    // The translator is built at the origin and then moved, so this also checks that setO changes
    // the centre used by later conversions.
    translator.setO(CartesianPoint(centre));
    QCOMPARE(translator.translate2Cartesian(PolarPoint(r, theta)), cartesian);
    // Cartesian -> polar -> Cartesian must land within 1e-9 of the starting point.
    const QPointF again = translator.translate2Cartesian(translator.translate2Polar(cartesian));
    QVERIFY(near(again.x(), cartesian.x()) && near(again.y(), cartesian.y()));
}

void GeometryTest::measuresDistances_data()
{
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<double>("distance");
    // dx 3 and dy 4 give 5. The slot checks both argument orders, so the distance must be
    // symmetric.
    QTest::newRow("3-4-5") << QPointF(1, 1) << QPointF(4, 5) << 5.0;
    QTest::newRow("same point") << QPointF(-7.5, 3) << QPointF(-7.5, 3) << 0.0;
    QTest::newRow("negative quadrant") << QPointF(-10, -10) << QPointF(-10, -30.5) << 20.5;
}

void GeometryTest::measuresDistances()
{
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(double, distance);
    QCOMPARE(Geometry::pointsDistance(a, b), distance);
    QCOMPARE(Geometry::pointsDistance(b, a), distance);
}

void GeometryTest::bearingOfCentreItselfIsNorth()
{
    const QPointF centre(3, 4);
    // A point's bearing from itself must come out as 0, not NaN.
    QCOMPARE(Geometry::angleToNorth(centre, centre), 0.0);
    // A point straight north, written with x = -0.0, must give +0 and not -0. A negative zero
    // would show as "-0" wherever the bearing is printed.
    QVERIFY(!std::signbit(Geometry::angleToNorth(QPointF(0, 0), QPointF(-0.0, -1))));
    // A point turned into polar form and back lands where it was, the centre included.
    const PolarPoint polar = PolarPoint::cartesian2Polar(centre, centre);
    // The centre in polar form has r 0 and must convert back to exactly the centre.
    QCOMPARE(PolarPoint::polar2Cartesian(polar, centre), centre);
}

void GeometryTest::forbiddenAreaStraddlingNorthCoversOnlyItsSector()
{
    const QPointF centre(400, 350);
    const double radius = 281;
    // Corners at radii 150 to 200 span bearings 350 through 10, across north. The radius of 281
    // reaches beyond the wall.
    const QPolygonF wall = polarPolygon(centre, {{150, 350}, {200, 350}, {200, 10}, {150, 10}});
    // The last argument false asks for the forbidden sector itself; true, used further down, gives
    // the rest of the disc.
    const QPainterPath area = Geometry::createForbiddenArea(centre, radius, wall, false);
    QVERIFY(!area.isEmpty());

    // The jib may not slew through the wall at any distance: the whole sector is forbidden,
    // on both sides of north.
    for (double bearing : {351.0, 355.0, 0.0, 5.0, 9.0}) {
        // Radius 20 is inside the wall's inner edge at 150, yet it is still forbidden. The area
        // covers the wall's whole bearing range from the centre out to the radius.
        for (double r : {20.0, 175.0, 270.0}) {
            QVERIFY2(area.contains(Geometry::createPointForCircle(centre, r, bearing)),
                     qPrintable(QStringLiteral("bearing %1 r %2").arg(bearing).arg(r)));
        }
    }
    // Bearings 15 and 345 lie just outside the 350..10 span, so they must stay allowed.
    for (double bearing : {15.0, 90.0, 180.0, 270.0, 345.0}) {
        QVERIFY2(!area.contains(Geometry::createPointForCircle(centre, 175, bearing)),
                 qPrintable(QStringLiteral("bearing %1").arg(bearing)));
    }
    // At 300 the point is beyond the radius of 281, so even a bearing inside the sector is not
    // forbidden.
    QVERIFY(!area.contains(Geometry::createPointForCircle(centre, 300, 0)));
}

void GeometryTest::forbiddenAreaIsWholeDiscWhenPolygonHoldsCentre()
{
    const QPointF centre(100, 100);
    // A triangle 10 out at 0, 120 and 240 degrees encloses the centre, so every bearing is
    // blocked.
    const QPolygonF around = polarPolygon(centre, {{10, 0}, {10, 120}, {10, 240}});
    const QPainterPath area = Geometry::createForbiddenArea(centre, 50, around, false);
    for (double bearing = 0; bearing < 360; bearing += 30)
        QVERIFY(area.contains(Geometry::createPointForCircle(centre, 45, bearing)));
    // Even then the area ends at the radius: 55 is beyond 50.
    QVERIFY(!area.contains(Geometry::createPointForCircle(centre, 55, 0)));
}

void GeometryTest::forbiddenAreaIsEmptyBeyondRadius()
{
    const QPointF centre(0, 0);
    // The wall lies entirely between 60 and 70, beyond the radius of 50.
    const QPolygonF far = polarPolygon(centre, {{60, 80}, {70, 80}, {70, 100}, {60, 100}});
    QVERIFY(Geometry::createForbiddenArea(centre, 50, far, false).isEmpty());
    // An empty polygon, and a NaN radius in the next check, must both give an empty path rather
    // than a degenerate one.
    QVERIFY(Geometry::createForbiddenArea(centre, 50, QPolygonF(), false).isEmpty());
    QVERIFY(Geometry::createForbiddenArea(centre, qQNaN(), far, false).isEmpty());
}

void GeometryTest::forbiddenAreaCountsOnlyTheReachablePart()
{
    // A wall reaching into the circle only between bearings 85 and 95; beyond the radius it
    // spreads from 60 to 120, which the jib cannot reach.
    const QPointF centre(0, 0);
    // Only the part of the polygon inside radius 50 decides the blocked bearings. Bearing 70 at r
    // 30 must stay allowed even though the polygon covers bearing 70 farther out.
    const QPolygonF wall = polarPolygon(centre, {{45, 85}, {80, 60}, {80, 120}, {45, 95}});
    const QPainterPath area = Geometry::createForbiddenArea(centre, 50, wall, false);
    QVERIFY(area.contains(Geometry::createPointForCircle(centre, 30, 90)));
    QVERIFY(!area.contains(Geometry::createPointForCircle(centre, 30, 70)));
    QVERIFY(!area.contains(Geometry::createPointForCircle(centre, 30, 110)));
}

void GeometryTest::invertedForbiddenAreaIsTheRestOfTheDisc()
{
    const QPointF centre(0, 0);
    const QPolygonF wall = polarPolygon(centre, {{20, 80}, {30, 80}, {30, 100}, {20, 100}});
    // Inverted: the wall's sector around 90 is excluded, and the opposite side at 270 is kept.
    const QPainterPath allowed = Geometry::createForbiddenArea(centre, 50, wall, true);
    QVERIFY(!allowed.contains(Geometry::createPointForCircle(centre, 40, 90)));
    QVERIFY(allowed.contains(Geometry::createPointForCircle(centre, 40, 270)));
}

void GeometryTest::arcRunsClockwiseFromNorthToBearing()
{
    const QPointF centre(10, 10);
    // An arc of radius 20 around (10, 10) from bearing 0 to 90 must start at north (10, -10) and
    // end at east (30, 10). Its halfway point by length must lie within half a degree of bearing
    // 45.
    const QPainterPath arc = Geometry::createArcForCircle(centre, 0, 20, 0, 90, false);
    const auto close = [](const QPointF &a, const QPointF &b) {
        return near(a.x(), b.x(), 1e-6) && near(a.y(), b.y(), 1e-6);
    };
    QVERIFY(close(arc.pointAtPercent(0), QPointF(10, -10)));
    QVERIFY(close(arc.pointAtPercent(1), QPointF(30, 10)));
    const QPointF middle = arc.pointAtPercent(0.5);
    QVERIFY(near(Geometry::angleToNorth(centre, middle), 45.0, 0.5));
    // The bounding square of a circle of radius 20 around (10, 10) starts at (-10, -10) and is 40
    // on each side.
    QCOMPARE(Geometry::createRectForCircle(centre, 20), QRectF(-10, -10, 40, 40));
}

void GeometryTest::coordinatesValidityAndFuzzyEquality()
{
    // Any finite value is valid, denormals included; NaN and both infinities are not.
    QVERIFY(isValidPointDataType(1e-300));
    QVERIFY(isValidPointDataType(0.0));
    QVERIFY(isValidPointDataType(std::numeric_limits<double>::denorm_min()));
    QVERIFY(!isValidPointDataType(qQNaN()));
    QVERIFY(!isValidPointDataType(infinity));
    QVERIFY(!isValidPointDataType(-infinity));
    // No single absolute tolerance passes both of the next two checks. It would have to be below
    // 1e-15 to keep 0 and 1e-15 apart, yet at least 1e-11 to equate 100 and 100 + 1e-11.
    QVERIFY(!isPointDataTypeEqal(0.0, 1e-15));
    QVERIFY(isPointDataTypeEqal(100.0, 100.0 + 1e-11));
    QVERIFY(isPointDataTypeEqal(0.0, 0.0));
}

void GeometryTest::invalidPolarPointConvertsToOrigin()
{
    const PolarPoint point(qQNaN(), 10);
    QVERIFY(!point.isValid());
    // A point with a NaN radius converts to (0, 0), not to the centre (5, 5), and the translator
    // gives a null QPointF.
    QCOMPARE(PolarPoint::polar2Cartesian(point, QPointF(5, 5)), QPointF(0, 0));
    QCOMPARE(CoordinateTranslator(CartesianPoint(7, 8)).translate2Cartesian(point), QPointF());
}

void GeometryTest::nanPolarPointsEqualOnlyWhenNull()
{
    // Null here means both coordinates are NaN. Two null points must compare equal although NaN !=
    // NaN.
    const PolarPoint none(qQNaN(), qQNaN());
    QVERIFY(none.isNull());
    QVERIFY(none == PolarPoint(qQNaN(), qQNaN()));
    QVERIFY(none != PolarPoint(10, 20));
    // Theta differing by 1e-12 still counts as the same point.
    QVERIFY(PolarPoint(10, 20) == PolarPoint(10, 20 + 1e-12));
    QVERIFY(!PolarPoint(0, 0).isNull()); // the centre is a place
}

void GeometryTest::obstacleHeightsAreMagnitudesExceptBans()
{
    PolarObstacleObject obstacle;
    // A negative height is stored as its magnitude: -12.5 reads back as 12.5.
    obstacle.setHeight(-12.5);
    QCOMPARE(obstacle.height(), 12.5);
    QVERIFY(!obstacle.isMandatoryDebarment());
    // Negative infinity is the exception: it is kept as it is and marks the obstacle as a
    // mandatory ban.
    obstacle.setHeight(-infinity);
    QCOMPARE(obstacle.height(), -infinity);
    QVERIFY(obstacle.isMandatoryDebarment());
    obstacle.setHeight(qQNaN());
    QVERIFY(qIsNaN(obstacle.height()));

    PolarObstacleObject ban;
    // Two default obstacles, both with infinite height, have the same height.
    QVERIFY(ban.hasSameHeight(PolarObstacleObject()));
    PolarObstacleObject noHeight;
    noHeight.setHeight(qQNaN());
    // obstacle is NaN at this point, so two NaN heights count as the same, while the infinite ban
    // and NaN do not.
    QVERIFY(obstacle.hasSameHeight(noHeight));
    QVERIFY(!ban.hasSameHeight(noHeight));
}

void GeometryTest::defaultObstaclesAreAbsoluteBansWithoutVertices()
{
    // A default-constructed obstacle of either kind has infinite height, no vertices and an empty
    // name.
    const PolarObstacleObject polar;
    QCOMPARE(polar.height(), infinity);
    QVERIFY(polar.isMandatoryDebarment());
    QCOMPARE(polar.countOfVertex(), 0);
    QVERIFY(polar.getName().isEmpty());

    const ObstaclePolygon polygon;
    QCOMPARE(polygon.height(), infinity);
    QCOMPARE(polygon.countOfVertex(), 0);
    QVERIFY(polygon.getName().isEmpty());
}

void GeometryTest::nullVerticesAreRefused()
{
    ObstaclePolygon polygon;
    // QPointF(0, 0) is a null point, so ObstaclePolygon refuses the origin as a vertex.
    QVERIFY(!polygon.push_back(QPointF(0, 0)));
    QVERIFY(polygon.push_back(QPointF(1, 0)));
    QCOMPARE(polygon.countOfVertex(), 1);

    PolarObstacleObject polar;
    // PolarObstacleObject refuses a vertex with both coordinates NaN, and also one with only r
    // NaN. It accepts (0, 0), which is the centre.
    QVERIFY(!polar.push_back(PolarPoint(qQNaN(), qQNaN())));
    QVERIFY(!polar.push_back(PolarPoint(qQNaN(), 10)));
    QVERIFY(polar.push_back(PolarPoint(0, 0)));
    QCOMPARE(polar.countOfVertex(), 1);
}

void GeometryTest::obstacleEqualityComparesNamesOnlyWithOperator()
{
    const QVector<PolarPoint> corners{PolarPoint(10, 0), PolarPoint(20, 0), PolarPoint(20, 30)};
    PolarObstacleObject a(corners);
    PolarObstacleObject b(corners);
    a.setName(QStringLiteral("wall A"));
    b.setName(QStringLiteral("wall B"));
    // isEqual compares vertices and ignores names, so two walls with different names but the same
    // corners match.
    QVERIFY(a.isEqual(b));
    // operator== also looks at the name, so the same two walls are not equal.
    QVERIFY(!(a == b));

    PolarObstacleObject reordered(QVector<PolarPoint>{corners[1], corners[0], corners[2]});
    reordered.setName(QStringLiteral("wall A"));
    // Swapping the first two corners breaks both kinds of equality, even with the same name, so
    // vertex order matters.
    QVERIFY(!a.isEqual(reordered));
    QVERIFY(a != reordered);

    PolarObstacleObjectSet left{a, b};
    PolarObstacleObjectSet right{a, b};
    QVERIFY(left == right);
    // Set equality is ordered: the same two obstacles in swapped order differ.
    right.swapItemsAt(0, 1);
    QVERIFY(left != right);
}

void GeometryTest::movedFromObstacleIsReset()
{
    PolarObstacleObject source(QVector<PolarPoint>{PolarPoint(10, 5), PolarPoint(20, 5)});
    source.setName(QStringLiteral("障碍物0"));
    source.setHeight(-7);
    PolarObstacleObject target;
    target = std::move(source);
    // The source had height -7, stored as 7, and the target takes that height, the two vertices
    // and the name.
    QCOMPARE(target.height(), 7.0);
    QCOMPARE(target.countOfVertex(), 2);
    QCOMPARE(target.getName(), QStringLiteral("障碍物0"));
    // The moved-from source is left with a NaN height, no vertices and an empty label.
    QVERIFY(qIsNaN(source.height()));
    QCOMPARE(source.countOfVertex(), 0);
    QVERIFY(source.label().empty());

    ObstaclePolygon polygon(QVector<QPointF>{QPointF(1, 1), QPointF(5, 1), QPointF(5, 5)});
    ObstaclePolygon other;
    other = std::move(polygon);
    QCOMPARE(other.countOfVertex(), 3);
    QCOMPARE(polygon.countOfVertex(), 0);
}

void GeometryTest::polygonContainsPoint()
{
    const ObstaclePolygon square(
        QVector<QPointF>{QPointF(10, 10), QPointF(20, 10), QPointF(20, 20), QPointF(10, 20)});
    QVERIFY(square.containsPoint(QPointF(15, 15)));
    // containsPoint takes both QPointF and CartesianPoint.
    QVERIFY(square.containsPoint(CartesianPoint(11, 19)));
    QVERIFY(!square.containsPoint(CartesianPoint(25, 15)));
}

void GeometryTest::gadgetsExposeWhatQmlReads()
{
    ObstaclePolygon polygon(QVector<QPointF>{QPointF(1, 1), QPointF(5, 1), QPointF(5, 5)});
    polygon.setLabel(u8"配电房");
    polygon.setHeight(12.5);
    const QMetaObject &meta = ObstaclePolygon::staticMetaObject;
    // The text given to setLabel is what QML reads as "name".
    QCOMPARE(readGadgetProperty(meta, &polygon, "name").toString(), QStringLiteral("配电房"));
    QCOMPARE(readGadgetProperty(meta, &polygon, "height").toDouble(), 12.5);
    QCOMPARE(readGadgetProperty(meta, &polygon, "vertexCount").toInt(), 3);

    ObstaclePolygon ban;
    // A default polygon's height reads through the meta-object as infinite.
    QVERIFY(qIsInf(readGadgetProperty(meta, &ban, "height").toDouble()));

    PolarObstacleObject polar(QVector<PolarPoint>{PolarPoint(25, 90.125)});
    QCOMPARE(
        readGadgetProperty(PolarObstacleObject::staticMetaObject, &polar, "vertexCount").toInt(),
        1);
    const PolarPoint vertex = polar.vertexAt(0);
    QCOMPARE(readGadgetProperty(PolarPoint::staticMetaObject, &vertex, "r").toDouble(), 25.0);
    QCOMPARE(readGadgetProperty(PolarPoint::staticMetaObject, &vertex, "theta").toDouble(), 90.125);
    // Index 1 is past the single vertex, so vertexAt gives a null point instead of throwing.
    QVERIFY(polar.vertexAt(1).isNull());

    // Registered for queued signals under the names the connections use.
    QVERIFY(QMetaType::type("PolarObstacleObjectSet") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("CraneGenericAttribute") != QMetaType::UnknownType);
}

void GeometryTest::craneGeometryKeepsItsAttribute()
{
    // A crane built with NaN dimensions reports NaN for its arm length and holds a default
    // attribute.
    TowerCrane crane(qQNaN(), qQNaN(), 0, CraneGeometryObject::defaultSafeDistance());
    QVERIFY(qIsNaN(crane.hoistArmLenth()));
    QCOMPARE(crane.attribute(), CraneGenericAttribute());
    QCOMPARE(CraneGeometryObject::defaultSafeDistance(), 5.0);

    CraneGenericAttribute attribute(50, 40, 2, 1.8, 6);
    QVERIFY(attribute != crane.attribute());
    // Setting the attribute replaces the crane's arm length too: 50 comes from the attribute's
    // first argument.
    crane.setAttribute(attribute);
    QCOMPARE(crane.attribute(), attribute);
    QCOMPARE(crane.hoistArmLenth(), 50.0);

    CraneGenericAttribute other(attribute);
    // Changing only heightzero is enough to make two attributes unequal.
    other.setHeightzero("bottom");
    QVERIFY(other != attribute);
}

void GeometryTest::splitKeepsEmptyLevelsUnlessAsked()
{
    const Array<std::string> levels =
        StringUtil::split("Local/Vicinity/Attribute/TEXT", "/", false);
    QCOMPARE(levels.size(), 4u);
    QCOMPARE(levels.at(0), std::string("Local"));
    QCOMPARE(levels.at(3), std::string("TEXT"));

    // "/a//b/" splits into "", "a", "", "b", "": the leading, doubled and trailing separators each
    // leave an empty piece.
    const Array<std::string> empties = StringUtil::split("/a//b/", "/", false);
    QCOMPARE(empties.size(), 5u);
    QVERIFY(empties.at(0).empty() && empties.at(2).empty() && empties.at(4).empty());
    QCOMPARE(empties.at(3), std::string("b"));

    // Passing true drops the empty pieces, leaving "a" and "b".
    const Array<std::string> skipped = StringUtil::split("/a//b/", "/", true);
    QCOMPARE(skipped.size(), 2u);
    // An empty input gives one empty piece, not none.
    QCOMPARE(StringUtil::split("", "/", false).size(), 1u);
    // The separator may be longer than one character.
    QCOMPARE(StringUtil::split("a::b", "::", false).at(1), std::string("b"));
}

void GeometryTest::arrayAtRefusesIndexAtSize()
{
    Array<int> array;
    for (int i = 0; i < 20; ++i)
        array.push_back(i);
    QCOMPARE(array.at(19), 19);
    try {
        // Index 20 equals the size and must throw std::out_of_range with this exact message.
        array.at(20);
        QFAIL("no error for an index equal to the size");
    } catch (const std::out_of_range &error) {
        QCOMPARE(QString::fromLatin1(error.what()), QStringLiteral("Array<T>::at(uint32_t)"));
    }
    // The copy is independent: clearing the original leaves the copy's 20 elements.
    Array<int> copy(array);
    array.clear();
    QCOMPARE(array.size(), 0u);
    QCOMPARE(copy.size(), 20u);
}

void GeometryTest::timestampTextHasMilliseconds()
{
    const std::string text = TimeUtil::timestamp2String(1690796770999);
    // Only the format and the milliseconds are pinned down, because the rest of the text depends
    // on the local time zone.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.999$"))
                 .match(QString::fromStdString(text))
                 .hasMatch(),
             text.c_str());
    // The current time must format to the same width as the fixed timestamp.
    QCOMPARE(TimeUtil::getTimestamp().toString().size(), text.size());
    TimeUtil meter;
    // The first call's result is discarded; the second, taken right after it, must be below 1.0.
    meter.getInterval();
    QVERIFY(meter.getInterval() < 1.0);
}

CRANE_TEST_GUILESS_MAIN(GeometryTest)
#include "tst_geometry.moc"
