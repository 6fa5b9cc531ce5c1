// The tower design view: its scaling, and its link to the test's broker with the settings
// keeper's work set and a fake obstacle store.
#include "fakeobstaclestore.h"
#include "obstaclemanager.h"
#include "towerobstacledesinview.h"
#include "toweruitranslator.h"

#include <brokerfixture.h>
#include <busobserver.h>
#include <networkisolation.h>
#include <testmain.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using TestPeers::FakeObstacleStore;
using TestSupport::BrokerFixture;
using TestSupport::BusObserver;
using TestSupport::publishOnBus;

namespace {

const QString obstacleTopic = QStringLiteral("Local/Obstacle");
const QString worksetTopic = QStringLiteral("Local/Config/Workset");
const QString requestTopic = QStringLiteral("Local/Obstacle/Rx");
constexpr int linkTimeoutMs = 30000;

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/vicinity/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

PolarObstacleObjectSet setIn(const QByteArray &text)
{
    ObstacleManager manager;
    return manager.updateFromJson(text.toStdString()) ? manager.toPolarSet()
                                                      : PolarObstacleObjectSet();
}

QStringList namesOf(const PolarObstacleObjectSet &set)
{
    QStringList names;
    for (const PolarObstacleObject &obstacle : set)
        names << obstacle.getName();
    return names;
}

// Exact, not fuzzy: walls the installer did not touch must go back as the store gave them.
bool sameVertices(const PolarObstacleObject &a, const PolarObstacleObject &b)
{
    if (a.countOfVertex() != b.countOfVertex())
        return false;
    for (int i = 0; i < a.countOfVertex(); ++i) {
        if (a.vertexAt(i).r() != b.vertexAt(i).r() ||
            a.vertexAt(i).theta() != b.vertexAt(i).theta())
            return false;
    }
    return true;
}

// The view as the page holds it, with its insides open to the test.
class ProbeTowerView : public TowerObstacleDesinView
{
public:
    using TowerObstacleDesinView::classBegin;
    using TowerObstacleDesinView::componentComplete;
    using TowerObstacleDesinView::dataProxy;
    using TowerObstacleDesinView::getUIDesignPoints;
    using TowerObstacleDesinView::getUIObstacles;
    using TowerObstacleDesinView::getUIPendingPoint;
    using TowerObstacleDesinView::TowerObstacleDesinView;
};

} // namespace

class TowerViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void translatorScalesAroundTheCentre_data();
    void translatorScalesAroundTheCentre();
    void planFitsTheItem();
    void storeSetIsDrawnAndAStoredWallGoesWithTheOthers();
    void forbiddenAreaShadesWhatTheJibMayNotEnter();
    void planShowsNoRadiusBeforeAUsableJibLength();
    void radiusChangeThenDeleteKeepsTheOtherWalls();
    void newStoreSetEndsTheSelection();
    void noEditBeforeTheStoreSetNorWithoutAJibLength();
    void withoutBrokerTheScreenRunsAndLinksUpLater();
    void wallStoredWhileTheBrokerIsDownArrivesAfterTheRestart();
    void wallStoredInAnOutageStaysUnstoredUntilTheRestartedStoreHoldsIt();

private:
    // A view of 800 x 700 as on the page, its link started.
    ProbeTowerView *makeView();
    void typeWall(const QVector<PolarPoint> &corners);

    QQuickWindow window;
    ProbeTowerView *view = nullptr;
};

void TowerViewTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    window.resize(800, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void TowerViewTest::init()
{
    QVERIFY(BrokerFixture::isListening(BrokerFixture::localPort) ||
            BrokerFixture::start(BrokerFixture::localPort));
    // Each test starts without a retained obstacle set or work set.
    QVERIFY(publishOnBus(obstacleTopic, QByteArray(), 1, true));
    QVERIFY(publishOnBus(worksetTopic, QByteArray(), 1, true));
}

void TowerViewTest::cleanup()
{
    delete view;
    view = nullptr;
}

ProbeTowerView *TowerViewTest::makeView()
{
    view = new ProbeTowerView;
    view->classBegin();
    view->setParentItem(window.contentItem());
    view->setSize(QSizeF(800, 700));
    view->setEdgeRatio(0.2);
    view->setRadius(0);
    view->setRadiusUnit(QStringLiteral("米"));
    view->setColor(QColor(0x23, 0xE1, 0x42));
    view->setDesignColor(Qt::white);
    view->setObstacleColor(Qt::yellow);
    view->componentComplete();
    return view;
}

void TowerViewTest::typeWall(const QVector<PolarPoint> &corners)
{
    for (const PolarPoint &corner : corners) {
        view->setPendingPoint(corner.r(), corner.theta());
        QVERIFY2(view->storeDesignPendingPoint(),
                 qPrintable(QStringLiteral("corner %1 %2").arg(corner.r()).arg(corner.theta())));
    }
}

void TowerViewTest::translatorScalesAroundTheCentre_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("theta");
    QTest::addColumn<QPointF>("pixel");
    // 280 pixels for 50 m around (400, 350); bearings from north, clockwise, y down.
    QTest::newRow("north") << 25.0 << 0.0 << QPointF(400, 210);
    QTest::newRow("east, on the circle") << 50.0 << 90.0 << QPointF(680, 350);
    QTest::newRow("south") << 25.0 << 180.0 << QPointF(400, 490);
    QTest::newRow("west") << 12.5 << 270.0 << QPointF(330, 350);
    QTest::newRow("north-east") << 25.0 * std::sqrt(2.0) << 45.0 << QPointF(540, 210);
    QTest::newRow("no point") << qQNaN() << qQNaN() << QPointF(0, 0);
}

void TowerViewTest::translatorScalesAroundTheCentre()
{
    QFETCH(double, r);
    QFETCH(double, theta);
    QFETCH(QPointF, pixel);
    const TowerUITranslator translator(280, CartesianPoint(400, 350), -50);
    QCOMPARE(translator.radiusOfTower(), 50.0);

    const QPointF there = translator.translateToUICartesian(PolarPoint(r, theta));
    QVERIFY2(std::abs(there.x() - pixel.x()) < 1e-9 && std::abs(there.y() - pixel.y()) < 1e-9,
             qPrintable(QStringLiteral("%1 %2").arg(there.x()).arg(there.y())));
    const PolarPoint back = translator.translateFromUI(pixel);
    if (std::isnan(r)) {
        QVERIFY(back.isNull());
        return;
    }
    QVERIFY(std::abs(back.r() - r) < 1e-9);
    QVERIFY(std::abs(back.theta() - theta) < 1e-9);
    QVERIFY(std::abs(translator.translateUICartesianToUIPolar(pixel).r() - r / 50 * 280) < 1e-9);
}

void TowerViewTest::planFitsTheItem()
{
    makeView();
    QCOMPARE(view->designMainRect(), QRectF(70, 70, 660, 560));
    view->setRadius(-40);
    QCOMPARE(view->radius(), 40.0);
    view->setPendingPoint(40, 90);
    QCOMPARE(view->getUIPendingPoint(), QPointF(680, 350));
    QVERIFY(view->isPendingPointValid());
    // A typed point stays as typed; it is not read back from the pixels.
    view->setPendingPoint(20, 0);
    QCOMPARE(view->getUIPendingPoint(), QPointF(400, 210));
    QCOMPARE(view->getPendingPoint().r(), 20.0);
    QCOMPARE(view->getPendingPoint().theta(), 0.0);

    // A tap is read back from the pixels.
    QSignalSpy pending(view, &ObstacleDesinView::pendingPointChanged);
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, {400, 280});
    QCOMPARE(pending.size(), 1);
    QVERIFY(std::abs(view->getPendingPoint().r() - 10.0) < 1e-9);
    QCOMPARE(view->getPendingPoint().theta(), 0.0);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, {400, 280});
    QCOMPARE(view->getDesignObstacle().countOfVertex(), 1);
    QVERIFY(view->getPendingPoint().isNull());
}

