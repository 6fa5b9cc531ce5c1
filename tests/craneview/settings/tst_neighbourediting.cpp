// Neighbour list editing: the installer's site positions land on the crane the list row names
// and nowhere else, and the edited (or cleared) list goes out as "CfgVicinity".
#include "networkisolation.h"
#include "qmlapi.h"
#include "settingstestsupport.h"

#include <testmain.h>

#include <QJsonArray>
#include <QSignalSpy>

#include <cmath>

using CoreTest::call;
using SettingsTest::fixture;
using SettingsTest::parsed;

namespace {

// The site position of every crane in a "CfgVicinity" text: duid -> (x, y).
QMap<QString, QPointF> positions(const QString &text)
{
    // Later entries overwrite earlier ones under the same duid, so twin neighbours show only the
    // last; a text that is empty or not JSON still yields one entry, the empty duid at (0, 0),
    // since the missing "self" reads as an empty object.
    QMap<QString, QPointF> result;
    const QJsonObject root = parsed(text);
    QJsonArray cranes = root.value("neighbours").toArray();
    // The own crane is inserted first, so a neighbour reporting the same duid would overwrite it
    // in the map.
    cranes.prepend(root.value("self"));
    for (const QJsonValue &crane : cranes) {
        const QJsonObject object = crane.toObject();
        result.insert(object.value("duid").toString(),
                      QPointF(object.value("x").toDouble(), object.value("y").toDouble()));
    }
    return result;
}

// The positions the fixture loaded by init() holds: the own crane at the origin and two neighbours
// whose ids share the prefix "A1", so prefix matches can be told from exact ones.
const QMap<QString, QPointF> reported{
    {"KS0001", {0, 0}}, {"A1", {30, -12}}, {"A12", {1234567, 45.67}}};

} // namespace

// Each test gets a fresh QmlApi loaded with the two-neighbour fixture by init() and deleted by
// cleanup(), so no edit carries into the next test.
class NeighbourEditingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsMoveOnlyTheCraneTheyName_data();
    void rowsMoveOnlyTheCraneTheyName();
    void singleRowMovesTheFirstMatchAndPublishes();
    void writtenListIsTheManagersContent();
    void clearPublishesTheEmptyManager();
    void ownCraneRowWithoutAReportSetsNothing();

private:
    QString publishedList();

    QmlApi *api = nullptr;
};

void NeighbourEditingTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    // Written once, before init() builds the first QmlApi that reads it.
    SettingsTest::writeSettingsFile();
}

void NeighbourEditingTest::init()
{
    api = new QmlApi;
    call(api, "getCollideListProperty", fixture("vicinity/vicinity_two_neighbours.json"));
}

void NeighbourEditingTest::cleanup()
{
    delete api;
    api = nullptr;
}

// Saves the whole list and returns the text of the single message that save sent; an empty string
// when the save fails or does not publish exactly once, which positions() reads as the empty duid
// at (0, 0).
QString NeighbourEditingTest::publishedList()
{
    QSignalSpy publish(api, &QmlApi::mqttCalibraionSignal);
    if (!api->writeCollideList() || publish.count() != 1)
        return QString();
    // The second signal argument is the list text; the first is the topic, "Collide" in the tests
    // below.
    return publish.at(0).at(1).toString();
}

void NeighbourEditingTest::rowsMoveOnlyTheCraneTheyName_data()
{
    // Rows read "kind|duid" with an optional "(label)"; the y given with every row is 8.5.
    QTest::addColumn<QString>("row");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("moved"); // empty: refused, nothing moved

    QTest::newRow("device id") << "other|A1" << 7.0 << "A1";
    QTest::newRow("longer device id") << "other|A12" << 7.0 << "A12";
    QTest::newRow("device id with its label") << "other|A1(#2)" << 7.0 << "A1";
    QTest::newRow("longer device id with its label") << "other|A12(#3)" << 7.0 << "A12";
    // "self" addresses the own crane and "other" only neighbours, so the same duid under "other"
    // is refused below.
    QTest::newRow("own crane") << "self|KS0001(#1)" << 7.0 << "KS0001";
    QTest::newRow("part of a device id") << "other|A" << 7.0 << "";
    // A label other than the neighbour's own refuses the row even though the duid matches.
    QTest::newRow("another crane's label") << "other|A1(#3)" << 7.0 << "";
    QTest::newRow("label alone") << "other|#2" << 7.0 << "";
    QTest::newRow("own crane is no neighbour") << "other|KS0001" << 7.0 << "";
    QTest::newRow("unknown crane") << "other|B7" << 7.0 << "";
    QTest::newRow("no bar") << "A1" << 7.0 << "";
    // A non-finite x is refused whichever crane the row names.
    QTest::newRow("position that is no number") << "other|A1" << qQNaN() << "";
    QTest::newRow("position out of range") << "other|A12" << qInf() << "";
}

void NeighbourEditingTest::rowsMoveOnlyTheCraneTheyName()
{
    QFETCH(QString, row);
    QFETCH(double, x);
    QFETCH(QString, moved);

    QSignalSpy publish(api, &QmlApi::mqttCalibraionSignal);
    // The whole-list setter answers whether it moved a crane but sends nothing; only the save in
    // publishedList() publishes.
    QCOMPARE(api->setAllCollideListPostion(row, x, 8.5), !moved.isEmpty());
    QCOMPARE(publish.count(), 0);

    // Example: "other|A1(#2)" expects A1 at (7, 8.5) with KS0001 and A12 unchanged; a refused row
    // expects the fixture's positions exactly.
    QMap<QString, QPointF> expected = reported;
    if (!moved.isEmpty())
        expected[moved] = QPointF(7, 8.5);
    QCOMPARE(positions(publishedList()), expected);
}

