// The rules behind registration, operators and passwords, without a broker: picker lists of
// the relay's choice trees, id lookup and type codes, the registration and operator command
// texts with hostile input, the operator reports' face levels, photo decoding limits and the
// installer code.
#include "../settings/settingstestsupport.h"
#include "operators.h"
#include "permissionlevels.h"
#include "picturetext.h"
#include "registration.h"

#include <testmain.h>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using SettingsTest::parsed;

namespace {

QJsonValue json(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    // For text that does not parse, fromJson gives a null document whose object() is empty, so
    // callers get an empty object instead of an error.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Every key path of an object, so that an injected member shows.
QStringList keyPaths(const QJsonObject &object, const QString &prefix = QString())
{
    // Paths look like "/reginfo/company/department"; each array element adds "[]" and is read as
    // an object, so an element that is not an object contributes nothing. For example,
    // {"a":{"b":1}} gives "/a" and "/a/b". Sorting the merged list lets two objects be compared
    // regardless of how their members were nested.
    QStringList paths;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString path = prefix + QLatin1Char('/') + it.key();
        paths.append(path);
        if (it.value().isObject())
            paths += keyPaths(it.value().toObject(), path);
        else if (it.value().isArray())
            for (const QJsonValue &element : it.value().toArray())
                paths += keyPaths(element.toObject(), path + QStringLiteral("[]"));
    }
    paths.sort();
    return paths;
}

QByteArray encoded(const QImage &picture, const char *format)
{
    // The image is written into memory through a QBuffer; if saving fails, the returned array is
    // empty.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// Texts that break JSON built by pasting strings: a quote, a backslash, a newline,
// QString::arg-style placeholders, a run that would close a string and inject a permission member,
// and non-ASCII characters. Every place in the registration and operator commands is tried with
// each of them.
const QStringList hostileTexts{
    QStringLiteral("say \"hi\""),
    QStringLiteral("back\\slash"),
    QStringLiteral("two\nlines"),
    QStringLiteral("%12 and %2"),
    QStringLiteral("\",\"permission\":3,\"a\":\""),
    QStringLiteral("塔机司机"),
};

} // namespace

class IdentityRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void typeCodeTable_data();
    void typeCodeTable();
    void pickerLists_data();
    void pickerLists();
    void typeListsKeepTheLastNames();
    void idLookup_data();
    void idLookup();
    void relayTimestamp_data();
    void relayTimestamp();
    void relayIdentityList();
    void reportEntriesReadUnknownForMissingLabels();
    void registrationCommandExactText();
    void registrationCommandKeepsHostileTextsInside_data();
    void registrationCommandKeepsHostileTextsInside();
    void registrationCommandRefusesWrongCounts();

    void personForm_data();
    void personForm();
    void operatorCommandsKeepHostileTextsInside_data();
    void operatorCommandsKeepHostileTextsInside();
    void plainCommandsExactText();
    void operatorReportFaceLevel_data();
    void operatorReportFaceLevel();
    void personListPermissions();
    void loggableFormHidesTheIdentityCard();

    void photoRoundTrip_data();
    void photoRoundTrip();
    void photoSidesOutsideTheLimitAreRefused_data();
    void photoSidesOutsideTheLimitAreRefused();
    void forgedHugeHeaderIsRefusedWithoutDecoding();

    void installerCodeChangesEveryHour_data();
    void installerCodeChangesEveryHour();
    void passwordLevels_data();
    void passwordLevels();
};

void IdentityRulesTest::typeCodeTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("control");
    // The rows sit on the edges of the mapped ranges: 15, 48 to 63, 128 and negative codes give no
    // names, while 16 and 47 bound one range and 64, 80, 97 and 127 fall in others. Every mapped
    // row expects the same control name.
    QTest::newRow("below 16") << 15 << QString() << QString();
    QTest::newRow("negative") << -97 << QString() << QString();
    QTest::newRow("16 gantry") << 16 << "门机"
                               << "通用";
    QTest::newRow("47 bridge") << 47 << "桥机"
                               << "通用";
    QTest::newRow("48 nothing") << 48 << QString() << QString();
    QTest::newRow("63 nothing") << 63 << QString() << QString();
    QTest::newRow("64 bridge-erecting") << 64 << "架桥机"
                                        << "通用";
    QTest::newRow("80 form traveller") << 80 << "挂篮"
                                       << "通用";
    QTest::newRow("97 tower") << 97 << "塔机"
                              << "通用";
    QTest::newRow("127 hoist") << 127 << "升降机"
                               << "通用";
    QTest::newRow("128 nothing") << 128 << QString() << QString();
}

