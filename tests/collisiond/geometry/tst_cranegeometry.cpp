/*
 * Tests the crane-geometry helpers of JCJJ. It covers angle normalisation, plan end points, and
 * the four 3D segments Lineto3D builds for a crane: jib, mast, hook rope and rear arm. The last
 * argument 0 selects the own crane and 1 a neighbour. Fixed cases pin exact coordinates for each
 * heading rule and height reference. The luffing cases require unusable values to fall back to the
 * flat form with a single log line. The final test draws random crane pairs independently through
 * referenceParts and recordOf, then requires the engine's segment-to-segment distance to match a
 * sampled minimum over the reference parts.
 */
#include "jcjj.h"

#include <logcapture.h>
#include <testmain.h>

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool near(const QVector3D &a, const QVector3D &b)
{
    // Points count as equal within 1e-3 in straight-line distance, which absorbs float error from
    // the trigonometry.
    return (a - b).length() < 1e-3f;
}

// Only the five given fields are set. Tests that leave offset and rotation untouched rely on their
// defaults giving heading 0, along +x, for the own crane.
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

// A crane described in the plan of the pair, for the reference below: mast foot, jib
// direction in degrees from +x, and the work-set and pose values.
struct PlacedCrane
{
    double mastX = 0;
    // Degrees counter-clockwise from +x in the plan: 0 points along +x and 90 along +y.
    double direction = 0;
    // Height of the jib root; every upper point of the crane takes it as z.
    double jibHeight = 0;
    double armlen = 0;
    double reararm = 0;
    // Radius of the trolley from the mast. For a luffing jib it sets the jib angle instead and is
    // clamped to [0, armlen].
    double travel = 0;
    // Length of rope hanging below its top point.
    double height = 0;
    bool luffing = false;
};

// The four parts drawn from the jib angle: a luffing jib of length L at working radius r is
// raised by acos(r / L); the rope hangs from its tip, or from the trolley of a flat jib.
std::array<std::pair<QVector3D, QVector3D>, 4> referenceParts(const PlacedCrane &c)
{
    // Unit vector of the jib in the xy-plane. For example, direction 90 gives (0, 1, 0) up to
    // float rounding.
    const double radians = c.direction * M_PI / 180.0;
    const QVector3D along(float(std::cos(radians)), float(std::sin(radians)), 0);
    const QVector3D up(0, 0, 1);
    // The mast always stands on the x-axis (y 0), so the jib root is at (mastX, 0, jibHeight).
    const QVector3D foot(float(c.mastX), 0, float(c.jibHeight));
    QVector3D tip = foot + along * float(c.armlen);
    QVector3D ropeTop = foot + along * float(c.travel);
    if (c.luffing) {
        // Clamping keeps acos in its domain. Travel -5 becomes 0 and the jib stands vertical;
        // travel past armlen becomes armlen and the jib lies flat. For armlen 50 and travel 25,
        // acos(0.5) gives 60°, putting the tip 25 m out and 43.3 m up.
        const double raised = std::acos(std::clamp(c.travel, 0.0, c.armlen) / c.armlen);
        tip = foot + along * float(c.armlen * std::cos(raised)) +
              up * float(c.armlen * std::sin(raised));
        ropeTop = tip;
    }
    // The order jib, mast, rope, rear arm matches Lineto3D's part order, so index i means the same
    // part on both sides. The rear arm stays level even when the jib is raised.
    return {{{foot, tip},
             {QVector3D(float(c.mastX), 0, 0), foot},
             {ropeTop, ropeTop - up * float(c.height)},
             {foot, foot - along * float(c.reararm)}}};
}

// The record that describes `c` to the engine. The own crane's heading is offset - rotation;
// a neighbour's is (offset - 180) - rotation.
FoundationData recordOf(const PlacedCrane &c, bool neighbour)
{
    FoundationData f;
    f.type = c.luffing ? QStringLiteral("swingboom") : QStringLiteral("cusp");
    f.location_X = float(c.mastX);
    // Both forms of heading come out as the direction itself. Own: 0 - (-direction). Neighbour:
    // (180 - 180) - (-direction).
    f.offset = neighbour ? 180 : 0;
    f.rotation = float(-c.direction);
    f.craneheight = float(c.jibHeight);
    f.armlen = float(c.armlen);
    f.reararm = float(c.reararm);
    f.travel = float(c.travel);
    f.height = float(c.height);
    return f;
}

// Minimum distance of two segments by sampling the first against the second; within half a
// sampling step of the true minimum.
double sampledDistance(const std::pair<QVector3D, QVector3D> &a,
                       const std::pair<QVector3D, QVector3D> &b, int samples)
{
    // Starting at infinity means the first sample always replaces it.
    double best = std::numeric_limits<double>::infinity();
    // samples + 1 points, both ends included; samples must be above 0 or the division fails.
    for (int i = 0; i <= samples; ++i) {
        const QVector3D p = a.first + (a.second - a.first) * (float(i) / float(samples));
        best = std::min(best, double(QDrawingPaperView::calculateDistance(p, b.first, b.second)));
    }
    return best;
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
    void luffingWithoutUsableValuesKeepsFlatForm_data();
    void luffingWithoutUsableValuesKeepsFlatForm();
    void partsAgreeWithSampledReference();
};

