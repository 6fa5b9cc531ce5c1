/*
 * Checks the managers that turn JSON text into crane data and back: neighbouring cranes, their
 * attitudes, obstacle sets and the crane's workset. Text enters through updateFromJson or the
 * constructor. generateToJson writes it back, with a pair added at the root of the object and
 * compact or indented layout. The round-trip slots feed one manager's output into a second
 * manager. The refusal slots check that rejected text leaves the earlier content as it was. The
 * snapshot slots check that a view takes the manager's mutex and gives it back on free, on move or
 * at scope end.
 */
#include "craneattributemanager.h"
#include "obstaclemanager.h"
#include "vicinityattitudemanager.h"
#include "vicinityattributemanager.h"

#include <testmain.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <chrono>
#include <future>
#include <limits>
#include <thread>

namespace {

std::string fixture(const char *name)
{
    // The fixtures sit in the vicinity folder under CRANE_FIXTURES_DIR. A missing file stops the
    // whole run through qFatal, rather than handing a test empty text.
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/vicinity/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll().toStdString();
}

QJsonObject parse(const std::string &text)
{
    // Invalid JSON, or a root that is not an object, gives an empty object, so later value()
    // lookups are undefined and the comparisons fail.
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// Runs `work` on its own thread and reports whether it finished in time, so that a lock that
// is never released fails the test instead of hanging it.
bool finishesWithin(std::function<void()> work, std::chrono::milliseconds limit)
{
    // The promise is shared with the thread, so it stays alive if this function has already
    // returned on a timeout.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([work, done] {
        work();
        done->set_value();
    }).detach();
    // This is ready only if work() returned and set_value ran within the limit.
    return finished.wait_for(limit) == std::future_status::ready;
}

bool sameNumber(double a, double b)
{
    // Two NaNs count as the same, so a NaN coordinate matches itself after a round trip.
    return (qIsNaN(a) && qIsNaN(b)) || a == b;
}

bool sameCrane(const CraneDetailedAttribute &a, const CraneDetailedAttribute &b)
{
    // Compares field by field, with NaN-tolerant numbers for the root coordinates.
    return a.duid() == b.duid() && a.label() == b.label() && a.type() == b.type() &&
           sameNumber(a.root().x(), b.root().x()) && sameNumber(a.root().y(), b.root().y()) &&
           a.genericAttribute() == b.genericAttribute();
}

} // namespace

class ManagersTest : public QObject
{
    Q_OBJECT

private slots:
    void vicinityReportGivesOwnCraneAndNeighboursInOrder();
    void vicinityRoundTrips_data();
    void vicinityRoundTrips();
    void vicinityReportWithoutNeighboursEmptiesList();
    void refusedVicinityTextKeepsCranes_data();
    void refusedVicinityTextKeepsCranes();
    void generatedTextCarriesEnvelopeAndRootMember();

    void attitudesAreMatchedByExactDeviceId();
    void attitudeReportReplacesMap();
    void attitudesRoundTrip();

    void obstacleSetRoundTrips_data();
    void obstacleSetRoundTrips();
    void obstacleFixtureDecodesBansHeightsAndNames();
    void emptyObstacleSetStillMakesMessage();
    void malformedObstacleTextKeepsSet_data();
    void malformedObstacleTextKeepsSet();

    void worksetGivesCraneAttribute();
    void worksetRoundTrips();
    void worksetWithoutGeneralElementIsRefused();

    void snapshotFreedAndTakenAgainDoesNotDeadlock();
    void snapshotHoldsMutexUntilFreed();
    void movedSnapshotReleasesOnce();
};

