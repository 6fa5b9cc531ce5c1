// The registration members of the bridge against the test's own broker and a fake
// registration relay: the relay's choice trees as picker lists, id lookup, a save confirmed by
// the relay, the echo of a relay's identity, refused answers, hostile form texts, and the
// keeper's identity reports with the cache the device-information page asks for.
#include "identitytestsupport.h"
#include "logcapture.h"
#include "networkisolation.h"
#include "qmlapi.h"
#include "registration.h"
#include "registrationrelay.h"

#include <testmain.h>

#include <QJsonArray>
#include <QSignalSpy>

using CoreTest::call;
using CoreTest::compact;
using IdentityTest::lastList;
using SettingsTest::parsed;
using TestPeers::RegistrationRelay;

namespace {

// Copies members and inserts version and timestamp, replacing any keys of those names; callers
// pass other timestamp values to see which answers the bridge takes.
QJsonObject answerWith(const QJsonObject &members, const QJsonValue &timestamp = 1700000000000.0)
{
    QJsonObject answer = members;
    answer.insert(QStringLiteral("version"), QStringLiteral("0.1.0"));
    answer.insert(QStringLiteral("timestamp"), timestamp);
    return answer;
}

// The "reginfo" of tests/fixtures/collisiond/local-identity.json.
QJsonObject localIdentity()
{
    // toObject gives an empty object if the fixture has no object under "reginfo".
    return parsed(SettingsTest::fixture(QStringLiteral("collisiond/local-identity.json")))
        .value(QLatin1String("reginfo"))
        .toObject();
}

// The bridge's reminder text; identityReports expects it followed by "|0" when the report held
// something and "|1" when it was empty.
const QString reminder = QStringLiteral("设备信息未录入！\n请在设置页配置。");

} // namespace

// One relay and one bridge serve every test; init puts the relay back to its defaults and clears
// the bridge's finish status and answer window, but the bridge keeps the trees and cache of
// earlier tests.
class RegistrationBridgeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void idLookupBeforeAnyAnswer();
    void cacheRepublishesTheLastIdentity();
    void pickerListsOfTheRelaysTrees_data();
    void pickerListsOfTheRelaysTrees();
    void saveIsSentWithTheChosenIdsAndConfirmed();
    void saveLooksUpIdsUnderTheChosenCompany_data();
    void saveLooksUpIdsUnderTheChosenCompany();
    void registrationOfTheWrongFieldCountSendsNothing_data();
    void registrationOfTheWrongFieldCountSendsNothing();
    void relayAttachingItsIdentityToEveryAnswerGetsOneEcho();
    void answersNobodyAskedForAreNotEchoed();
    void answerAfterTheFormGaveUpIsNotEchoed();
    void confirmationAloneSetsOnlyTheStatus();
    void answerTimestamps_data();
    void answerTimestamps();
    void identityReports_data();
    void identityReports();
    void cleanupTestCase();

private:
    // Polls every 20 ms for at most 10 s until the company picker is non-empty, which shows the
    // relay's trees have reached the bridge.
    bool waitForLists();

    RegistrationRelay *relay = nullptr;
    QmlApi *api = nullptr;
};

// One bridge for all tests, as the program has one: each test starts from the relay's defaults.
void RegistrationBridgeTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    SettingsTest::writeSettingsFile();
    relay = new RegistrationRelay;
    QVERIFY(relay->isConnected());
    QVERIFY(IdentityTest::startBridge(api));
}

void RegistrationBridgeTest::init()
{
    relay->clear();
    relay->setIdentity(QJsonObject());
    relay->setAttachIdentity(false);
    relay->setConfirms(true);
    relay->setAnswersRequests(true);
    relay->setRegistrable(RegistrationRelay::fixture(QStringLiteral("registrable.json")));
    // Clears a finish status left by an earlier confirmation, so tests that expect it to turn true
    // can see it change.
    api->setRegStatus(false);
    // answerAfterTheFormGaveUpIsNotEchoed shortens the window to 300 ms; this puts the normal
    // value back for the rest of the tests.
    api->setRegistrationAnswerWindow(Registration::answerWindow);
}

void RegistrationBridgeTest::cleanupTestCase()
{
    delete api;
    api = nullptr;
    delete relay;
    relay = nullptr;
}

bool RegistrationBridgeTest::waitForLists()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        if (!api->getRegMsg(QStringLiteral("company"), QString()).isEmpty())
            return true;
        QTest::qWait(20);
    }
    return false;
}

