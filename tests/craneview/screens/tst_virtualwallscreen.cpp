// The virtual-wall page as an installer meets it: the real host and bridge in this process on
// a virtual screen (800 x 1280, Xvfb), the settings menu opened and the "虚拟墙" tile tapped.
// The page's tower view links to the test's broker, where the keeper's work set lies and a fake
// obstacle store holds two walls: two walls with one selected, a wall being drawn, and a
// refused wall whose message reaches the shell's toast, a wall stored while the broker and the
// store are down, told as not stored until the store holds it, and one stored while only the
// store is away, which reaches it when it returns. The pictures stay in screenshots/.
#include "brokerfixture.h"
#include "fakeobstaclestore.h"
#include "hostedscreen.h"
#include "networkisolation.h"
#include "polarpoint.h"
#include "screenlayouts.h"
#include "screenmessages.h"
#include "screentools.h"
#include "starthost.h"
#include "testmain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <functional>
#include <memory>

using ScreenTools::countNear;
using ScreenTools::isNear;

namespace {

const QColor panelBackground(0x21, 0x30, 0x53);
const QColor selectedFill(0xFF, 0xFF, 0xFF);
const QColor forbiddenRed(114, 4, 14);
const QColor recordGreen(0x23, 0xE1, 0x42);
const QColor toastBlue(0x41, 0x5E, 0xA0);
const QColor statusYellow(0xFF, 0xFF, 0x00);

const QString heightRefused = QStringLiteral("障碍物高度数据设置错误，请检查！");

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class VirtualWallScreenTest : public QObject
{
    Q_OBJECT

public:
    explicit VirtualWallScreenTest(ScreenTools::VirtualScreen &screen)
        : screen(screen)
    {}

private slots:
    void initTestCase();
    void twoWallsOneSelected();
    void wallBeingDrawn();
    void refusedHeightIsToastedAt300();
    void wallStoredInAnOutageIsToldNotStored();
    void wallStoredWhileOnlyTheStoreIsAwayReachesItWhenItReturns();
    void cleanupTestCase();

private:
    QQuickItem *item(const QString &objectName, QQuickItem *within = nullptr) const
    {
        return ui->item(objectName, within);
    }
    bool tap(QQuickItem *target) const { return ui->clickOn(target); }
    QPoint toScreen(const QPointF &scenePoint) const;
    QPoint onScreen(double planX, double planY) const;
    bool typePoint(const QString &radius, const QString &angle) const;
    // Grabs the screen until the page rests in its place and `done` holds for the picture.
    QImage grabUntil(const QString &name, const std::function<bool(const QImage &)> &done);

    ScreenTools::VirtualScreen &screen;
    std::unique_ptr<TestPeers::FakeObstacleStore> store;
    std::unique_ptr<Mywidget> host;
    std::unique_ptr<ScreenTools::HostedScreen> ui;
    QQuickItem *panel = nullptr;
    QQuickItem *designView = nullptr;
};

void VirtualWallScreenTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    // Retained before the screen program starts, as the keeper and the store leave them.
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Config/Workset"),
                                      fixture(QStringLiteral("vicinity/workset_general.json")), 1,
                                      true));
    store = std::make_unique<TestPeers::FakeObstacleStore>();
    QVERIFY(store->start(fixture(QStringLiteral("vicinity/obstacles_two_walls.json"))));

    host = ScreenMessages::startHost();
    QVERIFY(host);
    ui = std::make_unique<ScreenTools::HostedScreen>(screen, host->widget());

    // The start-up screen goes with a tap; the password check opens the settings.
    QVERIFY(screen.click(400, 300));
    QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("startScreen"))->isVisible(), 10000);
    QVERIFY(QMetaObject::invokeMethod(item(QStringLiteral("swipeView")), "enterSet"));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("menuPanel"))->isVisible(), 10000);
    QVERIFY(tap(item(QStringLiteral("tile_virtualWall"))));
    panel = item(QStringLiteral("virtualWallPanel"));
    QVERIFY(panel);
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 10000);

    designView = item(QStringLiteral("designView"), panel);
    QVERIFY(designView);
    QTRY_VERIFY_WITH_TIMEOUT(designView->property("obstaclesSynchronized").toBool(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(designView->property("radius").toDouble(), 50.0, 30000);
}

QPoint VirtualWallScreenTest::toScreen(const QPointF &scenePoint) const
{
    return host->widget()->mapToGlobal(scenePoint.toPoint());
}

QPoint VirtualWallScreenTest::onScreen(double planX, double planY) const
{
    return toScreen(designView->mapToScene(QPointF(planX, planY)));
}

// Types a point into the radius and angle fields on the keyboard, as the installer would
// (HostedScreen::typeInto closes the on-screen keyboard after each, so that it covers nothing).
// The fields take typing only a while after the plan last wrote into them.
bool VirtualWallScreenTest::typePoint(const QString &radius, const QString &angle) const
{
    QQuickItem *entry = item(QStringLiteral("pointEntry"), panel);
    if (!entry ||
        !QTest::qWaitFor([&] { return !entry->property("mousePaintStatus").toBool(); }, 10000))
        return false;
    QQuickItem *radiusField = item(QStringLiteral("radiusField"), entry);
    QQuickItem *angleField = item(QStringLiteral("angleField"), entry);
    return ui->typeInto(radiusField, radius) && ui->typeInto(angleField, angle) &&
           ui->textOf(radiusField) == radius && ui->textOf(angleField) == angle;
}

QImage VirtualWallScreenTest::grabUntil(const QString &name,
                                        const std::function<bool(const QImage &)> &done)
{
    return ui->grabUntil(QStringLiteral(SCREENSHOT_DIR), name, ScreenLayouts::settingsPage(), done,
                         15000);
}

void VirtualWallScreenTest::twoWallsOneSelected()
{
    // The absolute ban in the north of the plan, 25 m out at 280 px for 50 m.
    const QPoint wall = onScreen(400, 210);
    QVERIFY(screen.click(wall.x(), wall.y()));
    QQuickItem *record = item(QStringLiteral("selectedRecord"), panel);
    QVERIFY(record);
    QTRY_VERIFY_WITH_TIMEOUT(record->isVisible(), 5000);
    QCOMPARE(record->property("mdata").toString(), QStringLiteral("障碍物0"));

    const QRect recordArea = QRect(toScreen(record->mapToScene(QPointF(0, 0))), QSize(400, 44));
    const QRect besideTheWall(onScreen(430, 100), QSize(20, 20));
    // The whole picture: a frame drawn before the selection reached every part is no answer.
    const QImage image =
        grabUntil(QStringLiteral("virtualwall-two-walls-one-selected"), [&](const QImage &picture) {
            return isNear(QColor(picture.pixel(wall)), selectedFill, 8) &&
                   countNear(picture, besideTheWall, forbiddenRed, 12) > 100 &&
                   countNear(picture, recordArea, recordGreen, 40) > 50;
        });
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), image);
    QVERIFY(!image.isNull());
    QVERIFY(isNear(QColor(image.pixel(wall)), selectedFill, 8));
    QVERIFY(isNear(QColor(image.pixel(790, 20)), panelBackground, 4));
    // The walls' forbidden sector reaches the circle beside the selected wall.
    QVERIFY(countNear(image, besideTheWall, forbiddenRed, 12) > 100);
    QVERIFY(countNear(image, recordArea, recordGreen, 40) > 50);
    // The title is drawn.
    QVERIFY(countNear(image, QRect(360, 25, 80, 40), QColor(Qt::white), 60) > 40);
}

