// The settings screens as an installer meets them: the real host and bridge in this process,
// shown on a virtual 800 x 1280 screen, a fake settings keeper on the test's broker with its
// recorded reports, real clicks and typing. Each screen is photographed, checked at known
// pixels and texts, and saved once; the keeper must get the typed values.
#include "collisionwatch.h"
#include "hostedscreen.h"
#include "networkisolation.h"
#include "qmlapi.h"
#include "screenlayouts.h"
#include "screenmessages.h"
#include "screentools.h"
#include "settingskeeper.h"
#include "starthost.h"
#include "testmain.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <functional>

using ScreenTools::countNear;
using ScreenTools::RestingLayout;
using TestPeers::SettingsKeeper;

namespace {

// Reference colours for the pixel checks; each check passes its own tolerance to countNear, 6 for
// most and 30 for the planform.
const QColor tileBlue(0x32, 0x46, 0x72);
const QColor cardBlue(0x2E, 0x3F, 0x67);
const QColor listHeader(0x10, 0x24, 0x51);
// Point rows of the calibration list alternate between this colour and evenPoint.
const QColor oddPoint(0x41, 0x55, 0x82);
const QColor evenPoint(0x4B, 0x5E, 0x8B);
const QColor ownRow(0x45, 0x6A, 0xBD);
// Same value as evenPoint; only the rectangle checked tells the two apart.
const QColor onlineRow(0x4B, 0x5E, 0x8B);
const QColor offlineRow(0x69, 0x69, 0x69);
const QColor maskedRed(0xC7, 0x3A, 0x3A);
// Compared with a tolerance of 30 rather than 6.
const QColor neighbourGreen(0x23, 0xE1, 0x42);
const QColor keyboardBlack(0, 0, 0);

// Where things are on the screen (the settings pages' content starts at 15, 82).
const QRect firstTileCorner(25, 126, 40, 20);
// Each rectangle is x, y, width and height in the 800 x 1280 grab, and each threshold below is a
// pixel count within one. For example, firstTileCorner holds 40 x 20 = 800 pixels, and the menu
// checks want more than 700 of them near tileBlue.
const QRect lastTileCorner(565, 586, 40, 20);
const QRect worksetPanelEdge(20, 130, 10, 500);
// 12 x 44 = 528 pixels, of which more than 400 must be black.
const QRect momentHeaderCell(48, 806, 12, 44);
const QRect selectedTabCorner(20, 95, 8, 30);
const QRect unselectedTabCorner(141, 95, 8, 30);
// The header and the two point rows stand 46 pixels apart (531, 577, 623); each holds 950 pixels
// and needs more than 600 in its colour.
const QRect calibrationHeaderRow(37, 531, 25, 38);
const QRect firstPointRow(37, 577, 25, 38);
const QRect secondPointRow(37, 623, 25, 38);
const QRect trolleyBlock(20, 100, 10, 170);
// The mask halves of the hoist, trolley and slewing rows stand 90 pixels apart (120, 210, 300);
// each holds 3000 pixels and needs more than 1500.
const QRect hoistMaskHalf(25, 120, 60, 50);
const QRect travelMaskHalf(25, 210, 60, 50);
const QRect rotationMaskHalf(25, 300, 60, 50);
// The right end of the trolley row, where the unmask half sits: 2000 pixels.
const QRect travelUnmaskHalf(750, 210, 40, 50);
// Crane rows stand 46 pixels apart (153, 199, 245); each holds 1400 pixels and needs more than
// 600.
const QRect ownCraneRow(20, 153, 40, 35);
const QRect onlineCraneRow(20, 199, 40, 35);
const QRect offlineCraneRow(20, 245, 40, 35);
// Most of the page below the list; more than 50 pixels near green, with a tolerance of 30, count
// as a drawn neighbour.
const QRect planform(15, 408, 765, 620);

// The menu where it rests: its page, and the tiles' outer edges, which the grid moves sideways.
const RestingLayout menuAtRest =
    ScreenLayouts::settingsPage() +
    RestingLayout{
        ScreenTools::leftEdge(QStringLiteral("the first tile"), QPoint(20, 190), tileBlue),
        ScreenTools::rightEdge(QStringLiteral("the ninth tile"), QPoint(779, 650), tileBlue)};

// Gives the latest command of that name, or an empty object when none came, so the field reads
// below give default values instead of failing.
QJsonObject lastCommand(const SettingsKeeper &keeper, const QString &name)
{
    const QList<QJsonObject> commands = keeper.commandsNamed(name);
    return commands.isEmpty() ? QJsonObject() : commands.last();
}

// The first element of the array under `key`.
QJsonObject firstOf(const QJsonObject &object, const char *key)
{
    // A missing key or an empty array goes through QJsonValue's defaults to an empty object, so a
    // missing field shows up as a failed comparison.
    return object.value(QLatin1String(key)).toArray().at(0).toObject();
}

} // namespace

