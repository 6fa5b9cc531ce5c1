// Alarm reports: composed texts from the vocabulary, the level bands and the voice actions,
// and the bridge's band setters and voice signals for whole reports.
#include "alarmtext.h"
#include "coretestsupport.h"
#include "loopbackcameras.h"
#include "networkisolation.h"
#include "qmlapi.h"

#include <testmain.h>

#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextCodec>

using CoreTest::compact;

namespace {

// Parses a JSON literal into an object. Malformed text or a top-level array gives an empty
// QJsonObject, so a typo in a row shows up as a wrong result rather than a parse error.
QJsonObject element(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Wraps the elements in a complete alarm upload with fixed version and timestamp, in the compact
// form the towerAlarm slot receives from the bus.
QString report(const QJsonArray &elements)
{
    return compact(QJsonObject{{"version", "0.1.0"},
                               {"timestamp", 1765700000000.0},
                               {"upload", "alarm"},
                               {"alarm", elements}});
}

// Records every band and voice signal of the bridge as one string, in the order they are emitted.
// This lets a row compare the whole interleaving of prompts and bands with a single list.
struct Capture
{
    explicit Capture(QmlApi *api)
    {
        // Returns a recorder tagged with the band name; for example, towerAlarmChanged("x|1")
        // appends "alarm:x|1".
        auto record = [this](const char *band) {
            return [this, band](const QString &text) {
                events.append(QString::fromLatin1(band) + QLatin1Char(':') + text);
            };
        };
        QObject::connect(api, &QmlApi::towerFaultChanged, &context, record("fault"));
        QObject::connect(api, &QmlApi::towerViolationChanged, &context, record("violation"));
        QObject::connect(api, &QmlApi::towerAlarmChanged, &context, record("alarm"));
        QObject::connect(api, &QmlApi::towerRemindChanged, &context, record("remind"));
        QObject::connect(api, &QmlApi::towerRecordChanged, &context, record("record"));
        // The repeating prompt's flag becomes a suffix: "voice:b|1+" is a prompt started and
        // "voice:b|0-" a prompt withdrawn.
        QObject::connect(api, &QmlApi::playAlarmSignal, &context, [this](QString text, bool on) {
            events.append(QStringLiteral("voice:") + text + (on ? "+" : "-"));
        });
        // Single-shot prompts are tagged "once:", so a row can tell them from repeating ones with
        // the same text.
        QObject::connect(api, &QmlApi::playAlarmSingleSignal, &context,
                         [this](QString text) { events.append(QStringLiteral("once:") + text); });
        // No row expects an "other:" entry, so any emission of this signal makes the comparison
        // fail.
        QObject::connect(api, &QmlApi::towerOtherRemindChanged, &context,
                         [this](const QString &text) { events.append("other:" + text); });
    }
    QStringList events;
    QObject context; // ends the connections before the list goes
};

} // namespace

// Data-driven checks at three levels: the text composed for one element, the band and voice picked
// for one level, and the signals a whole report produces through the bridge.
class AlarmParserTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void composesAlarmTexts_data();
    void composesAlarmTexts();
    void levelsPickBandAndVoice_data();
    void levelsPickBandAndVoice();
    void reportsReachBandsAndVoiceInArrayOrder_data();
    void reportsReachBandsAndVoiceInArrayOrder();

private:
    // Vocabularies filled once in initTestCase and passed to every compose call.
    QMap<QString, QString> typeMap, sourceMap, kindMap;
    // One bridge serves every row of the report test. Capture is rebuilt per row, so only that
    // row's signals are compared.
    QmlApi *api = nullptr;
};

void AlarmParserTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    // A device whose locale is not UTF-8: bus texts must still be read as UTF-8.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    // Must run before any composesAlarmTexts row, because compose reads these maps.
    AlarmText::fill(typeMap, sourceMap, kindMap);
    // Called before the bridge is constructed.
    TestSupport::keepCamerasOnLoopback();
    api = new QmlApi;
}

void AlarmParserTest::cleanupTestCase()
{
    delete api;
}

