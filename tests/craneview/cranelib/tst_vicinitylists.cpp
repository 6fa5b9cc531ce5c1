// Neighbour crane lists: the three vicinity reports of the anti-collision daemon turned into the
// crane list, the current-data list and the status list of the bridge.
#include "loopbackcameras.h"
#include "networkisolation.h"
#include "qmlapi.h"

#include <testmain.h>

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Reads a fixture from the vicinity directory as UTF-8 text. A missing file stops the whole test
// run through qFatal instead of failing only the current function.
QString fixture(const QString &name)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/vicinity/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// A fixture name, or an inline JSON text when it starts with "{".
QString report(const QString &source)
{
    // Inline JSON is recognised only by a leading '{'. Every other string is opened as a fixture
    // name, so data rows can mix both kinds.
    return source.startsWith(QLatin1Char('{')) ? source : fixture(source);
}

// Invokes the named slot synchronously through the meta-object system. The target must be
// invokable by name and take one QString. A failed QVERIFY2 here returns only from this helper, so
// the calling test keeps running after the failure is logged.
void call(QObject *object, const char *slot, const QString &text)
{
    QVERIFY2(QMetaObject::invokeMethod(object, slot, Qt::DirectConnection, Q_ARG(QString, text)),
             slot);
}

// Expected crane list for vicinity_two_neighbours.json. The own crane comes first and is tagged
// "self", followed by each neighbour tagged "other". Each line is a pipe-separated row of
// key@value fields.
const QVector<QString> twoNeighbourCranes{
    QStringLiteral("self|towerNumber@KS0001|label@#1|towerX@0|towerY@0|towerArmLen@60"
                   "|towerHeight@45.5"),
    QStringLiteral("other|towerNumber@A1|label@#2|towerX@30|towerY@-12|towerArmLen@50"
                   "|towerHeight@45"),
    QStringLiteral("other|towerNumber@A12|label@#3|towerX@1234567|towerY@45.67"
                   "|towerArmLen@55.5|towerHeight@60.25"),
};

} // namespace

class VicinityListsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void craneListHoldsOwnCraneThenNeighbours();
    void reportWithoutNeighboursLeavesOwnCraneAlone();
    void craneNumbersReadBackExactly_data();
    void craneNumbersReadBackExactly();
    void refusedCraneReportKeepsList_data();
    void refusedCraneReportKeepsList();
    void currentDataFollowsCraneListOrder_data();
    void currentDataFollowsCraneListOrder();
    void refusedAttitudeReportKeepsCurrentData();
    void attitudesHeardBeforeTheListAreDrawnWhenItComes();
    void statusListFromStatusReport_data();
    void statusListFromStatusReport();
    void statusReportWithoutArrayKeepsStatusList();
    void simulatorTouchesNoList();

private:
    // Built fresh in init and deleted in cleanup, so no list carries over from one test function
    // to the next.
    QmlApi *api = nullptr;
};

void VicinityListsTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
}

void VicinityListsTest::init()
{
    // Called before QmlApi is constructed, so the camera setting is already in place while the
    // constructor runs.
    TestSupport::keepCamerasOnLoopback();
    api = new QmlApi;
}

void VicinityListsTest::cleanup()
{
    delete api;
    api = nullptr;
}

void VicinityListsTest::craneListHoldsOwnCraneThenNeighbours()
{
    QSignalSpy spy(api, &QmlApi::towerCollideListChanged);
    call(api, "getCollideListProperty", fixture("vicinity_two_neighbours.json"));
    // One accepted report gives exactly one change signal. The list the signal carries equals the
    // list the getter returns.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.constLast().at(0).value<QVector<QString>>(), twoNeighbourCranes);
    QCOMPARE(api->gettowerCollideList(), twoNeighbourCranes);
}

void VicinityListsTest::reportWithoutNeighboursLeavesOwnCraneAlone()
{
    call(api, "getCollideListProperty", fixture("vicinity_two_neighbours.json"));
    call(api, "getCollideListProperty", fixture("vicinity_no_neighbours.json"));
    // A report with an empty neighbours array still replaces the list, leaving only the self line.
    QCOMPARE(api->gettowerCollideList(), QVector<QString>{twoNeighbourCranes.first()});
}

// The list screen sends a coordinate the installer did not edit back as it reads it.
void VicinityListsTest::craneNumbersReadBackExactly_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("past six digits") << 123456.7 << "123456.7";
    QTest::newRow("seven whole digits") << 1234567.0 << "1234567";
    QTest::newRow("six decimals") << 30.123456 << "30.123456";
    QTest::newRow("no binary fraction") << 0.1 << "0.1";
    QTest::newRow("negative") << -12.5 << "-12.5";
}

