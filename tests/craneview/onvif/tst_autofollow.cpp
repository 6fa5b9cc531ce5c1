// Hook auto-follow: the aim computed from the live data, the calibration, the dead band and
// the moves, with the camera replaced by a recorder.

#include "video.h"

#include <testmain.h>

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// One recorded call to the absolute-move function: the address as passed, with the pan, tilt and
// zoom sent.
struct Move
{
    std::string address;
    float pan;
    float tilt;
    float zoom;
};

// Stands for a missing reading in the live data.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

class AutoFollowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void followsTheWorkedExample();
    void aimsByHeightBandZoomFactorAndLimits_data();
    void aimsByHeightBandZoomFactorAndLimits();
    void sendsNoMoveInsideTheDeadBandUnlessTheFixedPanChanges();
    void repeatedMessagesDoNotDriftTheAim();
    void invalidInputsSendNothing_data();
    void invalidInputsSendNothing();
    void keepsTheOffsetWhenTheCompensationIsNotANumber();
    void failedMoveIsNotRepeatedForTheSameAim();
    void returnsToTheLastComputedCommand();
    void takesACalibrationOfExactlyEightValues();
    void changesOneCalibrationValueFromText_data();
    void changesOneCalibrationValueFromText();

private:
    // Returns a move function that appends each call to m_moves and answers with result, so a case
    // can make every move return 0 or -1.
    PTZContrlPos3D::AbsoluteMove recorder(int result = 0)
    {
        return [this, result](const std::string &address, float pan, float tilt, float zoom) {
            m_moves.push_back({address, pan, tilt, zoom});
            return result;
        };
    }

    std::vector<Move> m_moves;
};

// QtTest calls this before every test function and every data row, so each case starts with no
// recorded moves.
void AutoFollowTest::init()
{
    m_moves.clear();
}

// Compensation (0, 2, 0), height 30, travel 20: the camera sits at y = 2 + 20 = 22 and the hook 30
// below. That gives a view angle of atan(30 / 22) = 53.746 degrees and a distance of sqrt(22
// squared + 30 squared) = 37.20, which over 288 gives zoom 0.1292.
void AutoFollowTest::followsTheWorkedExample()
{
    PTZContrlPos3D worker;
    worker.setAbsoluteMove(recorder());
    worker.autoFallow(QStringLiteral("192.168.1.64"), 0, 2, 0, 30, 20, 1.0);

    QCOMPARE(worker.cameraPosition(), QVector3D(0, 22, 0));
    QCOMPARE(worker.targetPoint(), QVector3D(0, 0, -30));
    QCOMPARE(m_moves.size(), std::size_t(1));
    QCOMPARE(m_moves[0].address, std::string("http://192.168.1.64"));
    QCOMPARE(m_moves[0].pan, 0.0f);
    // The tilt sent is the computed -0.0944 less 0.01, while lastSentTilt keeps the computed tilt
    // to two places, -0.09.
    QVERIFY(std::fabs(m_moves[0].tilt - -0.1044f) < 1e-4);
    QVERIFY(std::fabs(m_moves[0].zoom - 0.1292f) < 1e-4);
    QVERIFY(std::fabs(worker.targetAngles().posy - 53.746) < 1e-3);
    QVERIFY(std::fabs(worker.targetPosition().posy - -0.0944) < 1e-4);
    QCOMPARE(worker.lastSentTilt(), -0.09);

    // The same aim again is inside the dead band.
    worker.autoFallow(QStringLiteral("192.168.1.64"), 0, 2, 0, 30, 20, 1.0);
    QCOMPARE(m_moves.size(), std::size_t(1));
}

