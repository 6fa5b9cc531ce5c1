// The operator members of the bridge against the test's own broker and a fake face-recognition
// service: which command each service state lets through, enrolment with the id of the photo
// taken, person lists, changes and deletion, the face level of the operator at the controls,
// hostile form texts, and logs without photos or identity card numbers, also of the service's
// texts that are refused.
#include "faceservice.h"
#include "identitytestsupport.h"
#include "logcapture.h"
#include "networkisolation.h"
#include "qmlapi.h"
#include "refusedfacetexts.h"

#include <testmain.h>

#include <QJsonArray>
#include <QSignalSpy>

#include <algorithm>

using CoreTest::call;
using IdentityTest::lastList;
using SettingsTest::parsed;
using TestPeers::FacePerson;
using TestPeers::FaceService;

namespace {

// Three persons with permission levels 2, 1 and 3 and distinct photo colours, so a later check can
// tell from one pixel whose photo the bridge shows and from the level which rule applies.
const FacePerson administrator{QStringLiteral("face-admin"),  QStringLiteral("王管理"),
                               QStringLiteral("T2020001"),    QStringLiteral("110101199003071234"),
                               QStringLiteral("13800000001"), 2,
                               QColor(0x3C, 0x8D, 0x5A)};
const FacePerson driver{QStringLiteral("face-driver"), QStringLiteral("李司机"),
                        QStringLiteral("T2020002"),    QStringLiteral("110101199205085678"),
                        QStringLiteral("13800000002"), 1,
                        QColor(0x8D, 0x5A, 0x3C)};
// The only person with level 3; changes may keep this level on this person but may not give it to
// anyone else.
const FacePerson expert{QStringLiteral("face-expert"), QStringLiteral("赵专家"),
                        QStringLiteral("T2020003"),    QStringLiteral("110101198807079012"),
                        QStringLiteral("13800000003"), 3,
                        QColor(0x20, 0x20, 0x90)};

// Builds the status upload that the bridge reads its service state from: one AUTH object carrying
// the given state, e.g. stateReport("register") gives a status array whose single entry has
// "status":"register".
QString stateReport(const QString &state)
{
    return QStringLiteral(R"({"upload":"status","status":[{"object":"AUTH","status":"%1"}]})")
        .arg(state);
}

// The first argument of the spy's last emission as an image. An empty spy gives a null QImage, so
// a size or pixel comparison then fails instead of reading past the list.
QImage lastImage(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QImage() : spy.constLast().at(0).value<QImage>();
}

// The commands the bridge sent, parsed.
QList<QJsonObject> sentCommands(const QSignalSpy &spy)
{
    // Only emissions whose first argument is the "Authentication" topic are parsed, and they keep
    // their order. Other texts sent on the same signal are skipped.
    QList<QJsonObject> commands;
    for (const QList<QVariant> &arguments : spy)
        if (arguments.at(0).toString() == QLatin1String("Authentication"))
            commands.append(parsed(arguments.at(1).toString()));
    return commands;
}

// Returns the single registration of a command. Zero or several registrations give an empty
// object, so every member check on it then fails.
QJsonObject onlyRegistration(const QJsonObject &command)
{
    const QJsonArray registrations = command.value(QLatin1String("registrations")).toArray();
    return registrations.size() == 1 ? registrations.first().toObject() : QJsonObject();
}

} // namespace

// All test functions share one fake service and one bridge. Each test relies on init to put the
// service state back and to clear the commands the service recorded.
class OperatorsBridgeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void serviceStateGuardsTheCommands_data();
    void serviceStateGuardsTheCommands();
    void enrolmentConfirmsThePhotoTakenSinceTheRequest();
    void enrolmentRefusals_data();
    void enrolmentRefusals();
    void personListShowsTheFirstPersonAndLooksUpOthers();
    void changesKeepExpertsWhereTheyAre_data();
    void changesKeepExpertsWhereTheyAre();
    void deletionEmptiesTheListUntilTheNextOne();
    void hostileFormTextsStayInsideTheirMembers_data();
    void hostileFormTextsStayInsideTheirMembers();
    void operatorAtTheControls_data();
    void operatorAtTheControls();
    void logsHoldNoPhotoAndNoIdentityCard();