// Drives the real settings pages through one HostedScreen on the given virtual screen.
// initTestCase creates keeper, then host, then ui, and cleanupTestCase destroys them in the
// reverse order.
class SettingsScreensTest : public QObject
{
    Q_OBJECT

public:
    // The screen is borrowed from main's runOnVirtualScreen and must outlive this object.
    explicit SettingsScreensTest(ScreenTools::VirtualScreen &screen)
        : screen(screen)
    {}

private slots:
    // QtTest runs these slots in declaration order, on one host and keeper. menuShowsNineTiles
    // passes the start-up screen and opens the settings, which every later slot needs.
    // hoistLimitFollowsTheReferenceJustSent finds the hoist limit the slot before it typed, when
    // it is still there.
    void initTestCase();
    void init();
    void menuShowsNineTiles();
    void aGrabShowsTheWindowAsItIsNow();
    void worksetAndLoadChartSaveTypedValues();
    void weightTabListsPointsAndSendsAPoint();
    void alarmLimitsSaveATypedLimit();
    void hoistLimitFollowsTheReferenceJustSent();
    void leavingAPageTakesTheKeyboardAlong();
    void maskingMasksARow();
    void antiCollisionListSavesATypedPosition();
    void cleanupTestCase();

private:
    QQuickItem *item(const QString &objectName, QQuickItem *within = nullptr) const
    {
        return ui->item(objectName, within);
    }
    bool clickOn(QQuickItem *target) const { return ui->clickOn(target); }
    bool typeInto(QQuickItem *field, const QString &text) const
    {
        return ui->typeInto(field, text);
    }
    QString textOf(QQuickItem *target) const { return ui->textOf(target); }
    // Forwards to ui->grabUntil with SCREENSHOT_DIR. done decides when the picture is the one
    // wanted; a timeout of 0, as in aGrabShowsTheWindowAsItIsNow, goes with a check that accepts
    // the first picture.
    QImage grabUntil(const QString &name, const RestingLayout &rest,
                     const std::function<bool(const QImage &)> &done, int timeoutMs = 10000) const
    {
        return ui->grabUntil(QStringLiteral(SCREENSHOT_DIR), name, rest, done, timeoutMs);
    }
    void openTile(const QString &page, const QString &panel);
    void backToMenu(const QString &panel);
    bool waitForCommand(const QString &name, int count);
    // The first child of the list's content whose `property` reads `value`, once the list has
    // made it; null if it does not come.
    QQuickItem *delegateOf(QQuickItem *list, const char *property, const QString &value) const;

    // Not owned.
    ScreenTools::VirtualScreen &screen;
    // keeper stands for the settings service on the broker; it records every command the screens
    // send.
    std::unique_ptr<SettingsKeeper> keeper;
    std::unique_ptr<Mywidget> host;
    std::unique_ptr<ScreenTools::HostedScreen> ui;
};

// The keeper must be connected and must publish its retained reports before the host starts, so
// the pages fill in from them.
void SettingsScreensTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    keeper = std::make_unique<SettingsKeeper>();
    QVERIFY(keeper->isConnected());
    // Retained, as the keeper leaves them, before the screen program starts.
    QVERIFY(keeper->publishAllFixtures());

    host = ScreenMessages::startHost();
    QVERIFY(host);
    // ui needs both the virtual screen and the host's widget, so it comes last.
    ui = std::make_unique<ScreenTools::HostedScreen>(screen, host->widget());
}

// Each screen starts from the menu, also after a screen before it failed half way.
void SettingsScreensTest::init()
{
    // Hides any keyboard a failed slot left open.
    QGuiApplication::inputMethod()->hide();
    QQuickItem *menu = item(QStringLiteral("menuPanel"));
    // Acts only when the settings are open but another page shows. It sets current to menu
    // directly, without a click, so a slot that failed half way still leaves the next one at the
    // menu. Before menuShowsNineTiles opens the settings, nothing changes here.
    if (menu && !menu->isVisible() && item(QStringLiteral("settings"))->isVisible())
        item(QStringLiteral("settings"))->setProperty("current", QStringLiteral("menu"));
}

void SettingsScreensTest::openTile(const QString &page, const QString &panel)
{
    // A tile's objectName is "tile_" followed by the page, for example tile_workset.
    QVERIFY(clickOn(item(QStringLiteral("tile_") + page)));
    QTRY_VERIFY_WITH_TIMEOUT(item(panel)->isVisible(), 10000);
}