void RegistrationBridgeTest::idLookupBeforeAnyAnswer()
{
    // Runs first, before any answer: the none label for vendor maps to "-1", a company missing
    // from the trees gives "0", a kind the bridge doesn't know gives "-1", and every picker list
    // is empty.
    QCOMPARE(api->regCheckId(QStringLiteral("vendor"), QStringLiteral("无")), QStringLiteral("-1"));
    QCOMPARE(api->regCheckId(QStringLiteral("company"), QStringLiteral("建工集团")),
             QStringLiteral("0"));
    QCOMPARE(api->regCheckId(QStringLiteral("colour"), QStringLiteral("红")), QStringLiteral("-1"));
    QVERIFY(api->getRegMsg(QStringLiteral("company"), QString()).isEmpty());
    QVERIFY(api->getRegMsg(QStringLiteral("project"), QStringLiteral("x")).isEmpty());
}

void RegistrationBridgeTest::pickerListsOfTheRelaysTrees_data()
{
    QTest::addColumn<QString>("department"); // the company whose departments are chosen first
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("list");
    // Rows: a department whose id is 0 is left out of the list, the projects of a department with
    // an empty label are offered under any department name once its company is picked, and
    // duplicate labels are kept.
    QTest::newRow("companies, -1 as none") << ""
                                           << "company"
                                           << "" << QStringList{"安装公司", "建工集团", "无"};
    QTest::newRow("departments of a company")
        << ""
        << "department"
        << "建工集团" << QStringList{"第一分公司", "第二分公司"};
    QTest::newRow("department with id 0 left out") << ""
                                                   << "department"
                                                   << "安装公司" << QStringList{};
    QTest::newRow("unknown company") << ""
                                     << "department"
                                     << "无此公司" << QStringList{};
    QTest::newRow("projects of a department")
        << "建工集团"
        << "project"
        << "第一分公司" << QStringList{"城北项目部", "滨江项目部"};
    QTest::newRow("empty-label department serves any parent")
        << "安装公司"
        << "project"
        << "请选择" << QStringList{"总部项目部", "港口项目部"};
    QTest::newRow("types") << ""
                           << "type"
                           << "" << QStringList{"升降机", "塔机", "门机"};
    QTest::newRow("control systems") << ""
                                     << "type_contrl"
                                     << "" << QStringList{"通用", "通用", "通用"};
    QTest::newRow("vendors") << ""
                             << "vendor"
                             << "" << QStringList{"丘岭重机", "川岳机械", "无"};
    QTest::newRow("owners") << ""
                            << "owner"
                            << "" << QStringList{"城投公司", "无"};
    QTest::newRow("other kind") << ""
                                << "colour"
                                << "" << QStringList{};
}

void RegistrationBridgeTest::pickerListsOfTheRelaysTrees()
{
    QFETCH(QString, department);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QStringList, list);
    // Every row asks again and waits first for the relay to see ReqReg and then for the trees to
    // fill the company list.
    api->regDeviceRequest();
    QVERIFY(relay->waitForCommands(QStringLiteral("ReqReg"), 1));
    QVERIFY(waitForLists());
    // Opening the department picker for a company first sets which company the project lookup in
    // the row works under.
    if (!department.isEmpty())
        api->getRegMsg(QStringLiteral("department"), department);
    QCOMPARE(QStringList(api->getRegMsg(kind, parent).toList()), list);
}