private:
    // The service's person list, as the bridge has taken it.
    void takePersonList(const QList<FacePerson> &persons);

    // Created in initTestCase and deleted in cleanupTestCase.
    FaceService *service = nullptr;
    // Filled by IdentityTest::startBridge in initTestCase and deleted in cleanupTestCase before
    // the service.
    QmlApi *api = nullptr;
};

// One bridge for all tests, as the program has one; each test starts with the service
// recognising.
void OperatorsBridgeTest::initTestCase()
{
    // Done before anything connects, so the test reaches only its own broker.
    REQUIRE_ISOLATED_NETWORK();
    SettingsTest::writeSettingsFile();
    service = new FaceService;
    // The fake service must be on the bus before the bridge starts, or the bridge's first state
    // and list requests would go unanswered.
    QVERIFY(service->isConnected());
    QVERIFY(IdentityTest::startBridge(api));
}

void OperatorsBridgeTest::init()
{
    // Undoes setSilent(true) from enrolmentRefusals, so the service answers commands again.
    service->setSilent(false);
    // The test waits until the bridge itself reports "identity", so no earlier test's enrolment
    // state leaks into the next one.
    QVERIFY(service->publishState(QStringLiteral("identity")));
    QTRY_COMPARE_WITH_TIMEOUT(api->getPersonAuthStatus(), QStringLiteral("identity"), 5000);
    // Cleared after the state change, so the commands a test waits for are its own.
    service->clear();
}

void OperatorsBridgeTest::cleanupTestCase()
{
    delete api;
    api = nullptr;
    delete service;
    service = nullptr;
}

void OperatorsBridgeTest::takePersonList(const QList<FacePerson> &persons)
{
    service->setPersons(persons);
    // The spy is created before the report request, so the list signal cannot come before the spy
    // exists. Exactly one emission is expected.
    QSignalSpy names(api, &QmlApi::towerPersonMsgListChanged);
    QVERIFY(api->personRegReport());
    QTRY_COMPARE_WITH_TIMEOUT(names.count(), 1, 5000);
}

void OperatorsBridgeTest::serviceStateGuardsTheCommands_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("sent");
    // The empty state stands for a status report that holds no AUTH entry.
    const QStringList states{"", "identity", "online", "register"};
    // Which commands each state lets through: report always, enrolment unless one runs, a new
    // photo only during one, cancel unless the service is merely recognising.
    const QMap<QString, QList<bool>> allowed{
        {"AuthReport", {true, true, true, true}},
        {"AuthRegReq", {true, true, true, false}},
        {"AuthRegFlush", {false, false, false, true}},
        {"AuthRegCancel", {true, false, true, true}},
    };
    // One row per command and state, 16 in all, named like AuthRegCancel in "identity". QMap gives
    // the commands in key order, and each bool is taken by the state's index in states.
    for (auto it = allowed.cbegin(); it != allowed.cend(); ++it)
        for (int i = 0; i < states.size(); ++i)
            QTest::addRow("%s in \"%s\"", qPrintable(it.key()), qPrintable(states.at(i)))
                << states.at(i) << it.key() << it.value().at(i);
}

void OperatorsBridgeTest::serviceStateGuardsTheCommands()
{
    QFETCH(QString, state);
    QFETCH(QString, command);
    QFETCH(bool, sent);
    // An empty state is fed as a status upload with an empty array, and the bridge must then
    // report an empty state.
    call(api, "getAuthStatus",
         state.isEmpty() ? QStringLiteral(R"({"status":[]})") : stateReport(state));
    QCOMPARE(api->getPersonAuthStatus(), state);
    // Cleared after the state change, so waitForCommands counts only the command this row sends.
    service->clear();
    // The signal the bridge sends its bus texts through, with the topic as the first argument and
    // the text as the second.
    QSignalSpy out(api, &QmlApi::mqttCalibraionSignal);
    bool result = false;
    if (command == QLatin1String("AuthReport"))
        result = api->personRegReport();
    else if (command == QLatin1String("AuthRegReq"))
        result = api->personRegReq();
    else if (command == QLatin1String("AuthRegFlush"))
        result = api->personRegFlush();
    else
        result = api->personRegCancel();
    // A refused command has to show both as a false result and as nothing sent.
    QCOMPARE(result, sent);
    QCOMPARE(out.count(), sent ? 1 : 0);
    if (!sent)
        return;
    // The command has to reach the service, and the text that was sent has to name it.
    QVERIFY(service->waitForCommands(command, 1));
    QCOMPARE(sentCommands(out).first().value(QLatin1String("command")).toString(), command);
    // The service's answer to the state changes is in before the next test begins.
    if (command == QLatin1String("AuthRegReq"))
        QTRY_COMPARE_WITH_TIMEOUT(api->getPersonAuthStatus(), QStringLiteral("register"), 5000);
    else if (command == QLatin1String("AuthRegCancel"))
        QTRY_COMPARE_WITH_TIMEOUT(api->getPersonAuthStatus(), QStringLiteral("identity"), 5000);
}