void ManagersTest::vicinityReportGivesOwnCraneAndNeighboursInOrder()
{
    // Built from empty text, then filled by a report.
    VicinityAttributeManager manager{std::string()};
    QVERIFY(manager.updateFromJson(fixture("vicinity_two_neighbours.json")));

    VicinityAttributeManager::ConstAttributeSnapshot self = manager.constSelfAttributeSnapshot();
    QCOMPARE(self->duid(), std::string("KS0001"));
    QCOMPARE(self->label(), std::string("#1"));
    QCOMPARE(self->root().getX(), 0.0);
    QCOMPARE(self->hoistArmLenth(), 60.0);
    QCOMPARE(self->craneHeight(), 45.5);
    QCOMPARE(self->genericAttribute().hoistArmWidth(), 1.8);
    QCOMPARE(self->genericAttribute().safeDistance(), 5.0);
    QCOMPARE(self->type(), 1);
    // Each view is freed before the next one is taken, so no lock is still held when the neighbour
    // list and the id list are read.
    self.free();

    VicinityAttributeManager::ConstNeighboursSnapshot neighbours =
        manager.constNeighboursSnapshot();
    QCOMPARE(neighbours->size(), size_t(2));
    const CraneDetailedAttribute &second = neighbours->back();
    QCOMPARE(second.duid(), std::string("A12"));
    QCOMPARE(second.label(), std::string("#3"));
    // A large x is checked to survive without loss of precision.
    QCOMPARE(second.root().getX(), 1234567.0);
    QCOMPARE(second.root().getY(), 45.67);
    QCOMPARE(second.genericAttribute().heightzero(), std::string("bottom"));
    QCOMPARE(second.genericAttribute().safeDistance(), 4.5);
    neighbours.free();

    // Neighbours keep the order of the report: A1, then A12.
    QCOMPARE(manager.duidOfNeigbours(), (std::list<std::string>{"A1", "A12"}));
}

void ManagersTest::vicinityRoundTrips_data()
{
    QTest::addColumn<QString>("fixtureName");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("own crane and two neighbours")
        << QStringLiteral("vicinity_two_neighbours.json") << false;
    QTest::newRow("own crane alone") << QStringLiteral("vicinity_no_neighbours.json") << false;
    // This row uses the two-neighbour fixture and then clears it, so an emptied manager's output
    // must also read back.
    QTest::newRow("cleared: empty set") << QStringLiteral("vicinity_two_neighbours.json") << true;
}

void ManagersTest::vicinityRoundTrips()
{
    QFETCH(QString, fixtureName);
    QFETCH(bool, cleared);
    VicinityAttributeManager original;
    QVERIFY(original.updateFromJson(fixture(qPrintable(fixtureName))));
    if (cleared) {
        original.clear();
        QVERIFY(original.duidOfNeigbours().empty());
        QVERIFY(original.self().duid().empty());
    }

    // The pair goes onto the root object, here as "command": "CfgVicinity".
    const std::string text = original.generateToJson(false, {"command", "CfgVicinity"});
    VicinityAttributeManager copy(text);
    QVERIFY(sameCrane(copy.self(), original.self()));
    QCOMPARE(copy.neighbours().size(), original.neighbours().size());
    // Neighbours are compared pairwise in list order, so the order must survive the round trip.
    auto left = copy.neighbours().begin();
    for (const CraneDetailedAttribute &crane : original.neighbours())
        QVERIFY(sameCrane(*left++, crane));
}

void ManagersTest::vicinityReportWithoutNeighboursEmptiesList()
{
    VicinityAttributeManager manager;
    QVERIFY(manager.updateFromJson(fixture("vicinity_two_neighbours.json")));
    // A later report without neighbours empties the list instead of merging with the earlier one.
    QVERIFY(manager.updateFromJson(fixture("vicinity_no_neighbours.json")));
    QVERIFY(manager.duidOfNeigbours().empty());
    QCOMPARE(manager.self().duid(), std::string("KS0001"));
}

