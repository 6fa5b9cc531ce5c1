// The settings commands as the outside keepers must get them: the template filler, one exact
// text per command (spacing included), the values as they land in the JSON, and texts that
// try to break out of their strings.
#include "jsontemplate.h"
#include "settingscommands.h"
#include "settingstestsupport.h"

#include <testmain.h>

#include <QJsonArray>

#include <functional>

using JsonTemplate::Value;
using SettingsTest::parsed;

using Build = std::function<QString(const QString &)>;
using Read = std::function<QString(const QJsonObject &)>;
// Registers the builder and reader function types with the meta-type system so that
// QTest::addColumn and QFETCH can carry them in a QVariant. Without it,
// textPlacesStayInsideTheirStrings_data would not compile.
Q_DECLARE_METATYPE(Build)
Q_DECLARE_METATYPE(Read)

namespace {

// This is the timestamp passed to every builder. The expected texts show it copied unchanged after
// "timestamp".
constexpr qint64 stamp = 1700000000000;

// Every key path of a JSON value ("workset/0/type"), to see that a filled text added nothing.
QStringList paths(const QJsonValue &value, const QString &prefix = QString())
{
    QStringList result;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            result += QStringList{prefix + it.key()} + paths(it.value(), prefix + it.key() + '/');
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i)
            result += paths(array.at(i), prefix + QString::number(i) + '/');
    }
    return result;
}

// Walks a slash-separated path from the root. A step that reads as an integer indexes an array,
// and any other step looks up an object key. For example, "workset/0/type" takes key workset, then
// element 0, then key type. A missing key, an index out of range or a step into the wrong kind of
// value gives an undefined value, so a wrong path never matches a real expected value. A key made
// only of digits would be read as an index.
QJsonValue at(const QJsonObject &root, const QString &path)
{
    QJsonValue value = root;
    for (const QString &step : path.split('/')) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        value = isIndex ? value.toArray().at(index) : value.toObject().value(step);
    }
    return value;
}

} // namespace

// Each test slot with a _data partner runs once per row that the partner adds.
class SettingsCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void fillReadsEveryDigitOfAPlace_data();
    void fillReadsEveryDigitOfAPlace();
    void numberPlacesTakeOnlyFiniteNumbers_data();
    void numberPlacesTakeOnlyFiniteNumbers();
    void badValueFillsNothing();

    void commandsMatchTheKeepersFormat_data();
    void commandsMatchTheKeepersFormat();
    void valuesLandAsNumbers_data();
    void valuesLandAsNumbers();
    void calibrationKeysMapToTheirObjects_data();
    void calibrationKeysMapToTheirObjects();
    void textPlacesStayInsideTheirStrings_data();
    void textPlacesStayInsideTheirStrings();
};

// Each row gives a pattern and its expected result. The values are the letters a to p at places 1
// to 16, except place 3, which holds the text "%12".
void SettingsCommandsTest::fillReadsEveryDigitOfAPlace_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("filled");

    // If only one digit were read, %10 would become "a0" instead of the tenth value "j".
    QTest::newRow("tenth place is not the first and a zero") << "%10|%1"
                                                             << "j|a";
    QTest::newRow("places up to 16") << "%15 %16"
                                     << "o p";
    // No value exists at place 17 or place 0, and a lone % is not a place, so all three stay as
    // written.
    QTest::newRow("place without a value stays") << "%17 %0 100%"
                                                 << "%17 %0 100%";
    // Place 3 inserts "%12" literally. Its digits are not scanned again, so it does not turn into
    // the twelfth value "l".
    QTest::newRow("digits of an inserted value are not places") << "[%3]"
                                                                << "[%12]";
    // The digits overflow any place number, so the whole token is left as it is.
    QTest::newRow("a number too long for a place stays") << "%99999999999"
                                                         << "%99999999999";
}

