// The Cartesian design view in a window, offscreen: drawing with taps, selecting, deleting,
// naming, heights and the margin of the plan.
#include "obstacledesinview.h"

#include <testmain.h>

#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The view with the list operations the tower view uses.
class ProbeView : public ObstacleDesinView
{
public:
    using ObstacleDesinView::getUIDesignPoints;
    using ObstacleDesinView::getUIObstacles;
    using ObstacleDesinView::getUIPendingPoint;
    using ObstacleDesinView::ObstacleDesinView;
    using ObstacleDesinView::setUIObstacles;
};

} // namespace

class CartesianViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Runs first: the automatic names count on for the whole process.
    void tapsAndARightReleaseStoreTheFirstAutoNamedWall();
    void automaticNamesSkipTakenOnes();
    void pressInsideAWallSelectsItWithoutAPoint();
    void dragOutsideDropsThePendingPoint();
    void heightAndBanAreOneState();
    void wallThatIsNoBanNeedsAHeight();
    void namesStayUniqueAndRenamingKeepsThePlace();
    void deletingByName();
    void replacingTheWallsAnnouncesAClearedSelection();
    void edgeRatio_data();
    void edgeRatio();
    void selectedWallIsFilledInTheDesignColour();

private:
    void tap(QPoint point, Qt::MouseButton button = Qt::LeftButton);
    bool drawWall(QPoint topLeft, int side, Qt::MouseButton last = Qt::RightButton);

    // One window serves every test and is shown once. Each test gets a new view on the window's
    // content item.
    QQuickWindow window;
    ProbeView *view = nullptr;
};

void CartesianViewTest::initTestCase()
{
    window.resize(400, 400);
    window.show();
    // Mouse events are sent only after the window is exposed, otherwise the clicks could be lost.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void CartesianViewTest::init()
{
    // The view fills the 400×400 window from its origin, so window click positions equal item
    // positions. The design colour is set to white and the obstacle colour to yellow so the paint
    // test can count pixels by colour.
    view = new ProbeView(window.contentItem());
    view->setSize(QSizeF(400, 400));
    view->setDesignColor(Qt::white);
    view->setObstacleColor(Qt::yellow);
}

void CartesianViewTest::cleanup()
{
    delete view;
    view = nullptr;
}

void CartesianViewTest::tap(QPoint point, Qt::MouseButton button)
{
    // Sends a full press and release at window coordinates.
    QTest::mouseClick(&window, button, Qt::NoModifier, point);
}

// Three taps and a tap with the last button on the corners of a square.
bool CartesianViewTest::drawWall(QPoint topLeft, int side, Qt::MouseButton last)
{
    // True only when exactly one wall was added. With last set to the left button the fourth tap
    // just adds a fourth point, and the result is false.
    const int before = view->getUIObstacles().size();
    tap(topLeft);
    tap(topLeft + QPoint(side, 0));
    tap(topLeft + QPoint(side, side));
    tap(topLeft + QPoint(0, side), last);
    return view->getUIObstacles().size() == before + 1;
}

void CartesianViewTest::tapsAndARightReleaseStoreTheFirstAutoNamedWall()
{
    QSignalSpy stored(view, &ObstacleDesinView::obstaclesChanged);
    QSignalSpy selection(view, &ObstacleDesinView::obstaclePolygonSelectChanged);
    tap({100, 100});
    tap({300, 100});
    tap({300, 300});
    // Three points are already enough to store. The right-button tap adds the fourth corner and
    // stores the wall in the same step.
    QCOMPARE(view->getUIDesignPoints().size(), 3);
    QVERIFY(view->isDesignPointsStoreable());
    tap({100, 300}, Qt::RightButton);

    // The automatic name ends in 0 because this test runs first, and the counter behind these
    // names persists for the whole process.
    QCOMPARE(view->getNameOfObstacles(), QStringList{QStringLiteral("障碍物0")});
    QCOMPARE(stored.size(), 1);
    QVERIFY(view->getUIDesignPoints().isEmpty());
    // Four taps give five vertices, since the stored ring repeats the first point to close itself.
    QCOMPARE(view->getUIObstacles().at(0).vertices(),
             (QVector<QPointF>{{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}}));
    // With no height set, the wall gets infinite height, which is how an absolute ban is stored.
    QVERIFY(std::isinf(view->getUIObstacles().at(0).height()));

    tap({200, 200});
    QVERIFY(view->isSeletedObstaclPolygon());
    QCOMPARE(selection.size(), 1);
    QCOMPARE(view->selectdObstaclPolygon().getName(), QStringLiteral("障碍物0"));

    // Deleting the selected wall clears the selection and emits one more selection signal. A
    // second delete with nothing selected returns false.
    QVERIFY(view->deleteSelectedObstacle());
    QVERIFY(!view->isSeletedObstaclPolygon());
    QCOMPARE(selection.size(), 2);
    QVERIFY(view->getNameOfObstacles().isEmpty());
    QVERIFY(!view->deleteSelectedObstacle());
}

void CartesianViewTest::automaticNamesSkipTakenOnes()
{
    // The first wall takes the preset name ending in 2. Automatic naming continues from 1, left
    // after the first test used 0, then skips the taken 2 and gives 3.
    QVERIFY(view->setNameOfDesignObstacle(QStringLiteral("障碍物2")));
    QVERIFY(drawWall({20, 20}, 40));
    QVERIFY(drawWall({120, 20}, 40));
    QVERIFY(drawWall({220, 20}, 40));
    QCOMPARE(view->getNameOfObstacles(),
             (QStringList{QStringLiteral("障碍物2"), QStringLiteral("障碍物1"),
                          QStringLiteral("障碍物3")}));
}

void CartesianViewTest::pressInsideAWallSelectsItWithoutAPoint()
{
    QVERIFY(drawWall({100, 100}, 100));
    // A press inside a wall selects it on the press itself and leaves no pending point. The
    // release then adds no design point.
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, {150, 150});
    QVERIFY(view->isSeletedObstaclPolygon());
    QVERIFY(view->getUIPendingPoint().isNull());
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, {150, 150});
    QVERIFY(view->getUIDesignPoints().isEmpty());

    // A press outside ends the selection and starts a point.
    tap({50, 50});
    QVERIFY(!view->isSeletedObstaclPolygon());
    // A tap outside both clears the selection and starts a new drawing with that point.
    QCOMPARE(view->getUIDesignPoints(), QVector<QPointF>{QPointF(50, 50)});
}