// Each row breaks one rule, and any of them must make the whole update fail.
void ManagersTest::refusedVicinityTextKeepsCranes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("not JSON") << QByteArray("{\"self\": ");
    QTest::newRow("array") << QByteArray("[1, 2]");
    QTest::newRow("no self") << QByteArray("{\"neighbours\": []}");
    QTest::newRow("self without duid")
        << QByteArray("{\"self\": {\"label\": \"#1\"}, \"neighbours\": []}");
    QTest::newRow("no neighbours") << QByteArray("{\"self\": {\"duid\": \"X\"}}");
    QTest::newRow("neighbours not an array")
        << QByteArray("{\"self\": {\"duid\": \"X\"}, \"neighbours\": {}}");
    // One bad neighbour refuses the whole report, even though the neighbour before it is
    // well-formed.
    QTest::newRow("neighbour without duid") << QByteArray(
        "{\"self\": {\"duid\": \"X\"}, \"neighbours\": [{\"duid\": \"B\"}, {\"x\": 1}]}");
    QTest::newRow("numeric duid") << QByteArray(
        "{\"self\": {\"duid\": \"X\"}, \"neighbours\": [{\"duid\": 7}]}");
    // The padding alone is maximumJsonSize bytes, so this otherwise valid object exceeds the
    // limit.
    QByteArray huge("{\"self\": {\"duid\": \"X\"}, \"neighbours\": [], \"pad\": \"");
    huge.append(QByteArray(int(PersistentJsonManager::maximumJsonSize), 'a'));
    huge.append("\"}");
    QTest::newRow("huge") << huge;
}

void ManagersTest::refusedVicinityTextKeepsCranes()
{
    QFETCH(QByteArray, text);
    VicinityAttributeManager manager;
    QVERIFY(manager.updateFromJson(fixture("vicinity_two_neighbours.json")));
    // After a refusal, the self crane and both neighbours from the fixture must remain.
    QVERIFY(!manager.updateFromJson(text.toStdString()));
    QCOMPARE(manager.self().duid(), std::string("KS0001"));
    QCOMPARE(manager.duidOfNeigbours(), (std::list<std::string>{"A1", "A12"}));
}

void ManagersTest::generatedTextCarriesEnvelopeAndRootMember()
{
    VicinityAttributeManager manager(fixture("vicinity_two_neighbours.json"));
    const std::string compact = manager.generateToJson(false, {"command", "CfgVicinity"});
    // false gives compact text with no line breaks; true, further down, gives indented text.
    QVERIFY(compact.find('\n') == std::string::npos);
    const QJsonObject root = parse(compact);
    QCOMPARE(root.value("command").toString(), QStringLiteral("CfgVicinity"));
    QCOMPARE(root.value("version").toString(), QStringLiteral("0.1.0"));
    // The timestamp must exceed 1.6e12, a size that a count of seconds would not reach.
    QVERIFY(root.value("timestamp").toDouble() > 1.6e12);
    QCOMPARE(root.value("neighbours").toArray().size(), 2);
    QCOMPARE(root.value("neighbours").toArray().at(1).toObject().value("x").toDouble(), 1234567.0);

    // An empty pair adds no "command" member.
    const std::string indented = manager.generateToJson(true, {"", ""});
    QVERIFY(indented.find('\n') != std::string::npos);
    QVERIFY(!parse(indented).contains("command"));
}

void ManagersTest::attitudesAreMatchedByExactDeviceId()
{
    VicinityAttitudeManager manager{std::string()};
    QVERIFY(manager.updateFromJson(fixture("attitude_missing_a1.json")));

    // "A1" is a prefix of "A12" but has no attitude of its own.
    QVERIFY(manager.attitudeOfNeighbour("A1").isNull());
    QVERIFY(manager.attitudeOf("A1").isNull());
    QVERIFY(manager.attitudeOf("").isNull());
    const CraneGenericAttitude a12 = manager.attitudeOfNeighbour("A12");
    QVERIFY(!a12.isNull());
    // Slewing keeps its value of -340; it is not wrapped into 0..360.
    QCOMPARE(a12.slewing(), -340.0);
    QCOMPARE(a12.luffing(), 10.0);
    QCOMPARE(a12.hoisting(), 25.75);
}