void SettingsCommandsTest::fillReadsEveryDigitOfAPlace()
{
    QFETCH(QString, pattern);
    QFETCH(QString, filled);
    QVector<Value> values;
    for (char letter = 'a'; letter <= 'p'; ++letter)
        values.append(Value::text(QString(QLatin1Char(letter))));
    // Place 3 holds place-like text so that the row at [%3] can show that inserted values are not
    // expanded again.
    values[2] = Value::text(QStringLiteral("%12"));
    QCOMPARE(JsonTemplate::fill(pattern, values), std::optional<QString>(filled));

    // The texts-only form: the timestamp, then fifteen texts.
    QStringList texts;
    for (int i = 1; i < values.size(); ++i)
        texts.append(values.at(i).filling());
    QString textsFilled = filled;
    textsFilled.replace(QLatin1Char('a'), QStringLiteral("42"));
    QCOMPARE(JsonTemplate::fill(pattern, 42, texts), textsFilled);
}

void SettingsCommandsTest::numberPlacesTakeOnlyFiniteNumbers_data()
{
    QTest::addColumn<QString>("written");
    // A row with an empty expected result must be refused. Every other row gives the text the
    // number fills in.
    QTest::addColumn<QString>("filled"); // empty: refused

    // Accepted numbers are trimmed and rewritten: "5." and "1.000" lose their point and zeros, and
    // "3e2" is written out as 300.
    QTest::newRow("decimal stays") << "12.5"
                                   << "12.5";
    QTest::newRow("trailing point") << "5."
                                    << "5";
    QTest::newRow("trailing zeros") << "1.000"
                                    << "1";
    QTest::newRow("spaces around") << " 7 "
                                   << "7";
    QTest::newRow("exponent") << "3e2"
                              << "300";
    QTest::newRow("negative") << "-0.25"
                              << "-0.25";
    QTest::newRow("large integer") << "1234567"
                                   << "1234567";
    // NaN, infinities, overflow to infinity, words, a decimal comma and hexadecimal all count as
    // not a finite number.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("missing value") << "N/A"
                                   << "";
    QTest::newRow("nan") << "nan"
                         << "";
    QTest::newRow("inf") << "inf"
                         << "";
    QTest::newRow("negative inf") << "-inf"
                                  << "";
    QTest::newRow("overflow") << "1e999"
                              << "";
    QTest::newRow("word") << "abc"
                          << "";
    QTest::newRow("decimal comma") << "1,5"
                                   << "";
    QTest::newRow("hexadecimal") << "0x10"
                                 << "";
}

void SettingsCommandsTest::numberPlacesTakeOnlyFiniteNumbers()
{
    QFETCH(QString, written);
    QFETCH(QString, filled);
    const Value value = Value::number(written);
    // A value is valid exactly when the row expects a result. Its filling is checked only then,
    // because a refused value has no filling to compare.
    QCOMPARE(value.isValid(), !filled.isEmpty());
    if (value.isValid())
        QCOMPARE(value.filling(), filled);
}

void SettingsCommandsTest::badValueFillsNothing()
{
    // One invalid number among otherwise good values makes the whole fill return nullopt, so no
    // half-filled command text can be produced.
    QCOMPARE(JsonTemplate::fill(QStringLiteral("{\"a\":%1,\"b\":\"%2\"}"),
                                {Value::number(qQNaN()), Value::text(QStringLiteral("x"))}),
             std::nullopt);
    // Infinity is refused even when a fixed format is given.
    QCOMPARE(JsonTemplate::fill(QStringLiteral("%1"), {Value::number(qInf(), 'f', 2)}),
             std::nullopt);
    // The explicit formats follow printf. 'f' with 2 gives 40.00, and 'g' with 6 significant
    // digits turns 1234567 into 1.23457e+06. A boolean fills as the bare word false.
    QCOMPARE(JsonTemplate::fill(QStringLiteral("%1 %2 %3"),
                                {Value::number(40.0, 'f', 2), Value::number(1234567.0, 'g', 6),
                                 Value::boolean(false)}),
             std::optional<QString>(QStringLiteral("40.00 1.23457e+06 false")));
}