void SettingsScreensTest::backToMenu(const QString &panel)
{
    // backArea is looked up within the given panel, so the back area of the page in view is the
    // one clicked.
    QVERIFY(clickOn(item(QStringLiteral("backArea"), item(panel))));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("menuPanel"))->isVisible(), 10000);
}

bool SettingsScreensTest::waitForCommand(const QString &name, int count)
{
    // Counts every command of that name since the keeper was last cleared, so count adds up over
    // slots; slots that want only new commands clear the keeper first.
    return QTest::qWaitFor([&] { return keeper->commandsNamed(name).size() >= count; }, 10000);
}

QQuickItem *SettingsScreensTest::delegateOf(QQuickItem *list, const char *property,
                                            const QString &value) const
{
    // A list makes its delegates when it next lays itself out, not when its count changes.
    QQuickItem *found = nullptr;
    // Scans the content item's children on every poll until one has the property reading value;
    // when several match, the last one in childItems is kept.
    const bool made = QTest::qWaitFor(
        [&] {
            const auto content = list->property("contentItem").value<QQuickItem *>();
            for (QQuickItem *child : content->childItems())
                if (child->property(property).toString() == value)
                    found = child;
            return found != nullptr;
        },
        10000);
    return made ? found : nullptr;
}

void SettingsScreensTest::menuShowsNineTiles()
{
    // The start-up screen goes with a tap, and the password check opens the settings.
    QVERIFY(screen.click(400, 300));
    QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("startScreen"))->isVisible(), 10000);
    // Invokes enterSet on swipeView directly; QVERIFY fails if no such function exists.
    QVERIFY(QMetaObject::invokeMethod(item(QStringLiteral("swipeView")), "enterSet"));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("menuPanel"))->isVisible(), 10000);

    // Grabs until more than 700 of the first tile corner's 800 pixels lie near tileBlue, so the
    // picture is not taken while the grid still moves.
    const QImage image =
        grabUntil(QStringLiteral("settings-01-menu"), menuAtRest, [](const QImage &shot) {
            return countNear(shot, firstTileCorner, tileBlue, 6) > 700;
        });
    VERIFY_AT_REST(menuAtRest, image);
    QVERIFY2(countNear(image, firstTileCorner, tileBlue, 6) > 700, "no first tile");
    QVERIFY2(countNear(image, lastTileCorner, tileBlue, 6) > 700, "no ninth tile");
    QCOMPARE(textOf(item(QStringLiteral("panelTitle"), item(QStringLiteral("menuPanel")))),
             QStringLiteral("系统设置"));
    // Tile labels are read from mlabel, not text.
    QCOMPARE(item(QStringLiteral("tile_personnel"))->property("mlabel").toString(),
             QStringLiteral("人员信息"));
}

// This process draws the window only while its event loop runs, which it does not during a grab:
// a grab at once after a change shows the change all the same.
void SettingsScreensTest::aGrabShowsTheWindowAsItIsNow()
{
    QQuickItem *startScreen = item(QStringLiteral("startScreen"));
    // Brings the start-up screen back over the menu, then grabs with no wait in between.
    startScreen->setVisible(true);
    // One grab, whatever it shows; the start-up screen covers the page and its resting edges.
    const QImage image = grabUntil(
        QStringLiteral("settings-00-start-screen-over-the-menu"), RestingLayout(),
        [](const QImage &) { return true; }, 0);
    // Hidden again before the check, so a failure still leaves the menu for the next slot.
    startScreen->setVisible(false);
    // Not a single tile-blue pixel in the corner: the picture shows the covering start-up screen,
    // not an earlier frame.
    QVERIFY2(countNear(image, firstTileCorner, tileBlue, 6) == 0,
             "the grab shows the menu from before the start-up screen came back");
}

