// The operator page, the password dialog, the device-information page and the personnel page as
// an operator and an installer meet them: the real host and bridge in this process, shown on a
// virtual 800 x 1280 screen, fakes of the face-recognition service and the registration relay
// on the test's broker, real clicks and typing. Each screen is photographed and checked at
// known pixels and texts; what is saved must reach the fakes.
#include "faceservice.h"
#include "hostedscreen.h"
#include "networkisolation.h"
#include "qmlapi.h"
#include "registrationrelay.h"
#include "screenlayouts.h"
#include "screenmessages.h"
#include "starthost.h"
#include "testmain.h"

#include <QFile>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

using ScreenTools::countNear;
using ScreenTools::RestingLayout;
using TestPeers::FacePerson;
using TestPeers::FaceService;
using TestPeers::RegistrationRelay;

namespace {

// Drives the identity screens through one hosted program, in slot order, because QtTest runs
// private slots as declared and each test starts where the previous one left the screen. The first
// test dismisses the start screen and publishes the administrator as operator. The password tests
// open the settings menu. The device-information and personnel tests start from that menu's tiles
// and return to it. Each check pairs a text or property comparison with a saved screenshot whose
// pixel counts near a colour must pass thresholds once the page is at rest. Commands that reach
// the fakes are read back as JSON and compared field by field.
const QColor administratorPhoto(0x3C, 0x8D, 0x5A);
const QColor driverPhoto(0x8D, 0x5A, 0x3C);
// Set as the service's enrolment colour, so the photo area turning this colour shows the newly
// captured photo rather than a listed person's.
const QColor enrolmentPhoto(0x90, 0x30, 0x90);
const QColor dialogBlue(0x2E, 0x3F, 0x67);
const QColor valueGreen(0x23, 0xE1, 0x42);
const QColor tabGreen(0x23, 0xE1, 0x42);
const QColor selectedRow(0x2B, 0x5C, 0xCD);
const QColor listBlue(0x18, 0x25, 0x42);
const QColor keyboardBlack(0, 0, 0);

// Where things are on the screen.
const QRect operatorPhoto(130, 610, 150, 200);
// Paired with valueGreen at tolerance 60, so anti-aliased edges of the green value texts also
// count toward the 300 pixels required.
const QRect operatorValues(480, 575, 200, 280);
// 40 x 280 is 11200 pixels; more than 8000 near dialogBlue, about 71 %, must be seen before the
// dialog counts as shown.
const QRect passwordDialogEdge(20, 500, 40, 280);
// 6 x 40 is 240 pixels, of which more than 150 must be near tabGreen for the change tab to count
// as selected.
const QRect changeTabCorner(352, 100, 6, 40);
// 150 x 200 is 30000 pixels, so the threshold of 25000 asks for about 83 % of the area in the
// photo colour; operatorPhoto has the same size and threshold.
const QRect personPhoto(440, 140, 150, 200);
// 95 x 44 is 4180 pixels; more than 3000 must be near selectedRow for the first row to count as
// selected.
const QRect firstPersonRow(150, 145, 95, 44);
// 200 x 400 is 80000 pixels; the list background must cover more than 60000 of them.
const QRect personList(40, 250, 200, 400);

// The operator page where it rests: the left edge of its camera view, above the password dialog.
const RestingLayout operatorPage{ScreenTools::leftEdge(
    QStringLiteral("the operator page's camera view"), QPoint(100, 300), QColor(0x1A, 0x25, 0x40))};

// The fields are read back as id, name, badge, identity number, telephone, permission and photo
// colour. Permission 2 must come back from both permission getters and show as the administrator
// label.
const FacePerson administrator{QStringLiteral("face-admin"),
                               QStringLiteral("王管理"),
                               QStringLiteral("T2020001"),
                               QStringLiteral("110101199003071234"),
                               QStringLiteral("13800000001"),
                               2,
                               administratorPhoto};
// Permission 1; only listed in the service, so the personnel list starts with two rows, the
// administrator first.
const FacePerson driver{QStringLiteral("face-driver"),
                        QStringLiteral("李司机"),
                        QStringLiteral("T2020002"),
                        QStringLiteral("110101199205085678"),
                        QStringLiteral("13800000002"),
                        1,
                        driverPhoto};

// If the fixture cannot be opened, an empty payload is published, and the registration checks fail
// later rather than here.
QByteArray identityReport()
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/identity/identity-report.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Owns the fakes and the host for the whole run; the screen belongs to main's callback.
class IdentityScreensTest : public QObject
{
    Q_OBJECT

public:
    // The screen is held by reference, so it must outlive the test. main ensures this by building
    // the test inside the callback that receives the screen.
    explicit IdentityScreensTest(ScreenTools::VirtualScreen &screen)
        : screen(screen)
    {}

private slots:
    void initTestCase();
    void operatorPageShowsTheOperatorAtTheControls();
    void passwordDialogClosedByItsCrossTakesTheKeyboard();
    void passwordOpensTheSettings();
    void deviceInformationShowsAndChangesTheRegistration();
    void personnelPageListsAndEnrolsOperators();
    void cleanupTestCase();

private:
    QQuickItem *item(const QString &name, QQuickItem *within = nullptr) const
    {
        return ui->item(name, within);
    }
    // Finds the named row, then the child called currentValue inside it, and reads its text. For
    // example, valueOf("operatorBadge") gives T2020001 once the administrator is published.
    QString valueOf(const QString &row) const
    {
        return ui->textOf(item(QStringLiteral("currentValue"), item(row)));
    }
    // Adds the screenshot directory so that each picture is stored under the given name.
    QImage grabUntil(const QString &name, const RestingLayout &rest,
                     const std::function<bool(const QImage &)> &done) const
    {
        return ui->grabUntil(QStringLiteral(SCREENSHOT_DIR), name, rest, done);
    }