// Each row compares a builder's full text character for character, including spaces and key order.
// A refused build becomes an empty string through value_or, so it cannot match.
void SettingsCommandsTest::commandsMatchTheKeepersFormat_data()
{
    using namespace SettingsCommands;
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");

    QTest::newRow("crane rate")
        << craneRate(stamp, "1|2|3|4|5|6|7").value_or(QString())
        << R"({"version":"0.1.0","timestamp": 1700000000000 ,"upload":"craneinfo","craneinfo":[{"label":"gantry_rail","data": 1 },{"label":"travel@front_gantry", "data":2},{"label":"travel@front_gantry.hoist", "data": 3 },{"label":"weight@front_gantry.hoist", "data": 4 },{"label":"travel@rear_gantry", "data":5},{"label":"travel@rear_gantry.hoist", "data": 6 },{"label":"weight@rear_gantry.hoist", "data": 7 }]})";
    // The 13 fields fill 14 members. craneheight is added as fristsection + sectionhigh *
    // sectionnum, here 10 + 3 * 10 = 40, and written with two decimals as 40.00.
    QTest::newRow("work set")
        << workset(stamp, "50|10|3|10|2|crop|1.8|5|12|6|120|loadhook|top").value_or(QString())
        << R"({"version": "0.1.0","timestamp": 1700000000000,"command": "CfgWorkset", "workset": [{"armlen": 50,"fristsection": 10,"sectionhigh": 3,"sectionnum": 10,"rate": 2,"type": "crop","armwidth": 1.8,"safelen": 5,"craneheight": 40.00,"reararm": 12,"maxweight": 6,"maxmoment": 120,"cameratype": "loadhook","heightzero": "top"}]})";
    // The fields are read as travel and weight pairs in order: (2.5, 6) and (50, 1.3).
    QTest::newRow("load chart")
        << moment(stamp, "2.5|6|50|1.3").value_or(QString())
        << R"({"version": "0.1.0","timestamp": 1700000000000,"command": "CfgMoment","moment": [{"type": "moment","point": [{"travel":2.5,"weight":6},{"travel":50,"weight":1.3}]}]})";
    // weight@analog selects the object tower.gantry.hoist. The key goes into property and the two
    // fields become AD and value.
    QTest::newRow("calibration point")
        << calibrationPoint(PointCommand::Write, stamp, "weight@analog", "1023.5|2.5")
               .value_or(QString())
        << R"({"version": "0.1.0","timestamp": 1700000000000,"command": "WriteCalibration","calibration":[ {"object":"tower.gantry.hoist","property":"weight@analog","point":[{"AD":1023.5,"value":2.5}]}]})";
    // The delete differs from the write only in its command name and the spacing of its closing
    // brackets.
    QTest::newRow("calibration point deleted")
        << calibrationPoint(PointCommand::Delete, stamp, "weight@analog", "1023.5|2.5")
               .value_or(QString())
        << R"({"version": "0.1.0","timestamp": 1700000000000,"command": "DeleteCalibration","calibration":[ {"object":"tower.gantry.hoist","property":"weight@analog","point":[{"AD":1023.5,"value":2.5} ] }]})";
    // clearCalibration, screen, operation and resetThreshold return a plain QString, not an
    // optional, so they need no value_or.
    QTest::newRow("calibration cleared")
        << clearCalibration(stamp, "speed@encoder")
        << R"({"version": "0.1.0","timestamp": 1700000000000,"command": "ClearCalibration","calibration":[ {"object":"general","property":"speed@encoder" }]})";
    QTest::newRow("time delays")
        << timeDelay(stamp, "1|2|3|4|5|6|7|8|9").value_or(QString())
        << R"({"version": "0.1.0","timestamp": 1700000000000,"command": "WriteTimeDelay","timedelay":{"hoistgearaccelerate":1,"hoistgearmoderate":2,"gantrygearaccelerate":3,"gantrygearmoderate":4,"rotationgearaccelerate":5,"rotationgearmoderate":6,"rotationbrake":7,"hoistbrake":8,"gantrybrake":9}})";
    QTest::newRow("alarm limit")
        << threshold(stamp, "向内停止告警", 25, "tower.gantry", "travel", "<=", 2.5)
               .value_or(QString())
        << R"({"version": "0.1.0","timestamp": 1700000000000,"command": "WriteThreshold","threshold": [{"label": "向内停止告警","level": 25,"condition": [{"object": "tower.gantry","property": "travel","operator": "<=","value": 2.5}]}]})";
    // The limit is written in %g form, so 1234567 becomes 1.23457e+06.
    QTest::newRow("alarm limit in printf's %g form")
        << threshold(stamp, "重量告警", 25, "tower.gantry.hoist", "weight", ">=", 1234567)
               .value_or(QString())
        << R"({"version": "0.1.0","timestamp": 1700000000000,"command": "WriteThreshold","threshold": [{"label": "重量告警","level": 25,"condition": [{"object": "tower.gantry.hoist","property": "weight","operator": ">=","value": 1.23457e+06}]}]})";
    QTest::newRow("alarm limits reset")
        << resetThreshold(stamp)
        << R"({"version": "0.1.0","timestamp": 1700000000000,"command": "ResetThreshold","threshold": []})";
    QTest::newRow("function masked")
        << screen(stamp, "hoist", true)
        << R"({"version": "0.1.0","timestamp": 1700000000000,"command": "CfgScreen",  "screen":[{"hoist":true} ]})";
    // The object is always KOSA; the four texts fill mainpage, subpage, funcpage and operation in
    // that order.
    QTest::newRow("operation record")
        << operation(stamp, "system", "personalmanagement", "null", "enter")
        << R"({"version": "0.1.0","timestamp": 1700000000000,"upload": "Operation", "operation":[{"object":"KOSA","mainpage": "system","subpage": "personalmanagement","funcpage": "null","operation": "enter"}]})";
    QTest::newRow("camera mount")
        << generic(stamp, "armendpostion|0.5|-0.25|1.5|2").value_or(QString())
        << R"({"version": "0.1.0","timestamp": 1700000000000,"command": "CfgGeneric",  "generic":[{"type": "armendpostion","compensatorX": 0.5,"compensatorY": -0.25,"compensatorZ": 1.5,"enlargement": 2}]})";
}

