// The polygon designer: which pending points may be placed, when the drawing may be closed and
// what it announces on the way.
#include "obstacledesigner.h"

#include <testmain.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using Points = QVector<QPointF>;
// Q_DECLARE_METATYPE lets a point list travel as a QVariant, which QTest::addColumn<Points> and
// QFETCH need for the placed column.
Q_DECLARE_METATYPE(Points)

class DesignerTest : public QObject
{
    Q_OBJECT

private slots:
    void pointSequences_data();
    void pointSequences();
    void sameOrLastPointChangesNothing();
    void removingThePointBeforeThePendingOneChecksItAgain();
    void closingHandsOverAClosedPolygonAndEmpties();
    void silentReplacementAnnouncesOnlyTheStoreableFlag();
    void poppingAndResetting();
    void paintsTheOpenDrawing();
};

namespace {

// One spy per designer signal. It records only what is emitted after construction, which is why
// several tests build it only once their setup is done.
struct Recorder
{
    explicit Recorder(ObstacleDesigner &designer)
        : points(&designer, &ObstacleDesigner::designPointsChanged)
        , valid(&designer, &ObstacleDesigner::pendingPointValidStatusChanged)
        , pending(&designer, &ObstacleDesigner::pendingPointChanged)
        , storeable(&designer, &ObstacleDesigner::designPointsStoreableChanged)
    {}
    // Each designPointsChanged entry carries the point list as its first argument, as the closing
    // test reads back.
    QSignalSpy points;
    QSignalSpy valid;
    // Counts pendingPointChanged emissions.
    QSignalSpy pending;
    // Counts designPointsStoreableChanged emissions. Its first argument is the new flag, which
    // pointSequences compares against the designer after every step.
    QSignalSpy storeable;
};

} // namespace