// A known kind yields "source\ndetail\nkind label|flag", with codes translated through the maps.
// Threshold and unrecognised kinds yield only "detail|flag", and a missing detail gives the
// literal "undefinded".
void AlarmParserTest::composesAlarmTexts_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");

    QTest::newRow("limiter hoist high slow-down begins")
        << QByteArray(R"({"kind":"limiter","source":"tower.gantry.hoist","detail":"highdecr",)"
                      R"("level":25,"triggered":true})")
        << QStringLiteral("起升\n高减速\n限制器告警|1");
    QTest::newRow("trolley limiter ends")
        << QByteArray(R"({"kind":"limiter","source":"tower.gantry","detail":"frontdecr",)"
                      R"("triggered":false})")
        << QStringLiteral("变幅\n前减速\n限制器告警|0");
    QTest::newRow("collision with neighbour")
        << QByteArray(R"({"kind":"collision","source":"other","detail":"left","triggered":true})")
        << QStringLiteral("周边塔机\n左\n碰撞告警|1");
    // Codes absent from the maps pass through unchanged, e.g. "mast#7" and "shake".
    QTest::newRow("unknown codes shown as they came")
        << QByteArray(R"({"kind":"analyser","source":"mast#7","detail":"shake","triggered":true})")
        << QStringLiteral("mast#7\nshake\n分析告警|1");
    // An absent source still takes its line, so the text starts with "\n".
    QTest::newRow("missing source leaves an empty line")
        << QByteArray(R"({"kind":"system","detail":"wind","triggered":true})")
        << QStringLiteral("\n风速\n内部系统告警|1");
    QTest::newRow("rear deceleration has a word")
        << QByteArray(R"({"kind":"forbidden","source":"tower.gantry","detail":"decelerate_rear",)"
                      R"("triggered":true})")
        << QStringLiteral("变幅\n后退减速\n禁行区告警|1");
    QTest::newRow("threshold carries its own label")
        << QByteArray(R"({"kind":"threshold","detail":"向内减速告警","triggered":false})")
        << QStringLiteral("向内减速告警|0");
    QTest::newRow("threshold without detail")
        << QByteArray(R"({"kind":"threshold","triggered":true})") << QStringLiteral("undefinded|1");
    QTest::newRow("unknown kind uses the detail text")
        << QByteArray(R"({"kind":"remote","detail":"远程锁车","triggered":true})")
        << QStringLiteral("远程锁车|1");
    // Only the boolean true or the number 1 count as raised. Row 227 shows that the text "true"
    // counts as ended.
    QTest::newRow("triggered as the number 1 is raised")
        << QByteArray(R"({"kind":"threshold","detail":"x","triggered":1})")
        << QStringLiteral("x|1");
    QTest::newRow("triggered as the number 0 is ended")
        << QByteArray(R"({"kind":"threshold","detail":"x","triggered":0})")
        << QStringLiteral("x|0");
    QTest::newRow("triggered as a text is ended")
        << QByteArray(R"({"kind":"threshold","detail":"x","triggered":"true"})")
        << QStringLiteral("x|0");
    // "Limiter" does not match "limiter", so it falls to the unknown-kind form and only "high|1"
    // remains.
    QTest::newRow("kind is case-sensitive")
        << QByteArray(R"({"kind":"Limiter","source":"tower","detail":"high","triggered":true})")
        << QStringLiteral("high|1");
    QTest::newRow("no kind shows the detail")
        << QByteArray(R"({"detail":"high","triggered":true})") << QStringLiteral("high|1");
    QTest::newRow("null kind without detail")
        << QByteArray(R"({"kind":null,"triggered":true})") << QStringLiteral("undefinded|1");
}

void AlarmParserTest::composesAlarmTexts()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, text);
    QCOMPARE(AlarmText::compose(element(json.constData()), typeMap, sourceMap, kindMap), text);
}

// From the rows, the bands are: up to 10 record, 11–20 reminder, 21–50 alarm, 51–80 violation,
// above 80 fault. Reminders speak once only while raised. Alarm and higher speak repeatedly, and
// ending such an alarm still selects Repeating, so the prompt is withdrawn.
void AlarmParserTest::levelsPickBandAndVoice_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("voice");
    using B = AlarmText::Band;
    using V = AlarmText::Voice;
    // Builds an element such as {"level":25,"triggered":false} as UTF-8 bytes.
    auto row = [](int level, bool on) {
        return QStringLiteral(R"({"level":%1,"triggered":%2})")
            .arg(level)
            .arg(on ? "true" : "false")
            .toUtf8();
    };
    QTest::newRow("10 record") << row(10, true) << int(B::Record) << int(V::None);
    QTest::newRow("11 reminder, once") << row(11, true) << int(B::Reminder) << int(V::Single);
    QTest::newRow("15 ending, no prompt") << row(15, false) << int(B::Reminder) << int(V::None);
    QTest::newRow("20 reminder, once") << row(20, true) << int(B::Reminder) << int(V::Single);
    QTest::newRow("21 alarm, repeating") << row(21, true) << int(B::Alarm) << int(V::Repeating);
    QTest::newRow("25 ending withdraws") << row(25, false) << int(B::Alarm) << int(V::Repeating);
    QTest::newRow("50 alarm") << row(50, true) << int(B::Alarm) << int(V::Repeating);
    QTest::newRow("51 violation") << row(51, true) << int(B::Violation) << int(V::Repeating);
    QTest::newRow("80 violation") << row(80, true) << int(B::Violation) << int(V::Repeating);
    QTest::newRow("81 fault") << row(81, true) << int(B::Fault) << int(V::Repeating);
    // Only whole JSON numbers count as a level. 25.5 and "25" both read as 0 and land in the
    // record band.
    QTest::newRow("fractional level counts as 0")
        << QByteArray(R"({"level":25.5,"triggered":true})") << int(B::Record) << int(V::None);
    QTest::newRow("level as text counts as 0")
        << QByteArray(R"({"level":"25","triggered":true})") << int(B::Record) << int(V::None);
}