void RegistrationBridgeTest::saveIsSentWithTheChosenIdsAndConfirmed()
{
    // The forced request goes out as ReqRegForce instead of ReqReg.
    api->regFroceDeviceRequest();
    QVERIFY(relay->waitForCommands(QStringLiteral("ReqRegForce"), 1));
    QVERIFY(waitForLists());
    // The form opens the department and project pickers before it saves.
    api->getRegMsg(QStringLiteral("department"), QStringLiteral("建工集团"));
    api->getRegMsg(QStringLiteral("project"), QStringLiteral("第一分公司"));
    // Not finished until the relay confirms the save.
    QVERIFY(!api->getRegFunishStatus());
    // Nine bar-separated fields in the order type, company, department, project, vendor, owner,
    // contact, telephone and field number, as the expected reginfo below shows.
    api->regDevice(
        QStringLiteral("塔机|建工集团|第一分公司|滨江项目部|无|城投公司|张三|13800000000|T1"));
    QVERIFY(relay->waitForCommands(QStringLiteral("ReqDoReg"), 1));
    const QJsonObject reginfo = relay->commandsNamed(QStringLiteral("ReqDoReg"))
                                    .first()
                                    .value(QLatin1String("reginfo"))
                                    .toObject();
    // Each label is sent together with the id looked up in the relay's trees; the none label for
    // vendor gets the id "-1".
    QCOMPARE(reginfo,
             parsed(QStringLiteral(
                 R"({"type":{"id":97,"label":"塔机"},"company":{"id":"CO1","label":"建工集团",
                              "department":{"id":"DE1","label":"第一分公司","project":{"id":"PR1",
                              "label":"滨江项目部"}}},"vendor":{"id":"-1","label":"无"},
                              "owner":{"id":"OW1","label":"城投公司"},"generic":{"linkman":"张三",
                              "telephone":"13800000000","fieldnumber":"T1"}})")));
    // The relay confirms saves by default (setConfirms in init), so the finish status becomes
    // true.
    QTRY_VERIFY_WITH_TIMEOUT(api->getRegFunishStatus(), 10000);
    // Clearing the status by hand must take effect at once.
    api->setRegStatus(false);
    QVERIFY(!api->getRegFunishStatus());
}

// A change of registration keeps the department and project shown without opening their
// pickers, which may last have been opened for another company.
void RegistrationBridgeTest::saveLooksUpIdsUnderTheChosenCompany_data()
{
    QTest::addColumn<QString>("pickedCompany");
    QTest::addColumn<QString>("pickedDepartment");
    QTest::addColumn<QString>("chosen"); // company|department|project
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("pickers last opened for another company")
        << "安装公司"
        << ""
        << "建工集团|第一分公司|滨江项目部" << QStringList{"CO1", "DE1", "PR1"};
    QTest::newRow("another department of the company")
        << "建工集团"
        << "第一分公司"
        << "建工集团|第二分公司|机场项目部" << QStringList{"CO1", "DE2", "PR3"};
    QTest::newRow("no department: projects of the one without a label")
        << "建工集团"
        << "第一分公司"
        << "安装公司||港口项目部" << QStringList{"CO2", "0", "PR8"};
    QTest::newRow("company not offered: no ids of another")
        << "建工集团"
        << "第一分公司"
        << "新公司|第一分公司|滨江项目部" << QStringList{"0", "0", "0"};
}

void RegistrationBridgeTest::saveLooksUpIdsUnderTheChosenCompany()
{
    QFETCH(QString, pickedCompany);
    QFETCH(QString, pickedDepartment);
    QFETCH(QString, chosen);
    QFETCH(QStringList, ids);
    api->regFroceDeviceRequest();
    QVERIFY(relay->waitForCommands(QStringLiteral("ReqRegForce"), 1));
    QVERIFY(waitForLists());
    // The pickers are opened for the picked company and department, which may differ from the ones
    // in the saved text; the ids must still come from the chosen company.
    api->getRegMsg(QStringLiteral("department"), pickedCompany);
    if (!pickedDepartment.isEmpty())
        api->getRegMsg(QStringLiteral("project"), pickedDepartment);
    // chosen supplies the three middle fields, so the text always has nine fields.
    api->regDevice(QStringLiteral("塔机|%1|无|城投公司|张三|13800000000|T17").arg(chosen));
    QVERIFY(relay->waitForCommands(QStringLiteral("ReqDoReg"), 1));
    const QJsonObject company = relay->commandsNamed(QStringLiteral("ReqDoReg"))
                                    .first()
                                    .value(QLatin1String("reginfo"))
                                    .toObject()
                                    .value(QLatin1String("company"))
                                    .toObject();
    const QJsonObject department = company.value(QLatin1String("department")).toObject();
    const QJsonObject project = department.value(QLatin1String("project")).toObject();
    const QStringList labels = chosen.split(QLatin1Char('|'));
    QCOMPARE((QStringList{company.value(QLatin1String("label")).toString(),
                          department.value(QLatin1String("label")).toString(),
                          project.value(QLatin1String("label")).toString()}),
             labels);
    // The labels are sent as typed; a company the trees do not offer gets "0" for all three ids
    // rather than the ids of a picked company.
    QCOMPARE((QStringList{company.value(QLatin1String("id")).toString(),
                          department.value(QLatin1String("id")).toString(),
                          project.value(QLatin1String("id")).toString()}),
             ids);
}