    ScreenTools::VirtualScreen &screen;
    std::unique_ptr<FaceService> service;
    std::unique_ptr<RegistrationRelay> relay;
    std::unique_ptr<Mywidget> host;
    std::unique_ptr<ScreenTools::HostedScreen> ui;
    // Not owned; it points into the host's QML root and is only valid while host is alive.
    QmlApi *api = nullptr;
};

// The fakes and the retained identity report are in place before the host starts, so the host
// meets them already present.
void IdentityScreensTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    service = std::make_unique<FaceService>();
    QVERIFY(service->isConnected());
    service->setPersons({administrator, driver});
    service->setEnrolmentColour(enrolmentPhoto);
    // Publishes the fake service's state under the name identity before the host is started.
    QVERIFY(service->publishState(QStringLiteral("identity")));
    relay = std::make_unique<RegistrationRelay>();
    QVERIFY(relay->isConnected());
    // The keeper leaves the identity retained, as it is there before the screen program starts.
    QVERIFY(
        TestSupport::publishOnBus(QStringLiteral("Local/IdentityInfo"), identityReport(), 1, true));

    // The identity report above is retained (the trailing true), so the host still receives it
    // although it subscribes afterwards.
    host = ScreenMessages::startHost();
    QVERIFY(host);
    ui = std::make_unique<ScreenTools::HostedScreen>(screen, host->widget());
    // qobject_cast yields null if the root's api property is missing or of another type, and the
    // QVERIFY below stops the run there.
    api = qobject_cast<QmlApi *>(ui->root()->property("api").value<QObject *>());
    QVERIFY(api);
}

