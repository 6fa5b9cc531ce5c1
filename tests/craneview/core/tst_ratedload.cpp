// Rated load: the load chart lookup, and the live-data slot that puts the rated load for the
// message's own trolley travel in front of the decoder's texts.
#include "coretestsupport.h"
#include "loadchart.h"
#include "loopbackcameras.h"
#include "myjson.h"
#include "networkisolation.h"
#include "qmlapi.h"

#include <testmain.h>

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {
const QVector<QString> chart{"10.00|6.00", "20.00|4.00", "30.00|2.00"};

// Builds a decoder message of Myjson::slotCount texts, all "nan" except height at index 4 and
// trolley travel at index 5.
QVector<QString> decoderSlots(const QString &height, const QString &travel)
{
    QVector<QString> texts(Myjson::slotCount, QStringLiteral("nan"));
    texts[4] = height;
    texts[5] = travel;
    return texts;
}
} // namespace

class RatedLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void chartGivesLoadAtTravel_data();
    void chartGivesLoadAtTravel();
    void liveDataShowsRatedLoadOfItsOwnTravel();
    void shortVectorKeepsStoredTravel();
    void noFollowCommandWhileTheWorkSetIsUnknown();

private:
    QmlApi *api = nullptr;
};

void RatedLoadTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    TestSupport::keepCamerasOnLoopback();
    api = new QmlApi;
    // The moment fixture sets the bridge's load chart, and the rated loads expected in the
    // live-data tests below follow from it.
    CoreTest::call(api, "getTowerConfigMoment", CoreTest::fixtureText("moment.json"));
}

void RatedLoadTest::cleanupTestCase()
{
    delete api;
}

// Between two points the load of the farther point is taken: travel 15 lies between 10 and 20 and
// gives 4.00. The result is NaN past the last point, for a NaN travel, and for a chart of fewer
// than two points.
void RatedLoadTest::chartGivesLoadAtTravel_data()
{
    QTest::addColumn<QVector<QString>>("points");
    QTest::addColumn<double>("travel");
    QTest::addColumn<QString>("load"); // two decimals, as shown

    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("before the first point") << chart << 5.0 << "6.00";
    QTest::newRow("on the first point") << chart << 10.0 << "6.00";
    QTest::newRow("between points: the farther one") << chart << 15.0 << "4.00";
    QTest::newRow("on an inner point") << chart << 20.0 << "4.00";
    QTest::newRow("before the last point") << chart << 25.0 << "2.00";
    QTest::newRow("exactly on the last point") << chart << 30.0 << "2.00";
    QTest::newRow("beyond the chart") << chart << 35.0 << "nan";
    QTest::newRow("no travel") << chart << nan << "nan";
    QTest::newRow("one point only") << QVector<QString>{"10.00|6.00"} << 5.0 << "nan";
    QTest::newRow("no chart") << QVector<QString>{} << 5.0 << "nan";
}

void RatedLoadTest::chartGivesLoadAtTravel()
{
    QFETCH(QVector<QString>, points);
    QFETCH(double, travel);
    QFETCH(QString, load);
    // Comparing the two-decimal text lets the NaN cases match as "nan", which a comparison of
    // doubles could not do because NaN never equals itself.
    QCOMPARE(QString::number(LoadChart::ratedLoad(points, travel), 'f', 2), load);
}

// Travels 15, 25, 30 and nan give 4.00, 2.00, 2.00 and nan. The rated load is put in front, so
// every text moves up one place and the height given at index 4 shows at index 5.
void RatedLoadTest::liveDataShowsRatedLoadOfItsOwnTravel()
{
    QSignalSpy spy(api, &QmlApi::towerDataChanged);
    // DirectConnection runs the slot at once, so each call has emitted before the next one starts.
    for (const char *travel : {"15.00", "25.00", "30.00", "nan"}) {
        QVERIFY(QMetaObject::invokeMethod(
            api, "towerData", Qt::DirectConnection,
            Q_ARG(QVector<QString>, decoderSlots(QStringLiteral("12.50"), travel))));
    }
    QCOMPARE(spy.count(), 4);
    const QStringList expected{"4.00", "2.00", "2.00", "nan"};
    for (int i = 0; i < 4; ++i) {
        const auto shown = spy.at(i).at(0).value<QVector<QString>>();
        QCOMPARE(shown.size(), Myjson::slotCount + 1);
        QCOMPARE(shown.at(0), expected.at(i));
        QCOMPARE(shown.at(5), QStringLiteral("12.50"));
    }
    // The stored record reflects the last message: its height, and a NaN rated load from its NaN
    // travel.
    QCOMPARE(api->currentRecord().towerGantry.hoist.height, 12.5);
    QVERIFY(std::isnan(api->currentRecord().towerGantry.hoist.rateWeight));
}

// A vector too short to hold a travel leaves the previous message's travel, 20.00, in place, so
// the rated load shown is 4.00 from that travel.
void RatedLoadTest::shortVectorKeepsStoredTravel()
{
    QVERIFY(QMetaObject::invokeMethod(api, "towerData", Qt::DirectConnection,
                                      Q_ARG(QVector<QString>, decoderSlots("3.00", "20.00"))));
    // The spy is made after the first call, so constLast is the short message's emission.
    QSignalSpy spy(api, &QmlApi::towerDataChanged);
    QVERIFY(QMetaObject::invokeMethod(api, "towerData", Qt::DirectConnection,
                                      Q_ARG(QVector<QString>, (QVector<QString>{"1", "2"}))));
    QCOMPARE(spy.constLast().at(0).value<QVector<QString>>(), (QVector<QString>{"4.00", "1", "2"}));
    QCOMPARE(api->currentRecord().towerGantry.travel, 20.0);
}

void RatedLoadTest::noFollowCommandWhileTheWorkSetIsUnknown()
{
    // Camera found and playing, jacking on: without a work set the jib-head travel is
    // unknown, so the camera is not steered at a made-up target.
    QSignalSpy follow(api, &QmlApi::autoFallowSignal);
    // Follow mode is switched on, and data is sent both with jacking on and with it off.
    // initTestCase loaded only the moment fixture, so no work set has been given, and neither
    // message may emit a follow command.
    api->setHoistVideoStatus(QStringLiteral("autoFallow"), true);
    api->setJackingStatus(true);
    QVERIFY(QMetaObject::invokeMethod(api, "towerData", Qt::DirectConnection,
                                      Q_ARG(QVector<QString>, decoderSlots("12.50", "20.00"))));
    api->setJackingStatus(false);
    QVERIFY(QMetaObject::invokeMethod(api, "towerData", Qt::DirectConnection,
                                      Q_ARG(QVector<QString>, decoderSlots("12.50", "20.00"))));
    QCOMPARE(follow.count(), 0);
}

CRANE_TEST_MAIN(RatedLoadTest)
#include "tst_ratedload.moc"
