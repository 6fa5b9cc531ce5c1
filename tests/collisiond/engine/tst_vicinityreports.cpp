/*
 * Checks the report texts built from crane records against stored JSON fixtures: the vicinity,
 * attitude and status reports, and the collision alarm report. One fixed own-crane record and two
 * neighbour records feed every test. Most tests compare the whole text with a fixture file. The
 * others parse the output as JSON and check single fields: that an empty neighbour list still
 * yields a "neighbours" array, and what the plan-view variants report for position, rear arm and
 * slewing.
 */
#include "alarmreport.h"
#include "jcjj.h"

#include <testmain.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

QString fixture(const QString &name)
{
    // CRANE_FIXTURES_DIR is a string literal joined to the subdirectory at compile time. A missing
    // fixture stops the whole run through qFatal rather than failing one case.
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/collisiond/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// Fractional pose values such as 123.456 and -3.257 are part of the input, so the fixtures hold
// the numbers exactly as the reports format them.
FoundationData ownCrane()
{
    FoundationData own;
    own.top = QStringLiteral("DEV-OWN");
    own.name = QStringLiteral("T1");
    own.type = QStringLiteral("crop");
    own.heightzero = QStringLiteral("top");
    own.armlen = 50;
    own.craneheight = 40;
    own.armwidth = 2;
    own.safelen = 5;
    own.reararm = 15;
    own.rotation = 123.456f;
    own.travel = 12.349f;
    own.height = -3.257f;
    return own;
}

QList<tBasis> neighbourList()
{
    tBasis first;
    first.top = QStringLiteral("DEV-N1");
    first.name = QStringLiteral("T2");
    first.type = QStringLiteral("cusp");
    first.heightzero = QStringLiteral("bottom");
    first.absolute_X = 12.349f;
    first.absolute_Y = -12.349f;
    first.armlen = 60;
    first.craneheight = 45.5f;
    first.armwidth = 1.5f;
    first.safedistance = 6;
    first.reararm = 14;
    first.moffset = 10;
    first.hoffset = 180;
    first.rotation = 10; // heading 350
    first.travel = 0.009f;
    first.height = 25.5f;
    first.ageTicks = 9;

    // The second neighbour sets only its device, position, jib length, safe distance, travel,
    // height and age. Its other fields keep tBasis's defaults, and those defaults appear in the
    // fixture texts too.
    tBasis second;
    second.top = QStringLiteral("DEV-N2");
    second.absolute_X = 0.5f;
    second.absolute_Y = 100;
    second.armlen = 0.1f;
    second.safedistance = 5;
    second.travel = 30;
    second.height = 10;
    second.ageTicks = 10;
    return {first, second};
}

} // namespace

class VicinityReportsTest : public QObject
{
    Q_OBJECT
private slots:
    void vicinityReportMatchesFormat();
    void attitudeReportMatchesFormat();
    void statusReportMatchesFormat();
    void unchangedRecordsGiveIdenticalText();
    void emptyListGivesEmptyNeighbourArrays();
    void alarmReportMatchesFormat();
    void turningPlanVariants();
};

void VicinityReportsTest::vicinityReportMatchesFormat()
{
    // Both builders are compared with the same fixture, so they must give identical text for the
    // same input.
    QCOMPARE(JCJJ::VicinitytoV(ownCrane(), neighbourList()), fixture("vicinity-attribute.json"));
    QCOMPARE(JCJJ::VicinityAttribute(ownCrane(), neighbourList()),
             fixture("vicinity-attribute.json"));
}

void VicinityReportsTest::attitudeReportMatchesFormat()
{
    QCOMPARE(JCJJ::VicinityAttitude(ownCrane(), neighbourList()),
             fixture("vicinity-attitude.json"));
}

void VicinityReportsTest::statusReportMatchesFormat()
{
    QCOMPARE(JCJJ::VicinityStatus(neighbourList()), fixture("vicinity-status.json"));
}

void VicinityReportsTest::unchangedRecordsGiveIdenticalText()
{
    // The report is built twice with real time passing between the builds. Any field taken from
    // the clock or from changing state would make the two texts differ.
    const QString first = JCJJ::VicinityAttitude(ownCrane(), neighbourList());
    QTest::qWait(5); // the timestamp is fixed, not the clock
    QCOMPARE(JCJJ::VicinityAttitude(ownCrane(), neighbourList()), first);
}

void VicinityReportsTest::emptyListGivesEmptyNeighbourArrays()
{
    // The empty list {} converts to QList<tBasis>, so all three builders that carry neighbours are
    // checked for the empty case in one loop.
    for (const QString &text : {JCJJ::VicinitytoV(ownCrane(), {}),
                                JCJJ::VicinityAttitude(ownCrane(), {}), JCJJ::VicinityStatus({})}) {
        const QJsonObject report = QJsonDocument::fromJson(text.toUtf8()).object();
        QVERIFY(report.value("neighbours").isArray());
        QVERIFY(report.value("neighbours").toArray().isEmpty());
    }
}

void VicinityReportsTest::alarmReportMatchesFormat()
{
    // The detail text holds a newline, which JSON must escape. Level 15, the raised flag and the
    // millisecond timestamp are passed through to the fixture's fields.
    QCOMPARE(collisionAlarmReport(QStringLiteral("回转距离进人T2塔机\n回转区还有0.00米"), 15, true,
                                  1700000000123),
             fixture("alarm-slewing-raised.json"));
}

void VicinityReportsTest::turningPlanVariants()
{
    QList<tBasis> list = neighbourList();
    // The neighbour's mast moves to location_X 50 and its moffset to 30, so its position and
    // heading in this report differ from the fixture cases.
    list[0].location_X = 50;
    list[0].moffset = 30;
    FoundationData own = ownCrane();
    own.rotation = 30; // the own jib points at the neighbour

    const QJsonObject vicinity =
        QJsonDocument::fromJson(JCJJ::VisualAngleChangeBask(own, list).toUtf8()).object();
    // Neither the own crane nor any neighbour carries a "reararm" field in this plan-view vicinity
    // report.
    QVERIFY(!vicinity.value("self").toObject().contains("reararm"));
    const QJsonObject entry = vicinity.value("neighbours").toArray().first().toObject();
    QVERIFY(!entry.contains("reararm"));
    // With own rotation 30, a neighbour mast at location_X 50 is reported at (0, -50) in this
    // report's coordinates.
    QCOMPARE(entry.value("x").toDouble(), 0.0);
    QCOMPARE(entry.value("y").toDouble(), -50.0);

    own.rotation = 123.456f;
    list[0].moffset = 10; // heading 350
    const QJsonObject attitude =
        QJsonDocument::fromJson(JCJJ::VisualAngleChangeAngle(own, list, 1700000000123).toUtf8())
            .object();
    // The timestamp passed in appears unchanged in the report.
    QCOMPARE(attitude.value("timestamp").toDouble(), 1700000000123.0);
    // The own crane's slewing is reported as 0 whatever its rotation, and the neighbour's as
    // -216.54 for this pose.
    QCOMPARE(attitude.value("self").toObject().value("slewing").toDouble(), 0.0);
    QCOMPARE(attitude.value("neighbours").toArray().first().toObject().value("slewing").toDouble(),
             -216.54);
}

CRANE_TEST_GUILESS_MAIN(VicinityReportsTest)
#include "tst_vicinityreports.moc"