void VirtualWallScreenTest::wallBeingDrawn()
{
    // Two corners typed and placed in the west, a third one typed and pending.
    QVERIFY(typePoint(QStringLiteral("20"), QStringLiteral("250")));
    QVERIFY(tap(item(QStringLiteral("confirmButton"), panel)));
    QTRY_COMPARE_WITH_TIMEOUT(item(QStringLiteral("pointList"), panel)->property("count").toInt(),
                              2, 5000);
    QVERIFY(typePoint(QStringLiteral("35"), QStringLiteral("250")));
    QVERIFY(tap(item(QStringLiteral("confirmButton"), panel)));
    QTRY_COMPARE_WITH_TIMEOUT(item(QStringLiteral("pointList"), panel)->property("count").toInt(),
                              3, 5000);
    QVERIFY(typePoint(QStringLiteral("35"), QStringLiteral("290")));
    const PolarPoint pending = designView->property("pendingPoint").value<PolarPoint>();
    QCOMPARE(pending.getR(), 35.0);
    QCOMPARE(pending.getTheta(), 290.0);

    const QPoint west = onScreen(140, 360);
    const QImage image =
        grabUntil(QStringLiteral("virtualwall-wall-being-drawn"), [&](const QImage &picture) {
            return isNear(QColor(picture.pixel(west)), forbiddenRed, 12);
        });
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), image);
    QVERIFY(isNear(QColor(image.pixel(west)), forbiddenRed, 12));
}

