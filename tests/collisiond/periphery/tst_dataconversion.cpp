// The calibration converter's logic; its remote broker is never contacted.
#include "dataconversion.h"

#include <testmain.h>

#include <QFile>
#include <QtTest>

class DataConversionTest : public QObject
{
    Q_OBJECT
private slots:
    void leavesKnownTopicsAlone_data();
    void leavesKnownTopicsAlone();
    void buildsTravelTable();
    void ignoresUploadsThatAreNotCalibration_data();
    void ignoresUploadsThatAreNotCalibration();
    void writesAndChecksStateFileText();
};

// Only topics outside the known families count as unrecognised: Data, Vicinity/... and Local/GSM
// are known, while Workset is not.
void DataConversionTest::leavesKnownTopicsAlone_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<bool>("logged");
    QTest::newRow("data") << "F/7/0/A/B/C/0/0/0/D/Data" << false;
    QTest::newRow("vicinity") << "F/7/0/A/B/C/0/0/0/D/Vicinity/Status" << false;
    QTest::newRow("cellular") << "Local/GSM" << false;
    QTest::newRow("other") << "F/7/0/A/B/C/0/0/0/D/Workset" << true;
}

void DataConversionTest::leavesKnownTopicsAlone()
{
    QFETCH(QString, topic);
    QFETCH(bool, logged);
    QCOMPARE(DataConversion::isUnrecognisedTopic(topic), logged);
}

// Only the "travel" array becomes a table; "rotation" in the same upload adds none. A point whose
// AD is the string "1200" and which has no value reads as AD 0 and value 0.
void DataConversionTest::buildsTravelTable()
{
    DataConversion converter;
    converter.Calculation(QStringLiteral(R"({"idcard":"0","upLoad":"calibration",)"
                                         R"("travel":[{"AD":1200,"value":3.5},{"AD":"1200"}],)"
                                         R"("rotation":[{"AD":1,"value":2}]})"),
                          QString());
    QCOMPARE(converter.conversions().size(), 1);
    const Conversion travel = converter.conversions().first();
    QCOMPARE(travel.quantity, QStringLiteral("travel"));
    QCOMPARE(travel.points.size(), 2);
    QCOMPARE(travel.points[0].AD, 1200.0);
    QCOMPARE(travel.points[0].value, 3.5);
    QCOMPARE(travel.points[1].AD, 0.0);
    QCOMPARE(travel.points[1].value, 0.0);

    // A later upload adds a table; an empty one adds none.
    converter.Calculation(QStringLiteral(R"({"upLoad":"calibration","travel":[{"AD":1}]})"),
                          QString());
    // An empty array adds no table, so the count stays at 2.
    converter.Calculation(QStringLiteral(R"({"upLoad":"calibration","travel":[]})"), QString());
    QCOMPARE(converter.conversions().size(), 2);
}

void DataConversionTest::ignoresUploadsThatAreNotCalibration_data()
{
    QTest::addColumn<QString>("upload");
    // The rows show the checks: the member name must be exactly "upLoad", an idcard given as the
    // number 0 is rejected although the string "0" is accepted, the kind must be "calibration",
    // and unparsable text is dropped.
    QTest::newRow("lower-case member") << R"({"upload":"calibration","travel":[{"AD":1}]})";
    QTest::newRow("idcard number 0")
        << R"({"idcard":0,"upLoad":"calibration","travel":[{"AD":1}]})";
    QTest::newRow("other kind") << R"({"upLoad":"data","travel":[{"AD":1}]})";
    QTest::newRow("not JSON") << R"({"upLoad":)";
}

void DataConversionTest::ignoresUploadsThatAreNotCalibration()
{
    QFETCH(QString, upload);
    DataConversion converter;
    converter.Calculation(upload, QString());
    QVERIFY(converter.conversions().isEmpty());
}

// ConfigureStaticWrit stores the text in "localdata.txt" exactly as given, even when it is not
// JSON. ConfigureStaticRead then reports whether the stored text parses.
void DataConversionTest::writesAndChecksStateFileText()
{
    DataConversion converter;
    QVERIFY(converter.ConfigureStaticWrit(QStringLiteral(R"({"armlen":50})")));
    QVERIFY(converter.ConfigureStaticRead(QString()));
    QFile file(QStringLiteral("localdata.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(R"({"armlen":50})"));
    file.close();
    QVERIFY(converter.ConfigureStaticWrit(QStringLiteral("not json")));
    QVERIFY(!converter.ConfigureStaticRead(QString()));
}

CRANE_TEST_GUILESS_MAIN(DataConversionTest)
#include "tst_dataconversion.moc"
