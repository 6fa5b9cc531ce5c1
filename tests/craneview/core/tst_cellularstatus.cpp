// Cellular link status: "Local/GSM" reports to the nine texts of the 4G card, the ordering
// check with its restart rule, and the kept SIM card id.
#include "coretestsupport.h"
#include "gsmreport.h"
#include "loopbackcameras.h"
#include "networkisolation.h"
#include "qmlapi.h"

#include <testmain.h>

#include <QSignalSpy>

using CoreTest::compact;

namespace {
// Base time in milliseconds. The gsm.json fixture carries this timestamp, as the card-id test
// checks.
const qint64 t0 = 1765700002000;

// Builds a cellular report; the upload kind can be overridden to test reports of other kinds.
QString gsm(qint64 timestamp, const QJsonObject &fields, const QString &upload = "gsm")
{
    return compact(QJsonObject{{"version", "0.1.0"},
                               {"timestamp", double(timestamp)},
                               {"upload", upload},
                               {"gsm", fields}});
}

// Only two fields are set; the other seven texts come out as "nan".
const QJsonObject someFields{{"signal", 3}, {"QCCID", "8986001"}};
} // namespace

class CellularStatusTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fieldsBecomeNineTexts_data();
    void fieldsBecomeNineTexts();
    void reportSequencesPublishOrEmpty_data();
    void reportSequencesPublishOrEmpty();
    void cardIdIsKeptFromTheLastReportThatCarriedOne();
};

void CellularStatusTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
}

// Each report maps to exactly nine texts, with the card id last. Missing fields give "nan", a
// fractional number gives "0", and a numeric card id gives "nan".
void CellularStatusTest::fieldsBecomeNineTexts_data()
{
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QVector<QString>>("texts");

    QTest::newRow("fixture")
        << CoreTest::fixtureObject(QStringLiteral("gsm.json")).value("gsm").toObject()
        << QVector<QString>{
               "46000", "4", "1", "7", "1", "1", "120.123", "30.275", "89860012345678901234"};
    QTest::newRow("fractional integer and missing signal")
        << QJsonObject{{"cops", 1.5}, {"service", "2"}, {"gpsx", "east"}, {"QCCID", 42}}
        << QVector<QString>{"0", "nan", "0", "nan", "nan", "nan", "0.000", "nan", "nan"};
    QTest::newRow("empty object") << QJsonObject{} << QVector<QString>(9, QStringLiteral("nan"));
}

void CellularStatusTest::fieldsBecomeNineTexts()
{
    QFETCH(QJsonObject, fields);
    QFETCH(QVector<QString>, texts);
    QCOMPARE(GsmReport::fields(fields), texts);
}

// A report older than the last accepted one by less than a minute publishes an empty list. An
// equal timestamp is accepted, and a step back of a minute counts as a restart and is accepted.
void CellularStatusTest::reportSequencesPublishOrEmpty_data()
{
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QList<int>>("sizes"); // size of each published list

    QTest::newRow("same timestamp twice is published twice")
        << QStringList{gsm(t0, someFields), gsm(t0, someFields)} << QList<int>{9, 9};
    // The refused report does not lower the gate: t0 + 1 is still compared against t0 and
    // accepted.
    QTest::newRow("slightly older report publishes an empty list")
        << QStringList{gsm(t0, someFields), gsm(t0 - 3000, someFields), gsm(t0 + 1, someFields)}
        << QList<int>{9, 0, 9};
    QTest::newRow("clock set back by a minute is accepted")
        << QStringList{gsm(t0, someFields), gsm(t0 - 60000, someFields),
                       gsm(t0 - 59000, someFields)}
        << QList<int>{9, 9, 9};
    // A report of another kind publishes an empty list and leaves the gate at t0, so t0 + 1000
    // still passes.
    QTest::newRow("newer report of another kind does not move the gate")
        << QStringList{gsm(t0, someFields), gsm(t0 + 5000, someFields, "status"),
                       gsm(t0 + 1000, someFields)}
        << QList<int>{9, 0, 9};
    QTest::newRow("missing gsm object gives nine nan")
        << QStringList{compact(QJsonObject{{"timestamp", double(t0)}, {"upload", "gsm"}})}
        << QList<int>{9};
    // Unreadable JSON, a missing timestamp and a timestamp given as text each still emit, but with
    // an empty list.
    QTest::newRow("invalid JSON, missing timestamp, text timestamp")
        << QStringList{QStringLiteral("{\"upload\":"),
                       compact(QJsonObject{{"upload", "gsm"}, {"gsm", someFields}}),
                       compact(QJsonObject{
                           {"timestamp", "1765700002000"}, {"upload", "gsm"}, {"gsm", someFields}})}
        << QList<int>{0, 0, 0};
}

// A fresh bridge per row, so no gate carries over from an earlier row. Every message emits exactly
// once, whether accepted or refused.
void CellularStatusTest::reportSequencesPublishOrEmpty()
{
    QFETCH(QStringList, messages);
    QFETCH(QList<int>, sizes);

    TestSupport::keepCamerasOnLoopback();
    QmlApi api;
    QSignalSpy spy(&api, &QmlApi::gsmDataChanged);
    for (const QString &message : messages)
        CoreTest::call(&api, "gsmData", message);
    QCOMPARE(spy.count(), sizes.size());
    for (int i = 0; i < sizes.size(); ++i)
        QCOMPARE(spy.at(i).at(0).value<QVector<QString>>().size(), sizes.at(i));
}

// A report without QCCID keeps the earlier card id. A refused older report also keeps it, yet its
// timestamp replaces the recorded one.
void CellularStatusTest::cardIdIsKeptFromTheLastReportThatCarriedOne()
{
    TestSupport::keepCamerasOnLoopback();
    QmlApi api;
    CoreTest::call(&api, "gsmData", CoreTest::fixtureText(QStringLiteral("gsm.json")));
    QCOMPARE(api.currentRecord().cmCard, QStringLiteral("89860012345678901234"));
    QCOMPARE(api.currentRecord().timestamp, t0);

    CoreTest::call(&api, "gsmData", gsm(t0 + 1000, QJsonObject{{"signal", 2}}));
    QCOMPARE(api.currentRecord().cmCard, QStringLiteral("89860012345678901234"));

    // An older report is refused, but its timestamp is still recorded.
    CoreTest::call(&api, "gsmData", gsm(t0 - 500, QJsonObject{{"QCCID", "other"}}));
    QCOMPARE(api.currentRecord().cmCard, QStringLiteral("89860012345678901234"));
    QCOMPARE(api.currentRecord().timestamp, t0 - 500);
}

CRANE_TEST_MAIN(CellularStatusTest)
#include "tst_cellularstatus.moc"