void OperatorsBridgeTest::enrolmentConfirmsThePhotoTakenSinceTheRequest()
{
    service->setPersons({});
    // The fake service paints the enrolment photo in this colour, so the pixel check below proves
    // that the image shown is the service's photo.
    service->setEnrolmentColour(QColor(0x90, 0x30, 0x30));
    QSignalSpy photos(api, &QmlApi::towerPersonIconChanged);
    QVERIFY(api->personRegReq());
    QTRY_COMPARE_WITH_TIMEOUT(photos.count(), 1, 5000);
    // Photos arrive at 180×235. The point (90, 100) lies inside that size.
    QCOMPARE(lastImage(photos).size(), QSize(180, 235));
    QCOMPARE(QColor(lastImage(photos).pixel(90, 100)), QColor(0x90, 0x30, 0x30));
    QTRY_COMPARE_WITH_TIMEOUT(api->getPersonAuthStatus(), QStringLiteral("register"), 5000);
    // Another try at the face: a new photo of the same person.
    QVERIFY(api->personRegFlush());
    // The flush must bring a second photo emission, not merely a repeated state change.
    QTRY_COMPARE_WITH_TIMEOUT(photos.count(), 2, 5000);

    // The row the screen passes is not the service's id: the id of the photo is.
    const QString enrolling = service->enrollingId();
    QVERIFY(!enrolling.isEmpty());
    // The fields are row, name, license, identity, telephone and permission. Row 0 is ignored and
    // the enrolling photo's id is sent instead, as the checks below show.
    QVERIFY(api->personRegCfm(QStringLiteral("0|张三|T3|110101199003071234|13800000009|1")));
    QVERIFY(service->waitForCommands(QStringLiteral("AuthRegCfm"), 1));
    const QJsonObject person =
        onlyRegistration(service->commandsNamed(QStringLiteral("AuthRegCfm")).first());
    QCOMPARE(person.value(QLatin1String("id")).toString(), enrolling);
    QCOMPARE(person.value(QLatin1String("name")).toString(), QStringLiteral("张三"));
    QCOMPARE(person.value(QLatin1String("license")).toString(), QStringLiteral("T3"));
    QCOMPARE(person.value(QLatin1String("identity")).toString(),
             QStringLiteral("110101199003071234"));
    QCOMPARE(person.value(QLatin1String("telephone")).toString(), QStringLiteral("13800000009"));
    QCOMPARE(person.value(QLatin1String("permission")), QJsonValue(1));
    // The photo member is present but null, so the confirmation does not send the photo back to
    // the service.
    QVERIFY(person.value(QLatin1String("photo")).isNull());

    // Enrolment ends with a cancel. The refreshed list then holds only the newly enrolled person,
    // because the service started with an empty list.
    QVERIFY(api->personRegCancel());
    QTRY_COMPARE_WITH_TIMEOUT(api->getPersonAuthStatus(), QStringLiteral("identity"), 5000);
    takePersonList(service->persons());
    QCOMPARE(QStringList(api->gettowerPersonMsgList().toList()), QStringList{"张三"});
}