void CartesianViewTest::dragOutsideDropsThePendingPoint()
{
    tap({50, 50});
    // After the first tap, this second press at (100, 50) and the move make (120, 60) the pending
    // point.
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, {100, 50});
    QTest::mouseMove(&window, {120, 60});
    QCOMPARE(view->getUIPendingPoint(), QPointF(120, 60));
    // At width 200 the move to x = 250 falls outside the item. That drops the pending point, so
    // the release adds nothing and only the first tap remains.
    view->setWidth(200); // the pointer is now outside the item
    QTest::mouseMove(&window, {250, 60});
    QVERIFY(view->getUIPendingPoint().isNull());
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, {250, 60});
    QCOMPARE(view->getUIDesignPoints().size(), 1);
}

void CartesianViewTest::heightAndBanAreOneState()
{
    QSignalSpy ban(view, &ObstacleDesinView::mandatoryDebarmentOfDesignObstacleChanged);
    QSignalSpy height(view, &ObstacleDesinView::heightOfDesignObstacleChanged);
    QVERIFY(view->getMandatoryDebarmentOfDesignObstacle());
    QVERIFY(std::isinf(view->getHeightOfOfDesignObstacle()));

    // A negative height is stored as its magnitude, -12 giving 12. It turns the ban off, with one
    // signal each, and setting the same 12 again emits no height signal.
    view->setHeightOfDesignObstacle(-12);
    QCOMPARE(view->getHeightOfOfDesignObstacle(), 12.0);
    QCOMPARE(ban.size(), 1);
    QCOMPARE(ban.last().at(0).toBool(), false);
    QCOMPARE(height.size(), 1);
    view->setHeightOfDesignObstacle(12);
    QCOMPARE(height.size(), 1);

    view->setMandatoryDebarmentOfDesignObstacle(true);
    QCOMPARE(ban.size(), 2);
    // Switching the ban on sets the height back to infinity, which is the second height signal.
    QVERIFY(std::isinf(view->getHeightOfOfDesignObstacle()));
    view->setHeightOfDesignObstacle(qQNaN()); // NaN is a ban as well: nothing changes
    QCOMPARE(ban.size(), 2);
    QCOMPARE(height.size(), 2);

    view->setMandatoryDebarmentOfDesignObstacle(false);
    // Switching the ban off again gives a height of 0, announced on both signals.
    QCOMPARE(view->getHeightOfOfDesignObstacle(), 0.0);
    QCOMPARE(ban.last().at(0).toBool(), false);
    QCOMPARE(height.last().at(0).toDouble(), 0.0);
}