void CraneGeometryTest::normalisesAngles_data()
{
    QTest::addColumn<bool>("neighbour");
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<float>("expected");
    // The rows fit (b - a) wrapped into [0, 360) for the own crane: 5 - 10 = -5 gives 355. For a
    // neighbour they fit (b - 180 - a): 90 - 180 - 0 = -90 gives 270.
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
    // The range check catches a full turn left at 360 instead of wrapped to 0.
    QVERIFY(result >= 0 && result < 360);
}

void CraneGeometryTest::computesPlanEndPoint()
{
    // The angle is in degrees from +x, so length 10 at 90 lands on (0, 10). Tolerances are used
    // because cos of 90° is not exactly 0 in floating point.
    const QPointF end = JCJJ::calculateEndpoint(QPointF(0, 0), 10, 90);
    QVERIFY(std::abs(end.x()) < 1e-5);
    QVERIFY(std::abs(end.y() - 10) < 1e-5);
    // Only one case is checked: (50, 0) maps to the point (50, 0).
    const QPointF basis = JCJJ::Local_basis(50, 0);
    QCOMPARE(basis, QPointF(50, 0));
}

void CraneGeometryTest::ownCranePartsStartAtOrigin()
{
    FoundationData own = crane(40, 50, 15, 20, 10);
    // The foundation adds to the mast height: 40 + 2 puts the jib root at z 42.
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
    // The rope hangs from the trolley, 20 m along the heading. Since heightzero is unset it is
    // measured down from the jib, so it ends at 42 - 10 = 32.
    QVERIFY(near(parts[2].start, QVector3D(0, 20, 42)));
    QVERIFY(near(parts[2].end, QVector3D(0, 20, 32)));
    QCOMPARE(parts[3].name, QStringLiteral("后臂"));
    QVERIFY(near(parts[3].start, QVector3D(0, 0, 42)));
    QVERIFY(near(parts[3].end, QVector3D(0, -15, 42)));
}

void CraneGeometryTest::neighbourPartsStartFromExactMastPosition()
{
    FoundationData neighbour = crane(40, 50, 15, 20, 10);
    // The neighbour's parts start at location_X exactly, 40.6, whereas the own crane's start at x
    // 0.
    neighbour.location_X = 40.6f;
    neighbour.offset = 0;
    neighbour.rotation = 0; // heading ((0 - 180) mod 360 - 0) = 180: along -x
    const QList<Line_3D> parts = JCJJ::Lineto3D(neighbour, 1);
    QVERIFY(near(parts[0].start, QVector3D(40.6f, 0, 40)));
    QVERIFY(near(parts[0].end, QVector3D(40.6f - 50, 0, 40)));
    QVERIFY(near(parts[1].start, QVector3D(40.6f, 0, 0)));
    // The foundation is left at its default, so the jib height is craneheight 40 itself. The
    // trolley sits 20 m along -x.
    QVERIFY(near(parts[2].start, QVector3D(40.6f - 20, 0, 40)));
    QVERIFY(near(parts[3].end, QVector3D(40.6f + 15, 0, 40)));
}

void CraneGeometryTest::hookRopeFollowsHeightReference_data()
{
    QTest::addColumn<QString>("heightzero");
    QTest::addColumn<float>("hookZ");
    // With the jib at 42 and height 12, "top" measures down from the jib (42 - 12 = 30), while
    // "bottom" places the hook 12 above ground.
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
    // The segment is drawn at the z passed in (3), not at the jib height. Flag 1 gives the
    // neighbour heading (0 - 180) - 90 = -270, which wraps to 90, so the jib runs along +y.
    JCJJ::rotationT3D(neighbour, neighbour.armlen, 3, &begin, &end, 1);
    QVERIFY(near(begin, QVector3D(mastX, 0, 3)));
    QVERIFY(near(end, QVector3D(mastX, 60, 3)));
}

void CraneGeometryTest::segmentFamilyTurnsAndHangs()
{
    FoundationData own = crane(40, 50, 15, 20, 10); // heading 0: along +x
    QVector3D begin, end;
    // The rear arm runs opposite the heading, 15 m back to x -15, at the z passed in.
    JCJJ::rotationT3DREAR(own, own.reararm, 40, &begin, &end, 0);
    QVERIFY(near(begin, QVector3D(0, 0, 40)));
    QVERIFY(near(end, QVector3D(-15, 0, 40)));
    // The rope is vertical at the travel radius: from (20, 0, 40) down by the height 10.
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
    // For the neighbour with heading 180, the rear arm ends at 80 + 15 = 95 on +x.
    JCJJ::rotationT3DREAR(neighbour, neighbour.reararm, 0, &begin, &end, 1);
    QVERIFY(near(end, QVector3D(95, 0, 0)));
}