void ManagersTest::attitudeReportReplacesMap()
{
    VicinityAttitudeManager manager;
    QVERIFY(manager.updateFromJson(fixture("attitude_two_neighbours.json")));
    QCOMPARE(manager.neighbours().size(), size_t(2));
    QCOMPARE(manager.attitudeOf("A1").slewing(), 123.46);

    // A neighbour without an id refuses the report, and the map keeps its two entries.
    QVERIFY(!manager.updateFromJson("{\"neighbours\": [{\"slewing\": 3}]}"));
    QCOMPARE(manager.neighbours().size(), size_t(2));

    // A valid report without neighbours replaces the map and leaves it empty.
    QVERIFY(manager.updateFromJson(fixture("attitude_no_neighbours.json")));
    QVERIFY(manager.neighbours().empty());
    QVERIFY(manager.attitudeOf("A1").isNull());
}

void ManagersTest::attitudesRoundTrip()
{
    VicinityAttitudeManager original(fixture("attitude_two_neighbours.json"));
    VicinityAttitudeManager copy(original.generateToJson(false, {"upload", "Attitude"}));
    QCOMPARE(copy.neighbours().size(), size_t(2));
    for (const auto &entry : original.neighbours()) {
        const CraneGenericAttitude attitude = copy.attitudeOf(entry.first);
        QCOMPARE(attitude.slewing(), entry.second.slewing());
        QCOMPARE(attitude.luffing(), entry.second.luffing());
        QCOMPARE(attitude.hoisting(), entry.second.hoisting());
    }
    VicinityAttitudeManager empty;
    // An empty manager's output is still accepted, and it empties the copy.
    QVERIFY(copy.updateFromJson(empty.generateToJson(false, {"upload", "Attitude"})));
    QVERIFY(copy.neighbours().empty());
}

void ManagersTest::obstacleSetRoundTrips_data()
{
    QTest::addColumn<PolarObstacleObjectSet>("set");

    // The default infinite height must survive JSON, which has no infinity literal. The other rows
    // add NaN and zero heights, a vertex at the centre, a bearing just under 360, and names with
    // quotes and non-ASCII text.
    PolarObstacleObject ban(QVector<PolarPoint>{PolarPoint(20, 350), PolarPoint(30, 350),
                                                PolarPoint(30, 10), PolarPoint(20, 10)});
    ban.setName(QStringLiteral("障碍物0"));
    PolarObstacleObject wall(
        QVector<PolarPoint>{PolarPoint(40, 90), PolarPoint(45, 100.125), PolarPoint(0, 0)});
    wall.setName(QStringLiteral("配电房 \"north\""));
    wall.setHeight(12.5);
    PolarObstacleObject unnamedWithoutHeight(QVector<PolarPoint>{PolarPoint(5, 359.999)});
    unnamedWithoutHeight.setHeight(qQNaN());
    PolarObstacleObject groundLevel(QVector<PolarPoint>{PolarPoint(7, 1)});
    groundLevel.setHeight(0.0);

    QTest::newRow("empty") << PolarObstacleObjectSet();
    QTest::newRow("one ban") << PolarObstacleObjectSet{ban};
    QTest::newRow("ban, wall, no height, zero height")
        << PolarObstacleObjectSet{ban, wall, unnamedWithoutHeight, groundLevel};
}

void ManagersTest::obstacleSetRoundTrips()
{
    QFETCH(PolarObstacleObjectSet, set);
    ObstacleManager sender{std::string()};
    sender.fromPolarSet(set);
    // Output must be non-empty even for the empty set, and it must carry the pair given.
    const std::string text = sender.generateToJson(false, {"command", "ResetObstacle"});
    QVERIFY(!text.empty());
    QCOMPARE(parse(text).value("command").toString(), QStringLiteral("ResetObstacle"));

    ObstacleManager receiver;
    QVERIFY(receiver.updateFromJson(text));
    // The set read back must equal the one sent, including names and vertex order.
    QCOMPARE(receiver.toPolarSet(), set);
}