void OperatorsBridgeTest::enrolmentRefusals_data()
{
    QTest::addColumn<bool>("photoTaken");
    QTest::addColumn<QString>("text");
    // Each row is refused for one reason: no photo after the request, level 3, five fields, seven
    // fields (one bar too many), or a text with no bar at all.
    QTest::newRow("no photo since the request") << false << "0|a|b|c|d|1";
    QTest::newRow("expert") << true << "0|a|b|c|d|3";
    QTest::newRow("five fields") << true << "0|a|b|c|1";
    QTest::newRow("a bar in the name") << true << "0|a|x|b|c|d|1";
    QTest::newRow("no bar") << true << "张三";
}

void OperatorsBridgeTest::enrolmentRefusals()
{
    QFETCH(bool, photoTaken);
    QFETCH(QString, text);
    // An earlier enrolment's photo, then a new request; the service takes no photo of its own.
    service->setSilent(true);
    // A photo from before the request. The bridge must not count it as the photo for this
    // enrolment.
    call(api, "getAuthListRegMsg",
         R"({"command":"AuthRegistrable","registrations":[{"id":"old-1","photo":""}]})");
    call(api, "getAuthStatus", stateReport(QStringLiteral("identity")));
    QVERIFY(api->personRegReq());
    // Only in these rows does a photo arrive after the request.
    if (photoTaken)
        call(api, "getAuthListRegMsg",
             R"({"command":"AuthRegistrable","registrations":[{"id":"new-1","photo":""}]})");
    QSignalSpy out(api, &QmlApi::mqttCalibraionSignal);
    QVERIFY(!api->personRegCfm(text));
    QCOMPARE(out.count(), 0);
}

void OperatorsBridgeTest::personListShowsTheFirstPersonAndLooksUpOthers()
{
    // Both spies are created before the list is taken, so the emissions for the first person are
    // recorded too.
    QSignalSpy fields(api, &QmlApi::towerPersonGetMsgChanged);
    QSignalSpy photos(api, &QmlApi::towerPersonIconChanged);
    takePersonList({administrator, driver});
    QCOMPARE(QStringList(api->gettowerPersonMsgList().toList()), (QStringList{"王管理", "李司机"}));
    // The first person's fields are shown without any lookup, in the order name, telephone,
    // license, identity, permission.
    QCOMPARE(lastList(fields),
             (QStringList{"王管理", "13800000001", "T2020001", "110101199003071234", "2"}));
    QCOMPARE(QColor(lastImage(photos).pixel(10, 10)), administrator.photo);

    QVERIFY(api->getPersonMsg(1));
    QCOMPARE(lastList(fields),
             (QStringList{"李司机", "13800000002", "T2020002", "110101199205085678", "1"}));
    QCOMPARE(QColor(lastImage(photos).pixel(10, 10)), driver.photo);
    // Only rows 0 and 1 exist in a two-person list. Row 2 and negative rows are refused.
    QVERIFY(!api->getPersonMsg(2));
    QVERIFY(!api->getPersonMsg(-1));

    // An empty list keeps the names shown, but no row is a person any more.
    QSignalSpy names(api, &QmlApi::towerPersonMsgListChanged);
    // An empty AuthReport does not re-emit the names, but it leaves no row that can be looked up.
    call(api, "getAuthListRegMsg", R"({"command":"AuthReport","registrations":[]})");
    QCOMPARE(names.count(), 0);
    QVERIFY(!api->getPersonMsg(0));
}

void OperatorsBridgeTest::changesKeepExpertsWhereTheyAre_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id");
    // An id means the change is sent for that service id. An empty id means it is refused: level 3
    // given to a non-expert, row 3 in a list of three, permission 4, or five fields.
    QTest::newRow("driver made administrator")
        << "1|李司机|T2020002|110101199205085678|13800000002|2"
        << "face-driver";
    QTest::newRow("expert stays expert") << "2|赵专家|T2020003|110101198807079012|13800000003|3"
                                         << "face-expert";
    QTest::newRow("expert made driver") << "2|赵专家|T2020003|110101198807079012|13800000003|1"
                                        << "face-expert";
    QTest::newRow("driver made expert") << "1|李司机|T2020002|110101199205085678|13800000002|3"
                                        << "";
    QTest::newRow("row past the list") << "3|李司机|T2020002|110101199205085678|13800000002|1"
                                       << "";
    QTest::newRow("permission 4") << "1|李司机|T2020002|110101199205085678|13800000002|4"
                                  << "";
    QTest::newRow("five fields") << "1|李司机|T2020002|13800000002|1"
                                 << "";
}