void IdentityScreensTest::operatorPageShowsTheOperatorAtTheControls()
{
    // The tap dismisses the start screen; later tests depend on it being gone.
    QVERIFY(screen.click(400, 300));
    QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("startScreen"))->isVisible(), 10000);
    // Index 0 is the operator page. passwordOpensTheSettings later expects index 1 after the menu
    // opens.
    QVERIFY(item(QStringLiteral("swipeView"))->setProperty("currentIndex", 0));
    QVERIFY(service->publishOperator(administrator));
    // The name is awaited for up to 10 s because the operator arrives asynchronously from the fake
    // service; the other values are then compared at once.
    QTRY_COMPARE_WITH_TIMEOUT(valueOf(QStringLiteral("operatorName")), QStringLiteral("王管理"),
                              10000);
    QCOMPARE(valueOf(QStringLiteral("operatorTelephone")), QStringLiteral("13800000001"));
    QCOMPARE(valueOf(QStringLiteral("operatorBadge")), QStringLiteral("T2020001"));
    QCOMPARE(valueOf(QStringLiteral("operatorIdentity")), QStringLiteral("110101199003071234"));
    QCOMPARE(valueOf(QStringLiteral("operatorPermission")), QStringLiteral("管理员"));
    QCOMPARE(api->getCurrentPersonFacePermisson(), 2);

    // The predicate uses the same thresholds as the assertions below. The returned picture is
    // checked again so that a picture that never met them fails with a message naming what is
    // missing.
    const QImage image =
        grabUntil(QStringLiteral("identity-01-operator"), operatorPage, [](const QImage &shot) {
            return countNear(shot, operatorPhoto, administratorPhoto, 8) > 25000 &&
                   countNear(shot, operatorValues, valueGreen, 60) > 300;
        });
    VERIFY_AT_REST(operatorPage, image);
    QVERIFY2(countNear(image, operatorPhoto, administratorPhoto, 8) > 25000,
             "the operator's photo is not shown");
    QVERIFY2(countNear(image, operatorValues, valueGreen, 60) > 300, "no values in green");
}

// The keyboard test runs before the password test because it leaves the dialog closed and the
// field unfocused, the state passwordOpensTheSettings starts from.
void IdentityScreensTest::passwordDialogClosedByItsCrossTakesTheKeyboard()
{
    QVERIFY(ui->clickOn(item(QStringLiteral("passwordSettingsButton"))));
    QQuickItem *dialog = item(QStringLiteral("passwordDialog"));
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
    QVERIFY(ui->clickOn(item(QStringLiteral("passwordField"))));
    QQuickItem *keyboard = item(QStringLiteral("inputPanel"));
    QTRY_VERIFY_WITH_TIMEOUT(keyboard->isVisible(), 5000);
    // The keyboard counts as shown with more than 20 pixel rows' worth of black. For an area 700
    // wide that is over 14000 black pixels; closed, it must be fewer than 700.
    const QRect keyboardArea = ui->innerArea(keyboard, 20);
    const QImage typing = grabUntil(
        QStringLiteral("identity-06-password-keyboard"), operatorPage, [&](const QImage &shot) {
            return countNear(shot, keyboardArea, keyboardBlack, 6) > keyboardArea.width() * 20;
        });
    VERIFY_AT_REST(operatorPage, typing);
    QVERIFY2(countNear(typing, keyboardArea, keyboardBlack, 6) > keyboardArea.width() * 20,
             "no keyboard while typing");

    QVERIFY(ui->clickOn(item(QStringLiteral("passwordClose"))));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 5000);
    const QImage closed = grabUntil(
        QStringLiteral("identity-07-password-closed"), operatorPage, [&](const QImage &shot) {
            return countNear(shot, keyboardArea, keyboardBlack, 6) < keyboardArea.width();
        });
    VERIFY_AT_REST(operatorPage, closed);
    // Beyond the picture, the keyboard item, the input method and the field's focus must all be
    // released.
    QTRY_VERIFY_WITH_TIMEOUT(!keyboard->isVisible(), 5000);
    QVERIFY(!QGuiApplication::inputMethod()->isVisible());
    QVERIFY(!item(QStringLiteral("passwordField"))->hasActiveFocus());
    QVERIFY2(countNear(closed, keyboardArea, keyboardBlack, 6) < keyboardArea.width(),
             "the keyboard stays over the page");
}