void SettingsScreensTest::worksetAndLoadChartSaveTypedValues()
{
    openTile(QStringLiteral("workset"), QStringLiteral("worksetPanel"));
    QQuickItem *jibLength = item(QStringLiteral("armlen"));
    // Waits for the keeper's retained workset report to fill the page: jib length 60.00, tower
    // height 51.70.
    QTRY_COMPARE_WITH_TIMEOUT(jibLength->property("text").toString(), QStringLiteral("60.00"),
                              5000);
    QTRY_COMPARE_WITH_TIMEOUT(textOf(item(QStringLiteral("towerHeightText"))),
                              QStringLiteral("51.70"), 5000);
    QCOMPARE(item(QStringLiteral("jibButton"))->property("mlabel").toString(),
             QStringLiteral("平臂"));

    // The plus button inside armlen steps the length; the saved value below is 61, so one click
    // adds 1 to 60.
    QVERIFY(clickOn(item(QStringLiteral("plusButton"), jibLength)));
    QVERIFY(typeInto(item(QStringLiteral("field"), item(QStringLiteral("safelen"))),
                     QStringLiteral("5.5")));
    // The typed text is shown as typed, not padded to two decimals.
    QCOMPARE(textOf(item(QStringLiteral("safelen"))), QStringLiteral("5.5"));

    // A fifth load-chart column, typed in.
    QQuickItem *columns = item(QStringLiteral("momentColumns"));
    QVERIFY(clickOn(item(QStringLiteral("addColumn"))));
    // One click on addColumn takes the chart to five columns.
    QTRY_COMPARE_WITH_TIMEOUT(columns->property("count").toInt(), 5, 10000);
    // The new column is found by its torqueNumber once the list lays it out.
    QQuickItem *fifth = delegateOf(columns, "torqueNumber", QStringLiteral("5"));
    QVERIFY(fifth);
    QVERIFY(typeInto(item(QStringLiteral("travelField"), fifth), QStringLiteral("70")));
    QVERIFY(typeInto(item(QStringLiteral("loadField"), fifth), QStringLiteral("2.1")));

    // Needs more than 4000 of the edge's 10 x 500 = 5000 pixels in cardBlue.
    const QImage image = grabUntil(
        QStringLiteral("settings-02-workset"), ScreenLayouts::settingsPage(),
        [](const QImage &shot) { return countNear(shot, worksetPanelEdge, cardBlue, 6) > 4000; });
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), image);
    QVERIFY2(countNear(image, worksetPanelEdge, cardBlue, 6) > 4000, "no work-set panel");
    QVERIFY2(countNear(image, momentHeaderCell, QColor(0, 0, 0), 6) > 400, "no load-chart header");

    // Clears the toasts, so the check after the save sees only this save's message.
    ui->clearToasts();
    QVERIFY(clickOn(item(QStringLiteral("worksetSave"))));
    QVERIFY(waitForCommand(QStringLiteral("CfgWorkset"), 1));
    const QJsonObject workset =
        firstOf(lastCommand(*keeper, QStringLiteral("CfgWorkset")), "workset");
    // armlen 61 and safelen 5.5 come from the page; sectionnum, craneheight, type and cameratype
    // were not touched and go back as reported.
    QCOMPARE(workset.value(QLatin1String("armlen")).toDouble(), 61.0);
    QCOMPARE(workset.value(QLatin1String("safelen")).toDouble(), 5.5);
    QCOMPARE(workset.value(QLatin1String("sectionnum")).toDouble(), 14.0);
    QCOMPARE(workset.value(QLatin1String("craneheight")).toDouble(), 51.7);
    QCOMPARE(workset.value(QLatin1String("type")).toString(), QStringLiteral("crop"));
    QCOMPARE(workset.value(QLatin1String("cameratype")).toString(),
             QStringLiteral("loadhook&wingear"));
    QTRY_COMPARE_WITH_TIMEOUT(ui->toasts(), QStringList{QStringLiteral("保存成功！")}, 10000);

    // The load chart goes out on its own, as CfgMoment.
    QVERIFY(clickOn(item(QStringLiteral("momentSave"))));
    QVERIFY(waitForCommand(QStringLiteral("CfgMoment"), 1));
    const QJsonArray points = firstOf(lastCommand(*keeper, QStringLiteral("CfgMoment")), "moment")
                                  .value(QLatin1String("point"))
                                  .toArray();
    // Five points: the first keeps travel 2.5 from the report, and the fifth carries the typed 70
    // and 2.1.
    QCOMPARE(points.size(), 5);
    QCOMPARE(points.at(0).toObject().value(QLatin1String("travel")).toDouble(), 2.5);
    QCOMPARE(points.at(4).toObject().value(QLatin1String("travel")).toDouble(), 70.0);
    QCOMPARE(points.at(4).toObject().value(QLatin1String("weight")).toDouble(), 2.1);
    backToMenu(QStringLiteral("worksetPanel"));
}