void ManagersTest::obstacleFixtureDecodesBansHeightsAndNames()
{
    ObstacleManager manager(fixture("obstacles_two_walls.json"));
    const PolarObstacleObjectSet set = manager.toPolarSet();
    QCOMPARE(set.size(), 2);
    QCOMPARE(set.at(0).getName(), QStringLiteral("障碍物0"));
    QVERIFY(set.at(0).isMandatoryDebarment());
    QCOMPARE(set.at(0).countOfVertex(), 4);
    // The fourth corner of the first obstacle is (20, 10).
    QCOMPARE(set.at(0).vertexAt(3), PolarPoint(20, 10));
    QCOMPARE(set.at(1).getName(), QStringLiteral("配电房"));
    QCOMPARE(set.at(1).height(), 12.5);
    QVERIFY(!set.at(1).isMandatoryDebarment());
}

void ManagersTest::emptyObstacleSetStillMakesMessage()
{
    ObstacleManager manager(fixture("obstacles_two_walls.json"));
    // An empty set replaces the fixture's two walls.
    manager.fromPolarSet(PolarObstacleObjectSet());
    const QJsonObject message = parse(manager.generateToJson(false, {"command", "ResetObstacle"}));
    QCOMPARE(message.value("command").toString(), QStringLiteral("ResetObstacle"));
    QVERIFY(message.value("obstacles").isArray());
    // No obstacles still gives an "obstacles" member, as an empty array, rather than leaving the
    // member out.
    QVERIFY(message.value("obstacles").toArray().isEmpty());
}

void ManagersTest::malformedObstacleTextKeepsSet_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("not JSON") << QByteArray("obstacles");
    QTest::newRow("no obstacles") << QByteArray("{\"upload\": \"Obstacle\"}");
    QTest::newRow("obstacle not an object") << QByteArray("{\"obstacles\": [3]}");
    QTest::newRow("no points") << QByteArray("{\"obstacles\": [{\"name\": \"a\"}]}");
    QTest::newRow("point without theta")
        << QByteArray("{\"obstacles\": [{\"points\": [{\"r\": 1}]}]}");
    QTest::newRow("point with text")
        << QByteArray("{\"obstacles\": [{\"points\": [{\"r\": \"1\", \"theta\": 2}]}]}");
    // A null or text coordinate is refused, not read as zero.
    QTest::newRow("point with null")
        << QByteArray("{\"obstacles\": [{\"points\": [{\"r\": null, \"theta\": 2}]}]}");
}

void ManagersTest::malformedObstacleTextKeepsSet()
{
    QFETCH(QByteArray, text);
    ObstacleManager manager(fixture("obstacles_two_walls.json"));
    QVERIFY(!manager.updateFromJson(text.toStdString()));
    // Both walls from the fixture remain after the refusal.
    QCOMPARE(manager.toPolarSet().size(), 2);
}

void ManagersTest::worksetGivesCraneAttribute()
{
    CraneAttributeManager manager{std::string()};
    QVERIFY(manager.updateFromJson(fixture("workset_general.json")));
    const CraneGenericAttribute attribute = manager.attribute();
    // Values come from the "general" element, not from the limiter's.
    QCOMPARE(attribute.hoistArmLenth(), 50.0); // the "general" element, not the limiter's
    QCOMPARE(attribute.craneHeight(), 40.0);   // 10 + 3 x 10
    QCOMPARE(attribute.hoistRate(), 2u);
    QCOMPARE(attribute.hoistArmWidth(), 1.8);
    QCOMPARE(attribute.safeDistance(), 6.0);
    QCOMPARE(attribute.heightzero(), std::string("bottom"));

    QVERIFY(manager.updateFromJson(
        "{\"workset\": [{\"object\": \"general\", \"armlen\": 60, \"craneheight\": 52.5}]}"));
    QCOMPARE(manager.attribute().craneHeight(), 52.5);
    // A second update that lacks the safe distance and heightzero falls back to the defaults. The
    // 6 and "bottom" from the first update are not kept.
    QCOMPARE(manager.attribute().safeDistance(), CraneGenericAttribute::defaultSafeDistance);
    QCOMPARE(manager.attribute().heightzero(), std::string("top"));
}