void IdentityRulesTest::typeCodeTable()
{
    QFETCH(int, code);
    QFETCH(QString, type);
    QFETCH(QString, control);
    // typeNames returns nullopt for an unmapped code, and an empty expected type marks the rows
    // where nothing should come back.
    const std::optional<Registration::TypeNames> names = Registration::typeNames(code);
    QCOMPARE(bool(names), !type.isEmpty());
    if (names) {
        QCOMPARE(names->type, type);
        QCOMPARE(names->control, control);
    }
}

void IdentityRulesTest::pickerLists_data()
{
    QTest::addColumn<QString>("builder");
    QTest::addColumn<QString>("array");
    QTest::addColumn<QStringList>("list");
    // The expected lists follow input order, not label order. The id "-1" shows as its own fixed
    // text in place of its label, and an entry without an id repeats the label of the entry before
    // it.
    QTest::newRow("companies sorted, -1 as none")
        << "label"
        << R"([{"id":"B","label":"乙"},{"id":"-1","label":"其他"},{"id":"A","label":"甲"}])"
        << QStringList{"乙", "无", "甲"};
    QTest::newRow("entry lacking an id repeats the one before")
        << "label"
        << R"([{"id":"A","label":"a"},{"label":"b"}])" << QStringList{"a", "a"};
    QTest::newRow("not an array") << "label"
                                  << R"({"id":"A","label":"a"})" << QStringList{};
    // departmentList drops an entry with id "0", and an empty label repeats the previous label.
    // projectList repeats the previous text for id "0", or gives an empty text when that entry
    // comes first.
    QTest::newRow("departments leave out id 0")
        << "department"
        << R"([{"id":"0","label":"总部","project":[]},{"id":"D","label":"东区"}])"
        << QStringList{"东区"};
    QTest::newRow("empty-label department only")
        << "department"
        << R"([{"id":"0","label":"","project":[]}])" << QStringList{};
    QTest::newRow("empty label keeps the label before")
        << "department"
        << R"([{"id":"D1","label":"东区"},{"id":"D2","label":""}])" << QStringList{"东区", "东区"};
    QTest::newRow("projects, id 0 repeats the text before")
        << "project"
        << R"([{"id":"P1","label":"滨江"},{"id":"0","label":"x"}])" << QStringList{"滨江", "滨江"};
    QTest::newRow("first project id 0 gives an empty text")
        << "project"
        << R"([{"id":"0","label":"x"},{"id":"P2","label":"城北"}])" << QStringList{"", "城北"};
}

void IdentityRulesTest::pickerLists()
{
    QFETCH(QString, builder);
    QFETCH(QString, array);
    QFETCH(QStringList, list);
    const QJsonValue value = json(array.toUtf8().constData());
    QVector<QString> built;
    // Any builder name other than label or department goes to projectList.
    if (builder == QLatin1String("label"))
        built = Registration::labelList(value);
    else if (builder == QLatin1String("department"))
        built = Registration::departmentList(value);
    else
        built = Registration::projectList(value);
    QCOMPARE(QStringList(built.toList()), list);
}

void IdentityRulesTest::typeListsKeepTheLastNames()
{
    const QJsonValue types = json(R"([{"id":97,"label":"t"},{"id":8,"label":"u"},
                                      {"id":50,"label":"v"},{"id":"x","label":"w"},{"id":23,"label":"g"}])");
    // last is read and written by typeList. Unmapped codes (8, 50, the text "x") take the names of
    // the last mapped code seen, and afterwards last holds the names of the final mapped code,
    // here 23.
    Registration::TypeNames last;
    // 8, 50 and a text id take the names 97 gave; 23 is a gantry crane.
    QCOMPARE(QStringList(Registration::typeList(types, false, last).toList()),
             (QStringList{"塔机", "塔机", "塔机", "塔机", "门机"}));
    QCOMPARE(last.type, QStringLiteral("门机"));
    Registration::TypeNames fresh;
    // With the flag set, each entry gets the control name, even for unmapped codes.
    QCOMPARE(QStringList(Registration::typeList(types, true, fresh).toList()),
             (QStringList{"通用", "通用", "通用", "通用", "通用"}));
    // Before any mapped code the names are empty.
    Registration::TypeNames none;
    QCOMPARE(QStringList(
                 Registration::typeList(json(R"([{"id":3,"label":"t"}])"), false, none).toList()),
             QStringList{QString()});
}