void OperatorsBridgeTest::changesKeepExpertsWhereTheyAre()
{
    QFETCH(QString, text);
    QFETCH(QString, id);
    // A list of three persons, so rows 0 to 2 are valid. Row 2 is the expert.
    takePersonList({administrator, driver, expert});
    QSignalSpy out(api, &QmlApi::mqttCalibraionSignal);
    // The result has to match whether the row is expected to be sent.
    QCOMPARE(api->personAuthMod(text), !id.isEmpty());
    QCOMPARE(out.count(), id.isEmpty() ? 0 : 1);
    if (id.isEmpty())
        return;
    QVERIFY(service->waitForCommands(QStringLiteral("AuthMod"), 1));
    const QJsonObject person =
        onlyRegistration(service->commandsNamed(QStringLiteral("AuthMod")).first());
    // The id comes from the bridge's list for that row, not from the form text, which holds no id.
    QCOMPARE(person.value(QLatin1String("id")).toString(), id);
    // The sixth field is the permission. For example, "…|13800000002|2" sends permission 2.
    QCOMPARE(person.value(QLatin1String("permission")).toInt(), text.section('|', 5).toInt());
}

void OperatorsBridgeTest::deletionEmptiesTheListUntilTheNextOne()
{
    takePersonList({administrator, driver});
    QSignalSpy out(api, &QmlApi::mqttCalibraionSignal);
    QVERIFY(!api->personAuthDel(2));
    QVERIFY(!api->personAuthDel(-1));
    QCOMPARE(out.count(), 0);
    QVERIFY(api->personAuthDel(1));
    QVERIFY(service->waitForCommands(QStringLiteral("AuthDel"), 1));
    QCOMPARE(onlyRegistration(service->commandsNamed(QStringLiteral("AuthDel")).first())
                 .value(QLatin1String("id"))
                 .toString(),
             QStringLiteral("face-driver"));
    QVERIFY(!api->getPersonMsg(0));
    QVERIFY(!api->personAuthDel(0));
    takePersonList(service->persons());
    QCOMPARE(QStringList(api->gettowerPersonMsgList().toList()), QStringList{"王管理"});
    QVERIFY(api->getPersonMsg(0));
}

void OperatorsBridgeTest::hostileFormTextsStayInsideTheirMembers_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    // Quotes, a backslash, a newline, %-placeholders, a text that would add a permission member if
    // pasted into JSON unescaped, and plain Chinese. Each is tried in the fields name, license,
    // identity and telephone, which gives 24 rows.
    const QStringList texts{
        "say \"hi\"", "back\\slash", "two\nlines", "%12 and %2", "\",\"permission\":3,\"a\":\"",
        "塔机司机"};
    for (int field = 1; field <= 4; ++field)
        for (const QString &text : texts)
            QTest::addRow("field %d: %s", field, qPrintable(text)) << field << text;
}

void OperatorsBridgeTest::hostileFormTextsStayInsideTheirMembers()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    // One listed person, so row 0 exists for the change. Then a photo, so the confirmation is
    // allowed in the identity state that init sets.
    call(api, "getAuthListRegMsg",
         R"({"command":"AuthReport","registrations":[{"id":"p0","name":"a","permission":1}]})");
    call(api, "getAuthListRegMsg",
         R"({"command":"AuthRegistrable","registrations":[{"id":"new-7","photo":""}]})");
    // A valid form. Only the field under test is replaced, by its index: 1 name, 2 license, 3
    // identity, 4 telephone.
    QStringList form{"0", "张三", "T1", "110101199003071234", "13800000000", "1"};
    form[field] = text;
    QSignalSpy out(api, &QmlApi::mqttCalibraionSignal);
    // The same text goes through both the enrolment and the change path. Each should send one
    // command.
    QVERIFY(api->personRegCfm(form.join('|')));
    QVERIFY(api->personAuthMod(form.join('|')));
    const QList<QJsonObject> commands = sentCommands(out);
    QCOMPARE(commands.size(), 2);
    const QStringList members{"name", "license", "identity", "telephone"};
    for (const QJsonObject &command : commands) {
        const QJsonObject person = onlyRegistration(command);
        // QJsonObject lists its keys sorted. Exactly these seven keys means no member was added by
        // the text.
        QCOMPARE(person.keys(), (QStringList{"id", "identity", "license", "name", "permission",
                                             "photo", "telephone"}));
        // The hostile text arrives unchanged in its own member, and the permission stays 1.
        QCOMPARE(person.value(members.at(field - 1)).toString(), text);
        QCOMPARE(person.value(QLatin1String("permission")), QJsonValue(1));
    }
    // The confirmation carries the photo's id. The change carries the id of listed row 0.
    QCOMPARE(onlyRegistration(commands.at(0)).value(QLatin1String("id")).toString(),
             QStringLiteral("new-7"));
    QCOMPARE(onlyRegistration(commands.at(1)).value(QLatin1String("id")).toString(),
             QStringLiteral("p0"));
}