// Each row feeds placed through the pending-point rules when byRules is true, and through
// pushDesignPoint otherwise. accepted is both the stored count and the number of
// designPointsChanged signals. storeableSignals counts flag announcements, so 2 with a final false
// means it went true and then back to false.
void DesignerTest::pointSequences_data()
{
    QTest::addColumn<Points>("placed");
    QTest::addColumn<bool>("byRules");
    QTest::addColumn<int>("accepted");
    QTest::addColumn<QPointF>("pending");
    QTest::addColumn<bool>("pendingValid");
    QTest::addColumn<bool>("storeable");
    QTest::addColumn<int>("storeableSignals");

    // A null QPointF stands for "no pending point": offering it is never valid and never stored.
    const QPointF none(0, 0);
    QTest::newRow("(0, 0) is no point") << Points{} << true << 0 << none << false << false << 0;
    QTest::newRow("first point anywhere")
        << Points{} << true << 0 << QPointF(10, 10) << true << false << 0;
    // The origin is refused and dropped, so (10, 10) becomes the first point and (50, 10) can
    // still follow it.
    QTest::newRow("origin cannot be placed")
        << Points{none, {10, 10}} << true << 1 << QPointF(50, 10) << true << false << 0;
    QTest::newRow("two points are never storeable")
        << Points{{10, 10}, {50, 10}} << true << 2 << none << false << false << 0;
    QTest::newRow("triangle is storeable")
        << Points{{10, 10}, {50, 10}, {30, 40}} << true << 3 << none << false << true << 1;
    // The pending segment (50, 50)-(30, 0) reaches y = 10 at x = 34, which lies inside the first
    // segment (10, 10)-(50, 10).
    QTest::newRow("crossing an earlier segment") << Points{{10, 10}, {50, 10}, {50, 50}} << true
                                                 << 3 << QPointF(30, 0) << false << true << 1;
    QTest::newRow("touching the first segment at its start")
        << Points{{10, 10}, {50, 10}, {50, 50}} << true << 3 << QPointF(10, 10) << false << true
        << 1;
    // The crossing point from the row above is refused and reset, so three points and the single
    // storeable announcement remain.
    QTest::newRow("a placement that would cross is refused")
        << Points{{10, 10}, {50, 10}, {50, 50}, {30, 0}} << true << 3 << none << false << true << 1;
    QTest::newRow("turning away is fine") << Points{{10, 10}, {50, 10}, {50, 50}} << true << 3
                                          << QPointF(10, 50) << true << true << 1;
    // (90, 10) continues the line through (10, 10) and (50, 10) without a turn, so it is refused.
    QTest::newRow("straight on adds nothing")
        << Points{{10, 10}, {50, 10}} << true << 2 << QPointF(90, 10) << false << false << 0;
    QTest::newRow("straight back lays the wall onto itself")
        << Points{{10, 10}, {50, 10}} << true << 2 << QPointF(30, 10) << false << false << 0;
    QTest::newRow("straight back past the start")
        << Points{{10, 10}, {50, 10}} << true << 2 << QPointF(0, 10) << false << false << 0;
    // From (50, 50), the point (50, 30) runs back along (50, 10)-(50, 50).
    QTest::newRow("back onto the second point reverses")
        << Points{{10, 10}, {50, 10}, {50, 50}} << true << 3 << QPointF(50, 30) << false << true
        << 1;
    // From (0, 10), the point (20, 10) runs along y = 10 and overlaps the first segment (10,
    // 10)-(30, 10) between x = 10 and x = 20.
    QTest::newRow("overlapping an earlier segment on its line")
        << Points{{10, 10}, {30, 10}, {20, 30}, {0, 10}} << true << 4 << QPointF(20, 10) << false
        << true << 1;
    // The implied closing segment (100, 30)-(40, 40) passes x = 60 at y ≈ 36.7, inside the segment
    // (60, 40)-(60, 10). The flag therefore turns true and then false.
    QTest::newRow("closing segment crosses an inner one")
        << Points{{40, 40}, {60, 40}, {60, 10}, {20, 10}, {20, 70}, {100, 30}} << true << 6 << none
        << false << false << 2;
    // The closing segment (50, 10)-(10, 10) lies on y = 10, over the first segment.
    QTest::newRow("closing segment folds back onto the first")
        << Points{{10, 10}, {30, 10}, {40, 30}, {50, 10}} << true << 4 << none << false << false
        << 2;
    // pushDesignPoint skips the pending-point rules, yet the storeable check still rejects a
    // closing segment (20, 10)-(10, 10) that folds onto the first segment.
    QTest::newRow("closing segment folds back onto the first (drawn by hand)")
        << Points{{10, 10}, {30, 10}, {50, 30}, {20, 10}} << false << 4 << none << false << false
        << 2;
    // Three collinear points enclose no area, so the flag is never announced.
    QTest::newRow("three points on one line have no area")
        << Points{{10, 10}, {30, 10}, {50, 10}} << false << 3 << none << false << false << 0;
    // The repeated first point is kept as a fourth point, and the drawing closed this way counts
    // as storeable.
    QTest::newRow("a drawing closed by hand is storeable")
        << Points{{10, 10}, {50, 10}, {30, 40}, {10, 10}} << false << 4 << none << false << true
        << 1;
    // This drawing is closed but flat, so it is not storeable.
    QTest::newRow("closed by hand onto one line is not")
        << Points{{10, 10}, {50, 10}, {10, 10}} << false << 3 << none << false << false << 0;
}

void DesignerTest::pointSequences()
{
    QFETCH(Points, placed);
    QFETCH(bool, byRules);
    QFETCH(int, accepted);
    QFETCH(QPointF, pending);
    QFETCH(bool, pendingValid);
    QFETCH(bool, storeable);
    QFETCH(int, storeableSignals);

    ObstacleDesigner designer;
    Recorder recorder(designer);
    for (const QPointF &point : placed) {
        // Mirrors the views: a refused point must be reset, or it would remain pending when the
        // next point is set.
        if (byRules) {
            // As the views do: a refused point is dropped.
            designer.setPendingPoint(point);
            if (!designer.tryStorePendingPoint())
                designer.resetPendingPoint();
        } else {
            designer.pushDesignPoint(point);
        }
        // The designer never keeps two flags that disagree with what it announced.
        QCOMPARE(designer.isDesignPointsStoreable(),
                 recorder.storeable.isEmpty() ? false : recorder.storeable.last().at(0).toBool());
    }
    // Only accepted points emit designPointsChanged, so refused ones leave both counts unchanged.
    QCOMPARE(designer.designPoints().size(), accepted);
    QCOMPARE(recorder.points.size(), accepted);
    QCOMPARE(recorder.storeable.size(), storeableSignals);
    QCOMPARE(designer.isDesignPointsStoreable(), storeable);
    // Storing consumes the pending point and resetting clears it, so nothing is pending before the
    // final offer.
    QVERIFY(designer.pendingPoint().isNull());

    // The spy is cleared so that only the final offer counts. Because the pending point was reset,
    // validity is announced only if the offer turns it valid.
    recorder.valid.clear();
    designer.setPendingPoint(pending);
    QCOMPARE(designer.isPendingPointValid(), pendingValid);
    QCOMPARE(recorder.valid.size(), pendingValid ? 1 : 0);
    // Placing follows the rule: an invalid pending point leaves the drawing as it is.
    QCOMPARE(designer.tryStorePendingPoint(), pendingValid);
    QCOMPARE(designer.designPoints().size(), accepted + (pendingValid ? 1 : 0));
}