void VicinityListsTest::craneNumbersReadBackExactly()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // Precision 17 writes a double that reads back exactly, but often with extra digits: 0.1
    // becomes 0.10000000000000001. The expected text is the short form, and Qt's default 'g'
    // precision of 6 would have turned 123456.7 into 123457.
    const QString written = QString::number(value, 'g', 17);
    call(api, "getCollideListProperty",
         QStringLiteral("{\"self\": {\"duid\": \"KS0001\", \"x\": %1, \"y\": %1,"
                        " \"armlenth\": %1, \"craneheight\": %1}, \"neighbours\": []}")
             .arg(written));
    // The inline report has no label field, so the label is expected empty. The one value is used
    // for all four numeric fields.
    QCOMPARE(api->gettowerCollideList(),
             QVector<QString>{QStringLiteral("self|towerNumber@KS0001|label@|towerX@%1|towerY@%1"
                                             "|towerArmLen@%1|towerHeight@%1")
                                  .arg(text)});
    // Confirms that the expected text itself parses back to the same double, so the short form
    // loses nothing.
    QCOMPARE(text.toDouble(), value);
}

void VicinityListsTest::refusedCraneReportKeepsList_data()
{
    QTest::addColumn<QString>("text");
    // Each row must be refused: text that is not JSON, an empty string, an object without self,
    // and neighbours given as a string instead of an array.
    QTest::newRow("not JSON") << QStringLiteral("Vicinity");
    QTest::newRow("empty") << QString();
    QTest::newRow("no self") << QStringLiteral("{\"upload\": \"Vicinity\", \"neighbours\": []}");
    QTest::newRow("neighbours not a list")
        << QStringLiteral("{\"self\": {\"duid\": \"X\"}, \"neighbours\": \"A1\"}");
}

void VicinityListsTest::refusedCraneReportKeepsList()
{
    QFETCH(QString, text);
    call(api, "getCollideListProperty", fixture("vicinity_two_neighbours.json"));
    QSignalSpy spy(api, &QmlApi::towerCollideListChanged);
    call(api, "getCollideListProperty", text);
    // A refused report emits nothing and leaves the list from the earlier fixture untouched.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(api->gettowerCollideList(), twoNeighbourCranes);
}

void VicinityListsTest::currentDataFollowsCraneListOrder_data()
{
    QTest::addColumn<QString>("attitude");
    QTest::addColumn<QVector<QString>>("expected");
    QTest::newRow("both neighbours")
        << QStringLiteral("attitude_two_neighbours.json")
        << QVector<QString>{QStringLiteral("A1|123"), QStringLiteral("A12|-340")};
    // With A1 absent from the attitudes, A1 gets no line, and A12's entry must not be matched to
    // A1 because their ids share a prefix.
    QTest::newRow("A1 missing: no line, not A12's by prefix")
        << QStringLiteral("attitude_missing_a1.json")
        << QVector<QString>{QStringLiteral("A12|-340")};
    QTest::newRow("no neighbours empties the list")
        << QStringLiteral("attitude_no_neighbours.json") << QVector<QString>();
    // Lines follow the crane list order (A1 before A12), and B7, which is not in that list, is
    // dropped. Slewing is rounded to whole numbers: -0.2 prints as "-0" and 359.6 as "360", with
    // no wrap to 0.
    QTest::newRow("crane list order, not report order; unknown crane left out")
        << QStringLiteral("{\"neighbours\": [{\"duid\": \"B7\", \"slewing\": 10},"
                          " {\"duid\": \"A12\", \"slewing\": 359.6},"
                          " {\"duid\": \"A1\", \"slewing\": -0.2}]}")
        << QVector<QString>{QStringLiteral("A1|-0"), QStringLiteral("A12|360")};
}

void VicinityListsTest::currentDataFollowsCraneListOrder()
{
    QFETCH(QString, attitude);
    QFETCH(QVector<QString>, expected);
    call(api, "getCollideListProperty", fixture("vicinity_two_neighbours.json"));
    // Current data is primed with both neighbours. The "both neighbours" row then resends the same
    // fixture and still expects one signal, so an unchanged report is announced too.
    call(api, "getCollideListData", fixture("attitude_two_neighbours.json"));
    QSignalSpy spy(api, &QmlApi::towerCollideCurrentDataChanged);
    call(api, "getCollideListData", report(attitude));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(api->gettowerCollideCurrentData(), expected);
}

void VicinityListsTest::refusedAttitudeReportKeepsCurrentData()
{
    call(api, "getCollideListProperty", fixture("vicinity_two_neighbours.json"));
    call(api, "getCollideListData", fixture("attitude_two_neighbours.json"));
    QSignalSpy spy(api, &QmlApi::towerCollideCurrentDataChanged);
    // An entry without a duid and a truncated JSON text are both refused, with no signal and no
    // change.
    call(api, "getCollideListData", QStringLiteral("{\"neighbours\": [{\"slewing\": 1}]}"));
    call(api, "getCollideListData", QStringLiteral("{\"upload\": \"Attitude\""));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(api->gettowerCollideCurrentData(),
             (QVector<QString>{QStringLiteral("A1|123"), QStringLiteral("A12|-340")}));
}