void RegistrationBridgeTest::registrationOfTheWrongFieldCountSendsNothing_data()
{
    QTest::addColumn<QString>("text");
    // Rows with eight fields, ten fields because a bar was typed inside the contact, and no text
    // at all.
    QTest::newRow("eight fields") << "塔机|建工集团|||||张三|13800000000";
    QTest::newRow("a bar typed in the contact") << "塔机|建工集团|||||张|三|13800000000|T1";
    QTest::newRow("empty") << "";
}

void RegistrationBridgeTest::registrationOfTheWrongFieldCountSendsNothing()
{
    QFETCH(QString, text);
    // mqttCalibraionSignal is the bridge's way of sending to the relay, so no emission means
    // nothing was sent.
    QSignalSpy sent(api, &QmlApi::mqttCalibraionSignal);
    api->regDevice(text);
    QCOMPARE(sent.count(), 0);
}

void RegistrationBridgeTest::relayAttachingItsIdentityToEveryAnswerGetsOneEcho()
{
    // The relay now puts its own identity into every answer, the confirmation included.
    relay->setIdentity(localIdentity());
    relay->setAttachIdentity(true);
    QSignalSpy shown(api, &QmlApi::regReginfoChanged);
    api->regDeviceRequest();
    // The echo carries the relay's identity unchanged; the relay confirms it, with its identity
    // attached again, and that confirmation is not echoed.
    QVERIFY(relay->waitForCommands(QStringLiteral("ReqDoReg"), 1));
    QCOMPARE(relay->commandsNamed(QStringLiteral("ReqDoReg"))
                 .first()
                 .value(QLatin1String("reginfo"))
                 .toObject(),
             localIdentity());
    QTRY_VERIFY_WITH_TIMEOUT(api->getRegFunishStatus(), 10000);
    // Both the answer and the confirmation carry the identity and are each shown once, but only
    // the first leads to a save.
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, 5000);
    // Gives a second save, if one were sent, time to reach the relay before the count.
    QTest::qWait(500);
    QCOMPARE(relay->commandsNamed(QStringLiteral("ReqDoReg")).size(), 1);
    // Fields the relay's identity lacks are shown as empty texts after their key.
    QCOMPARE(lastList(shown),
             (QStringList{"type|塔式起重机", "company|建工集团", "department|", "project|",
                          "vendor|", "owner|", "linkman|张三", "telephone|", "fieldnumber|T1"}));
}

void RegistrationBridgeTest::answersNobodyAskedForAreNotEchoed()
{
    QSignalSpy sent(api, &QmlApi::mqttCalibraionSignal);
    // Counts only the sends whose first argument is "Reg", the registration requests.
    auto registrationRequests = [&sent] {
        int count = 0;
        for (const QList<QVariant> &arguments : sent)
            count += arguments.at(0).toString() == QLatin1String("Reg") ? 1 : 0;
        return count;
    };
    QSignalSpy shown(api, &QmlApi::regReginfoChanged);
    QJsonObject members{{QStringLiteral("command"), QStringLiteral("ResReg")},
                        {QStringLiteral("reginfo"), localIdentity()}};
    // An answer with no request before it is shown but not answered with a save.
    QVERIFY(relay->publishAnswer(answerWith(members)));
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 5000);
    // Nor is a late answer to a request another answer has already met.
    relay->setRegistrable(
        {{QStringLiteral("owner"),
          QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("O5")},
                                 {QStringLiteral("label"), QStringLiteral("晚到业主")}}}}});
    api->regDeviceRequest();
    QTRY_COMPARE_WITH_TIMEOUT(
        QStringList(api->getRegMsg(QStringLiteral("owner"), QString()).toList()),
        QStringList{"晚到业主"}, 5000);
    // This answer arrives after the request was already met, so it is shown but brings no save
    // either.
    QVERIFY(relay->publishAnswer(answerWith(members)));
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, 5000);
    // The only registration request sent is the one regDeviceRequest made, and no ReqDoReg ever
    // reached the relay.
    QCOMPARE(registrationRequests(), 1);
    QCOMPARE(relay->commandsNamed(QStringLiteral("ReqDoReg")).size(), 0);
}