void SettingsScreensTest::weightTabListsPointsAndSendsAPoint()
{
    // Live values count only while the acquisition unit reports itself alive.
    QVERIFY(
        TestSupport::publishOnBus(QStringLiteral("Local/NOVU/1/Status"),
                                  ScreenMessages::fixture(QStringLiteral("sensor-status.json"))));
    // A point takes the raw value of live data still coming, as an acquisition unit sends them.
    ScreenMessages::RepeatedMessage liveData(QStringLiteral("Local/Data"),
                                             QStringLiteral("live-data.json"), 100);
    openTile(QStringLiteral("calibration"), QStringLiteral("calibrationPanel"));
    QQuickItem *weight = item(QStringLiteral("calibration_weight"));
    // N/A turns into a number only once both the status and the live data have come in.
    QTRY_VERIFY_WITH_TIMEOUT(
        textOf(item(QStringLiteral("adValue"), weight)) != QLatin1String("N/A"), 5000);
    const QString raw = textOf(item(QStringLiteral("adValue"), weight));
    // The raw value from the live-data fixture; the measurement shown beside it is 12.3.
    QCOMPARE(raw.toDouble(), 512.25);
    QCOMPARE(textOf(item(QStringLiteral("measureValue"), weight)), QStringLiteral("12.3"));
    // The typed weight, 12.5, differs from the measured 12.3, so the sent point shows which one
    // went out.
    QVERIFY(typeInto(item(QStringLiteral("entryField"), weight), QStringLiteral("12.5")));

    const QImage image = grabUntil(
        QStringLiteral("settings-03-calibration-weight"), ScreenLayouts::settingsPage(),
        [](const QImage &shot) { return countNear(shot, secondPointRow, evenPoint, 6) > 600; });
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), image);
    // The selected weight tab shows cardBlue and the travel tab black, each over more than 150 of
    // its 240 pixels.
    QVERIFY2(countNear(image, selectedTabCorner, cardBlue, 6) > 150, "weight tab not selected");
    QVERIFY2(countNear(image, unselectedTabCorner, QColor(0, 0, 0), 6) > 150,
             "travel tab not black");
    QVERIFY2(countNear(image, calibrationHeaderRow, listHeader, 6) > 600, "no list header");
    QVERIFY2(countNear(image, firstPointRow, oddPoint, 6) > 600, "no first point");
    QVERIFY2(countNear(image, secondPointRow, evenPoint, 6) > 600, "no second point");

    QVERIFY(clickOn(item(QStringLiteral("confirmButton"), weight)));
    QVERIFY(waitForCommand(QStringLiteral("WriteCalibration"), 1));
    const QJsonObject calibration =
        firstOf(lastCommand(*keeper, QStringLiteral("WriteCalibration")), "calibration");
    // The point pairs the raw value read on the page (AD) with the typed weight (value), under the
    // weight@analog property.
    QCOMPARE(calibration.value(QLatin1String("property")).toString(),
             QStringLiteral("weight@analog"));
    const QJsonObject point = firstOf(calibration, "point");
    QCOMPARE(point.value(QLatin1String("AD")).toDouble(), 512.25);
    QCOMPARE(point.value(QLatin1String("value")).toDouble(), 12.5);
    backToMenu(QStringLiteral("calibrationPanel"));
}

void SettingsScreensTest::alarmLimitsSaveATypedLimit()
{
    openTile(QStringLiteral("limits"), QStringLiteral("limitsPanel"));
    // Trolley limits from the keeper's report: limit 1 reads 5.00, limit 3 has no value and reads
    // N/A, and limit 4 reads 58.00.
    QTRY_COMPARE_WITH_TIMEOUT(textOf(item(QStringLiteral("trolley1"))), QStringLiteral("5.00"),
                              5000);
    QCOMPARE(textOf(item(QStringLiteral("trolley3"))), QStringLiteral("N/A"));
    QCOMPARE(textOf(item(QStringLiteral("trolley4"))), QStringLiteral("58.00"));
    // Types 30 into the field of the second hoist limit.
    QVERIFY(typeInto(item(QStringLiteral("field"), item(QStringLiteral("hoist2"))),
                     QStringLiteral("30")));

    const QImage image = grabUntil(
        QStringLiteral("settings-04-limits"), ScreenLayouts::settingsPage(),
        [](const QImage &shot) { return countNear(shot, trolleyBlock, cardBlue, 6) > 1500; });
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), image);
    QVERIFY2(countNear(image, trolleyBlock, cardBlue, 6) > 1500, "no trolley block");

    // Clears the keeper, so the four commands awaited below are all from this save.
    keeper->clear();
    ui->clearToasts();
    QVERIFY(clickOn(item(QStringLiteral("limitsSave"))));
    // The trolley limits of the report go out again, then the typed hoist limit.
    QVERIFY(waitForCommand(QStringLiteral("WriteThreshold"), 4));
    const QList<QJsonObject> limits = keeper->commandsNamed(QStringLiteral("WriteThreshold"));
    // The last of the four is the hoist limit just typed.
    const QJsonObject hoist = firstOf(limits.last(), "threshold");
    QCOMPARE(hoist.value(QLatin1String("label")).toString(), QStringLiteral("起升向上告警"));
    QCOMPARE(hoist.value(QLatin1String("level")).toInt(), 25);
    const QJsonObject condition = firstOf(hoist, "condition");
    // The limit goes out as <= 30 here; after the next slot changes the height reference, it goes
    // out as >=.
    QCOMPARE(condition.value(QLatin1String("operator")).toString(), QStringLiteral("<="));
    QCOMPARE(condition.value(QLatin1String("value")).toDouble(), 30.0);
    QTRY_COMPARE_WITH_TIMEOUT(ui->toasts(), QStringList{QStringLiteral("保存成功！")}, 10000);
    backToMenu(QStringLiteral("limitsPanel"));
}