void AutoFollowTest::aimsByHeightBandZoomFactorAndLimits_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("travel");
    QTest::addColumn<double>("enlargement");
    QTest::addColumn<double>("fixedPan");
    QTest::addColumn<double>("pan");
    QTest::addColumn<double>("tilt");
    QTest::addColumn<double>("zoom");

    // With the trolley as far out as the hook hangs, the camera looks down at 45 degrees, so
    // the tilt sent is the band's correction less 0.01. Bands: 0.11, 0.22, ... 0.66.
    const double diagonal = std::sqrt(2.0) / 288.0;
    // Band and zoom factor follow the height. Below 50 uses H50, and each further 50 m takes the
    // next band, with H300 from 250 on. The factor is 1.0 below 100, 0.8 from 100 and 0.6 from
    // 200. Zoom is enlargement times factor times distance over 288, and the distance here is
    // sqrt(2) times the height.
    QTest::newRow("49.9 m uses H50")
        << 49.9 << 49.9 << 0.5 << 0.0 << 0.0 << 0.10 << 0.5 * 49.9 * diagonal;
    QTest::newRow("50 m uses H100")
        << 50.0 << 50.0 << 0.5 << 0.0 << 0.0 << 0.21 << 0.5 * 50 * diagonal;
    QTest::newRow("99.9 m zoom factor 1.0")
        << 99.9 << 99.9 << 1.0 << 0.0 << 0.0 << 0.21 << 99.9 * diagonal;
    QTest::newRow("100 m uses H150, factor 0.8")
        << 100.0 << 100.0 << 1.0 << 0.0 << 0.0 << 0.32 << 0.8 * 100 * diagonal;
    QTest::newRow("150 m uses H200")
        << 150.0 << 150.0 << 1.0 << 0.0 << 0.0 << 0.43 << 0.8 * 150 * diagonal;
    QTest::newRow("200 m uses H250, factor 0.6")
        << 200.0 << 200.0 << 1.0 << 0.0 << 0.0 << 0.54 << 0.6 * 200 * diagonal;
    QTest::newRow("250 m uses H300")
        << 250.0 << 250.0 << 1.0 << 0.0 << 0.0 << 0.65 << 0.6 * 250 * diagonal;
    QTest::newRow("400 m uses H300")
        << 400.0 << 400.0 << 1.0 << 0.0 << 0.0 << 0.65 << 0.6 * 400 * diagonal;
    // Enlargement is clamped to 0..1, so 2 acts as 1 and -1 as 0.
    QTest::newRow("enlargement limited to 1")
        << 40.0 << 40.0 << 2.0 << 0.0 << 0.0 << 0.10 << 40 * diagonal;
    QTest::newRow("negative enlargement gives no zoom")
        << 40.0 << 40.0 << -1.0 << 0.0 << 0.0 << 0.10 << 0.0;
    // Hook almost level with the camera: tilt limited to 1.
    QTest::newRow("tilt limited to 1")
        << 1.0 << 100.0 << 1.0 << 0.0 << 0.0 << 0.99 << std::sqrt(100.0 * 100 + 1) / 288;
    // Calibration X of -0.35 is sent as the pan in place of the computed 0.
    QTest::newRow("fixed pan overrides the geometry")
        << 40.0 << 40.0 << 1.0 << -0.35 << -0.35 << 0.10 << 40 * diagonal;
}

// In the tilt row, height 1 still selects H50 and factor 1.0, though the distance is sqrt(100
// squared + 1), about 100.005. The tilt is held at 1 before the 0.01 comes off, which gives 0.99.
void AutoFollowTest::aimsByHeightBandZoomFactorAndLimits()
{
    QFETCH(double, height);
    QFETCH(double, travel);
    QFETCH(double, enlargement);
    QFETCH(double, fixedPan);
    QFETCH(double, pan);
    QFETCH(double, tilt);
    QFETCH(double, zoom);

    PTZContrlPos3D worker;
    worker.setAbsoluteMove(recorder());
    // Six band corrections, then X, which carries each row's fixed pan, then topH.
    worker.getAutoCalibration({0.11, 0.22, 0.33, 0.44, 0.55, 0.66, fixedPan, 10.0});
    worker.autoFallow(QStringLiteral("10.0.0.5"), 0, 0, 0, height, travel, enlargement);

    QCOMPARE(m_moves.size(), std::size_t(1));
    QVERIFY2(std::fabs(m_moves[0].pan - pan) < 1e-5, qPrintable(QString::number(m_moves[0].pan)));
    QVERIFY2(std::fabs(m_moves[0].tilt - tilt) < 1e-4,
             qPrintable(QString::number(m_moves[0].tilt)));
    QVERIFY2(std::fabs(m_moves[0].zoom - zoom) < 1e-4,
             qPrintable(QString::number(m_moves[0].zoom)));
}