void CraneGeometryTest::luffingWithoutUsableValuesKeepsFlatForm_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<float>("armlen");
    QTest::addColumn<float>("travel");
    // Both rows make the luffing angle acos(travel / armlen) unusable: once by dividing by a zero
    // jib length, once through a NaN travel.
    QTest::newRow("no jib length") << QStringLiteral("DEV-L1") << 0.0f << 20.0f;
    QTest::newRow("travel not a number")
        << QStringLiteral("DEV-L2") << 50.0f << std::numeric_limits<float>::quiet_NaN();
}

void CraneGeometryTest::luffingWithoutUsableValuesKeepsFlatForm()
{
    QFETCH(QString, device);
    QFETCH(float, armlen);
    QFETCH(float, travel);
    FoundationData flat = crane(40, armlen, 15, travel, 10);
    flat.top = device;
    flat.type = QStringLiteral("crop");
    FoundationData luffing = flat;
    luffing.type = QStringLiteral("swingboom");

    const LogCapture log;
    const QList<Line_3D> expected = JCJJ::Lineto3D(flat, 0);
    // Three calls with the same luffing record must give the flat geometry each time, while the
    // warning counted below is logged only once across them.
    for (int call = 0; call < 3; ++call) {
        const QList<Line_3D> parts = JCJJ::Lineto3D(luffing, 0);
        for (int i = 0; i < 4; ++i) {
            if (i == 2 && std::isnan(travel))
                continue; // the rope hangs at a travel that is not a number in both forms
            QCOMPARE(parts[i].start, expected[i].start);
            QCOMPARE(parts[i].end, expected[i].end);
        }
        // The plan reach is the jib length in both rows: 0 with no jib, and 50 when travel is NaN.
        QCOMPARE(JCJJ::planReach(luffing), armlen);
    }
    QCOMPARE(log.countContaining(QStringLiteral("luffing jib without a usable jib length")), 1);
}

void CraneGeometryTest::partsAgreeWithSampledReference()
{
    // Random pairs, half the cranes luffing, travel from below 0 to beyond the jib length.
    QRandomGenerator random(27);
    const auto between = [&random](double low, double high) {
        // Uniform in [low, high) through QRandomGenerator::bounded(double); the fixed seed 27
        // makes every run draw the same pairs.
        return low + random.bounded(high - low);
    };
    const auto randomCrane = [&](double mastX) {
        PlacedCrane c;
        c.mastX = mastX;
        c.direction = between(0, 360);
        c.jibHeight = between(20, 80);
        c.armlen = between(20, 70);
        c.reararm = between(5, 25);
        // Travel runs from 5 m below 0 to 10 m beyond the jib, so luffing cranes reach both clamp
        // ends in referenceParts. The engine must treat those ends the same way.
        c.travel = between(-5, c.armlen + 10);
        c.height = between(0, 30);
        c.luffing = random.bounded(2) == 1;
        return c;
    };
    const int samples = 400;
    for (int pair = 0; pair < 300; ++pair) {
        const PlacedCrane own = randomCrane(0);
        // Neighbour masts stand 20 to 120 m out along +x, so parts may cross or stay apart.
        const PlacedCrane neighbour = randomCrane(between(20, 120));
        const QList<Line_3D> ownParts = JCJJ::Lineto3D(recordOf(own, false), 0);
        const QList<Line_3D> neighbourParts = JCJJ::Lineto3D(recordOf(neighbour, true), 1);
        const auto ownReference = referenceParts(own);
        const auto neighbourReference = referenceParts(neighbour);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                QVector3D nearest;
                // Only the returned distance is used; the nearest point it writes is ignored.
                const double engine = QDrawingPaperView::LineTLone(
                    ownParts[i].start, ownParts[i].end, neighbourParts[j].start,
                    neighbourParts[j].end, nearest);
                const double reference = sampledDistance(ownReference[size_t(i)],
                                                         neighbourReference[size_t(j)], samples);
                const std::pair<QVector3D, QVector3D> &sampled = ownReference[size_t(i)];
                // Step is the spacing of samples along the own reference part. The engine must not
                // exceed the sampled minimum, which never undershoots the true one. It may lie
                // below it by no more than one step plus 1e-3.
                const double step = double((sampled.second - sampled.first).length()) / samples;
                // The message names the pair and part indices, which with the fixed seed lead back
                // to the failing case.
                QVERIFY2(engine <= reference + 1e-3 && engine >= reference - step - 1e-3,
                         qPrintable(QStringLiteral("pair %1, parts %2-%3: %4 against %5")
                                        .arg(pair)
                                        .arg(i)
                                        .arg(j)
                                        .arg(engine)
                                        .arg(reference)));
            }
        }
    }
}

CRANE_TEST_APPLESS_MAIN(CraneGeometryTest)
#include "tst_cranegeometry.moc"
