#include "busobserver.h"
#include "networkisolation.h"
#include "screenlayouts.h"
#include "screenmessages.h"
#include "screentools.h"

#include <testmain.h>

#include <QProcess>
#include <QtTest>

#include <algorithm>

using ScreenMessages::fixture;
using ScreenTools::countNear;
using ScreenTools::isNear;
using ScreenTools::RestingLayout;

namespace {

const QColor valueGreen(0x23, 0xE1, 0x42);
const QColor missingGrey(0x9F, 0xA9, 0xC0);
const QColor faultRed(0xF7, 0x14, 0x1E);
const QColor alarmOrange(0xF2, 0x8A, 0x00);
const QColor reminderBlue(0x2F, 0x8C, 0xEB);
const QColor lineYellow(0xFF, 0xFF, 0x00);
const QColor emptyCamera(0x1A, 0x25, 0x40);
const QColor connectedGreen(0x23, 0xE1, 0x42);
const QColor disconnectedRed(0xFE, 0x01, 0x01);

// Where things are on the 800 x 1280 screen.
const QRect loadValue(129, 573, 90, 52);
const QRect bottomLineText(74, 1242, 400, 34);
const QPoint emptyCameraPoint(100, 150);
const QPoint levelOneIcon(245, 84);
const QPoint levelTwoIcon(245, 239);
const QPoint levelThreeIcon(245, 394);
const QRect acquisitionState(258, 272, 90, 60);
const QRect trolleyState(258, 392, 90, 60);
const QRect recordList(25, 660, 760, 120);
const QPoint deviceStatusDot(400, 1226);

const QColor deviceCard(0x2E, 0x3F, 0x67);
// The device-status page where it rests: the left edge of its card of sensors.
const RestingLayout deviceStatusPage{ScreenTools::leftEdge(
    QStringLiteral("the device-status page's card"), QPoint(15, 420), deviceCard)};

} // namespace

// Drives the real craneview on a virtual screen: start-up self-check, live values, the three
// pop-up levels with the bottom line, and the device-status page with its record list.
class ScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void selfCheckEndsOnTheOperatingScreen();
    void operatingScreenShowsLiveValues();
    void popupsStackByLevelAndEndOneByOne();
    void deviceStatusPageShowsSensorsAndRecords();
    void cleanupTestCase();

private:
    QImage grabUntil(const QString &name, const RestingLayout &rest,
                     const std::function<bool(const QImage &)> &done, int timeoutMs);

    ScreenTools::VirtualScreen screen;
    QProcess craneview;
    std::unique_ptr<TestSupport::BusObserver> observer;
};

void ScreenshotTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    observer = std::make_unique<TestSupport::BusObserver>();
    QVERIFY(observer->isConnected());
    QVERIFY2(screen.start(), "Xvfb did not come up");

    QVERIFY(ScreenTools::startCraneview(craneview, screen));

    QVERIFY2(observer->waitFor(ScreenMessages::isOnlineAnnouncement, 60000),
             "craneview did not announce itself online");
}

QImage ScreenshotTest::grabUntil(const QString &name, const RestingLayout &rest,
                                 const std::function<bool(const QImage &)> &done, int timeoutMs)
{
    return ScreenTools::grabUntil(screen, QStringLiteral(SCREENSHOT_DIR), name, rest, done,
                                  timeoutMs);
}

void ScreenshotTest::selfCheckEndsOnTheOperatingScreen()
{
    // The self-check closes 8.5 s after the shell starts; the empty hook view shows then.
    const QImage image = grabUntil(
        QStringLiteral("01-operating-screen"), ScreenLayouts::operatingScreen(),
        [](const QImage &shot) {
            return isNear(QColor(shot.pixel(emptyCameraPoint)), emptyCamera, 4);
        },
        20000);
    VERIFY_AT_REST(ScreenLayouts::operatingScreen(), image);
    QVERIFY2(isNear(QColor(image.pixel(emptyCameraPoint)), emptyCamera, 4),
             "the start-up screen is still shown");
    QVERIFY2(countNear(image, loadValue, missingGrey) > 30, "the load field should read N/A");
}

void ScreenshotTest::operatingScreenShowsLiveValues()
{
    // Live values count only while the acquisition unit reports itself alive.
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/NOVU/1/Status"),
                                      fixture(QStringLiteral("sensor-status.json"))));
    // Live data keep coming, as an acquisition unit sends them: values older than 3 s go.
    ScreenMessages::RepeatedMessage liveData(QStringLiteral("Local/Data"),
                                             QStringLiteral("live-data.json"), 100);
    const QImage image = grabUntil(
        QStringLiteral("02-live-values"), ScreenLayouts::operatingScreen(),
        [](const QImage &shot) { return countNear(shot, loadValue, valueGreen) > 30; }, 10000);
    VERIFY_AT_REST(ScreenLayouts::operatingScreen(), image);
    QVERIFY2(countNear(image, loadValue, valueGreen) > 30, "the load value is not shown in green");
    QCOMPARE(countNear(image, loadValue, missingGrey, 8), 0);
}