void AutoFollowTest::sendsNoMoveInsideTheDeadBandUnlessTheFixedPanChanges()
{
    PTZContrlPos3D worker;
    worker.setAbsoluteMove(recorder());
    worker.autoFallow(QStringLiteral("10.0.0.5"), 0, 2, 0, 30, 20, 1.0); // tilt -0.0944
    QCOMPARE(m_moves.size(), std::size_t(1));

    // Camera y of 24 gives tilt -0.0409 and lastSentTilt -0.04, a change from -0.09 large enough
    // to send.
    worker.autoFallow(QStringLiteral("10.0.0.5"), 0, 2, 0, 30, 22, 1.0); // tilt -0.0409
    QCOMPARE(m_moves.size(), std::size_t(2));
    QCOMPARE(worker.lastSentTilt(), -0.04);

    // Tilt -0.0357, and pan and zoom change: still no move.
    worker.autoFallow(QStringLiteral("10.0.0.5"), 0.5, 2, 0, 30, 22.2, 1.2);
    QCOMPARE(m_moves.size(), std::size_t(2));
    QCOMPARE(worker.lastSentTilt(), -0.04);

    // Changing the fixed pan through text forces a move even though the tilt has not left -0.04.
    // The pan sent is 0.2, not anything taken from the compensation x of 0.5.
    worker.getCurrentCalibration(QStringLiteral("X|0.2"));
    worker.autoFallow(QStringLiteral("10.0.0.5"), 0.5, 2, 0, 30, 22.2, 1.2);
    QCOMPARE(m_moves.size(), std::size_t(3));
    QCOMPARE(m_moves.back().pan, 0.2f);
    QVERIFY(std::fabs(m_moves.back().tilt - (-0.0357f - 0.01f)) < 1e-4);
}

void AutoFollowTest::repeatedMessagesDoNotDriftTheAim()
{
    PTZContrlPos3D worker;
    worker.setAbsoluteMove(recorder());
    for (int message = 0; message < 5; ++message) {
        // The compensation is an offset from the base position and is not stacked onto the last
        // camera position, so five identical messages all give y = 2 + 20.
        worker.autoFallow(QStringLiteral("10.0.0.5"), 1, 2, 3, 30, 20, 1.0);
        QCOMPARE(worker.cameraPosition(), QVector3D(1, 22, 3));
    }
    // Travel missing in one message, then back: the aim is where it was.
    worker.autoFallow(QStringLiteral("10.0.0.5"), 1, 2, 3, 30, notANumber, 1.0);
    worker.autoFallow(QStringLiteral("10.0.0.5"), 1, 2, 3, 30, 20, 1.0);
    QCOMPARE(worker.cameraPosition(), QVector3D(1, 22, 3));
    // Only the first of the seven messages moved the camera, since the aim never changed.
    QCOMPARE(m_moves.size(), std::size_t(1));

    // getPTZpos on its own, without a new offset, starts from the same offset too.
    worker.getPTZpos(QStringLiteral("10.0.0.5"), 30, 20, 1.0);
    QCOMPARE(worker.cameraPosition(), QVector3D(1, 22, 3));
}

void AutoFollowTest::invalidInputsSendNothing_data()
{
    QTest::addColumn<double>("compensationY");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("travel");

    QTest::newRow("height not a number") << 2.0 << notANumber << 20.0;
    QTest::newRow("negative height") << 2.0 << -30.0 << 20.0;
    QTest::newRow("travel not a number") << 2.0 << 30.0 << notANumber;
    // Compensation y of -20 with travel 20 puts the camera at y 0, with no horizontal distance to
    // the hook.
    QTest::newRow("camera at the jib point") << -20.0 << 30.0 << 20.0;
}

void AutoFollowTest::invalidInputsSendNothing()
{
    QFETCH(double, compensationY);
    QFETCH(double, height);
    QFETCH(double, travel);

    PTZContrlPos3D worker;
    worker.setAbsoluteMove(recorder());
    worker.autoFallow(QStringLiteral("10.0.0.5"), 0, compensationY, 0, height, travel, 1.0);
    QVERIFY(m_moves.empty());
}

void AutoFollowTest::keepsTheOffsetWhenTheCompensationIsNotANumber()
{
    PTZContrlPos3D worker;
    worker.setAbsoluteMove(recorder());
    worker.autoFallow(QStringLiteral("10.0.0.5"), 0, 2, 0, 30, 20, 1.0);
    // A NaN x makes the earlier offset stay in full: y keeps 2 rather than taking 5, so travel 10
    // gives y 12.
    worker.autoFallow(QStringLiteral("10.0.0.5"), notANumber, 5, 0, 30, 10, 1.0);
    QCOMPARE(worker.cameraPosition(), QVector3D(0, 12, 0));
}

// A move function that returns -1 still leaves the aim recorded, so the second identical message
// sends nothing.
void AutoFollowTest::failedMoveIsNotRepeatedForTheSameAim()
{
    PTZContrlPos3D worker;
    worker.setAbsoluteMove(recorder(-1));
    worker.autoFallow(QStringLiteral("10.0.0.5"), 0, 2, 0, 30, 20, 1.0);
    worker.autoFallow(QStringLiteral("10.0.0.5"), 0, 2, 0, 30, 20, 1.0);
    QCOMPARE(m_moves.size(), std::size_t(1));
}