void SettingsCommandsTest::commandsMatchTheKeepersFormat()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

// The rows parse the built text and compare one value as JSON. This checks that numbers land as
// numbers whatever digits were typed.
void SettingsCommandsTest::valuesLandAsNumbers_data()
{
    using namespace SettingsCommands;
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("json"); // the value at path, compact

    // One work set shared by four rows. Its craneheight is 12.5 + 2.8 * 14 = 51.7, and its written
    // forms "5." and "15.20" must parse as 5 and 15.2.
    const QString set = QStringLiteral("60|12.5|2.8|14|4|cusp|1.6|5.|15.20|8|160|nouse|bottom");
    QTest::newRow("tower height from the sections")
        << workset(stamp, set).value_or(QString()) << "workset/0/craneheight"
        << "51.7";
    QTest::newRow("work set trailing point")
        << workset(stamp, set).value_or(QString()) << "workset/0/safelen"
        << "5";
    QTest::newRow("work set trailing zero")
        << workset(stamp, set).value_or(QString()) << "workset/0/reararm"
        << "15.2";
    QTest::newRow("work set texts")
        << workset(stamp, set).value_or(QString()) << "workset/0/cameratype"
        << "\"nouse\"";
    QTest::newRow("one chart point")
        << moment(stamp, "2.5|8").value_or(QString()) << "moment/0/point"
        << R"([{"travel":2.5,"weight":8}])";
    // Three pairs are given; index 2 is the third pair, whose "40.0" and "4.20" land as 40 and
    // 4.2.
    QTest::newRow("chart points in order")
        << moment(stamp, "2.5|8|20|8|40.0|4.20").value_or(QString()) << "moment/0/point/2"
        << R"({"travel":40,"weight":4.2})";
    // Any key that has no object of its own falls back to "general".
    QTest::newRow("other sensor keys go to general")
        << calibrationPoint(PointCommand::Write, stamp, "speed@encoder", "5|0.5")
               .value_or(QString())
        << "calibration/0/object"
        << "\"general\"";
    QTest::newRow("point as numbers")
        << calibrationPoint(PointCommand::Delete, stamp, "rotation@encoder", "100|90.0")
               .value_or(QString())
        << "calibration/0/point/0"
        << R"({"AD":100,"value":90})";
    QTest::newRow("limit written as %g")
        << threshold(stamp, "重量告警", 25, "tower.gantry.hoist", "weight", ">=", 1234567)
               .value_or(QString())
        << "threshold/0/condition/0/value"
        << "1.23457e+06";
    // The level is passed as the integer 51 and must land as 51, not as a decimal.
    QTest::newRow("level as an integer")
        << threshold(stamp, "力矩超载告警", 51, "generic", "momentratio", ">=", 1.1)
               .value_or(QString())
        << "threshold/0/level"
        << "51";
    QTest::newRow("unmasked") << screen(stamp, "collide", false) << "screen/0"
                              << R"({"collide":false})";
    // The ninth field lands in gantrybrake, the last member of the expected key order, so 0.60
    // becomes 0.6.
    QTest::newRow("time delays in screen order")
        << timeDelay(stamp, "2|1.5|3|2.5|4|3.5|1.2|0.8|0.60").value_or(QString())
        << "timedelay/gantrybrake"
        << "0.6";
}