// The installer measures heights from the ground now and saves a hoist limit before the keeper
// reports the new work set: the limit compares the way the work-set page shows.
void SettingsScreensTest::hoistLimitFollowsTheReferenceJustSent()
{
    openTile(QStringLiteral("workset"), QStringLiteral("worksetPanel"));
    // bottomButton sets the height reference, which the saved work set carries as heightzero
    // "bottom".
    QVERIFY(clickOn(item(QStringLiteral("bottomButton"))));
    // Cleared before saving, so lastCommand and the count below see only this slot's commands.
    keeper->clear();
    QVERIFY(clickOn(item(QStringLiteral("worksetSave"))));
    QVERIFY(waitForCommand(QStringLiteral("CfgWorkset"), 1));
    QCOMPARE(firstOf(lastCommand(*keeper, QStringLiteral("CfgWorkset")), "workset")
                 .value(QLatin1String("heightzero"))
                 .toString(),
             QStringLiteral("bottom"));
    backToMenu(QStringLiteral("worksetPanel"));

    openTile(QStringLiteral("limits"), QStringLiteral("limitsPanel"));
    QQuickItem *upAlarm = item(QStringLiteral("field"), item(QStringLiteral("hoist2")));
    // The field may still hold 30 from the slot before; it is typed only if not, so this slot also
    // stands alone.
    if (textOf(upAlarm) != QLatin1String("30"))
        QVERIFY(typeInto(upAlarm, QStringLiteral("30")));
    ui->clearToasts();
    QVERIFY(clickOn(item(QStringLiteral("limitsSave"))));
    // Four commands again: the report's trolley limits, then the hoist limit last.
    QVERIFY(waitForCommand(QStringLiteral("WriteThreshold"), 4));
    const QJsonObject hoist =
        firstOf(keeper->commandsNamed(QStringLiteral("WriteThreshold")).last(), "threshold");
    QCOMPARE(hoist.value(QLatin1String("label")).toString(), QStringLiteral("起升向上告警"));
    // With heights measured from the bottom, the same limit goes out as >= where the slot before
    // sent <=.
    QCOMPARE(firstOf(hoist, "condition").value(QLatin1String("operator")).toString(),
             QStringLiteral(">="));
    // The page's delayed success message is out before the next screen shows its own.
    QTRY_COMPARE_WITH_TIMEOUT(ui->toasts(), QStringList{QStringLiteral("保存成功！")}, 10000);
    backToMenu(QStringLiteral("limitsPanel"));
}