void IdentityScreensTest::passwordOpensTheSettings()
{
    QVERIFY(ui->clickOn(item(QStringLiteral("passwordSettingsButton"))));
    QQuickItem *dialog = item(QStringLiteral("passwordDialog"));
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 10000);
    QQuickItem *field = item(QStringLiteral("passwordField"));
    QVERIFY(ui->typeInto(field, QStringLiteral("mipolr5836")));
    QCOMPARE(ui->textOf(field), QStringLiteral("mipolr5836"));
    const QPoint fieldCentre = ui->centreOf(field);
    // A band 400 x 30 around the field's centre, where the masked characters are drawn.
    const QRect typed(fieldCentre.x() - 200, fieldCentre.y() - 15, 400, 30);
    const QColor bullet(0x2B, 0x2C, 0x2E);
    // The typing reaches the screen a frame after the field has it.
    const QImage image =
        grabUntil(QStringLiteral("identity-02-password"), operatorPage, [&](const QImage &shot) {
            return countNear(shot, passwordDialogEdge, dialogBlue, 6) > 8000 &&
                   countNear(shot, typed, bullet, 40) > 100;
        });
    VERIFY_AT_REST(operatorPage, image);
    QVERIFY2(countNear(image, passwordDialogEdge, dialogBlue, 6) > 8000, "no password dialog");
    // Bullets only: no letter of the password is drawn.
    QVERIFY2(countNear(image, typed, bullet, 40) > 100, "nothing typed is shown");

    // Confirming with the typed password must open the menu, hide the dialog, clear the field and
    // grant permission 2.
    QVERIFY(ui->clickOn(item(QStringLiteral("passwordConfirm"))));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("menuPanel"))->isVisible(), 10000);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(ui->textOf(field), QString());
    QCOMPARE(api->getCurrentPersonPermisson(), 2);
    QCOMPARE(item(QStringLiteral("swipeView"))->property("currentIndex").toInt(), 1);
}

