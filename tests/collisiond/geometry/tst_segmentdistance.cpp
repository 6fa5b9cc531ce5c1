/*
 * Tests QDrawingPaperView::LineTLone and calculateDistance. LineTLone gives the minimum distance
 * between two 3D segments and the nearest point on the second segment; calculateDistance gives the
 * distance from a point to a segment. A table of fixed shapes pins exact answers: crossings,
 * points, parallel, collinear and skew segments. A seeded random run, with degenerate shapes mixed
 * in, checks symmetry under swapping, the endpoint bound, and agreement with a dense sampled
 * search. That search is built from calculateDistance alone, so the random run also ties the two
 * functions to each other.
 */
#include "distancecalculation.h"

#include <testmain.h>

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Returns only the distance, as a float; the nearest point is discarded.
float distanceOf(const QVector3D &a1, const QVector3D &a2, const QVector3D &b1, const QVector3D &b2)
{
    QVector3D nearest;
    return QDrawingPaperView::LineTLone(a1, a2, b1, b2, nearest);
}

// Reference minimum: many points along the first segment, each against the second segment.
double sampledMinimum(const QVector3D &a1, const QVector3D &a2, const QVector3D &b1,
                      const QVector3D &b2, int samples)
{
    // Every sample lies on the first segment, so the result is never below the true minimum, and
    // the huge start is replaced by the first sample.
    double best = 1e300;
    for (int i = 0; i <= samples; ++i) {
        const QVector3D p = a1 + (a2 - a1) * (float(i) / float(samples));
        best = std::min(best, double(QDrawingPaperView::calculateDistance(p, b1, b2)));
    }
    return best;
}

QVector3D randomPoint(QRandomGenerator &random)
{
    // x and y fall in [-100, 100) and z in [0, 80), a span of the same order as the crane parts.
    return QVector3D(float(random.bounded(200.0) - 100.0), float(random.bounded(200.0) - 100.0),
                     float(random.bounded(80.0)));
}

} // namespace

class SegmentDistanceTest : public QObject
{
    Q_OBJECT
private slots:
    void returnsTrueMinimumDistance_data();
    void returnsTrueMinimumDistance();
    void reportsNearestPointOnSecondSegment();
    void pointToSegmentDistance_data();
    void pointToSegmentDistance();
    void isSymmetricAndNeverAboveEndPointDistances();
};