void TowerViewTest::storeSetIsDrawnAndAStoredWallGoesWithTheOthers()
{
    const QByteArray stored = fixture(QStringLiteral("obstacles_two_walls.json"));
    FakeObstacleStore store;
    QVERIFY(store.start(stored));
    QVERIFY(publishOnBus(worksetTopic, fixture(QStringLiteral("workset_general.json")), 1, true));
    makeView();
    QTRY_VERIFY_WITH_TIMEOUT(view->isLinkConnected(), linkTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(view->isObstaclesSynchronized(), linkTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(view->radius(), 50.0, linkTimeoutMs);

    const PolarObstacleObjectSet walls = setIn(stored);
    QCOMPARE(view->getObstacleSet(), walls);
    QCOMPARE(view->getNameOfObstacles(),
             (QStringList{QStringLiteral("障碍物0"), QStringLiteral("配电房")}));
    QCOMPARE(view->getUIObstacles().size(), 2);
    QCOMPARE(view->getUIObstacles().at(1).vertexAt(0), QPointF(400 + 40 * 280 / 50, 350));

    typeWall({{20, 180}, {30, 180}, {30, 220}});
    QVERIFY(view->setNameOfDesignObstacle(QStringLiteral("塔吊房")));
    view->setHeightOfDesignObstacle(8);
    QVERIFY(view->storeDesignObstaclePoints());

    QTRY_COMPARE_WITH_TIMEOUT(store.requests().size(), 1, linkTimeoutMs);
    const PolarObstacleObjectSet sent = setIn(store.requests().at(0));
    QCOMPARE(namesOf(sent), (QStringList{QStringLiteral("障碍物0"), QStringLiteral("配电房"),
                                         QStringLiteral("塔吊房")}));
    QVERIFY(sameVertices(sent.at(0), walls.at(0)));
    QVERIFY(sameVertices(sent.at(1), walls.at(1)));
    QCOMPARE(sent.at(1).height(), 12.5);
    QCOMPARE(sent.at(2).height(), 8.0);
    QCOMPARE(sent.at(2).countOfVertex(), 4); // closed: the first corner again
    QVERIFY(std::abs(sent.at(2).vertexAt(2).r() - 30) < 1e-9);
    QVERIFY(std::abs(sent.at(2).vertexAt(2).theta() - 220) < 1e-9);
}

void TowerViewTest::forbiddenAreaShadesWhatTheJibMayNotEnter()
{
    FakeObstacleStore store;
    QVERIFY(store.start(fixture(QStringLiteral("obstacles_two_walls.json"))));
    makeView();
    view->setRadius(50);
    QTRY_COMPARE_WITH_TIMEOUT(view->getUIObstacles().size(), 2, linkTimeoutMs);

    QImage image(800, 700, QImage::Format_RGB32);
    const auto render = [&] {
        image.fill(Qt::black);
        QPainter painter(&image);
        view->paint(&painter);
    };
    const QColor forbidden(114, 4, 14);
    render();
    // The absolute ban in the north shades its sector out to the circle; the wall with a
    // height in the east does not hold the centre and shades nothing.
    QCOMPARE(QColor(image.pixel(420, 150)), forbidden);
    QCOMPARE(QColor(image.pixel(600, 360)), QColor(Qt::black));
    // The east wall is hatched in the obstacle colour (antialiased: yellowish is enough).
    int hatch = 0;
    for (int y = 370; y < 390; ++y) {
        for (int x = 620; x < 640; ++x) {
            const QColor pixel(image.pixel(x, y));
            hatch += pixel.red() > 150 && pixel.green() > 150 && pixel.blue() < 100 ? 1 : 0;
        }
    }
    QVERIFY2(hatch > 20, qPrintable(QString::number(hatch)));

    // Two placed corners and a pending point already shade a ban being drawn in the west.
    QCOMPARE(QColor(image.pixel(150, 360)), QColor(Qt::black));
    typeWall({{20, 250}, {30, 250}});
    view->setPendingPoint(30, 290);
    render();
    QCOMPARE(QColor(image.pixel(150, 360)), forbidden);
}

void TowerViewTest::planShowsNoRadiusBeforeAUsableJibLength()
{
    makeView();
    QImage image(800, 700, QImage::Format_RGB32);
    const auto render = [&](double radius) {
        view->setRadius(radius);
        image.fill(Qt::black);
        QPainter painter(&image);
        view->paint(&painter);
        return image.copy();
    };
    // The page starts with a jib length of 0 until the work set comes: the radius line must
    // read as unknown then, exactly as with no length at all, not "0 米".
    const QImage unknown = render(qQNaN());
    QCOMPARE(render(0), unknown);
    QCOMPARE(render(qInf()), unknown);
    QVERIFY(render(50) != unknown);
}

void TowerViewTest::radiusChangeThenDeleteKeepsTheOtherWalls()
{
    const QByteArray stored = fixture(QStringLiteral("obstacles_two_walls.json"));
    FakeObstacleStore store;
    QVERIFY(store.start(stored));
    QVERIFY(publishOnBus(worksetTopic, fixture(QStringLiteral("workset_general.json")), 1, true));
    makeView();
    QTRY_VERIFY_WITH_TIMEOUT(view->isObstaclesSynchronized(), linkTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(view->radius(), 50.0, linkTimeoutMs);

    // The work set from the settings menu says 60 m: the walls are drawn at the new scale.
    view->setRadius(60);
    QCOMPARE(view->getUIObstacles().at(1).vertexAt(0), QPointF(400 + 40.0 * 280 / 60, 350));

    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier,
                      QPoint(400, qRound(350 - 25.0 * 280 / 60)));
    QVERIFY(view->isSeletedObstaclPolygon());
    QCOMPARE(view->selectdObstaclPolygon().getName(), QStringLiteral("障碍物0"));
    QVERIFY(view->deleteSelectedObstacle());

    QTRY_COMPARE_WITH_TIMEOUT(store.requests().size(), 1, linkTimeoutMs);
    const PolarObstacleObjectSet sent = setIn(store.requests().at(0));
    QCOMPARE(namesOf(sent), QStringList{QStringLiteral("配电房")});
    QVERIFY(sameVertices(sent.at(0), setIn(stored).at(1)));
    QCOMPARE(sent.at(0).height(), 12.5);
}

void TowerViewTest::newStoreSetEndsTheSelection()
{
    const QByteArray stored = fixture(QStringLiteral("obstacles_two_walls.json"));
    FakeObstacleStore store;
    QVERIFY(store.start(stored));
    makeView();
    view->setRadius(50);
    QTRY_COMPARE_WITH_TIMEOUT(view->getUIObstacles().size(), 2, linkTimeoutMs);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(400, 210));
    QVERIFY(view->isSeletedObstaclPolygon());

    QSignalSpy selection(view, &ObstacleDesinView::obstaclePolygonSelectChanged);
    PolarObstacleObjectSet fewer = setIn(stored);
    fewer.removeFirst();
    ObstacleManager manager;
    manager.fromPolarSet(fewer);
    QVERIFY(publishOnBus(
        obstacleTopic,
        QByteArray::fromStdString(manager.generateToJson(false, {"upload", "Obstacle"})), 1, true));
    QTRY_COMPARE_WITH_TIMEOUT(view->getUIObstacles().size(), 1, linkTimeoutMs);
    QCOMPARE(selection.size(), 1);
    QVERIFY(!view->isSeletedObstaclPolygon());
}

void TowerViewTest::noEditBeforeTheStoreSetNorWithoutAJibLength()
{
    BusObserver requests(BrokerFixture::localPort, {requestTopic});
    QVERIFY(requests.isConnected());
    makeView();
    QSignalSpy errors(view, &TowerObstacleDesinView::errorOccured);
    QTRY_VERIFY_WITH_TIMEOUT(view->isLinkConnected(), linkTimeoutMs);

    // No jib length yet: a tap cannot be placed in crane coordinates.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(400, 210));
    QVERIFY(errors.contains(QVariantList{2}));
    QVERIFY(view->getDesignObstacle().countOfVertex() == 0);
    // Nor is it drawn: no point on the plan without crane coordinates.
    QVERIFY(view->getUIDesignPoints().isEmpty());
    QVERIFY(view->getUIPendingPoint().isNull());

    view->setRadius(50);
    typeWall({{20, 180}, {30, 180}, {30, 220}});
    QVERIFY(!view->isObstaclesSynchronized());
    QVERIFY(!view->storeDesignObstaclePoints());
    QCOMPARE(view->getDesignObstacle().countOfVertex(), 3); // kept for later

    // A set a worker hands over that the proxy does not count as the store's set of this link
    // (one of a link that has gone, decoded late) is drawn, but lets no edit go.
    const PolarObstacleObjectSet late = setIn(fixture(QStringLiteral("obstacles_two_walls.json")));
    QCOMPARE(late.size(), 2);
    emit view->dataProxy().externObstacleDataChanged(late);
    QTRY_COMPARE(view->getUIObstacles().size(), 2);
    QVERIFY(!view->isObstaclesSynchronized());
    QVERIFY(!view->storeDesignObstaclePoints());

    FakeObstacleStore store;
    QVERIFY(store.start(fixture(QStringLiteral("obstacles_two_walls.json"))));
    QTRY_VERIFY_WITH_TIMEOUT(view->isObstaclesSynchronized(), linkTimeoutMs);
    QCOMPARE(view->getUIObstacles().size(), 2);

    // Without a jib length no wall is shown, stored or deleted.
    view->setRadius(0);
    QVERIFY(view->getUIObstacles().isEmpty());
    QCOMPARE(view->getObstacleSet().size(), 2);
    QVERIFY(!view->storeDesignObstaclePoints());
    QVERIFY(!view->deleteObstalceByName(QStringLiteral("配电房")));
    view->setRadius(qQNaN());
    QVERIFY(view->getUIObstacles().isEmpty());

    view->setRadius(50);
    QCOMPARE(view->getUIObstacles().size(), 2);
    QCOMPARE(view->getUIDesignPoints().size(), 3);
    QVERIFY(view->storeDesignObstaclePoints());
    QTRY_COMPARE_WITH_TIMEOUT(store.requests().size(), 1, linkTimeoutMs);
    // The observer is a client of its own: the store having the request does not mean it has.
    QTRY_COMPARE(requests.messagesOn(requestTopic).size(), 1);
}

void TowerViewTest::withoutBrokerTheScreenRunsAndLinksUpLater()
{
    QVERIFY(BrokerFixture::stop(BrokerFixture::localPort));
    QElapsedTimer timer;
    timer.start();
    makeView();
    // Connecting waits for nothing; a blocking connect takes at least the first retry.
    QVERIFY2(timer.elapsed() < TarnCommProxy::reconnectIntervalMs,
             qPrintable(QString::number(timer.elapsed())));
    QSignalSpy errors(view, &TowerObstacleDesinView::errorOccured);
    QSignalSpy linked(view, &TowerObstacleDesinView::linkConnectedChanged);
    QTRY_VERIFY_WITH_TIMEOUT(errors.contains(QVariantList{1}), linkTimeoutMs);
    QVERIFY(!view->isLinkConnected());

    QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
    QTRY_VERIFY_WITH_TIMEOUT(view->isLinkConnected(), linkTimeoutMs);
    QCOMPARE(linked.size(), 1);
    QCOMPARE(linked.at(0).at(0).toBool(), true);
}

void TowerViewTest::wallStoredWhileTheBrokerIsDownArrivesAfterTheRestart()
{
    FakeObstacleStore store;
    QVERIFY(store.start(fixture(QStringLiteral("obstacles_two_walls.json"))));
    makeView();
    view->setRadius(50);
    QTRY_VERIFY_WITH_TIMEOUT(view->isObstaclesSynchronized(), linkTimeoutMs);
    QSignalSpy errors(view, &TowerObstacleDesinView::errorOccured);

    QVERIFY(BrokerFixture::stop(BrokerFixture::localPort));
    QTRY_VERIFY_WITH_TIMEOUT(!view->isLinkConnected(), linkTimeoutMs);
    QVERIFY(errors.contains(QVariantList{1}));
    typeWall({{20, 180}, {30, 180}, {30, 220}});
    QVERIFY(view->storeDesignObstaclePoints());
    QVERIFY(errors.contains(QVariantList{3}));

    // The link comes back only once the store listens again; otherwise the two would race to
    // subscribe after the restart and the store could miss the set.
    view->dataProxy().disconnect(false);
    QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
    QVERIFY(store.waitUntilListening());
    QVERIFY(view->dataProxy().connectAsync());
    QTRY_COMPARE_WITH_TIMEOUT(store.requests().size(), 1, linkTimeoutMs);
    QCOMPARE(namesOf(setIn(store.requests().at(0))),
             (QStringList{QStringLiteral("障碍物0"), QStringLiteral("配电房"),
                          view->getNameOfObstacles().value(2)}));
    QTRY_VERIFY_WITH_TIMEOUT(view->isObstaclesSynchronized(), linkTimeoutMs);
    QCOMPARE(view->getObstacleSet().size(), 3);
}

void TowerViewTest::wallStoredInAnOutageStaysUnstoredUntilTheRestartedStoreHoldsIt()
{
    const QByteArray stored = fixture(QStringLiteral("obstacles_two_walls.json"));
    auto store = std::make_unique<FakeObstacleStore>();
    QVERIFY(store->start(stored));
    makeView();
    view->setRadius(50);
    QTRY_VERIFY_WITH_TIMEOUT(view->isObstaclesSynchronized(), linkTimeoutMs);
    QVERIFY(view->isObstaclesStored());
    QSignalSpy storedChanges(view, &TowerObstacleDesinView::obstaclesStoredChanged);
    QList<int> wallsShown; // each set the link announced, by its wall count
    connect(&view->dataProxy(), &TowerExternDataProxy::externObstacleDataChanged, this,
            [&wallsShown](const PolarObstacleObjectSet &set) { wallsShown << set.size(); });

    // The store goes down with the broker and comes back after the link.
    store.reset();
    QVERIFY(BrokerFixture::stop(BrokerFixture::localPort));
    QTRY_VERIFY_WITH_TIMEOUT(!view->isLinkConnected(), linkTimeoutMs);
    typeWall({{20, 180}, {30, 180}, {30, 220}});
    QVERIFY(view->storeDesignObstaclePoints());
    QVERIFY(!view->isObstaclesStored());
    QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
    QTRY_VERIFY_WITH_TIMEOUT(view->isLinkConnected(), linkTimeoutMs);
    QVERIFY(!view->isObstaclesStored());
    store = std::make_unique<FakeObstacleStore>();
    QVERIFY(store->start(stored));

    QTRY_COMPARE_WITH_TIMEOUT(store->requests().size(), 1, linkTimeoutMs);
    QCOMPARE(namesOf(setIn(store->requests().at(0))).size(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(view->isObstaclesStored(), linkTimeoutMs);
    QCOMPARE(storedChanges.size(), 2);
    QCOMPARE(storedChanges.at(0).at(0).toBool(), false);
    // The plan kept the new wall all along: the store's set came with it applied.
    QVERIFY(!wallsShown.isEmpty());
    QVERIFY2(!wallsShown.contains(2), qPrintable(QString::number(wallsShown.first())));
    QCOMPARE(view->getObstacleSet().size(), 3);
}

CRANE_TEST_MAIN(TowerViewTest)

#include "tst_towerview.moc"