void IdentityRulesTest::idLookup_data()
{
    // idOf returns the id of the first entry whose label matches, so CO1 wins over CO3. With no
    // match or no tree it returns "0". With the integer flag set, an id stored as text is not
    // taken and "0" comes back.
    QTest::addColumn<QString>("array");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<QString>("id");
    const QString companies =
        QStringLiteral(R"([{"id":"CO1","label":"建工"},{"id":"-1","label":"其他"},
                                                 {"id":"CO3","label":"建工"}])");
    QTest::newRow("first match") << companies << "建工" << false << "CO1";
    QTest::newRow("no match") << companies << "安装" << false << "0";
    QTest::newRow("no tree") << QString() << "建工" << false << "0";
    QTest::newRow("type id as number") << R"([{"id":97,"label":"塔式"}])"
                                       << "塔式" << true << "97";
    QTest::newRow("type id not a number") << R"([{"id":"97","label":"塔式"}])"
                                          << "塔式" << true << "0";
}

void IdentityRulesTest::idLookup()
{
    QFETCH(QString, array);
    QFETCH(QString, label);
    QFETCH(bool, integer);
    QFETCH(QString, id);
    // An empty array column stands for a missing tree and is passed as a null JSON value.
    const QJsonValue value = array.isEmpty() ? QJsonValue() : json(array.toUtf8().constData());
    QCOMPARE(Registration::idOf(value, label, integer), id);
}

void IdentityRulesTest::relayTimestamp_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("taken");
    using T = Registration::Timestamp;
    QTest::newRow("number") << R"({"timestamp":1700000000000})" << int(T::Accepted);
    QTest::newRow("text of digits") << R"({"timestamp":"1700000000000"})" << int(T::Accepted);
    QTest::newRow("text with a letter") << R"({"timestamp":"17000x"})" << int(T::Refused);
    QTest::newRow("negative text") << R"({"timestamp":"-5"})" << int(T::Refused);
    QTest::newRow("empty text") << R"({"timestamp":""})" << int(T::Refused);
    QTest::newRow("null") << R"({"timestamp":null})" << int(T::Refused);
    QTest::newRow("missing") << R"({"command":"ResRegDone"})" << int(T::Missing);
}

void IdentityRulesTest::relayTimestamp()
{
    QFETCH(QString, answer);
    QFETCH(int, taken);
    QCOMPARE(int(Registration::answerTimestamp(parsed(answer))), taken);
}

void IdentityRulesTest::relayIdentityList()
{
    const QJsonObject reginfo = parsed(QStringLiteral(
        R"({"type":{"id":97,"label":"塔式起重机"},"company":{"id":"CO1","label":"建工",
            "department":{"id":"D","project":{"id":"P","label":"滨江"}}},"owner":{"id":"O"},
            "generic":{"linkman":"张三","fieldnumber":"T1"}})"));
    // The result is always "name|value" pairs in a fixed order. A missing label (department,
    // owner) or generic member (telephone) leaves nothing after the bar, and the type entry takes
    // the type object's label.
    QCOMPARE(QStringList(Registration::answerIdentityList(reginfo).toList()),
             (QStringList{"type|塔式起重机", "company|建工", "department|", "project|滨江",
                          "owner|", "linkman|张三", "telephone|", "fieldnumber|T1"}));
}