void SettingsCommandsTest::valuesLandAsNumbers()
{
    QFETCH(QString, built);
    QFETCH(QString, path);
    QFETCH(QString, json);
    // An empty built text means the builder refused its input.
    QVERIFY(!built.isEmpty());
    // The expected JSON is wrapped as a one-element array, so a bare scalar such as 51.7 or
    // "nouse" can be parsed and taken back out.
    const QJsonValue expected = QJsonDocument::fromJson("[" + json.toUtf8() + "]").array().at(0);
    // A malformed expected text would give an undefined value. The check stops the test here
    // instead of letting undefined match an undefined lookup.
    QVERIFY2(!expected.isUndefined(), qPrintable(json));
    QCOMPARE(at(parsed(built), path), expected);
}

// The mapping is exact and case-sensitive. "Weight@analog" differs from "weight@analog" only by
// case and still falls to general.
void SettingsCommandsTest::calibrationKeysMapToTheirObjects_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("object");
    QTest::newRow("load cell") << "weight@analog"
                               << "tower.gantry.hoist";
    QTest::newRow("trolley") << "travel@encoder"
                             << "tower.gantry";
    QTest::newRow("slewing") << "rotation@encoder"
                             << "tower";
    QTest::newRow("hook height") << "height@encoder"
                                 << "tower.gantry.hoist";
    QTest::newRow("jib angle") << "angle@encoder"
                               << "tower";
    QTest::newRow("other key") << "speed@encoder"
                               << "general";
    QTest::newRow("case matters") << "Weight@analog"
                                  << "general";
}

void SettingsCommandsTest::calibrationKeysMapToTheirObjects()
{
    QFETCH(QString, key);
    QFETCH(QString, object);
    // The mapping function and the cleared command must agree: the command carries the mapped
    // object and the key unchanged.
    QCOMPARE(SettingsCommands::calibrationObject(key), object);
    const QJsonObject cleared = parsed(SettingsCommands::clearCalibration(stamp, key));
    QCOMPARE(at(cleared, "calibration/0/object").toString(), object);
    QCOMPARE(at(cleared, "calibration/0/property").toString(), key);
}