void CartesianViewTest::wallThatIsNoBanNeedsAHeight()
{
    view->setMandatoryDebarmentOfDesignObstacle(false);
    QVERIFY(view->setNameOfDesignObstacle(QStringLiteral("配电房")));
    // With the ban off and height 0, the right-button tap does not store. The four points stay,
    // and storing keeps failing until a positive height is set.
    QVERIFY(!drawWall({100, 100}, 100));
    QCOMPARE(view->getUIDesignPoints().size(), 4); // the drawing stays for a proper height
    QVERIFY(!view->storeDesignObstaclePoints());

    view->setHeightOfDesignObstacle(6.5);
    QVERIFY(view->storeDesignObstaclePoints());
    QCOMPARE(view->getUIObstacles().at(0).height(), 6.5);
    QCOMPARE(view->getNameOfObstacles(), QStringList{QStringLiteral("配电房")});
    // The next wall starts again as an unnamed absolute ban.
    QVERIFY(view->getNameOfDesignObstacle().isEmpty());
    QVERIFY(view->getMandatoryDebarmentOfDesignObstacle());
}

void CartesianViewTest::namesStayUniqueAndRenamingKeepsThePlace()
{
    QVERIFY(view->setNameOfDesignObstacle(QStringLiteral("甲")));
    QVERIFY(drawWall({20, 20}, 40));
    QVERIFY(view->setNameOfDesignObstacle(QStringLiteral("乙")));
    QVERIFY(drawWall({120, 20}, 40));

    QVERIFY(view->setNameOfDesignObstacle(QStringLiteral("丙")));
    // A name already used by a stored wall, or an empty name, is refused and the current design
    // name stays.
    QVERIFY(!view->setNameOfDesignObstacle(QStringLiteral("甲")));
    QVERIFY(!view->setNameOfDesignObstacle(QString()));
    QCOMPARE(view->getNameOfDesignObstacle(), QStringLiteral("丙"));

    QSignalSpy changed(view, &ObstacleDesinView::obstaclesChanged);
    // Renaming keeps the wall at its place in the list and emits obstaclesChanged once. Renaming
    // an unknown name, or renaming to an empty one, fails.
    QVERIFY(view->changeNameOfObstalce(QStringLiteral("甲"), QStringLiteral("丁")));
    QCOMPARE(view->getNameOfObstacles(), (QStringList{QStringLiteral("丁"), QStringLiteral("乙")}));
    QCOMPARE(changed.size(), 1);
    QVERIFY(!view->changeNameOfObstalce(QStringLiteral("甲"), QStringLiteral("戊")));
    QVERIFY(!view->changeNameOfObstalce(QStringLiteral("乙"), QString()));
}