void IdentityScreensTest::deviceInformationShowsAndChangesTheRegistration()
{
    QVERIFY(ui->clickOn(item(QStringLiteral("tile_deviceInfo"))));
    QQuickItem *panel = item(QStringLiteral("deviceInfoPanel"));
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 10000);
    // Rows are looked up under the form's parent, so the choice and field lambdas search the whole
    // registration page.
    QQuickItem *page = item(QStringLiteral("registrationForm"), panel)->parentItem();
    // Reads the choiceText child of a named row; field below returns a row's editable child item.
    auto choice = [&](const char *row) {
        return ui->textOf(item(QStringLiteral("choiceText"), item(QLatin1String(row), page)));
    };
    auto field = [&](const char *row) {
        return item(QStringLiteral("field"), item(QLatin1String(row), page));
    };
    // The cached identity of the keeper's report, read only; an administrator at the controls
    // may change it.
    QTRY_COMPARE_WITH_TIMEOUT(choice("regCompany"), QStringLiteral("建工集团"), 10000);
    QCOMPARE(choice("regDepartment"), QStringLiteral("第一分公司"));
    QCOMPARE(choice("regProject"), QStringLiteral("滨江项目部"));
    QCOMPARE(choice("regType"), QStringLiteral("塔机"));
    QCOMPARE(choice("regContrl"), QStringLiteral("通用"));
    QCOMPARE(choice("regVendor"), QStringLiteral("丘岭重机"));
    QCOMPARE(ui->textOf(field("regLinkman")), QStringLiteral("张三"));
    // Access reads low with the cached report, and only the change tab is offered; the register
    // tab stays hidden.
    QCOMPARE(page->property("access").toString(), QStringLiteral("low"));
    QVERIFY(item(QStringLiteral("changeTab"), page)->isVisible());
    QVERIFY(!item(QStringLiteral("registerTab"), page)->isVisible());

    // Pressing the change tab must send one ReqRegForce to the relay before the save button
    // appears.
    QVERIFY(ui->clickOn(item(QStringLiteral("changeTab"), page)));
    QVERIFY(relay->waitForCommands(QStringLiteral("ReqRegForce"), 1));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("regSave"), page)->isVisible(), 10000);
    // Only the field number is typed. The linkman and telephone stay from the report, so generic
    // must hold exactly those three keys.
    QVERIFY(ui->typeInto(field("regFieldnumber"), QStringLiteral("T9")));
    const QImage image = grabUntil(
        QStringLiteral("identity-03-device-information"), ScreenLayouts::settingsPage(),
        [](const QImage &shot) { return countNear(shot, changeTabCorner, tabGreen, 10) > 150; });
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), image);
    QVERIFY2(countNear(image, changeTabCorner, tabGreen, 10) > 150, "change tab not green");

    ui->clearToasts();
    QVERIFY(ui->clickOn(item(QStringLiteral("regSave"), page)));
    QVERIFY(relay->waitForCommands(QStringLiteral("ReqDoReg"), 1));
    // The last ReqDoReg is taken, so an earlier save in the same run could not satisfy the
    // comparisons.
    const QJsonObject reginfo = relay->commandsNamed(QStringLiteral("ReqDoReg"))
                                    .last()
                                    .value(QLatin1String("reginfo"))
                                    .toObject();
    QCOMPARE(
        reginfo.value(QLatin1String("generic")).toObject(),
        (QJsonObject{{"linkman", "张三"}, {"telephone", "13800000000"}, {"fieldnumber", "T9"}}));
    // The type keeps its numeric id 97 alongside the shown label.
    QCOMPARE(reginfo.value(QLatin1String("type")).toObject(),
             (QJsonObject{{"id", 97}, {"label", "塔机"}}));
    // The department and project shown keep their ids, though their pickers were not opened.
    const QJsonObject department = reginfo.value(QLatin1String("company"))
                                       .toObject()
                                       .value(QLatin1String("department"))
                                       .toObject();
    QCOMPARE(department.value(QLatin1String("id")), QJsonValue(QStringLiteral("DE1")));
    QCOMPARE(department.value(QLatin1String("project")).toObject().value(QLatin1String("id")),
             QJsonValue(QStringLiteral("PR1")));
    QCOMPARE(reginfo.value(QLatin1String("company")).toObject().value(QLatin1String("id")),
             QJsonValue(QStringLiteral("CO1")));
    // The relay confirms; the polling, every 2 s, reports it.
    QTRY_COMPARE_WITH_TIMEOUT(ui->toasts(), QStringList{QStringLiteral("信息保存成功！")}, 10000);
    // The waiting indicator must be hidden once the success toast has appeared.
    QVERIFY(!item(QStringLiteral("regWaiting"), page)->isVisible());
    // Returning to the menu is what lets the personnel test start from its tile.
    QVERIFY(ui->clickOn(item(QStringLiteral("backArea"), panel)));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("menuPanel"))->isVisible(), 10000);
}