// Setting the pending point to its current value, to a value within 1e-13 of it, or to the last
// design point emits nothing and keeps (40, 10).
void DesignerTest::sameOrLastPointChangesNothing()
{
    ObstacleDesigner designer;
    designer.setPendingPoint(QPointF(10, 10));
    QVERIFY(designer.tryStorePendingPoint());
    designer.setPendingPoint(QPointF(40, 10));
    Recorder recorder(designer);

    designer.setPendingPoint(QPointF(40, 10));
    designer.setPendingPoint(QPointF(40, 10 + 1e-13));
    designer.setPendingPoint(QPointF(10, 10)); // the last design point
    QCOMPARE(recorder.pending.size(), 0);
    QCOMPARE(recorder.valid.size(), 0);
    QCOMPARE(designer.pendingPoint(), QPointF(40, 10));

    // Silent keeps the point quiet, not its validity.
    designer.setPendingPoint(QPointF(0, 0), true);
    QCOMPARE(recorder.pending.size(), 0);
    QCOMPARE(recorder.valid.size(), 1);
    QCOMPARE(recorder.valid.at(0).at(0).toBool(), false);
}

void DesignerTest::removingThePointBeforeThePendingOneChecksItAgain()
{
    // (0, 10) may follow p2, but after p2 is removed its segment would run from p1 straight
    // back along p0-p1: placing it then would fold the wall onto itself.
    ObstacleDesigner designer;
    for (const QPointF &point : Points{{10, 10}, {50, 10}, {50, 50}}) {
        designer.setPendingPoint(point);
        QVERIFY(designer.tryStorePendingPoint());
    }
    designer.setPendingPoint(QPointF(0, 10));
    QVERIFY(designer.isPendingPointValid());
    Recorder recorder(designer);

    // Popping (50, 50) makes (50, 10) the last point. (0, 10) is checked again against it and now
    // runs back along the first segment.
    designer.popDesignPoint();
    QVERIFY(!designer.isPendingPointValid());
    // Popping produced exactly one validity announcement.
    QCOMPARE(recorder.valid.size(), 1);
    QVERIFY(!designer.tryStorePendingPoint());
    QCOMPARE(designer.designPoints(), (Points{{10, 10}, {50, 10}}));

    // With p1 gone as well the point may follow p0 again.
    designer.popDesignPoint();
    QVERIFY(designer.isPendingPointValid());

    // A pending point left on the last point is not placed twice.
    designer.resetDesignPoints();
    for (const QPointF &point : Points{{10, 10}, {50, 10}, {50, 50}}) {
        designer.setPendingPoint(point);
        QVERIFY(designer.tryStorePendingPoint());
    }
    designer.setPendingPoint(QPointF(20, 50));
    // Popping and pushing the same point leaves the pending point equal to the last design point.
    // That makes it invalid, so nothing is stored twice and three points remain.
    designer.popDesignPoint();
    designer.pushDesignPoint(QPointF(20, 50));
    QVERIFY(!designer.isPendingPointValid());
    QVERIFY(!designer.tryStorePendingPoint());
    QCOMPARE(designer.designPoints().size(), 3);
}