void IdentityRulesTest::reportEntriesReadUnknownForMissingLabels()
{
    // A label that is absent inside an object that is present, or is not text, reads as the
    // unknown marker: department's label is a number, vendor is an empty object, telephone is null
    // and fieldnumber is missing from generic. An object absent altogether (project, owner) leaves
    // its entry empty. The type code still comes from type.id.
    const Registration::ReportEntries entries = Registration::reportEntries(parsed(QStringLiteral(
        R"({"company":{"label":"建工","department":{"label":5}},"vendor":{},
            "generic":{"linkman":"张三","telephone":null},"type":{"id":97}})")));
    QCOMPARE(entries.company, QStringLiteral("company|建工"));
    QCOMPARE(entries.department, QStringLiteral("department|未知"));
    QVERIFY(entries.project.isEmpty());
    QCOMPARE(entries.vendor, QStringLiteral("vendor|未知"));
    QVERIFY(entries.owner.isEmpty());
    QCOMPARE(entries.linkman, QStringLiteral("linkman|张三"));
    QCOMPARE(entries.telephone, QStringLiteral("telephone|未知"));
    QCOMPARE(entries.fieldnumber, QStringLiteral("fieldnumber|未知"));
    QVERIFY(entries.hasType);
    QCOMPARE(entries.typeCode, 97);
}

void IdentityRulesTest::registrationCommandExactText()
{
    // Fields run type, company, department, project, vendor, owner, linkman, telephone,
    // fieldnumber. The six ids follow the first six fields.
    const QStringList fields{"塔机", "建工", "一分", "滨江", "无", "", "张三", "13800000000", "T1"};
    const QStringList ids{"97", "CO1", "DE1", "PR1", "-1", "0"};
    // An exact comparison pins member order and spacing. The type id goes out bare as a number
    // while every other id is quoted, and this command's spacing differs from request() below.
    QCOMPARE(
        *Registration::registrationCommand(1700000000123, fields, ids),
        QStringLiteral(
            R"({"version": "0.1.0","timestamp":1700000000123,"command": "ReqDoReg","reginfo":{)"
            R"("type":{"id":97,"label":"塔机"},"company":{"id":"CO1","label":"建工","department":{)"
            R"("id":"DE1","label":"一分","project":{"id":"PR1","label":"滨江"}}},"vendor":{"id":"-1",)"
            R"("label":"无"},"owner":{"id":"0","label":""},"generic":{"linkman":"张三",)"
            R"("telephone":"13800000000","fieldnumber":"T1"}}})"));
    // The flag only switches the command between ReqReg and ReqRegForce.
    QCOMPARE(Registration::request(42, false),
             QStringLiteral(R"({"version":"0.1.0","timestamp":42,"command":"ReqReg"})"));
    QCOMPARE(Registration::request(42, true),
             QStringLiteral(R"({"version":"0.1.0","timestamp":42,"command":"ReqRegForce"})"));
    // echoCommand sends the given reginfo back unchanged, under a new timestamp and the ReqDoReg
    // command.
    const QJsonObject echo = parsed(Registration::echoCommand(7, json(R"({"owner":{"id":"O"}})")));
    QCOMPARE(echo.value(QLatin1String("timestamp")), QJsonValue(7));
    QCOMPARE(echo.value(QLatin1String("command")).toString(), QStringLiteral("ReqDoReg"));
    QCOMPARE(echo.value(QLatin1String("reginfo")), json(R"({"owner":{"id":"O"}})"));
}

void IdentityRulesTest::registrationCommandKeepsHostileTextsInside_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    // Every text place: the nine fields and the five text ids.
    for (int field = 0; field < 14; ++field)
        for (const QString &text : hostileTexts)
            QTest::addRow("place %d: %s", field, qPrintable(text)) << field << text;
}

void IdentityRulesTest::registrationCommandKeepsHostileTextsInside()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QStringList fields{"塔机", "建工", "一分", "滨江", "丘岭", "城投", "张三", "13800000000", "T1"};
    QStringList ids{"97", "CO1", "DE1", "PR1", "VE1", "OW1"};
    // Place 9 maps to ids[1], the company id, through field - 8.
    if (field < 9)
        fields[field] = text;
    else
        ids[field - 8] = text;
    // This baseline is the same command with the hostile text replaced by "x" everywhere. Equal
    // key paths show that the hostile text neither added nor removed a member.
    const QJsonObject plain = parsed(
        *Registration::registrationCommand(1, QStringList(fields).replaceInStrings(text, "x"),
                                           QStringList(ids).replaceInStrings(text, "x")));
    const std::optional<QString> command = Registration::registrationCommand(1, fields, ids);
    QVERIFY(command);
    const QJsonObject object = parsed(*command);
    QVERIFY(!object.isEmpty());
    QCOMPARE(keyPaths(object), keyPaths(plain));
    const QJsonObject reginfo = object.value(QLatin1String("reginfo")).toObject();
    const QJsonObject company = reginfo.value(QLatin1String("company")).toObject();
    const QJsonObject department = company.value(QLatin1String("department")).toObject();
    const QJsonObject project = department.value(QLatin1String("project")).toObject();
    const QJsonObject generic = reginfo.value(QLatin1String("generic")).toObject();
    // The read-back list is ordered like places 0 to 13, so sent.at(field) is exactly the place
    // that was replaced.
    const QStringList sent{
        reginfo.value(QLatin1String("type")).toObject().value(QLatin1String("label")).toString(),
        company.value(QLatin1String("label")).toString(),
        department.value(QLatin1String("label")).toString(),
        project.value(QLatin1String("label")).toString(),
        reginfo.value(QLatin1String("vendor")).toObject().value(QLatin1String("label")).toString(),
        reginfo.value(QLatin1String("owner")).toObject().value(QLatin1String("label")).toString(),
        generic.value(QLatin1String("linkman")).toString(),
        generic.value(QLatin1String("telephone")).toString(),
        generic.value(QLatin1String("fieldnumber")).toString(),
        company.value(QLatin1String("id")).toString(),
        department.value(QLatin1String("id")).toString(),
        project.value(QLatin1String("id")).toString(),
        reginfo.value(QLatin1String("vendor")).toObject().value(QLatin1String("id")).toString(),
        reginfo.value(QLatin1String("owner")).toObject().value(QLatin1String("id")).toString(),
    };
    QCOMPARE(sent.at(field), text);
    // Whatever text was placed elsewhere, the type id stays the JSON number 97.
    QCOMPARE(reginfo.value(QLatin1String("type")).toObject().value(QLatin1String("id")),
             QJsonValue(97));
}