// With no aim computed yet, returning sends zeros for pan, tilt and zoom.
void AutoFollowTest::returnsToTheLastComputedCommand()
{
    PTZContrlPos3D worker;
    worker.setAbsoluteMove(recorder());
    worker.returnAutoFallowPoint(QStringLiteral("10.0.0.5"));
    QCOMPARE(m_moves.size(), std::size_t(1));
    QCOMPARE(m_moves[0].address, std::string("http://10.0.0.5"));
    QCOMPARE(m_moves[0].pan, 0.0f);
    QCOMPARE(m_moves[0].tilt, 0.0f);
    QCOMPARE(m_moves[0].zoom, 0.0f);

    worker.autoFallow(QStringLiteral("10.0.0.5"), 0, 2, 0, 30, 20, 1.0);
    worker.returnAutoFallowPoint(QStringLiteral("10.0.0.5"));
    // The moves are the early return, the aim, then the return to that aim.
    QCOMPARE(m_moves.size(), std::size_t(3));
    // Without the 0.01 that the following moves take off the tilt.
    QVERIFY(std::fabs(m_moves[2].tilt - -0.0944f) < 1e-4);
    QCOMPARE(m_moves[2].zoom, m_moves[1].zoom);
}

void AutoFollowTest::takesACalibrationOfExactlyEightValues()
{
    PTZContrlPos3D worker;
    worker.setAbsoluteMove(recorder());
    worker.getAutoCalibration({0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.05, 12.0});
    AutoFallowCalibration calibration = worker.calibration();
    QCOMPARE(calibration.height50, 0.2);
    QCOMPARE(calibration.height300, 0.7);
    QCOMPARE(calibration.X, 0.05);
    QCOMPARE(calibration.topH, 12.0);

    // Seven values are refused as a whole, and every field keeps what the eight-value call set.
    worker.getAutoCalibration({0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9});
    calibration = worker.calibration();
    QCOMPARE(calibration.height50, 0.2);
    QCOMPARE(calibration.height250, 0.6);
    QCOMPARE(calibration.X, 0.05);
}

void AutoFollowTest::changesOneCalibrationValueFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");

    QTest::newRow("H50") << "H50|0.12"
                         << "height50" << 0.12;
    QTest::newRow("H100") << "H100|-0.3"
                          << "height100" << -0.3;
    QTest::newRow("H150") << "H150|0.15"
                          << "height150" << 0.15;
    QTest::newRow("H200") << "H200|0.2"
                          << "height200" << 0.2;
    QTest::newRow("H250") << "H250|0.25"
                          << "height250" << 0.25;
    QTest::newRow("H300") << "H300|0.3"
                          << "height300" << 0.3;
    QTest::newRow("X") << "X|0.35"
                       << "X" << 0.35;
    // Text after the separator that is not a number sets the field to 0.
    QTest::newRow("not a number gives 0") << "H100|abc"
                                          << "height100" << 0.0;
    // topH cannot be changed from text, and text without a | is ignored. The empty field name
    // matches no entry, so every field must keep its default.
    QTest::newRow("topH changes nothing") << "topH|12"
                                          << "" << 0.0;
    QTest::newRow("no separator changes nothing") << "H50"
                                                  << "" << 0.0;
}

void AutoFollowTest::changesOneCalibrationValueFromText()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(double, value);

    PTZContrlPos3D worker;
    worker.setAbsoluteMove(recorder());
    worker.getCurrentCalibration(text);
    const AutoFallowCalibration calibration = worker.calibration();
    const QMap<QString, double> fields{{"height50", calibration.height50},
                                       {"height100", calibration.height100},
                                       {"height150", calibration.height150},
                                       {"height200", calibration.height200},
                                       {"height250", calibration.height250},
                                       {"height300", calibration.height300},
                                       {"X", calibration.X},
                                       {"topH", calibration.topH}};
    // A default-built calibration is the baseline that each untouched field is compared against.
    const AutoFallowCalibration defaults;
    const QMap<QString, double> defaultFields{{"height50", defaults.height50},
                                              {"height100", defaults.height100},
                                              {"height150", defaults.height150},
                                              {"height200", defaults.height200},
                                              {"height250", defaults.height250},
                                              {"height300", defaults.height300},
                                              {"X", defaults.X},
                                              {"topH", defaults.topH}};
    // Each of the eight fields must equal the parsed value if it is the named one, and its default
    // otherwise.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        QCOMPARE(it.value(), it.key() == field ? value : defaultFields.value(it.key()));
}

CRANE_TEST_GUILESS_MAIN(AutoFollowTest)
#include "tst_autofollow.moc"