// Closing an empty designer fails. Closing a triangle hands over the polygon with its first point
// repeated, empties the list and announces the empty list and a false flag once each.
void DesignerTest::closingHandsOverAClosedPolygonAndEmpties()
{
    ObstacleDesigner designer;
    QVERIFY(!designer.tryCloseDesignPoints());
    for (const QPointF &point : Points{{10, 10}, {50, 10}, {30, 40}}) {
        designer.setPendingPoint(point);
        QVERIFY(designer.tryStorePendingPoint());
    }
    Recorder recorder(designer);
    QVERIFY(designer.tryCloseDesignPoints());
    const QPolygonF result = designer.designResult();
    QCOMPARE(result, QPolygonF({{10, 10}, {50, 10}, {30, 40}, {10, 10}}));
    QVERIFY(designer.designPoints().isEmpty());
    QVERIFY(!designer.isDesignPointsStoreable());
    QCOMPARE(recorder.points.size(), 1);
    QVERIFY(recorder.points.at(0).at(0).value<QVector<QPointF>>().isEmpty());
    QCOMPARE(recorder.storeable.size(), 1);
    QCOMPARE(recorder.storeable.at(0).at(0).toBool(), false);
}

// A silent replacement suppresses designPointsChanged but still announces the storeable flag. A
// non-silent one announces both. An empty list announces the points even when silent.
void DesignerTest::silentReplacementAnnouncesOnlyTheStoreableFlag()
{
    ObstacleDesigner designer;
    Recorder recorder(designer);
    designer.setDesignPoints({{10, 10}, {50, 10}, {30, 40}}, true);
    QCOMPARE(recorder.points.size(), 0);
    QCOMPARE(recorder.storeable.size(), 1);
    QVERIFY(designer.isDesignPointsStoreable());

    designer.setDesignPoints({{10, 10}, {50, 10}}, false);
    QCOMPARE(recorder.points.size(), 1);
    QCOMPARE(recorder.storeable.size(), 2);

    // An empty list is a reset, which is always announced.
    designer.setDesignPoints({}, true);
    QCOMPARE(recorder.points.size(), 2);
    QVERIFY(designer.designPoints().isEmpty());
}

// Popping and resetting an empty designer emit nothing, and lastDesignPoint falls back to (0, 0).
// A pushed (0, 0) is ignored without a signal.
void DesignerTest::poppingAndResetting()
{
    ObstacleDesigner designer;
    Recorder recorder(designer);
    designer.popDesignPoint();
    designer.resetDesignPoints();
    QCOMPARE(recorder.points.size(), 0);
    QCOMPARE(designer.lastDesignPoint(), QPointF(0, 0));

    designer.pushDesignPoint(QPointF(0, 0));
    QCOMPARE(recorder.points.size(), 0);
    designer.pushDesignPoint(QPointF(5, 5));
    QCOMPARE(designer.lastDesignPoint(), QPointF(5, 5));
    designer.popDesignPoint();
    QCOMPARE(recorder.points.size(), 2);
    QVERIFY(designer.designPoints().isEmpty());
}

// A white drawing on black makes line pixels easy to tell apart, and paint draws only lines.
void DesignerTest::paintsTheOpenDrawing()
{
    ObstacleDesigner designer;
    designer.setColor(Qt::white);
    for (const QPointF &point : Points{{10, 10}, {90, 10}, {90, 90}}) {
        designer.setPendingPoint(point);
        QVERIFY(designer.tryStorePendingPoint());
    }
    designer.setPendingPoint(QPointF(10, 50));

    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        designer.paint(&painter);
    }
    // (50, 10) is the midpoint of the placed segment (10, 10)-(90, 10). (50, 70) is the midpoint
    // of the pending segment (90, 90)-(10, 50).
    QCOMPARE(QColor(image.pixel(50, 10)), QColor(Qt::white)); // placed segment
    QCOMPARE(QColor(image.pixel(50, 70)), QColor(Qt::white)); // pending segment
    // (50, 50) lies inside the open drawing, so staying black shows that no fill is painted.
    QCOMPARE(QColor(image.pixel(50, 50)), QColor(Qt::black));

    // An invalid pending point is drawn in red (here straight back along the last segment).
    designer.setPendingPoint(QPointF(90, 5));
    // From (90, 90), the point (90, 5) runs back over (90, 10)-(90, 90). (90, 50) lies on that red
    // pending segment.
    QVERIFY(!designer.isPendingPointValid());
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        designer.paint(&painter);
    }
    QCOMPARE(QColor(image.pixel(90, 50)), QColor(Qt::red));
}

CRANE_TEST_GUILESS_MAIN(DesignerTest)

#include "tst_designer.moc"