void IdentityScreensTest::personnelPageListsAndEnrolsOperators()
{
    QVERIFY(ui->clickOn(item(QStringLiteral("tile_personnel"))));
    QQuickItem *panel = item(QStringLiteral("personnelPanel"));
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 10000);
    // Opening the page must send one AuthReport to the face service, which answers with the two
    // persons.
    QVERIFY(service->waitForCommands(QStringLiteral("AuthReport"), 1));
    QQuickItem *page = item(QStringLiteral("personListPanel"), panel)->parentItem();
    auto field = [&](const char *row) {
        return item(QStringLiteral("field"), item(QLatin1String(row), page));
    };
    // The first row is selected on arrival, so the form shows the administrator's name.
    QTRY_COMPARE_WITH_TIMEOUT(ui->textOf(field("personName")), QStringLiteral("王管理"), 10000);
    QCOMPARE(page->property("rows").value<QObject *>()->property("count").toInt(), 2);
    const QImage image =
        grabUntil(QStringLiteral("identity-04-personnel"), ScreenLayouts::settingsPage(),
                  [](const QImage &shot) {
                      return countNear(shot, personPhoto, administratorPhoto, 8) > 25000 &&
                             countNear(shot, firstPersonRow, selectedRow, 6) > 3000 &&
                             countNear(shot, personList, listBlue, 6) > 60000;
                  });
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), image);
    QVERIFY2(countNear(image, personPhoto, administratorPhoto, 8) > 25000,
             "the first person's photo is not shown");
    QVERIFY2(countNear(image, firstPersonRow, selectedRow, 6) > 3000, "first row not selected");
    QVERIFY2(countNear(image, personList, listBlue, 6) > 60000, "no list area");

    // A new operator: the service takes a photo, the installer types the details.
    QVERIFY(ui->clickOn(item(QStringLiteral("personAdd"), page)));
    // The add button must send AuthRegReq; the form is enabled only once the service has answered
    // with a photo.
    QVERIFY(service->waitForCommands(QStringLiteral("AuthRegReq"), 1));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("personForm"), page)->isEnabled(), 10000);
    QVERIFY(ui->typeInto(field("personName"), QStringLiteral("zhangsan")));
    QVERIFY(ui->typeInto(field("personTelephone"), QStringLiteral("13800000009")));
    QVERIFY(ui->typeInto(field("personLicense"), QStringLiteral("T2020009")));
    QVERIFY(ui->typeInto(field("personIdentity"), QStringLiteral("110101199911110000")));
    QVERIFY(ui->clickOn(item(QStringLiteral("personPermission"), page)));
    // Choosing the driver power in the permission picker must be saved as permission 1.
    QVERIFY(ui->clickOn(item(QStringLiteral("powerDriver"), page)));
    const QImage enrolling = grabUntil(
        QStringLiteral("identity-05-personnel-enrolment"), ScreenLayouts::settingsPage(),
        [](const QImage &shot) { return countNear(shot, personPhoto, enrolmentPhoto, 8) > 25000; });
    VERIFY_AT_REST(ScreenLayouts::settingsPage(), enrolling);
    QVERIFY2(countNear(enrolling, personPhoto, enrolmentPhoto, 8) > 25000,
             "the enrolment photo is not shown");

    ui->clearToasts();
    QVERIFY(ui->clickOn(item(QStringLiteral("personSave"), page)));
    QVERIFY(service->waitForCommands(QStringLiteral("AuthRegCfm"), 1));
    // The first AuthRegCfm is read, and the new person is the first entry of its registrations
    // array.
    const QJsonObject person = service->commandsNamed(QStringLiteral("AuthRegCfm"))
                                   .first()
                                   .value(QLatin1String("registrations"))
                                   .toArray()
                                   .first()
                                   .toObject();
    QCOMPARE(person.value(QLatin1String("name")).toString(), QStringLiteral("zhangsan"));
    QCOMPARE(person.value(QLatin1String("telephone")).toString(), QStringLiteral("13800000009"));
    QCOMPARE(person.value(QLatin1String("license")).toString(), QStringLiteral("T2020009"));
    QCOMPARE(person.value(QLatin1String("identity")).toString(),
             QStringLiteral("110101199911110000"));
    QCOMPARE(person.value(QLatin1String("permission")), QJsonValue(1));
    QTRY_COMPARE_WITH_TIMEOUT(ui->toasts(), QStringList{QStringLiteral("信息保存成功！")}, 10000);
    // Cancelled, the service recognises again, and the list comes back with the new operator.
    QVERIFY(service->waitForCommands(QStringLiteral("AuthReport"), 2));
    QTRY_COMPARE_WITH_TIMEOUT(page->property("rows").value<QObject *>()->property("count").toInt(),
                              3, 10000);
}

// The screen wrapper goes first because it wraps the host's widget; the host goes before the fakes
// it talks to.
void IdentityScreensTest::cleanupTestCase()
{
    ui.reset();
    host.reset();
    service.reset();
    relay.reset();
}

int main(int argc, char *argv[])
{
    // The fontconfig file is passed to the virtual screen. The test object is built inside the
    // callback so that it never outlives the screen.
    return ScreenTools::runOnVirtualScreen(argc, argv, CRANE_FONTCONFIG_FILE,
                                           [&](ScreenTools::VirtualScreen &screen) {
                                               QTEST_SET_MAIN_SOURCE_PATH
                                               IdentityScreensTest test(screen);
                                               return TestSupport::execTests(&test, argc, argv);
                                           });
}

#include "tst_identityscreens.moc"