// The page's messages go through the menu and the operating view to the shell's toast, 300 px
// from the top. A wall with a height but none typed is refused: nothing is stored, the drawing
// stays.
void VirtualWallScreenTest::refusedHeightIsToastedAt300()
{
    QQuickItem *toast = item(QStringLiteral("cueWeighet"));
    QVERIFY(toast);
    // Long enough to be photographed on a loaded machine.
    toast->setProperty("interval", 60000);
    QVERIFY(tap(item(QStringLiteral("banButton"), panel)));
    QTRY_COMPARE_WITH_TIMEOUT(item(QStringLiteral("banButton"), panel)->property("mlabel"),
                              QVariant(QStringLiteral("否")), 5000);
    ui->clearToasts();
    QVERIFY(tap(item(QStringLiteral("finishButton"), panel)));

    QTRY_COMPARE_WITH_TIMEOUT(ui->toasts(), QStringList{heightRefused}, 10000);
    QVERIFY(toast->isVisible());
    QCOMPARE(toast->mapToScene(QPointF(0, 0)).y(), 300.0);
    QCOMPARE(item(QStringLiteral("pointList"), panel)->property("count").toInt(), 3);
    QCOMPARE(store->requests().size(), 0);

    // The toast's card starts 18 px below its top.
    const QRect card(toScreen(toast->mapToScene(QPointF(10, 30))), QSize(20, 60));
    const QImage image =
        grabUntil(QStringLiteral("virtualwall-height-refused"), [&](const QImage &picture) {
            return countNear(picture, card, toastBlue, 6) > 1000;
        });
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), image);
    QVERIFY2(countNear(image, card, toastBlue, 6) > 1000, "no toast at 300");
    toast->setProperty("visible", false);
}

// The broker and the store go down and come back, the store after the page's link. The wall
// being drawn, finished meanwhile as an absolute ban, stays on the plan and is told as not
// stored until the store's set holds it.
void VirtualWallScreenTest::wallStoredInAnOutageIsToldNotStored()
{
    using TestSupport::BrokerFixture;
    QQuickItem *status = item(QStringLiteral("linkStatus"), panel);
    QVERIFY(status);
    const QByteArray walls = store->storedSet();
    store.reset();
    QVERIFY(BrokerFixture::stop(BrokerFixture::localPort));
    QTRY_VERIFY_WITH_TIMEOUT(!designView->property("linkConnected").toBool(), 30000);

    // The pending third corner of the wall being drawn, then the wall as an absolute ban.
    QVERIFY(tap(item(QStringLiteral("confirmButton"), panel)));
    QTRY_COMPARE_WITH_TIMEOUT(item(QStringLiteral("pointList"), panel)->property("count").toInt(),
                              4, 5000);
    QVERIFY(tap(item(QStringLiteral("banButton"), panel)));
    QTRY_COMPARE_WITH_TIMEOUT(item(QStringLiteral("banButton"), panel)->property("mlabel"),
                              QVariant(QStringLiteral("是")), 5000);
    QVERIFY(tap(item(QStringLiteral("finishButton"), panel)));
    QTRY_COMPARE_WITH_TIMEOUT(designView->property("obstaclesStored").toBool(), false, 5000);
    QCOMPARE(status->property("text").toString(),
             QStringLiteral("障碍物服务未连接，虚拟墙尚未存入障碍物服务"));
    QQuickItem *toast = item(QStringLiteral("cueWeighet"));
    toast->setProperty("visible", false);

    const QRect statusArea(toScreen(status->mapToScene(QPointF(0, 0))), QSize(300, 24));
    const QImage down =
        grabUntil(QStringLiteral("virtualwall-wall-not-stored"), [&](const QImage &picture) {
            return countNear(picture, statusArea, QColor(Qt::red), 60) > 50;
        });
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), down);
    QVERIFY2(countNear(down, statusArea, QColor(Qt::red), 60) > 50, "no status in red");

    QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
    QTRY_VERIFY_WITH_TIMEOUT(designView->property("linkConnected").toBool(), 30000);
    QCOMPARE(status->property("text").toString(), QStringLiteral("虚拟墙尚未存入障碍物服务"));
    store = std::make_unique<TestPeers::FakeObstacleStore>();
    QVERIFY(store->start(walls));
    QTRY_VERIFY_WITH_TIMEOUT(designView->property("obstaclesStored").toBool(), 30000);
    QCOMPARE(store->requests().size(), 1);
    QVERIFY(!status->isVisible());
    const QImage stored = grabUntil(
        QStringLiteral("virtualwall-wall-stored-after-restart"), [&](const QImage &picture) {
            // Neither the red text of the outage nor the yellow one of the link up.
            return countNear(picture, statusArea, QColor(Qt::red), 60) == 0 &&
                   countNear(picture, statusArea, statusYellow, 60) == 0;
        });
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), stored);
    QCOMPARE(countNear(stored, statusArea, QColor(Qt::red), 60), 0);
    QCOMPARE(countNear(stored, statusArea, statusYellow, 60), 0);
}