// The installer taps a limit, goes back to the menu without closing the keyboard and opens
// the calibration page: the keyboard went down with the limits page and stays down.
void SettingsScreensTest::leavingAPageTakesTheKeyboardAlong()
{
    openTile(QStringLiteral("limits"), QStringLiteral("limitsPanel"));
    QQuickItem *field = item(QStringLiteral("field"), item(QStringLiteral("hoist1")));
    // Tapping the field of the first hoist limit brings up inputPanel.
    QVERIFY(clickOn(field));
    QQuickItem *keyboard = item(QStringLiteral("inputPanel"));
    QTRY_VERIFY_WITH_TIMEOUT(keyboard->isVisible(), 5000);
    // The keyboard's area is taken while the keyboard shows and reused after it is gone, with the
    // 20 passed to ui->innerArea.
    const QRect keyboardArea = ui->innerArea(keyboard, 20);
    // Shown means more black pixels than 20 per column of the area's width; gone means fewer than
    // one per column. For example, an area 760 wide needs over 15200 black pixels to count as
    // shown and under 760 to count as gone.
    const auto keyboardShown = [&](const QImage &shot) {
        return countNear(shot, keyboardArea, keyboardBlack, 6) > keyboardArea.width() * 20;
    };
    const auto keyboardGone = [&](const QImage &shot) {
        return countNear(shot, keyboardArea, keyboardBlack, 6) < keyboardArea.width();
    };
    const QImage typing = grabUntil(QStringLiteral("settings-07-limits-keyboard"),
                                    ScreenLayouts::settingsPage(), keyboardShown);
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), typing);
    QVERIFY2(keyboardShown(typing), "no keyboard while typing");

    // The spy starts before leaving the page, so the one hide is counted.
    QSignalSpy keyboardChanges(QGuiApplication::inputMethod(), &QInputMethod::visibleChanged);
    backToMenu(QStringLiteral("limitsPanel"));
    QTRY_VERIFY_WITH_TIMEOUT(!keyboardChanges.isEmpty(), 5000);
    QVERIFY(!QGuiApplication::inputMethod()->isVisible());
    // Focus left the field as well, so nothing can bring the keyboard back on the next page.
    QVERIFY(!field->hasActiveFocus());
    openTile(QStringLiteral("calibration"), QStringLiteral("calibrationPanel"));
    const QImage next = grabUntil(QStringLiteral("settings-08-calibration-after-limits"),
                                  ScreenLayouts::settingsPage(), keyboardGone);
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), next);
    QVERIFY2(keyboardGone(next), "the keyboard stands over the calibration page");
    QVERIFY(!keyboard->isVisible());
    // Down once, and never up again.
    QCOMPARE(keyboardChanges.count(), 1);
    backToMenu(QStringLiteral("calibrationPanel"));
}

void SettingsScreensTest::maskingMasksARow()
{
    openTile(QStringLiteral("masking"), QStringLiteral("maskingPanel"));
    QQuickItem *travel = item(QStringLiteral("mask_travel"));
    ui->clearToasts();
    // Clicks the mask half of the trolley row; the keeper then gets CfgScreen with travel true.
    QVERIFY(clickOn(item(QStringLiteral("maskHalf"), travel)));
    QVERIFY(waitForCommand(QStringLiteral("CfgScreen"), 1));
    const QJsonObject mask = firstOf(lastCommand(*keeper, QStringLiteral("CfgScreen")), "screen");
    // toBool(false) makes a missing travel key fail the check.
    QCOMPARE(mask.value(QLatin1String("travel")).toBool(false), true);
    QTRY_COMPARE_WITH_TIMEOUT(ui->toasts(), QStringList{QStringLiteral("变幅传感器屏蔽成功")},
                              10000);

    const QImage image = grabUntil(
        QStringLiteral("settings-05-masking"), ScreenLayouts::settingsPage(),
        [](const QImage &shot) { return countNear(shot, travelMaskHalf, maskedRed, 6) > 1500; });
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), image);
    QVERIFY2(countNear(image, travelMaskHalf, maskedRed, 6) > 1500, "trolley row not masked");
    // The slewing row is not clicked here; its red comes from the keeper's report.
    QVERIFY2(countNear(image, rotationMaskHalf, maskedRed, 6) > 1500,
             "the keeper's masked slewing row is not shown masked");
    QVERIFY2(countNear(image, hoistMaskHalf, cardBlue, 6) > 1500, "hoist row shown masked");
    // The unmask half of the masked row needs more than 1000 of its 2000 pixels in cardBlue.
    QVERIFY2(countNear(image, travelUnmaskHalf, cardBlue, 6) > 1000,
             "unmask half of the masked row not dimmed");
    backToMenu(QStringLiteral("maskingPanel"));
}