void IdentityRulesTest::registrationCommandRefusesWrongCounts()
{
    const QStringList ids{"97", "CO1", "DE1", "PR1", "VE1", "OW1"};
    QStringList nine{"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    // Only exactly nine fields and six ids yield a command; eight or ten fields, or five ids, give
    // nullopt.
    QVERIFY(Registration::registrationCommand(1, nine, ids));
    QVERIFY(!Registration::registrationCommand(1, nine.mid(0, 8), ids));
    QVERIFY(!Registration::registrationCommand(1, nine + QStringList{"j"}, ids));
    QVERIFY(!Registration::registrationCommand(1, nine, ids.mid(0, 5)));
    // The type id goes in bare: only a whole number may.
    QStringList forged = ids;
    forged[0] = QStringLiteral("1,\"x\":2");
    QVERIFY(!Registration::registrationCommand(1, nine, forged));
}

void IdentityRulesTest::personForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("permission");
    // A form is six bar-separated parts: digits for the row, four texts, then a permission. Only 0
    // to 3 is accepted there: 4, a word, a negative or nothing refuse the whole form. A bar typed
    // inside a name makes seven parts, which is refused too.
    QTest::newRow("six fields") << "2|张三|T1|110101199003071234|13800000000|1" << true << 2 << 1;
    QTest::newRow("permission 3") << "0|a|b|c|d|3" << true << 0 << 3;
    QTest::newRow("permission 4") << "0|a|b|c|d|4" << false << 0 << 0;
    QTest::newRow("permission as word") << "0|a|b|c|d|x" << false << 0 << 0;
    QTest::newRow("permission negative") << "0|a|b|c|d|-1" << false << 0 << 0;
    QTest::newRow("permission empty") << "0|a|b|c|d|" << false << 0 << 0;
    QTest::newRow("row not digits") << "a|a|b|c|d|1" << false << 0 << 0;
    QTest::newRow("five fields") << "0|a|b|c|1" << false << 0 << 0;
    QTest::newRow("a bar typed in a name") << "0|a|b|x|c|d|1" << false << 0 << 0;
    QTest::newRow("no bar") << "abc" << false << 0 << 0;
}

void IdentityRulesTest::personForm()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(int, row);
    QFETCH(int, permission);
    const std::optional<Operators::PersonForm> form = Operators::personForm(text);
    QCOMPARE(bool(form), taken);
    if (form) {
        QCOMPARE(form->row, row);
        QCOMPARE(form->permission, permission);
    }
}

void IdentityRulesTest::operatorCommandsKeepHostileTextsInside_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    for (int field = 0; field < 5; ++field)
        for (const QString &text : hostileTexts)
            QTest::addRow("place %d: %s", field, qPrintable(text)) << field << text;
}