// The store restarts while the broker stays up: the broker takes the wall while nobody
// listens, and the store comes back with its set without it. The page says not stored until
// the wall, asked for again, is in the store.
void VirtualWallScreenTest::wallStoredWhileOnlyTheStoreIsAwayReachesItWhenItReturns()
{
    QQuickItem *status = item(QStringLiteral("linkStatus"), panel);
    QVERIFY(status);
    QQuickItem *points = item(QStringLiteral("pointList"), panel);
    const int before = points->property("count").toInt();
    // Three corners in the east.
    const QList<QPair<QString, QString>> corners{{QStringLiteral("20"), QStringLiteral("100")},
                                                 {QStringLiteral("35"), QStringLiteral("100")},
                                                 {QStringLiteral("35"), QStringLiteral("140")}};
    for (int corner = 0; corner < corners.size(); ++corner) {
        QVERIFY(typePoint(corners.at(corner).first, corners.at(corner).second));
        QVERIFY(tap(item(QStringLiteral("confirmButton"), panel)));
        QTRY_COMPARE_WITH_TIMEOUT(points->property("count").toInt(), before + corner + 1, 5000);
    }
    QQuickItem *ban = item(QStringLiteral("banButton"), panel);
    if (ban->property("mlabel").toString() != QStringLiteral("是")) {
        QVERIFY(tap(ban));
        QTRY_COMPARE_WITH_TIMEOUT(ban->property("mlabel"), QVariant(QStringLiteral("是")), 5000);
    }

    const QByteArray walls = store->storedSet();
    store.reset();
    QVERIFY(tap(item(QStringLiteral("finishButton"), panel)));
    QTRY_COMPARE_WITH_TIMEOUT(designView->property("obstaclesStored").toBool(), false, 5000);
    QVERIFY(designView->property("linkConnected").toBool());
    QCOMPARE(status->property("text").toString(), QStringLiteral("虚拟墙尚未存入障碍物服务"));
    item(QStringLiteral("cueWeighet"))->setProperty("visible", false);
    const QRect statusArea(toScreen(status->mapToScene(QPointF(0, 0))), QSize(300, 24));
    // In yellow while the link is up.
    const QImage away =
        grabUntil(QStringLiteral("virtualwall-store-away"), [&](const QImage &picture) {
            return countNear(picture, statusArea, statusYellow, 60) > 50;
        });
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), away);
    QVERIFY2(countNear(away, statusArea, statusYellow, 60) > 50, "no status in yellow");

    store = std::make_unique<TestPeers::FakeObstacleStore>();
    QVERIFY(store->start(walls));
    QTRY_VERIFY_WITH_TIMEOUT(designView->property("obstaclesStored").toBool(), 30000);
    QCOMPARE(store->requests().size(), 1);
    const auto wallCount = [](const QByteArray &set) {
        return QJsonDocument::fromJson(set)
            .object()
            .value(QStringLiteral("obstacles"))
            .toArray()
            .size();
    };
    QCOMPARE(wallCount(store->storedSet()), wallCount(walls) + 1);
    QVERIFY(!status->isVisible());
    const QImage stored = grabUntil(
        QStringLiteral("virtualwall-stored-after-store-return"), [&](const QImage &picture) {
            return countNear(picture, statusArea, statusYellow, 60) == 0;
        });
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), stored);
    QCOMPARE(countNear(stored, statusArea, statusYellow, 60), 0);
}

void VirtualWallScreenTest::cleanupTestCase()
{
    host.reset();
    store.reset();
}

int main(int argc, char *argv[])
{
    return ScreenTools::runOnVirtualScreen(argc, argv, CRANE_FONTCONFIG_FILE,
                                           [&](ScreenTools::VirtualScreen &screen) {
                                               QTEST_SET_MAIN_SOURCE_PATH
                                               VirtualWallScreenTest test(screen);
                                               return TestSupport::execTests(&test, argc, argv);
                                           });
}

#include "tst_virtualwallscreen.moc"