// A request the relay never answers stops waiting when the form stops polling: an answer
// that comes later is taken but not echoed.
void RegistrationBridgeTest::answerAfterTheFormGaveUpIsNotEchoed()
{
    relay->setAnswersRequests(false);
    // A 300 ms window makes the unanswered request expire well inside the 5 s wait on the log
    // line.
    api->setRegistrationAnswerWindow(300);
    QSignalSpy sent(api, &QmlApi::mqttCalibraionSignal);
    QSignalSpy shown(api, &QmlApi::regReginfoChanged);
    LogCapture log;
    api->regDeviceRequest();
    QVERIFY(relay->waitForCommands(QStringLiteral("ReqReg"), 1));
    QTRY_VERIFY_WITH_TIMEOUT(
        LogCapture::contains(QStringLiteral("registration requests left unanswered: 1")), 5000);

    QJsonObject members{{QStringLiteral("command"), QStringLiteral("ResReg")},
                        {QStringLiteral("reginfo"), localIdentity()}};
    QVERIFY(relay->publishAnswer(answerWith(members)));
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 5000);
    // The single send is the original ReqReg; the late answer added nothing.
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toString(), QStringLiteral("Reg"));
    QVERIFY(sent.at(0).at(1).toString().contains(QLatin1String("\"ReqReg\"")));
}

void RegistrationBridgeTest::confirmationAloneSetsOnlyTheStatus()
{
    QSignalSpy shown(api, &QmlApi::regReginfoChanged);
    QSignalSpy sent(api, &QmlApi::mqttCalibraionSignal);
    // Snapshot of whatever company list earlier tests left in the shared bridge.
    const QVector<QString> companies = api->getRegMsg(QStringLiteral("company"), QString());
    // call hands the JSON text to the bridge's getRegHead; a bare ResRegDone sets the finish
    // status, shows nothing, sends nothing and keeps the trees.
    call(api, "getRegHead", R"({"timestamp":1700000000000,"command":"ResRegDone"})");
    QVERIFY(api->getRegFunishStatus());
    QCOMPARE(shown.count(), 0);
    QCOMPARE(sent.count(), 0);
    QCOMPARE(api->getRegMsg(QStringLiteral("company"), QString()), companies);
}

void RegistrationBridgeTest::answerTimestamps_data()
{
    QTest::addColumn<QJsonValue>("timestamp");
    QTest::addColumn<bool>("taken");
    QTest::newRow("number") << QJsonValue(1700000000000.0) << true;
    QTest::newRow("text of digits") << QJsonValue(QStringLiteral("1700000000000")) << true;
    QTest::newRow("other text") << QJsonValue(QStringLiteral("yesterday")) << false;
    QTest::newRow("no timestamp") << QJsonValue(QJsonValue::Undefined) << false;
}

void RegistrationBridgeTest::answerTimestamps()
{
    QFETCH(QJsonValue, timestamp);
    QFETCH(bool, taken);
    const QJsonObject trees = RegistrationRelay::fixture(QStringLiteral("registrable.json"));
    // Trees of an earlier answer, then the answer under test with other trees.
    call(api, "getRegHead", compact(answerWith({{QStringLiteral("registrable"), trees}})));
    QCOMPARE(api->getRegMsg(QStringLiteral("owner"), QString()).size(), 2);
    QJsonObject answer{{QStringLiteral("command"), QStringLiteral("ResRegDone")},
                       {QStringLiteral("registrable"),
                        QJsonObject{{QStringLiteral("owner"),
                                     QJsonArray{QJsonObject{
                                         {QStringLiteral("id"), QStringLiteral("O9")},
                                         {QStringLiteral("label"), QStringLiteral("新业主")}}}}}}};
    // The "no timestamp" row leaves the key out entirely instead of storing a null.
    if (!timestamp.isUndefined())
        answer.insert(QStringLiteral("timestamp"), timestamp);
    call(api, "getRegHead", compact(answer));
    // An accepted answer both sets the finish status and replaces the trees with its own single
    // owner.
    QCOMPARE(api->getRegFunishStatus(), taken);
    if (taken) {
        QCOMPARE(QStringList(api->getRegMsg(QStringLiteral("owner"), QString()).toList()),
                 QStringList{"新业主"});
        return;
    }
    // A timestamp that is neither a number nor a text of digits is refused; a missing one is
    // ignored.
    const bool refused = !timestamp.isUndefined();
    // A refused answer empties every list until an answer brings trees again; an answer
    // without a timestamp changes nothing.
    QCOMPARE(api->getRegMsg(QStringLiteral("owner"), QString()).isEmpty(), refused);
    QCOMPARE(api->getRegMsg(QStringLiteral("type"), QString()).isEmpty(), refused);
    // Loading the fixture trees again must fill the lists, both after a refusal and after an
    // ignored answer.
    call(api, "getRegHead", compact(answerWith({{QStringLiteral("registrable"), trees}})));
    QCOMPARE(api->getRegMsg(QStringLiteral("owner"), QString()).size(), 2);
}