// The daemon sends the attitudes before the list when it first hears a neighbour, and nothing
// more while the neighbour stands still.
void VicinityListsTest::attitudesHeardBeforeTheListAreDrawnWhenItComes()
{
    QSignalSpy spy(api, &QmlApi::towerCollideCurrentDataChanged);
    call(api, "getCollideListData", fixture("attitude_two_neighbours.json"));
    // Attitudes that arrive before any crane list produce no lines yet.
    QCOMPARE(api->gettowerCollideCurrentData(), QVector<QString>());
    call(api, "getCollideListProperty", fixture("vicinity_two_neighbours.json"));
    // The spy was connected before the attitude report, so this count of two covers both calls.
    // The last emission holds the attitudes drawn once the crane list arrived.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.constLast().at(0).value<QVector<QString>>(),
             (QVector<QString>{QStringLiteral("A1|123"), QStringLiteral("A12|-340")}));

    // The same list again moves no jib.
    call(api, "getCollideListProperty", fixture("vicinity_two_neighbours.json"));
    // Resending an identical crane list does not re-emit current data.
    QCOMPARE(spy.count(), 2);
}

void VicinityListsTest::statusListFromStatusReport_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QVector<QString>>("expected");
    QTest::newRow("both neighbours")
        << QStringLiteral("status_two_neighbours.json")
        << QVector<QString>{QStringLiteral("A1|online"), QStringLiteral("A12|offline")};
    // A neighbour whose alive field is null is left out of the status list.
    QTest::newRow("alive null is skipped") << QStringLiteral("status_alive_null.json")
                                           << QVector<QString>{QStringLiteral("A12|offline")};
    QTest::newRow("no neighbours empties the list")
        << QStringLiteral("status_no_neighbours.json") << QVector<QString>();
    // A missing status gives an empty text after the pipe ("B|"). Entries with no duid or a null
    // duid, and the bare number 7, are dropped. Any status text, such as "conflicted", is passed
    // through as it stands.
    QTest::newRow("missing status, missing or null id")
        << QStringLiteral("{\"upload\": \"VicinityStatus\", \"neighbours\": ["
                          "{\"duid\": \"A\", \"status\": \"conflicted\", \"alive\": true},"
                          "{\"duid\": \"B\"}, {\"status\": \"online\"},"
                          "{\"duid\": null, \"status\": \"online\"}, 7]}")
        << QVector<QString>{QStringLiteral("A|conflicted"), QStringLiteral("B|")};
}

void VicinityListsTest::statusListFromStatusReport()
{
    QFETCH(QString, status);
    QFETCH(QVector<QString>, expected);
    // Primed with two entries, so each row shows that a valid report replaces the list and an
    // empty report clears it.
    call(api, "getCollideListStatus", fixture("status_two_neighbours.json"));
    QSignalSpy spy(api, &QmlApi::towerCollideListStatusChanged);
    call(api, "getCollideListStatus", report(status));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(api->gettowerCollideListStatus(), expected);
}

void VicinityListsTest::statusReportWithoutArrayKeepsStatusList()
{
    call(api, "getCollideListStatus", fixture("status_two_neighbours.json"));
    QSignalSpy spy(api, &QmlApi::towerCollideListStatusChanged);
    // Three reports must be refused: one with no neighbours array, one whose upload is Vicinity
    // even though it carries an array, and plain text.
    call(api, "getCollideListStatus", QStringLiteral("{\"upload\": \"VicinityStatus\"}"));
    call(api, "getCollideListStatus",
         QStringLiteral("{\"upload\": \"Vicinity\", \"neighbours\": []}"));
    call(api, "getCollideListStatus", QStringLiteral("VicinityStatus"));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(api->gettowerCollideListStatus().size(), 2);
}

void VicinityListsTest::simulatorTouchesNoList()
{
    call(api, "getCollideListProperty", fixture("vicinity_two_neighbours.json"));
    QSignalSpy spy(api, &QmlApi::towerCollideListChanged);
    // testSimulator takes no arguments here. It must not emit a crane-list change, and a later
    // real report must still give exactly the fixture's list.
    QVERIFY(QMetaObject::invokeMethod(api, "testSimulator", Qt::DirectConnection));
    QCOMPARE(spy.count(), 0);
    call(api, "getCollideListProperty", fixture("vicinity_two_neighbours.json"));
    QCOMPARE(api->gettowerCollideList(), twoNeighbourCranes);
}

CRANE_TEST_MAIN(VicinityListsTest)
#include "tst_vicinitylists.moc"