void ScreenshotTest::popupsStackByLevelAndEndOneByOne()
{
    for (int level = 1; level <= 3; ++level)
        QVERIFY(
            TestSupport::publishOnBus(QStringLiteral("Local/Alarm"),
                                      fixture(QStringLiteral("alarm-level%1.json").arg(level))));
    const RestingLayout threePopups = ScreenLayouts::operatingScreen() + ScreenLayouts::popups(3);
    QImage image = grabUntil(
        QStringLiteral("03-popups-three-levels"), threePopups,
        [](const QImage &shot) { return isNear(QColor(shot.pixel(levelThreeIcon)), reminderBlue); },
        10000);
    VERIFY_AT_REST(threePopups, image);
    QVERIFY2(isNear(QColor(image.pixel(levelOneIcon)), faultRed), "no level-1 pop-up on top");
    QVERIFY2(isNear(QColor(image.pixel(levelTwoIcon)), alarmOrange), "no level-2 pop-up second");
    QVERIFY2(isNear(QColor(image.pixel(levelThreeIcon)), reminderBlue), "no level-3 pop-up third");
    QVERIFY2(countNear(image, bottomLineText, lineYellow, 40) > 50, "the bottom line is empty");

    // The level-2 alarm ends: its pop-up goes, the reminder moves up, the fault stays.
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Alarm"),
                                      fixture(QStringLiteral("alarm-level2.json"), false)));
    const RestingLayout twoPopups = ScreenLayouts::operatingScreen() + ScreenLayouts::popups(2);
    image = grabUntil(
        QStringLiteral("04-popups-level-two-ended"), twoPopups,
        [](const QImage &shot) { return isNear(QColor(shot.pixel(levelTwoIcon)), reminderBlue); },
        10000);
    VERIFY_AT_REST(twoPopups, image);
    QVERIFY2(isNear(QColor(image.pixel(levelOneIcon)), faultRed), "the fault pop-up went too");
    QVERIFY2(isNear(QColor(image.pixel(levelTwoIcon)), reminderBlue),
             "the reminder did not move into the freed place");
}

void ScreenshotTest::deviceStatusPageShowsSensorsAndRecords()
{
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/NOVU/1/Status"),
                                      fixture(QStringLiteral("sensor-status.json"))));
    // The pop-ups lie over every page; the operator taps them away first, top one each time.
    // After a tap the others move up: the next tap waits until they have arrived, so that it
    // neither taps a pop-up on its way nor the page once the last one has gone. A stack is read
    // only from a picture of the pop-ups shown, each at rest in its slot.
    const auto stack = [](const QImage &shot) {
        QList<int> levels;
        for (const QPoint &icon : {levelOneIcon, levelTwoIcon, levelThreeIcon}) {
            const QColor colour(shot.pixel(icon));
            levels << (isNear(colour, faultRed)       ? 1
                       : isNear(colour, alarmOrange)  ? 2
                       : isNear(colour, reminderBlue) ? 3
                                                      : 0);
        }
        return levels;
    };
    const auto atRest = [](const QList<int> &levels) {
        const int shown = int(std::find(levels.begin(), levels.end(), 0) - levels.begin());
        return ScreenLayouts::operatingScreen() + ScreenLayouts::popups(shown);
    };
    // Each stack judged is kept, as tapping-popups-<taps so far>.png.
    QImage shot = grabUntil(
        QStringLiteral("tapping-popups-0"), ScreenLayouts::operatingScreen(),
        [&](const QImage &picture) { return atRest(stack(picture)).shownIn(picture); }, 10000);
    VERIFY_AT_REST(atRest(stack(shot)), shot);
    for (int attempt = 0; attempt < 8 && stack(shot).first() != 0; ++attempt) {
        const QList<int> before = stack(shot);
        const QList<int> after{before.at(1), before.at(2), 0};
        QVERIFY(screen.click(levelOneIcon.x() + 100, levelOneIcon.y()));
        shot = grabUntil(
            QStringLiteral("tapping-popups-%1").arg(attempt + 1), atRest(after),
            [&](const QImage &picture) { return stack(picture) == after; }, 10000);
        VERIFY_AT_REST(atRest(after), shot);
    }
    QCOMPARE(stack(shot).first(), 0);
    QVERIFY(screen.click(deviceStatusDot.x(), deviceStatusDot.y()));
    const QImage image = grabUntil(
        QStringLiteral("05-device-status"), deviceStatusPage,
        [](const QImage &shot) { return countNear(shot, acquisitionState, connectedGreen) > 30; },
        10000);
    VERIFY_AT_REST(deviceStatusPage, image);
    QVERIFY2(countNear(image, acquisitionState, connectedGreen) > 30,
             "the acquisition unit is not shown connected");
    QVERIFY2(countNear(image, trolleyState, disconnectedRed) > 30,
             "the trolley encoder is not shown disconnected");
    QVERIFY2(countNear(image, recordList, QColor(0xFF, 0x00, 0x00), 30) > 20,
             "the fault record is missing from the list");
    QVERIFY2(countNear(image, recordList, lineYellow, 30) > 20,
             "the alarm records are missing from the list");
}

void ScreenshotTest::cleanupTestCase()
{
    ScreenTools::stopCraneview(craneview);
    screen.stop();
}

CRANE_TEST_GUILESS_MAIN(ScreenshotTest)

#include "tst_screenshots.moc"