void OperatorsBridgeTest::operatorAtTheControls_data()
{
    QTest::addColumn<QJsonArray>("registrations");
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("photo");
    // Each row gives the operators reported, the face level expected, the shown fields (name,
    // telephone, license, identity, level) and whether a photo should arrive.
    QTest::newRow("administrator")
        << QJsonArray{FaceService::personObject(administrator)} << 2
        << QStringList{"王管理", "13800000001", "T2020001", "110101199003071234", "2"} << true;
    QJsonObject nobody{{"id", "x"},
                       {"name", QJsonValue()},
                       {"telephone", QJsonValue()},
                       {"license", QJsonValue()},
                       {"identity", QJsonValue()},
                       {"permission", QJsonValue()}};
    // All-null members and an empty list both give level 0, placeholder fields and no photo.
    QTest::newRow("all null") << QJsonArray{nobody} << 0
                              << QStringList{"未注册", "****", "****", "****", "0"} << false;
    QTest::newRow("nobody") << QJsonArray{} << 0
                            << QStringList{"未注册", "****", "****", "****", "0"} << false;
    QJsonObject notEnrolled = FaceService::personObject(administrator);
    notEnrolled.insert("name", QStringLiteral("未注册"));
    // A person whose name is the placeholder gets level 0, while the other fields and the photo
    // are still shown.
    QTest::newRow("not enrolled") << QJsonArray{notEnrolled} << 0
                                  << QStringList{"未注册", "13800000001", "T2020001",
                                                 "110101199003071234", "0"}
                                  << true;
    QJsonObject outOfRange = FaceService::personObject(administrator);
    outOfRange.insert("permission", 258);
    // A permission outside the known levels is shown as 0 and gives level 0.
    QTest::newRow("258") << QJsonArray{outOfRange} << 0
                         << QStringList{"王管理", "13800000001", "T2020001", "110101199003071234",
                                        "0"}
                         << true;
    // With two operators the fields of both are shown one after the other, and the level is the
    // driver's 1.
    QTest::newRow("two persons")
        << QJsonArray{FaceService::personObject(expert), FaceService::personObject(driver)} << 1
        << QStringList{"赵专家", "13800000003", "T2020003", "110101198807079012", "3",
                       "李司机", "13800000002", "T2020002", "110101199205085678", "1"}
        << true;
}

void OperatorsBridgeTest::operatorAtTheControls()
{
    QFETCH(QJsonArray, registrations);
    QFETCH(int, level);
    QFETCH(QStringList, fields);
    QFETCH(bool, photo);
    // An expert was at the controls before.
    QSignalSpy shown(api, &QmlApi::towerCurrentPersonMsgChanged);
    QSignalSpy photos(api, &QmlApi::towerCurrentPersonIconChanged);
    // The expert goes first, so the level is 3 before each row. A row that expects 0 therefore has
    // to change it, not merely keep the start value.
    QVERIFY(service->publishOperator(expert));
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 5000);
    QCOMPARE(api->getCurrentPersonFacePermisson(), 3);
    // Cleared so that only photos from the second publication are counted.
    photos.clear();

    QVERIFY(service->publishOperators(registrations));
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, 5000);
    QCOMPARE(api->getCurrentPersonFacePermisson(), level);
    QCOMPARE(lastList(shown), fields);
    QCOMPARE(photos.count(), photo ? 1 : 0);
    if (photo)
        QCOMPARE(lastImage(photos).size(), QSize(180, 235));
    // A report that is no list changes nothing.
    call(api, "getCurrentAuthRegMsg", R"({"upload":"Authentication","registrations":"x"})");
    // The malformed report must leave the level and the shown fields as they were.
    QCOMPARE(api->getCurrentPersonFacePermisson(), level);
    QCOMPARE(shown.count(), 2);
}