// The rows are every place crossed with every hostile text. Each row carries the builder that puts
// the text into one place and the reader that takes it back out of the parsed JSON.
void SettingsCommandsTest::textPlacesStayInsideTheirStrings_data()
{
    using namespace SettingsCommands;

    // Every place of every command that carries a text, with where the text must land.
    struct Place
    {
        const char *name;
        Build build;
        Read read;
    };
    // The path literal is captured as a pointer; string literals live for the whole program, so
    // the reader stays usable after this function returns.
    auto path = [](const char *where) -> Read {
        return [where](const QJsonObject &root) { return at(root, where).toString(); };
    };
    const QList<Place> places{
        {"work set type",
         [](const QString &t) {
             return workset(stamp, "50|10|3|10|2|" + t + "|1.8|5|12|6|120|loadhook|top")
                 .value_or(QString());
         },
         path("workset/0/type")},
        {"work set camera type",
         [](const QString &t) {
             return workset(stamp, "50|10|3|10|2|crop|1.8|5|12|6|120|" + t + "|top")
                 .value_or(QString());
         },
         path("workset/0/cameratype")},
        {"work set height reference",
         [](const QString &t) {
             return workset(stamp, "50|10|3|10|2|crop|1.8|5|12|6|120|loadhook|" + t)
                 .value_or(QString());
         },
         path("workset/0/heightzero")},
        {"calibration key",
         [](const QString &t) {
             return calibrationPoint(PointCommand::Write, stamp, t, "1|2").value_or(QString());
         },
         path("calibration/0/property")},
        {"deleted calibration key",
         [](const QString &t) {
             return calibrationPoint(PointCommand::Delete, stamp, t, "1|2").value_or(QString());
         },
         path("calibration/0/property")},
        {"cleared calibration key", [](const QString &t) { return clearCalibration(stamp, t); },
         path("calibration/0/property")},
        {"alarm name",
         [](const QString &t) {
             return threshold(stamp, t, 25, "tower", "rotation", ">=", 1).value_or(QString());
         },
         path("threshold/0/label")},
        {"alarm object",
         [](const QString &t) {
             return threshold(stamp, "a", 25, t, "rotation", ">=", 1).value_or(QString());
         },
         path("threshold/0/condition/0/object")},
        {"alarm property",
         [](const QString &t) {
             return threshold(stamp, "a", 25, "tower", t, ">=", 1).value_or(QString());
         },
         path("threshold/0/condition/0/property")},
        {"alarm comparison",
         [](const QString &t) {
             return threshold(stamp, "a", 25, "tower", "rotation", t, 1).value_or(QString());
         },
         path("threshold/0/condition/0/operator")},
        {"masked function", [](const QString &t) { return screen(stamp, t, true); },
         [](const QJsonObject &root) {
             const QJsonObject entry = at(root, "screen/0").toObject();
             return entry.size() == 1 && entry.begin().value() == QJsonValue(true)
                        ? entry.begin().key()
                        : QString();
         }},
        {"camera mount position",
         [](const QString &t) { return generic(stamp, t + "|0|0|0|1").value_or(QString()); },
         path("generic/0/type")},
        {"operation main page", [](const QString &t) { return operation(stamp, t, "b", "c", "d"); },
         path("operation/0/mainpage")},
        {"operation sub-page", [](const QString &t) { return operation(stamp, "a", t, "c", "d"); },
         path("operation/0/subpage")},
        {"operation function page",
         [](const QString &t) { return operation(stamp, "a", "b", t, "d"); },
         path("operation/0/funcpage")},
        {"operation", [](const QString &t) { return operation(stamp, "a", "b", "c", t); },
         path("operation/0/operation")},
    };
    // The texts try to close their string and add a member, to escape a quote with a backslash, to
    // break the line, to end the object and arrays early, and to pass a raw control character,
    // which JSON strings must escape. The Chinese text must survive as UTF-8, and "%12%2" must not
    // be expanded as a place.
    const QList<QPair<const char *, QString>> texts{
        {"quote", QStringLiteral("a\",\"x\":\"y")},
        {"backslash", QStringLiteral("a\\\"")},
        {"line break", QStringLiteral("a\nb\r")},
        {"Chinese", QStringLiteral("起升向上告警")},
        {"place name", QStringLiteral("%12%2")},
        {"closing brackets", QStringLiteral("\"}]}")},
        {"control character", QStringLiteral("a") + QChar(1)},
    };

    QTest::addColumn<Build>("build");
    QTest::addColumn<Read>("read");
    QTest::addColumn<QString>("text");
    // Rows are named "place, text", for example "alarm name, quote".
    for (const Place &place : places) {
        for (const auto &text : texts)
            QTest::addRow("%s, %s", place.name, text.first)
                << place.build << place.read << text.second;
    }
}

void SettingsCommandsTest::textPlacesStayInsideTheirStrings()
{
    QFETCH(Build, build);
    QFETCH(Read, read);
    QFETCH(QString, text);

    // The filled text must parse as JSON, and the reader must get back exactly the text that went
    // in.
    const QString filled = build(text);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(filled.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(filled));
    QCOMPARE(read(document.object()), text);

    // The same members as with a plain text: nothing was added or cut off.
    const QJsonObject plain = parsed(build(QStringLiteral("plain")));
    QStringList withText = paths(document.object());
    QStringList withPlain = paths(plain);
    // For the masked function the text is part of a member name, so it is swapped for "plain"
    // before the paths are compared. A member injected by a quote, such as "x", would still show
    // up as an extra path, and cut-off members would show up as missing paths.
    withText.replaceInStrings(text, QStringLiteral("plain"));
    withText.sort();
    withPlain.sort();
    QCOMPARE(withText, withPlain);
}

CRANE_TEST_GUILESS_MAIN(SettingsCommandsTest)
#include "tst_settingscommands.moc"