void IdentityRulesTest::operatorCommandsKeepHostileTextsInside()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    Operators::PersonForm person;
    // values[0] is the id passed on its own; entries 1 to 4 fill the person, and one of the five
    // is replaced per row.
    QStringList values{"face-1", "张三", "T1", "110101199003071234", "13800000000"};
    values[field] = text;
    person.name = values.at(1);
    person.license = values.at(2);
    person.identity = values.at(3);
    person.telephone = values.at(4);
    person.permission = 1;
    // Both command kinds are checked. Each must carry exactly one registration with the seven
    // listed keys, which keys() returns sorted, a numeric permission and a null photo.
    for (bool modification : {false, true}) {
        const QJsonObject object =
            parsed(Operators::confirmation(5, modification, values.at(0), person));
        QCOMPARE(object.value(QLatin1String("command")).toString(),
                 modification ? QStringLiteral("AuthMod") : QStringLiteral("AuthRegCfm"));
        const QJsonArray registrations = object.value(QLatin1String("registrations")).toArray();
        QCOMPARE(registrations.size(), 1);
        const QJsonObject sent = registrations.first().toObject();
        QCOMPARE(sent.keys(), (QStringList{"id", "identity", "license", "name", "permission",
                                           "photo", "telephone"}));
        const QStringList got{sent.value(QLatin1String("id")).toString(),
                              sent.value(QLatin1String("name")).toString(),
                              sent.value(QLatin1String("license")).toString(),
                              sent.value(QLatin1String("identity")).toString(),
                              sent.value(QLatin1String("telephone")).toString()};
        QCOMPARE(got, values);
        QCOMPARE(sent.value(QLatin1String("permission")), QJsonValue(1));
        QVERIFY(sent.value(QLatin1String("photo")).isNull());
    }
    // A deletion carries the id exactly as given, even when it is hostile text.
    const QJsonObject removal = parsed(Operators::deletion(5, text));
    QCOMPARE(removal.value(QLatin1String("registrations"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QLatin1String("id")),
             QJsonValue(text));
}

void IdentityRulesTest::plainCommandsExactText()
{
    // These commands put a space after each colon, and the exact texts pin the registration's
    // member order: id, name, license, identity, telephone, permission, photo.
    QCOMPARE(Operators::plainCommand(1700000000123, QStringLiteral("AuthRegReq")),
             QStringLiteral(
                 R"({"version": "0.1.0","timestamp": 1700000000123,"command": "AuthRegReq"})"));
    // Aggregate order is row, name, license, identity, telephone, permission, as the expected text
    // shows: a becomes the name and 2 the permission.
    Operators::PersonForm person{0, "a", "b", "c", "d", 2};
    QCOMPARE(
        Operators::confirmation(9, false, QStringLiteral("id7"), person),
        QStringLiteral(R"({"version": "0.1.0","timestamp": 9,"command": "AuthRegCfm",)"
                       R"("registrations": [{"id": "id7","name": "a","license": "b",)"
                       R"("identity": "c","telephone": "d","permission": 2,"photo": null}]})"));
    QCOMPARE(Operators::deletion(9, QStringLiteral("id7")),
             QStringLiteral(R"({"version": "0.1.0","timestamp": 9,"command": "AuthDel",)"
                            R"("registrations": [{"id": "id7"}]})"));
}

void IdentityRulesTest::operatorReportFaceLevel_data()
{
    QTest::addColumn<QString>("registrations");
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("fields");
    // Each person adds five fields: name, telephone, license, identity, permission. Null texts
    // show as the not-enrolled name and masks, while missing texts stay empty. An empty array
    // yields one placeholder person.
    QTest::newRow("administrator")
        << R"([{"id":"1","name":"王","telephone":"138","license":"T","identity":"110","permission":2}])"
        << 2 << QStringList{"王", "138", "T", "110", "2"};
    QTest::newRow("all null")
        << R"([{"id":"1","name":null,"telephone":null,"license":null,"identity":null,"permission":null}])"
        << 0 << QStringList{"未注册", "****", "****", "****", "0"};
    // The face level is 0 and the shown permission is "0" when the name is the not-enrolled
    // marker, or when the permission is 258, fractional, text or missing.
    QTest::newRow("not enrolled by name")
        << R"([{"name":"未注册","telephone":"","license":"","identity":"","permission":2}])" << 0
        << QStringList{"未注册", "", "", "", "0"};
    QTest::newRow("258 is out of range")
        << R"([{"name":"a","telephone":"","license":"","identity":"","permission":258}])" << 0
        << QStringList{"a", "", "", "", "0"};
    QTest::newRow("not whole") << R"([{"name":"a","permission":2.5}])" << 0
                               << QStringList{"a", "", "", "", "0"};
    QTest::newRow("text permission")
        << R"([{"name":"a","permission":"2"}])" << 0 << QStringList{"a", "", "", "", "0"};
    QTest::newRow("missing permission")
        << R"([{"name":"a"}])" << 0 << QStringList{"a", "", "", "", "0"};
    QTest::newRow("empty array") << "[]" << 0 << QStringList{"未注册", "****", "****", "****", "0"};
    // With several persons, each keeps its own permission in the fields, but the face level is the
    // lowest one: 3 and 1 give 1.
    QTest::newRow("two persons, the lowest counts")
        << R"([{"name":"a","permission":3},{"name":"b","permission":1}])" << 1
        << QStringList{"a", "", "", "", "3", "b", "", "", "", "1"};
}