void ManagersTest::worksetRoundTrips()
{
    CraneAttributeManager original(fixture("workset_general.json"));
    CraneAttributeManager copy(original.generateToJson(false, {"upload", "Workset"}));
    QCOMPARE(copy.attribute(), original.attribute());

    CraneAttributeManager unknown;
    CraneAttributeManager unknownCopy;
    // A default attribute is written out and read back as the default attribute.
    QVERIFY(unknownCopy.updateFromJson(unknown.generateToJson(false, {"", ""})));
    QCOMPARE(unknownCopy.attribute(), CraneGenericAttribute());
}

void ManagersTest::worksetWithoutGeneralElementIsRefused()
{
    CraneAttributeManager manager(fixture("workset_general.json"));
    // A workset without a "general" element, or one that is not an array, is refused, and the arm
    // length stays at 50.
    QVERIFY(!manager.updateFromJson("{\"workset\": [{\"object\": \"limiter\", \"armlen\": 9}]}"));
    QVERIFY(!manager.updateFromJson("{\"workset\": {}}"));
    QCOMPARE(manager.attribute().hoistArmLenth(), 50.0);
}

void ManagersTest::snapshotFreedAndTakenAgainDoesNotDeadlock()
{
    VicinityAttributeManager attributes(fixture("vicinity_two_neighbours.json"));
    VicinityAttitudeManager attitudes(fixture("attitude_two_neighbours.json"));
    // Every step takes and releases a lock on this one thread. A view left held would make a later
    // step block, and finishesWithin turns that into a failure after 5 seconds.
    const bool finished = finishesWithin(
        [&] {
            VicinityAttributeManager::AttributeSnapshot self = attributes.selfAttributeSnapshot();
            self->setRoot(12, -4);
            self.free();
            // A second free does nothing.
            self.free(); // a second free does nothing
            VicinityAttributeManager::ConstAttributeSnapshot again =
                attributes.constSelfAttributeSnapshot();
            again.free();
            {
                VicinityAttributeManager::NeighboursSnapshot list = attributes.neighboursSnapshot();
                list->front().setRoot(1, 2);
            } // released at its end
            attributes.duidOfNeigbours();
            attributes.updateFromJson(fixture("vicinity_no_neighbours.json"));
            attitudes.attitudeOfNeighbour("A1");
            // A temporary view freed at once.
            attitudes.constNeighboursSnapshot().free();
            attitudes.attitudeOfNeighbour("A12");
        },
        std::chrono::seconds(5));
    QVERIFY2(finished, "a lock view was not released");
}

void ManagersTest::snapshotHoldsMutexUntilFreed()
{
    VicinityAttributeManager manager(fixture("vicinity_two_neighbours.json"));
    VicinityAttributeManager::ConstNeighboursSnapshot view = manager.constNeighboursSnapshot();
    QVERIFY(view.isLocked());
    bool lockedElsewhere = true;
    // The lock is tried from another thread, because only that shows whether the held view keeps
    // other threads out. The thread unlocks if its try_lock succeeds, and it is joined before the
    // flag is read.
    std::thread([&] {
        lockedElsewhere = !manager.mutex().try_lock();
        if (!lockedElsewhere)
            manager.mutex().unlock();
    }).join();
    QVERIFY(lockedElsewhere);
    // Freeing the view clears isLocked and makes the mutex free again.
    view.free();
    QVERIFY(!view.isLocked());
    QVERIFY(manager.mutex().try_lock());
    manager.mutex().unlock();
}

void ManagersTest::movedSnapshotReleasesOnce()
{
    VicinityAttributeManager manager;
    {
        VicinityAttributeManager::AttributeSnapshot first = manager.selfAttributeSnapshot();
        // Moving leaves first unlocked. Only second holds the lock, and it gives it up at the end
        // of the scope.
        VicinityAttributeManager::AttributeSnapshot second(std::move(first));
        QVERIFY(!first.isLocked());
        QVERIFY(second.isLocked());
    }
    // The mutex is free after the scope, so the moved-from view did not leave it held.
    QVERIFY(manager.mutex().try_lock());
    manager.mutex().unlock();
}

CRANE_TEST_GUILESS_MAIN(ManagersTest)
#include "tst_managers.moc"