void CartesianViewTest::deletingByName()
{
    QVERIFY(view->setNameOfDesignObstacle(QStringLiteral("甲")));
    QVERIFY(drawWall({20, 20}, 40));
    QVERIFY(view->setNameOfDesignObstacle(QStringLiteral("乙")));
    QVERIFY(drawWall({120, 20}, 40));
    // (140, 40) lies inside the second wall, which spans 120 to 160, so the second wall is
    // selected.
    tap({140, 40});
    QVERIFY(view->isSeletedObstaclPolygon());

    QSignalSpy selection(view, &ObstacleDesinView::obstaclePolygonSelectChanged);
    // Unknown or empty names fail without touching the selection.
    QVERIFY(!view->deleteObstalceByName(QStringLiteral("丙")));
    QVERIFY(!view->deleteObstalceByName(QString()));
    QCOMPARE(selection.size(), 0);
    // Deleting the unselected first wall still clears the selection and emits one selection
    // signal.
    QVERIFY(view->deleteObstalceByName(QStringLiteral("甲")));
    QCOMPARE(view->getNameOfObstacles(), QStringList{QStringLiteral("乙")});
    QVERIFY(!view->isSeletedObstaclPolygon());
    QCOMPARE(selection.size(), 1);
}

void CartesianViewTest::replacingTheWallsAnnouncesAClearedSelection()
{
    QVERIFY(drawWall({20, 20}, 40));
    QSignalSpy selection(view, &ObstacleDesinView::obstaclePolygonSelectChanged);
    // Replacing the walls while nothing is selected emits no selection signal. With a wall
    // selected, the same call clears the selection and emits once.
    view->setUIObstacles(view->getUIObstacles(), true);
    QCOMPARE(selection.size(), 0);
    tap({40, 40});
    QCOMPARE(selection.size(), 1);
    view->setUIObstacles(view->getUIObstacles(), true);
    QCOMPARE(selection.size(), 2);
    QVERIFY(!view->isSeletedObstaclPolygon());
}

void CartesianViewTest::edgeRatio_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QRectF>("mainRect");
    // The margin on each side is ratio × shorter side ÷ 2. Here 0.3 × 300 ÷ 2 = 45, so the main
    // rect is (45, 45, 400 − 90, 300 − 90).
    QTest::newRow("negative is taken as its size") << -0.3 << 0.3 << QRectF(45, 45, 310, 210);
    // The ratio is capped at 0.5, giving a 75 margin and a 250×150 rect.
    QTest::newRow("at most half") << 0.8 << 0.5 << QRectF(75, 75, 250, 150);
    QTest::newRow("none") << 0.0 << 0.0 << QRectF(0, 0, 400, 300);
}

void CartesianViewTest::edgeRatio()
{
    QFETCH(double, ratio);
    QFETCH(double, stored);
    QFETCH(QRectF, mainRect);
    view->setSize(QSizeF(400, 300));
    view->setEdgeRatio(ratio);
    QCOMPARE(view->getEdgeRatio(), stored);
    QCOMPARE(view->minEdgeOfBoundingRect(), 300.0);
    QCOMPARE(view->designMainRect(), mainRect);
}

void CartesianViewTest::selectedWallIsFilledInTheDesignColour()
{
    QVERIFY(drawWall({100, 100}, 100));
    QImage image(400, 400, QImage::Format_RGB32);
    const auto render = [&] {
        image.fill(Qt::black);
        QPainter painter(&image);
        // Paints the view straight into the image through its paint method, with no window or
        // scene graph involved.
        view->paint(&painter);
    };
    render();
    int hatch = 0;
    for (int x = 110; x < 190; ++x)
        hatch += QColor(image.pixel(x, 150)) == QColor(Qt::yellow) ? 1 : 0;
    // An unselected wall is hatched in the obstacle colour. Between 6 and 59 of the 80 sampled
    // pixels on row 150 are yellow: some line coverage, but no solid fill.
    QVERIFY2(hatch > 5 && hatch < 60, qPrintable(QString::number(hatch)));

    tap({150, 150});
    render();
    int filled = 0;
    for (int x = 110; x < 190; ++x)
        filled += QColor(image.pixel(x, 150)) == QColor(Qt::white) ? 1 : 0;
    // Once selected, the wall is filled in the design colour, so more than 20 sampled pixels are
    // white.
    QVERIFY2(filled > 20, qPrintable(QString::number(filled)));
}

CRANE_TEST_MAIN(CartesianViewTest)

#include "tst_cartesianview.moc"