void SettingsScreensTest::antiCollisionListSavesATypedPosition()
{
    // Topic and fixture file for each of the three vicinity reports about two neighbours.
    const QList<QPair<QString, QString>> reports = {
        {QStringLiteral("Local/Vicinity/Attribute/TEXT"),
         QStringLiteral("vicinity/vicinity_two_neighbours.json")},
        {QStringLiteral("Local/Vicinity/Status/TEXT"),
         QStringLiteral("vicinity/status_two_neighbours.json")},
        {QStringLiteral("Local/Vicinity/Attitude/TEXT"),
         QStringLiteral("vicinity/attitude_two_neighbours.json")},
    };
    // The states shown are the anti-collision daemon's own: it has reported itself alive, and
    // its silence from here on is no loss of the function in this test.
    QmlApi *api = ui->root()->findChild<QmlApi *>();
    QVERIFY(api);
    // Ten minutes of allowed silence outlasts the slot.
    api->collisionWatch()->setSilenceTimeout(600000);
    // One online status from TARN; the next line waits until the watch no longer counts the
    // function lost.
    QVERIFY(TestSupport::publishOnBus(
        QStringLiteral("Local/TARN/Status"),
        R"({"version":"0.1.0","timestamp":1765700000000,"upload":"status","status":[{"object":"TARN","status":"online"}]})"));
    QTRY_VERIFY_WITH_TIMEOUT(!api->collisionWatch()->functionLost(), 5000);
    for (const auto &report : reports)
        QVERIFY(TestSupport::publishOnBus(report.first, SettingsKeeper::fixture(report.second)));

    openTile(QStringLiteral("collide"), QStringLiteral("collidePanel"));
    QQuickItem *list = item(QStringLiteral("collideList"));
    // Three rows: the own crane and the two neighbours.
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 3, 10000);
    QQuickItem *a1Row = delegateOf(list, "name", QStringLiteral("A1(#2)"));
    QQuickItem *a12Row = delegateOf(list, "name", QStringLiteral("A12(#3)"));
    QVERIFY(a1Row);
    QVERIFY(a12Row);
    QStringList names;
    // Collects the name of each content child that has one; children without a name are skipped.
    for (QQuickItem *row : list->property("contentItem").value<QQuickItem *>()->childItems())
        if (!row->property("name").toString().isEmpty())
            names.append(row->property("name").toString());
    // Sorted, since the children need not come in the order of the rows.
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("A1(#2)"), QStringLiteral("A12(#3)"),
                                 QStringLiteral("KS0001(#1)")}));
    // Plain decimals, from the left.
    QCOMPARE(textOf(item(QStringLiteral("xField"), a12Row)), QStringLiteral("1234567"));
    QVERIFY(typeInto(item(QStringLiteral("xField"), a1Row), QStringLiteral("31.5")));

    const QImage image = grabUntil(
        QStringLiteral("settings-06-anti-collision"), ScreenLayouts::settingsPage(),
        [](const QImage &shot) { return countNear(shot, planform, neighbourGreen, 30) > 50; });
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), image);
    QVERIFY2(countNear(image, ownCraneRow, ownRow, 6) > 600, "own crane row colour");
    QVERIFY2(countNear(image, onlineCraneRow, onlineRow, 6) > 600, "online neighbour colour");
    QVERIFY2(countNear(image, offlineCraneRow, offlineRow, 6) > 600, "offline neighbour colour");
    QVERIFY2(countNear(image, planform, neighbourGreen, 30) > 50,
             "the online neighbour is not drawn on the planform");

    ui->clearToasts();
    QVERIFY(clickOn(item(QStringLiteral("collideSave"))));
    QVERIFY(waitForCommand(QStringLiteral("CfgVicinity"), 1));
    const QJsonObject saved = lastCommand(*keeper, QStringLiteral("CfgVicinity"));
    // Maps each saved neighbour's duid to its x and y, so the checks do not depend on the order of
    // the array.
    QMap<QString, QPointF> positions;
    const QJsonArray neighbours = saved.value(QLatin1String("neighbours")).toArray();
    for (const QJsonValue &value : neighbours) {
        const QJsonObject crane = value.toObject();
        positions.insert(crane.value(QLatin1String("duid")).toString(),
                         QPointF(crane.value(QLatin1String("x")).toDouble(),
                                 crane.value(QLatin1String("y")).toDouble()));
    }
    // A1 carries the typed x of 31.5 and keeps the y of -12 from its report.
    QCOMPARE(positions.value(QStringLiteral("A1")), QPointF(31.5, -12));
    // Not typed over: the exact position goes back.
    QCOMPARE(positions.value(QStringLiteral("A12")), QPointF(1234567, 45.67));
    // This page's message ends in an ASCII '!', unlike the full-width one the other pages show.
    QTRY_COMPARE_WITH_TIMEOUT(ui->toasts(), QStringList{QStringLiteral("保存成功!")}, 10000);
}

void SettingsScreensTest::cleanupTestCase()
{
    // ui refers to the host's widget, so it goes first; the keeper goes last, after the host that
    // talks to it.
    ui.reset();
    host.reset();
    keeper.reset();
}

int main(int argc, char *argv[])
{
    // Sets up the virtual screen with the fontconfig file CRANE_FONTCONFIG_FILE, builds the test
    // object on that screen, and returns the result of the test run.
    return ScreenTools::runOnVirtualScreen(argc, argv, CRANE_FONTCONFIG_FILE,
                                           [&](ScreenTools::VirtualScreen &screen) {
                                               QTEST_SET_MAIN_SOURCE_PATH
                                               SettingsScreensTest test(screen);
                                               return TestSupport::execTests(&test, argc, argv);
                                           });
}

#include "tst_settingsscreens.moc"