void RegistrationBridgeTest::identityReports_data()
{
    QTest::addColumn<QString>("reginfo");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("remind");
    // Rows: a full report, one with only the generic fields, one with only a type id, and an empty
    // report; missing fields get a placeholder label only in the full report.
    QTest::newRow("recorded report")
        << compact(localIdentity())
        << QStringList{"company|建工集团", "department|未知", "project|未知",   "vendor|未知",
                       "owner|未知",       "linkman|张三",    "telephone|未知", "fieldnumber|T1",
                       "type|门机",        "contrl|通用"}
        << "|0";
    QTest::newRow("generic only")
        << R"({"generic":{"linkman":"李四","telephone":"13900000000","fieldnumber":"F7"}})"
        << QStringList{"linkman|李四", "telephone|13900000000", "fieldnumber|F7"} << "|0";
    QTest::newRow("tower crane type")
        << R"({"type":{"id":97,"label":"x"}})" << QStringList{"type|塔机", "contrl|通用"} << "|0";
    QTest::newRow("nothing") << "{}" << QStringList{} << "|1";
}

void RegistrationBridgeTest::identityReports()
{
    QFETCH(QString, reginfo);
    QFETCH(QStringList, list);
    QFETCH(QString, remind);
    // Type code 7 changes nothing: the names the last mapped code gave stay.
    api->AnalyseType(23);
    QSignalSpy shown(api, &QmlApi::regReginfoChanged);
    QSignalSpy reminded(api, &QmlApi::towerOtherRemindChanged);
    const QString report =
        QStringLiteral(R"({"version":"0.1.0","timestamp":1,"upload":"reginfo","reginfo":%1})")
            .arg(reginfo);
    // Published on the bus under the keeper's topic, in the keeper's report format with upload set
    // to reginfo.
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/IdentityInfo"), report.toUtf8()));
    // Every report, even an empty one, emits exactly one reminder.
    QTRY_COMPARE_WITH_TIMEOUT(reminded.count(), 1, 5000);
    QCOMPARE(reminded.first().at(0).toString(), reminder + remind);
    // An empty report sends no list at all; the others send exactly one.
    QCOMPARE(shown.count(), list.isEmpty() ? 0 : 1);
    QCOMPARE(lastList(shown), list);
}

void RegistrationBridgeTest::cacheRepublishesTheLastIdentity()
{
    QSignalSpy shown(api, &QmlApi::regReginfoChanged);
    // Nothing cached before a report.
    api->getRegInfoCash();
    QCOMPARE(shown.count(), 0);
    // A report of nothing still counts as a report: ten empty texts.
    call(api, "getTowerRegisterInfo", R"({"upload":"reginfo","reginfo":{}})");
    api->getRegInfoCash();
    // QVector<QString>(10) holds ten empty texts, the list an empty report leaves cached.
    QCOMPARE(lastList(shown), QVector<QString>(10).toList());
    call(api, "getTowerRegisterInfo",
         R"({"upload":"reginfo","reginfo":{"company":{"label":"建工集团"},"type":{"id":97},
             "generic":{"linkman":"张三","telephone":"138","fieldnumber":"T1"}}})");
    // A later report without the company keeps the company cached.
    call(api, "getTowerRegisterInfo",
         R"({"upload":"reginfo","reginfo":{"owner":{"label":"城投公司"}}})");
    api->getRegInfoCash();
    // The cache merges reports: the company and type of the earlier report stay, the owner of the
    // later one is added, and the unused places at the end stay empty so the list keeps ten
    // entries.
    QCOMPARE(lastList(shown),
             (QStringList{"company|建工集团", "contrl|通用", "type|塔机", "fieldnumber|T1",
                          "linkman|张三", "owner|城投公司", "telephone|138", "", "", ""}));
}

CRANE_TEST_MAIN(RegistrationBridgeTest)

#include "tst_registrationbridge.moc"