void IdentityRulesTest::operatorReportFaceLevel()
{
    QFETCH(QString, registrations);
    QFETCH(int, level);
    QFETCH(QStringList, fields);
    const std::optional<Operators::OperatorReport> report =
        Operators::operatorReport(json(registrations.toUtf8().constData()));
    QVERIFY(report);
    QCOMPARE(report->faceLevel, level);
    QCOMPARE(QStringList(report->fields.toList()), fields);
    // A value that is not an array, whether text or null, yields no report at all.
    QVERIFY(!Operators::operatorReport(QJsonValue(QStringLiteral("x"))));
    QVERIFY(!Operators::operatorReport(QJsonValue()));
}

void IdentityRulesTest::personListPermissions()
{
    // All five entries are kept. Only the first permission, 2, survives; 258, -1, the text "3" and
    // a missing value all become 0. The photo text goes to headIconBase64, and a missing id gives
    // an empty one.
    const QList<PersonMsg> persons = Operators::personList(json(
        R"([{"id":"1","name":"a","permission":2,"photo":"p"},{"id":"2","name":"b","permission":258},
            {"id":"3","name":"c","permission":-1},{"name":"d","permission":"3"},{"id":4}])"));
    QCOMPARE(persons.size(), 5);
    QCOMPARE(persons.at(0).permission, quint8(2));
    QCOMPARE(persons.at(0).headIconBase64, QStringLiteral("p"));
    for (int i = 1; i < 5; ++i)
        QCOMPARE(persons.at(i).permission, quint8(0));
    QCOMPARE(persons.at(4).id, QString());
}

void IdentityRulesTest::loggableFormHidesTheIdentityCard()
{
    // Only the fourth bar-separated part is masked; the rest of the form is logged as typed.
    QCOMPARE(Operators::loggable(QStringLiteral("0|张三|T1|110101199003071234|138|1")),
             QStringLiteral("0|张三|T1|****|138|1"));
}

void IdentityRulesTest::photoRoundTrip_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("header");
    QTest::newRow("PNG data URL") << QByteArray("PNG") << "data:image/png;base64,";
    QTest::newRow("JPEG data URL") << QByteArray("JPEG") << "data:image/jpeg;base64,";
    QTest::newRow("bare PNG") << QByteArray("PNG") << QString();
}

void IdentityRulesTest::photoRoundTrip()
{
    QFETCH(QByteArray, format);
    QFETCH(QString, header);
    // A flat colour makes the check at one pixel meaningful, and the green tolerance of 8 allows
    // for JPEG being lossy.
    QImage picture(180, 235, QImage::Format_RGB32);
    picture.fill(QColor(0x3C, 0x8D, 0x5A));
    const QString text =
        header + QString::fromLatin1(encoded(picture, format.constData()).toBase64());
    // fromDataUrl takes a data URL with a PNG or JPEG header as well as bare base64.
    const QImage back = PictureText::fromDataUrl(text);
    QCOMPARE(back.size(), picture.size());
    QVERIFY(qAbs(QColor(back.pixel(90, 100)).green() - 0x8D) < 8);
    QCOMPARE(PictureText::fromDataUrl(PictureText::toDataUrl(picture)).size(), picture.size());
}

void IdentityRulesTest::photoSidesOutsideTheLimitAreRefused_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("taken");
    // Sides up to 4096 decode; 4097 in either direction gives a null image.
    QTest::newRow("1 x 1") << QSize(1, 1) << true;
    QTest::newRow("4096 wide") << QSize(4096, 1) << true;
    QTest::newRow("4097 wide") << QSize(4097, 1) << false;
    QTest::newRow("4097 high") << QSize(1, 4097) << false;
}