// The level is read once and feeds both the band and the voice. The voice also depends on the
// triggered flag.
void AlarmParserTest::levelsPickBandAndVoice()
{
    QFETCH(QByteArray, json);
    QFETCH(int, band);
    QFETCH(int, voice);
    const QJsonObject object = element(json.constData());
    const int level = AlarmText::level(object);
    QCOMPARE(int(AlarmText::bandOf(level)), band);
    QCOMPARE(int(AlarmText::voiceOf(level, AlarmText::triggered(object))), voice);
}

// For each element the voice signal comes before its band signal, and elements are handled in
// array order.
void AlarmParserTest::reportsReachBandsAndVoiceInArrayOrder_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("warning"); // a pattern of the warning logged, if any

    QTest::newRow("raise of a level-25 limiter alarm")
        << CoreTest::fixtureText(QStringLiteral("alarm-raise.json"))
        << QStringList{QStringLiteral("voice:起升\n高减速\n限制器告警|1+"),
                       QStringLiteral("alarm:起升\n高减速\n限制器告警|1")}
        << QString();
    QTest::newRow("clear withdraws the same prompt")
        << CoreTest::fixtureText(QStringLiteral("alarm-clear.json"))
        << QStringList{QStringLiteral("voice:起升\n高减速\n限制器告警|0-"),
                       QStringLiteral("alarm:起升\n高减速\n限制器告警|0")}
        << QString();
    // Identical elements are not merged: each one speaks and shows again.
    QTest::newRow("three elements in order, equal texts included")
        << report({element(R"({"kind":"threshold","detail":"a","level":15,"triggered":true})"),
                   element(R"({"kind":"threshold","detail":"a","level":15,"triggered":true})"),
                   element(R"({"kind":"threshold","detail":"b","level":90,"triggered":true})")})
        << QStringList{"once:a|1",   "remind:a|1", "once:a|1",
                       "remind:a|1", "voice:b|1+", "fault:b|1"}
        << QString();
    // A fractional level reads as 0, which is the record band and has no voice.
    QTest::newRow("fractional level goes to the record band without voice")
        << report({element(R"({"kind":"threshold","detail":"c","level":25.5,"triggered":true})")})
        << QStringList{"record:c|1"} << QString();
    // Unlike a fractional level, a missing level makes the element emit nothing at all.
    QTest::newRow("element without level reaches neither voice nor band")
        << report({element(R"({"kind":"threshold","detail":"d","triggered":true})")})
        << QStringList{} << QString();
    // A missing kind overrides the level: level 30 would be the alarm band, yet it goes to the
    // fault band and logs a warning.
    QTest::newRow("element without kind is spoken and shown as a fault")
        << report({element(R"({"detail":"锁车","level":30,"triggered":true})")})
        << QStringList{QStringLiteral("voice:锁车|1+"), QStringLiteral("fault:锁车|1")}
        << QStringLiteral("alarm element without kind, shown as a fault");
    // A null kind counts as missing. The ended flag gives "|0" and withdraws the prompt.
    QTest::newRow("element without kind or level ends as a fault")
        << report({element(R"({"kind":null,"detail":"锁车","triggered":false})")})
        << QStringList{QStringLiteral("voice:锁车|0-"), QStringLiteral("fault:锁车|0")}
        << QStringLiteral("alarm element without kind, shown as a fault");
    QTest::newRow("level-25 alarm raised with the number 1 and ended with 0")
        << report({element(R"({"kind":"threshold","detail":"e","level":25,"triggered":1})"),
                   element(R"({"kind":"threshold","detail":"e","level":25,"triggered":0})")})
        << QStringList{"voice:e|1+", "alarm:e|1", "voice:e|0-", "alarm:e|0"} << QString();
    // The bad element is skipped with a warning, and the element after it is still processed.
    QTest::newRow("element that is not an object is dropped")
        << report({QJsonValue(7),
                   element(R"({"kind":"threshold","detail":"f","level":15,"triggered":true})")})
        << QStringList{"once:f|1", "remind:f|1"}
        << QStringLiteral("alarm element is not an object, dropped");
    // A non-array alarm member produces no signals and no warning.
    QTest::newRow("alarm member not an array changes nothing")
        << compact(QJsonObject{{"upload", "alarm"}, {"alarm", QJsonObject{{"level", 30}}}})
        << QStringList{} << QString();
    QTest::newRow("Chinese labels arrive intact")
        << report({element(R"({"kind":"threshold","detail":"向内减速告警","level":30,)"
                           R"("triggered":true})")})
        << QStringList{QStringLiteral("voice:向内减速告警|1+"),
                       QStringLiteral("alarm:向内减速告警|1")}
        << QString();
}

// Each row feeds one message straight into the bridge's private slot and compares the captured
// sequence.
void AlarmParserTest::reportsReachBandsAndVoiceInArrayOrder()
{
    QFETCH(QString, message);
    QFETCH(QStringList, events);
    QFETCH(QString, warning);

    // Must be set before the call. If a listed warning never appears, QtTest fails the row.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    Capture capture(api);
    // A direct call, so every signal has been emitted by the time the comparison runs.
    CoreTest::call(api, "towerAlarm", message);
    QCOMPARE(capture.events, events);
}

CRANE_TEST_MAIN(AlarmParserTest)
#include "tst_alarmparser.moc"