void OperatorsBridgeTest::logsHoldNoPhotoAndNoIdentityCard()
{
    // Captures from here on, so every line logged during the flow below is checked.
    LogCapture log;
    // The flow touches every path that carries identity numbers or photos: the list, a lookup, a
    // change, enrolment with a photo, confirmation, and the operator at the controls.
    takePersonList({administrator, driver});
    QVERIFY(api->getPersonMsg(1));
    QVERIFY(
        api->personAuthMod(QStringLiteral("1|李司机|T2020002|110101199205085678|13800000002|2")));
    QVERIFY(api->personRegReq());
    QTRY_COMPARE_WITH_TIMEOUT(api->getPersonAuthStatus(), QStringLiteral("register"), 5000);
    // Waits for the enrolment photo, since a confirmation without a photo since the request is
    // refused.
    QTRY_VERIFY_WITH_TIMEOUT(!api->gettowerPersonIcon().isNull(), 5000);
    QVERIFY(api->personRegCfm(QStringLiteral("0|张三|T3|110101199911110000|13800000009|1")));
    QVERIFY(service->publishOperator(administrator));
    QTRY_COMPARE_WITH_TIMEOUT(api->getCurrentPersonFacePermisson(), 2, 5000);
    QVERIFY(service->waitForCommands(QStringLiteral("AuthRegCfm"), 1));

    // Texts of the service cut off or repeating a key are refused, and their refusal names the
    // topic and the length, not what they held. Two on each topic: the program logs ten
    // refusals a minute.
    const QList<TestSupport::RefusedFaceText> refused = TestSupport::refusedFaceTexts();
    QStringList expected;
    for (int i = 0; i < refused.size(); ++i) {
        // Odd indexes go to the operator topic and even ones to the reply topic.
        const QString topic =
            QLatin1String(i % 2 ? FaceService::operatorTopic : FaceService::replyTopic);
        QVERIFY(TestSupport::publishOnBus(topic, refused.at(i).text));
        // Only the start of the refusal line is known: topic and size. The rest of the line is not
        // matched.
        expected.append(QStringLiteral("bus text refused on \"%1\": %2 bytes, ")
                            .arg(topic)
                            .arg(refused.at(i).text.size()));
    }
    // One copy of the log per look: the bus thread may log between two calls of messages().
    const auto loggedLineStartingWith = [](const QString &start) {
        const QStringList lines = LogCapture::messages();
        return std::any_of(lines.cbegin(), lines.cend(),
                           [&start](const QString &line) { return line.startsWith(start); });
    };
    for (const QString &start : expected)
        QTRY_VERIFY2_WITH_TIMEOUT(loggedLineStartingWith(start), qPrintable(start), 5000);

    // Twenty-four characters taken from inside the driver's encoded photo text. A logged photo
    // would contain them.
    const QString photoPiece = FaceService::photoOf(driver.photo).mid(40, 24);
    for (const QString &line : LogCapture::messages()) {
        // The identity numbers of the fixtures, the enrolled person and one more. None of them may
        // appear in any line.
        for (const char *identity : {"110101199003071234", "110101199205085678",
                                     "110101199911110000", "110101199001019999"})
            QVERIFY2(!line.contains(QLatin1String(identity)), qPrintable(line.left(200)));
        // Also rejects any data-URL marker, in case a photo other than the sampled ones was
        // logged.
        QVERIFY2(!line.contains(QStringLiteral("base64,")), qPrintable(line.left(200)));
        QVERIFY2(!line.contains(photoPiece), qPrintable(line.left(200)));
        QVERIFY2(!line.contains(QLatin1String(TestSupport::refusedTextPhotoPiece)),
                 qPrintable(line.left(200)));
    }
}

CRANE_TEST_MAIN(OperatorsBridgeTest)

#include "tst_operatorsbridge.moc"
