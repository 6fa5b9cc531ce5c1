// The virtual-wall panel on a virtual screen (800 x 1280, Xvfb) in this process, with the real
// tower view linked to the test's broker, the keeper's work set and a fake obstacle store: two
// walls, one selected, and a wall being drawn. The panel is hosted as the settings menu lays it
// out (background, title, divider, the page 15 px in); the pictures stay in screenshots/.
#include "fakeobstaclestore.h"
#include "networkisolation.h"
#include "obstacledesignviews.h"
#include "screentools.h"

#include <busobserver.h>

#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <cstdio>
#include <memory>

using ScreenTools::countNear;
using ScreenTools::isNear;

namespace {

const QColor panelBackground(0x21, 0x30, 0x53);
const QColor selectedFill(0xFF, 0xFF, 0xFF);
const QColor forbiddenRed(114, 4, 14);
const QColor recordGreen(0x23, 0xE1, 0x42);

const char *panelHost = R"(
import QtQuick 2.10
Rectangle {
    property alias page: page
    width: 800
    height: 1280
    color: "#213053"
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        height: 70
        verticalAlignment: Text.AlignVCenter
        text: "虚拟墙"
        font.family: "NotoSansHans-Medium"
        font.pixelSize: 26
        color: "#FFFFFF"
    }
    Image {
        x: 13
        y: 70
        source: "../pictureSource/systemSetIcon/navline.png"
    }
    VirtualWallItem {
        id: page
        x: 15
        y: 82
    }
}
)";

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
    void cleanupTestCase();

private:
    QPoint onScreen(double planX, double planY) const;
    QImage grabUntil(const QString &name, const std::function<bool(const QImage &)> &done);

    ScreenTools::VirtualScreen &screen;
    std::unique_ptr<TestPeers::FakeObstacleStore> store;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *panel = nullptr;
    QQuickItem *designView = nullptr;
};

void VirtualWallScreenTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Config/Workset"),
                                      fixture(QStringLiteral("vicinity/workset_general.json")), 1,
                                      true));
    store = std::make_unique<TestPeers::FakeObstacleStore>();
    QVERIFY(store->start(fixture(QStringLiteral("vicinity/obstacles_two_walls.json"))));

    registerObstacleDesignViews();
    engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(engine.get());
    // Relative to the settings screens, as the menu's own panels are.
    component.setData(panelHost, QUrl(QStringLiteral("qrc:/content/systemSet/PanelHost.qml")));
    panel = qobject_cast<QQuickItem *>(component.create());
    QVERIFY2(panel, qPrintable(component.errorString()));
    window = std::make_unique<QQuickWindow>();
    window->setGeometry(0, 0, 800, 1280);
    panel->setParentItem(window->contentItem());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    designView = panel->findChild<QQuickItem *>(QStringLiteral("designView"));
    QVERIFY(designView);
    QTRY_VERIFY_WITH_TIMEOUT(designView->property("obstaclesSynchronized").toBool(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(designView->property("radius").toDouble(), 50.0, 30000);
}

QPoint VirtualWallScreenTest::onScreen(double planX, double planY) const
{
    return designView->mapToScene(QPointF(planX, planY)).toPoint();
}

QImage VirtualWallScreenTest::grabUntil(const QString &name,
                                        const std::function<bool(const QImage &)> &done)
{
    return ScreenTools::grabUntil(screen, QStringLiteral(SCREENSHOT_DIR), name, done, 15000);
}

void VirtualWallScreenTest::twoWallsOneSelected()
{
    // The absolute ban in the north of the plan, 25 m out at 280 px for 50 m.
    const QPoint wall = onScreen(400, 210);
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, wall);
    QQuickItem *record = panel->findChild<QQuickItem *>(QStringLiteral("selectedRecord"));
    QVERIFY(record);
    QTRY_VERIFY(record->isVisible());

    const QRect recordArea = record->mapRectToScene(QRectF(0, 0, 400, 44)).toRect();
    const QImage image =
        grabUntil(QStringLiteral("virtualwall-two-walls-one-selected"), [&](const QImage &picture) {
            return isNear(QColor(picture.pixel(wall)), selectedFill, 8);
        });
    QVERIFY(!image.isNull());
    QVERIFY(isNear(QColor(image.pixel(wall)), selectedFill, 8));
    QVERIFY(isNear(QColor(image.pixel(790, 20)), panelBackground, 4));
    // The walls' forbidden sector reaches the circle beside the selected wall.
    QVERIFY(countNear(image, QRect(onScreen(430, 100), QSize(20, 20)), forbiddenRed, 12) > 100);
    QVERIFY(countNear(image, recordArea, recordGreen, 40) > 50);
    // The title is drawn.
    QVERIFY(countNear(image, QRect(360, 25, 80, 40), QColor(Qt::white), 60) > 40);
}

void VirtualWallScreenTest::wallBeingDrawn()
{
    // Two corners placed in the west and a third one pending.
    QVERIFY(QMetaObject::invokeMethod(designView, "setPendingPoint", Q_ARG(double, 20),
                                      Q_ARG(double, 250)));
    QVERIFY(QMetaObject::invokeMethod(designView, "storeDesignPendingPoint"));
    QVERIFY(QMetaObject::invokeMethod(designView, "setPendingPoint", Q_ARG(double, 35),
                                      Q_ARG(double, 250)));
    QVERIFY(QMetaObject::invokeMethod(designView, "storeDesignPendingPoint"));
    QVERIFY(QMetaObject::invokeMethod(designView, "setPendingPoint", Q_ARG(double, 35),
                                      Q_ARG(double, 290)));

    const QPoint west = onScreen(140, 360);
    const QImage image =
        grabUntil(QStringLiteral("virtualwall-wall-being-drawn"), [&](const QImage &picture) {
            return isNear(QColor(picture.pixel(west)), forbiddenRed, 12);
        });
    QVERIFY(isNear(QColor(image.pixel(west)), forbiddenRed, 12));
}

void VirtualWallScreenTest::cleanupTestCase()
{
    delete panel;
    panel = nullptr;
    window.reset();
    engine.reset();
    store.reset();
}

int main(int argc, char *argv[])
{
    // The virtual screen comes first: the application connects to it when it starts.
    ScreenTools::VirtualScreen screen;
    if (!screen.start()) {
        std::fprintf(stderr, "no virtual screen (Xvfb)\n");
        return 1;
    }
    qputenv("DISPLAY", screen.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("FONTCONFIG_FILE", CRANE_FONTCONFIG_FILE);
    QGuiApplication app(argc, argv);
    VirtualWallScreenTest test(screen);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_virtualwallscreen.moc"