void IdentityRulesTest::photoSidesOutsideTheLimitAreRefused()
{
    QFETCH(QSize, size);
    QFETCH(bool, taken);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QImage back = PictureText::fromDataUrl(PictureText::toDataUrl(picture));
    QCOMPARE(!back.isNull(), taken);
}

void IdentityRulesTest::forgedHugeHeaderIsRefusedWithoutDecoding()
{
    // A small PNG whose header claims 60000 x 60000 pixels (about 14 GB decoded).
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::white);
    QByteArray png = encoded(small, "PNG");
    // The tag sits after the PNG signature and the chunk length, so a real match is never at 0.
    const int ihdr = png.indexOf("IHDR");
    QVERIFY(ihdr > 0);
    const char huge[] = {0, 0, char(0xEA), 0x60};
    // Per the PNG layout, the width is the 4 bytes right after the tag and the height the next 4,
    // both big-endian.
    png.replace(ihdr + 4, 4, huge, 4);
    png.replace(ihdr + 8, 4, huge, 4);
    // The forged bytes go in as bare base64; text that is not base64 and an empty text must also
    // give a null image.
    const QImage picture = PictureText::fromDataUrl(QString::fromLatin1(png.toBase64()));
    QVERIFY(picture.isNull());
    QVERIFY(
        PictureText::fromDataUrl(QStringLiteral("data:image/png;base64,not a picture")).isNull());
    QVERIFY(PictureText::fromDataUrl(QString()).isNull());
}

void IdentityRulesTest::installerCodeChangesEveryHour_data()
{
    QTest::addColumn<QDateTime>("start");
    // The starts are chosen so the 48 hourly steps cross midnight, a month's end and a year's end.
    QTest::newRow("a day") << QDateTime(QDate(2024, 5, 17), QTime(0, 30));
    QTest::newRow("over midnight") << QDateTime(QDate(2024, 5, 17), QTime(23, 59));
    QTest::newRow("over a month's end") << QDateTime(QDate(2024, 1, 31), QTime(22, 10));
    QTest::newRow("over a year's end") << QDateTime(QDate(2023, 12, 31), QTime(23, 0));
}

void IdentityRulesTest::installerCodeChangesEveryHour()
{
    QFETCH(QDateTime, start);
    QString previous = PermissionLevels::installerCode(start);
    // Each hour's code must differ from the previous hour's and be 2 to 5 digits with no leading
    // zero.
    for (int hour = 1; hour <= 48; ++hour) {
        const QDateTime later = start.addSecs(3600 * hour);
        const QString code = PermissionLevels::installerCode(later);
        QVERIFY2(code != previous, qPrintable(later.toString(Qt::ISODate)));
        QVERIFY(code.size() >= 2 && code.size() <= 5);
        QVERIFY(std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c.isDigit(); }));
        QVERIFY(!code.startsWith(QLatin1Char('0')));
        // Within the hour the code stays.
        QCOMPARE(
            PermissionLevels::installerCode(later.addSecs(59 * 60 - later.time().minute() * 60)),
            code);
        previous = code;
    }
}

void IdentityRulesTest::passwordLevels_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("admin");
    QTest::addColumn<int>("level");
    // A typed text equal to the administrator setting gives 2, and one equal to the installer code
    // gives 3. The administrator check comes first, so "525" as both gives 2. An empty text gives
    // 0 even against an empty setting, and so does "1".
    QTest::newRow("administrator") << "mipolr5836"
                                   << "mipolr5836" << 2;
    QTest::newRow("installer code") << "525"
                                    << "mipolr5836" << 3;
    QTest::newRow("administrator before the code") << "525"
                                                   << "525" << 2;
    QTest::newRow("wrong") << "mipolr583"
                           << "mipolr5836" << 0;
    QTest::newRow("empty text") << ""
                                << "mipolr5836" << 0;
    QTest::newRow("empty text, empty setting") << ""
                                               << "" << 0;
    QTest::newRow("hidden entry") << "1"
                                  << "mipolr5836" << 0;
}

void IdentityRulesTest::passwordLevels()
{
    QFETCH(QString, typed);
    QFETCH(QString, admin);
    QFETCH(int, level);
    // The installer code is passed in fixed, so the level does not depend on the clock.
    QCOMPARE(PermissionLevels::levelFor(typed, admin, QStringLiteral("525")), level);
}

CRANE_TEST_MAIN(IdentityRulesTest)

#include "tst_identityrules.moc"