void SegmentDistanceTest::returnsTrueMinimumDistance_data()
{
    QTest::addColumn<QVector3D>("a1");
    QTest::addColumn<QVector3D>("a2");
    QTest::addColumn<QVector3D>("b1");
    QTest::addColumn<QVector3D>("b2");
    QTest::addColumn<double>("expected");

    QTest::newRow("crossing at the middle") << QVector3D(0, 0, 0) << QVector3D(10, 0, 0)
                                            << QVector3D(5, -5, 0) << QVector3D(5, 5, 0) << 0.0;
    QTest::newRow("rope through a jib") << QVector3D(0, 0, 40) << QVector3D(50, 0, 40)
                                        << QVector3D(25, 0, 50) << QVector3D(25, 0, 30) << 0.0;
    QTest::newRow("crossing 4 m above") << QVector3D(0, 0, 0) << QVector3D(10, 0, 0)
                                        << QVector3D(5, -5, 4) << QVector3D(5, 5, 4) << 4.0;
    // The first segment is a single point at the origin; the second runs along y = 1, so the
    // distance is 1.
    QTest::newRow("point against segment") << QVector3D(0, 0, 0) << QVector3D(0, 0, 0)
                                           << QVector3D(-5, 1, 0) << QVector3D(5, 1, 0) << 1.0;
    QTest::newRow("two 60 m jibs crossing in plan")
        << QVector3D(0, 0, 0) << QVector3D(60, 0, 0) << QVector3D(30, -30, 0)
        << QVector3D(30, 30, 0) << 0.0;
    QTest::newRow("hook rope hanging across a jib")
        << QVector3D(0, 0, 40) << QVector3D(60, 0, 40) << QVector3D(30, 0, 50)
        << QVector3D(30, 0, 30) << 0.0;
    QTest::newRow("crossing off centre") << QVector3D(0, 0, 0) << QVector3D(10, 0, 0)
                                         << QVector3D(5, -3, 0) << QVector3D(5, 7, 0) << 0.0;
    QTest::newRow("point against long segment")
        << QVector3D(0, 0, 0) << QVector3D(0, 0, 0) << QVector3D(1, 0, 0) << QVector3D(1001, 0, 0)
        << 1.0;
    // Both segments are points, 3 by 4 apart in the plan, so the distance is 5.
    QTest::newRow("two points") << QVector3D(1, 2, 3) << QVector3D(1, 2, 3) << QVector3D(4, 6, 3)
                                << QVector3D(4, 6, 3) << 5.0;
    QTest::newRow("second segment a point") << QVector3D(0, 0, 0) << QVector3D(10, 0, 0)
                                            << QVector3D(5, 2, 0) << QVector3D(5, 2, 0) << 2.0;
    QTest::newRow("parallel side by side") << QVector3D(0, 0, 0) << QVector3D(10, 0, 0)
                                           << QVector3D(2, 3, 0) << QVector3D(8, 3, 0) << 3.0;
    QTest::newRow("collinear apart") << QVector3D(0, 0, 0) << QVector3D(10, 0, 0)
                                     << QVector3D(13, 0, 0) << QVector3D(20, 0, 0) << 3.0;
    QTest::newRow("collinear apart, reversed") << QVector3D(0, 0, 0) << QVector3D(10, 0, 0)
                                               << QVector3D(20, 0, 0) << QVector3D(13, 0, 0) << 3.0;
    QTest::newRow("collinear overlapping") << QVector3D(0, 0, 0) << QVector3D(10, 0, 0)
                                           << QVector3D(5, 0, 0) << QVector3D(15, 0, 0) << 0.0;
    // The closest pair is the end (10, 0, 0) and the point (15, 0, 3) on the second segment:
    // sqrt(25 + 9) = sqrt(34).
    QTest::newRow("skew, closest at end points")
        << QVector3D(0, 0, 0) << QVector3D(10, 0, 0) << QVector3D(15, -5, 3) << QVector3D(15, 5, 3)
        << std::sqrt(34.0);
    // In the plan the second segment crosses the first at x 50 with a near-zero crossing angle, so
    // the distance is the 1 m height gap.
    QTest::newRow("nearly parallel, crossing 1 m above")
        << QVector3D(0, 0, 0) << QVector3D(100, 0, 0) << QVector3D(0, 0.001f, 1)
        << QVector3D(100, -0.001f, 1) << 1.0;
    // The closest points lie inside both segments, at (3, 0, 0) and (3, 0, 7).
    QTest::newRow("skew, interior closest points")
        << QVector3D(-10, 0, 0) << QVector3D(10, 0, 0) << QVector3D(3, -10, 7)
        << QVector3D(3, 10, 7) << 7.0;
}

void SegmentDistanceTest::returnsTrueMinimumDistance()
{
    QFETCH(QVector3D, a1);
    QFETCH(QVector3D, a2);
    QFETCH(QVector3D, b1);
    QFETCH(QVector3D, b2);
    QFETCH(double, expected);

    // On failure the message prints the value actually returned.
    QVERIFY2(std::abs(distanceOf(a1, a2, b1, b2) - expected) < 1e-4,
             qPrintable(QString::number(double(distanceOf(a1, a2, b1, b2)))));
    // Swapping the segments or the ends of either changes nothing.
    QVERIFY(std::abs(distanceOf(b1, b2, a1, a2) - expected) < 1e-4);
    // Reversing the ends of both segments together must give the same distance.
    QVERIFY(std::abs(distanceOf(a2, a1, b2, b1) - expected) < 1e-4);
}

void SegmentDistanceTest::reportsNearestPointOnSecondSegment()
{
    QVector3D nearest;
    // The second segment crosses 4 m above the first, so its nearest point is directly above the
    // crossing, at (5, 0, 4).
    QDrawingPaperView::LineTLone(QVector3D(0, 0, 0), QVector3D(10, 0, 0), QVector3D(5, -5, 4),
                                 QVector3D(5, 5, 4), nearest);
    QVERIFY((nearest - QVector3D(5, 0, 4)).length() < 1e-4f);

    // For a point against a 1000 m segment starting at x 1, the nearest point is that start. The
    // projection onto the segment is clamped at its first end.
    QDrawingPaperView::LineTLone(QVector3D(0, 0, 0), QVector3D(0, 0, 0), QVector3D(1, 0, 0),
                                 QVector3D(1001, 0, 0), nearest);
    QVERIFY((nearest - QVector3D(1, 0, 0)).length() < 1e-4f);
}