void NeighbourEditingTest::singleRowMovesTheFirstMatchAndPublishes()
{
    // Two neighbours under one device id: the whole-list save moves both, a single row only the
    // first.
    const QString twins = QStringLiteral(
        R"({"upload":"Vicinity","self":{"duid":"KS0001","x":0,"y":0},"neighbours":[)"
        R"({"duid":"A1","label":"#2","x":1,"y":1},{"duid":"A1","label":"#2","x":2,"y":2}]})");
    // Replaces the fixture's list with the twins for this test only.
    call(api, "getCollideListProperty", twins);

    QSignalSpy publish(api, &QmlApi::mqttCalibraionSignal);
    QVERIFY(api->setSingleCollidePostiom(QStringLiteral("other|A1(#2)"), 5, 6));
    QCOMPARE(publish.count(), 1);
    QCOMPARE(publish.at(0).at(0).toString(), QStringLiteral("Collide"));
    QJsonArray neighbours = parsed(publish.at(0).at(1).toString()).value("neighbours").toArray();
    QCOMPARE(neighbours.at(0).toObject().value("x").toDouble(), 5.0);
    // The second twin keeps its reported x of 2.
    QCOMPARE(neighbours.at(1).toObject().value("x").toDouble(), 2.0);

    QVERIFY(api->setAllCollideListPostion(QStringLiteral("other|A1"), 9, 9));
    neighbours = parsed(publishedList()).value("neighbours").toArray();
    QCOMPARE(neighbours.at(0).toObject().value("x").toDouble(), 9.0);
    QCOMPARE(neighbours.at(1).toObject().value("x").toDouble(), 9.0);

    // A row naming no crane sets and sends nothing.
    publish.clear();
    // Refused in turn: A12 is absent from the twins' list, y is NaN, and a row without a bar names
    // no kind.
    QVERIFY(!api->setSingleCollidePostiom(QStringLiteral("other|A12"), 5, 6));
    QVERIFY(!api->setSingleCollidePostiom(QStringLiteral("other|A1"), 5, qQNaN()));
    QVERIFY(!api->setSingleCollidePostiom(QStringLiteral("A1"), 5, 6));
    QCOMPARE(publish.count(), 0);

    // The own crane can be moved by a single row too, and is published at once.
    QVERIFY(api->setSingleCollidePostiom(QStringLiteral("self|KS0001"), -3, 4));
    QCOMPARE(publish.count(), 1);
    QCOMPARE(positions(publish.at(0).at(1).toString()).value("KS0001"), QPointF(-3, 4));
}

void NeighbourEditingTest::writtenListIsTheManagersContent()
{
    // With no edit, the saved list carries the fixture's fields through: command, version, labels
    // and arm length.
    QSignalSpy publish(api, &QmlApi::mqttCalibraionSignal);
    QVERIFY(api->writeCollideList());
    QCOMPARE(publish.count(), 1);
    QCOMPARE(publish.at(0).at(0).toString(), QStringLiteral("Collide"));
    const QJsonObject list = parsed(publish.at(0).at(1).toString());
    QCOMPARE(list.value("command").toString(), QStringLiteral("CfgVicinity"));
    QCOMPARE(list.value("version").toString(), QStringLiteral("0.1.0"));
    QCOMPARE(list.value("self").toObject().value("label").toString(), QStringLiteral("#1"));
    QCOMPARE(list.value("neighbours").toArray().at(1).toObject().value("armlenth").toDouble(),
             55.5);
    QCOMPARE(positions(publish.at(0).at(1).toString()), reported);
}

void NeighbourEditingTest::clearPublishesTheEmptyManager()
{
    QSignalSpy publish(api, &QmlApi::mqttCalibraionSignal);
    // Clearing publishes at once, with an empty own duid and an empty neighbour array rather than
    // a missing one.
    QVERIFY(api->setAllCollideClear());
    QCOMPARE(publish.count(), 1);
    QCOMPARE(publish.at(0).at(0).toString(), QStringLiteral("Collide"));
    const QJsonObject list = parsed(publish.at(0).at(1).toString());
    QCOMPARE(list.value("command").toString(), QStringLiteral("CfgVicinity"));
    QCOMPARE(list.value("self").toObject().value("duid").toString(), QString());
    QVERIFY(list.value("neighbours").isArray());
    QVERIFY(list.value("neighbours").toArray().isEmpty());

    // Nothing is left to move.
    QVERIFY(!api->setAllCollideListPostion(QStringLiteral("other|A1"), 1, 1));
    QVERIFY(!api->setAllCollideListPostion(QStringLiteral("self|KS0001"), 1, 1));
}

// A QmlApi that never got a list: a self row with an empty duid must not match the empty own
// crane.
void NeighbourEditingTest::ownCraneRowWithoutAReportSetsNothing()
{
    delete api;
    api = new QmlApi;
    QVERIFY(!api->setAllCollideListPostion(QStringLiteral("self|"), 1, 1));
    // The empty-duid entry keeps x 0, not the 1 the refused row carried.
    QCOMPARE(positions(publishedList()).value(QString()).x(), 0.0);
}

CRANE_TEST_MAIN(NeighbourEditingTest)
#include "tst_neighbourediting.moc"