void SegmentDistanceTest::pointToSegmentDistance_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<QVector3D>("a");
    QTest::addColumn<QVector3D>("b");
    QTest::addColumn<double>("expected");
    QTest::newRow("segment is a point")
        << QVector3D(3, 4, 0) << QVector3D(0, 0, 0) << QVector3D(0, 0, 0) << 5.0;
    // The nearest point is the end (10, 0, 0), offset by (3, 4, 0), giving 5.
    QTest::newRow("beyond the end")
        << QVector3D(13, 4, 0) << QVector3D(0, 0, 0) << QVector3D(10, 0, 0) << 5.0;
    // The nearest point is the start (0, 0, 0), offset by (-3, 0, 4), giving 5.
    QTest::newRow("before the start")
        << QVector3D(-3, 0, 4) << QVector3D(0, 0, 0) << QVector3D(10, 0, 0) << 5.0;
    // The perpendicular foot (5, 0, 0) lies inside the segment, offset by (0, 3, 4), giving 5.
    QTest::newRow("beside the segment")
        << QVector3D(5, 3, 4) << QVector3D(0, 0, 0) << QVector3D(10, 0, 0) << 5.0;
}

void SegmentDistanceTest::pointToSegmentDistance()
{
    QFETCH(QVector3D, point);
    QFETCH(QVector3D, a);
    QFETCH(QVector3D, b);
    QFETCH(double, expected);
    QCOMPARE(double(QDrawingPaperView::calculateDistance(point, a, b)), expected);
}

void SegmentDistanceTest::isSymmetricAndNeverAboveEndPointDistances()
{
    // The fixed seed makes any failing round reproducible by its number.
    QRandomGenerator random(20261214);
    for (int round = 0; round < 3000; ++round) {
        const QVector3D a1 = randomPoint(random);
        QVector3D a2 = randomPoint(random);
        QVector3D b1 = randomPoint(random);
        QVector3D b2 = randomPoint(random);
        // Rounds 1 to 3 of every six reshape the points; rounds 0, 4 and 5 stay fully random.
        switch (round % 6) { // mix in the awkward shapes
        case 1:
            a2 = a1; // a point
            break;
        case 2:
            // The second segment is half as long as the first and points the same way.
            b2 = b1 + (a2 - a1) * 0.5f; // parallel
            break;
        case 3:
            // The second segment lies on the first one's line, from 0.3 to 1.4 of its length,
            // overlapping it and running past a2.
            b1 = a1 + (a2 - a1) * 0.3f; // collinear
            b2 = a1 + (a2 - a1) * 1.4f;
            break;
        default:
            break;
        }

        const float d = distanceOf(a1, a2, b1, b2);
        // The tolerance is absolute 1e-4 below 1 m and relative above, since float error grows
        // with the distance.
        const float tolerance = 1e-4f * std::max(1.0f, d);
        QVERIFY(d >= 0);
        QVERIFY(std::abs(distanceOf(b1, b2, a1, a2) - d) <= tolerance);
        QVERIFY(std::abs(distanceOf(a2, a1, b1, b2) - d) <= tolerance);
        // Swapping the segments, or reversing either one's ends, must keep the result within
        // tolerance.
        QVERIFY(std::abs(distanceOf(a1, a2, b2, b1) - d) <= tolerance);

        // The minimum over both segments cannot exceed the shortest of the four end-to-end
        // distances.
        const float endPoints = std::min(
            {(a1 - b1).length(), (a1 - b2).length(), (a2 - b1).length(), (a2 - b2).length()});
        QVERIFY(d <= endPoints + tolerance);

        // Never worse than a dense search, and never below what the search finds by more
        // than its step.
        const double sampled = sampledMinimum(a1, a2, b1, b2, 400);
        QVERIFY2(d <= sampled + tolerance, qPrintable(QStringLiteral("round %1").arg(round)));
        // A sampled minimum exceeds the true one by less than its spacing, the first segment's
        // length divided by 400, so the result may lie below the sample by up to that much.
        QVERIFY(d >= sampled - (a2 - a1).length() / 400.0 - tolerance);
    }
}

CRANE_TEST_APPLESS_MAIN(SegmentDistanceTest)
#include "tst_segmentdistance.moc"
