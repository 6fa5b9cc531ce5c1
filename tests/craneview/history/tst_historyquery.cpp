// The history pager and answer decoder on their own: which request each screen command makes
// after which answers, and which rows each stored record gives.
#include "history/querytower.h"
#include "logcapture.h"

#include <testmain.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Answers above 256 KiB are refused.
constexpr int answerBound = 256 * 1024;

// Gives an empty object for text that is not a JSON object, so lookups on a failed parse read as
// missing keys.
QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Compact JSON text, the form in which answers and records are fed to the decoder here.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// An undefined summary or data leaves that key out, while null is written as null. The tests below
// use this to tell missing keys from null ones.
QString answer(const QString &type, const QJsonValue &summary, const QJsonValue &data)
{
    QJsonObject result;
    if (!summary.isUndefined())
        result.insert(QStringLiteral("summary"), summary);
    if (!data.isUndefined())
        result.insert(QStringLiteral("data"), data);
    return compact({{QStringLiteral("history"), type}, {QStringLiteral("result"), result}});
}

QJsonObject summary(qint64 begin, qint64 end)
{
    return {{QStringLiteral("begin"), double(begin)}, {QStringLiteral("end"), double(end)}};
}

// The "begin" of the first request a decoder sent (the arguments of sendQueryCommandSignal).
qint64 requestedBegin(const QSignalSpy &requests)
{
    // Reads the second argument of the first captured emission. Callers check the count first,
    // since at(0) needs at least one.
    return qint64(parsed(requests.at(0).at(1).toString())
                      .value(QStringLiteral("params"))
                      .toObject()
                      .value(QStringLiteral("begin"))
                      .toDouble());
}

// The rows a data query gets for these records (as JSON texts).
QVector<QString> dataRows(const QStringList &records)
{
    QueryTower decoder;
    // A data query comes first, because the decoder refuses answers whose type is not the one
    // asked for. Its range and page of 25 do not limit a single record.
    decoder.recvUIQueryCommand(QStringLiteral("data|0|1|25"));
    QJsonArray data;
    for (const QString &record : records)
        data.append(parsed(record));
    // queryCurrentData hands back the rows of the answer directly, so no spy is needed. summary(1,
    // 2) only completes the answer.
    return decoder.queryCurrentData(answer(QStringLiteral("data"), summary(1, 2), data));
}

QVector<QString> alarmRows(const QString &record, const QString &language = QStringLiteral("cn"))
{
    QueryTower decoder;
    // The language defaults to cn. The English cases pass en.
    decoder.recvUILanguage(language);
    decoder.recvUIQueryCommand(QStringLiteral("alarm|0|1|25"));
    return decoder.queryCurrentData(
        answer(QStringLiteral("alarm"), summary(1, 2), QJsonArray{parsed(record)}));
}

// Wraps one entry in a record at timestamp 7000. level defaults to 60 and triggered to true, and
// an undefined value leaves that key out of the entry.
QString alarmEntry(const QString &detail, const QString &source, const QString &kind,
                   const QJsonValue &level = 60, const QJsonValue &triggered = true)
{
    QJsonObject entry{{QStringLiteral("detail"), detail},
                      {QStringLiteral("source"), source},
                      {QStringLiteral("kind"), kind}};
    if (!level.isUndefined())
        entry.insert(QStringLiteral("level"), level);
    if (!triggered.isUndefined())
        entry.insert(QStringLiteral("triggered"), triggered);
    return compact(
        {{QStringLiteral("timestamp"), 7000}, {QStringLiteral("alarm"), QJsonArray{entry}}});
}

} // namespace

// Runs QueryTower on its own, with QSignalSpy on its request and rows signals and no bus or store.
class HistoryQueryTest : public QObject
{
    Q_OBJECT

private slots:
    void newQueryRequestsGetHistoryWithItsParams();
    void commandsAfterAnswersRequestPages_data();
    void commandsAfterAnswersRequestPages();

    void dataRecordGivesTheRowByteForByte();
    void dataRecordsToRows_data();
    void dataRecordsToRows();
    void alarmEntriesToRows_data();
    void alarmEntriesToRows();
    void everyEntryOfAnAlarmRecordIsARow();

    void refusedAnswersSendNoRowsAndKeepThePage_data();
    void refusedAnswersSendNoRowsAndKeepThePage();
    void answersWithoutPageSendEmptyRows_data();
    void answersWithoutPageSendEmptyRows();
    void answerAtTheBoundIsDecoded();

    void answersGiveNoMoreRowsThanThePage_data();
    void answersGiveNoMoreRowsThanThePage();
    void recordsAndCellsAreBounded_data();
    void recordsAndCellsAreBounded();
    void eachAnswerIsLoggedOnceByItsCounts_data();
    void eachAnswerIsLoggedOnceByItsCounts();
};

void HistoryQueryTest::newQueryRequestsGetHistoryWithItsParams()
{
    QueryTower pager;
    // sendQueryCommandSignal carries QueryHistory first and the request JSON text second.
    QSignalSpy requests(&pager, &QueryAPI::sendQueryCommandSignal);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    pager.recvUIQueryCommand(QStringLiteral("data|1000|9000|25"));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toString(), QStringLiteral("QueryHistory"));

    const QJsonObject request = parsed(requests.at(0).at(1).toString());
    QCOMPARE(request.value(QStringLiteral("version")).toString(), QStringLiteral("0.1.0"));
    QCOMPARE(request.value(QStringLiteral("command")).toString(), QStringLiteral("GetHistory"));
    QVERIFY(request.value(QStringLiteral("timestamp")).isDouble());
    const qint64 stamp = qint64(request.value(QStringLiteral("timestamp")).toDouble());
    // The timestamp must fall between the times read before and after the command, in ms since the
    // epoch.
    QVERIFY(stamp >= before && stamp <= QDateTime::currentMSecsSinceEpoch());
    QCOMPARE(request.value(QStringLiteral("params")).toObject(),
             parsed(QStringLiteral(R"({"type":"data","begin":1000,"end":9000,"max":25})")));
    // The request holds exactly version, command, timestamp and params. Any further key fails this
    // check.
    QCOMPARE(request.keys().size(), 4);
}

// Steps: a screen command, "answer <begin> <end>" (a data page with that summary) or
// "answer null" (data null). Expected: the params of the request made by the last step, or
// empty when it makes none.
void HistoryQueryTest::commandsAfterAnswersRequestPages_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");

    // With no query yet, neither paging command has anything to ask.
    QTest::newRow("next right after start-up") << QStringList{"next"} << QString();
    QTest::newRow("previous right after start-up") << QStringList{"previous"} << QString();
    // Until an answer arrives, there is no page end to step from.
    QTest::newRow("next before the first answer")
        << QStringList{"data|1000|9000|25", "next"} << QString();
    // The null data answer to the second page ends paging, so the later next asks nothing.
    QTest::newRow("next after null data")
        << QStringList{"data|1000|9000|25", "answer 1000 4000", "next", "answer null", "next"}
        << QString();
    // The page end 4000 plus 1. The end stays at the query's 9000.
    QTest::newRow("next after a page asks from 1 ms after its end")
        << QStringList{"data|1000|9000|25", "answer 1000 4000", "next"}
        << R"({"type":"data","begin":4001,"end":9000,"max":25})";
    // The pages answered are 1000-4000, 4001-6000 and 6001-7000. previous asks again for the page
    // before the one on screen, from 4001.
    QTest::newRow("previous after two next: the page before")
        << QStringList{"data|1000|9000|25", "answer 1000 4000", "next", "answer 4001 6000", "next",
                       "answer 6001 7000",  "previous"}
        << R"({"type":"data","begin":4001,"end":9000,"max":25})";
    // Once the step back to the second page is answered, that page is on screen, so previous goes
    // to the first page, begin 1000.
    QTest::newRow("previous again: the first page")
        << QStringList{"data|1000|9000|25",
                       "answer 1000 4000",
                       "next",
                       "answer 4001 6000",
                       "next",
                       "answer 6001 7000",
                       "previous",
                       "answer 4001 6000",
                       "previous"}
        << R"({"type":"data","begin":1000,"end":9000,"max":25})";
    // With the first page on screen, there is no page before it.
    QTest::newRow("a third previous sends nothing") << QStringList{"data|1000|9000|25",
                                                                   "answer 1000 4000",
                                                                   "next",
                                                                   "answer 4001 6000",
                                                                   "next",
                                                                   "answer 6001 7000",
                                                                   "previous",
                                                                   "answer 4001 6000",
                                                                   "previous",
                                                                   "answer 1000 4000",
                                                                   "previous"}
                                                    << QString();
    // The new query empties the stack, so previous finds no earlier page, even though pages of the
    // old query were shown.
    QTest::newRow("a new query empties the page stack")
        << QStringList{"data|1000|9000|25", "answer 1000 4000",  "next",
                       "answer 4001 6000",  "data|2000|3000|25", "previous"}
        << QString();
    // The new query's params are sent as given, not derived from the old query's pages.
    QTest::newRow("a new query takes its own params")
        << QStringList{"data|1000|9000|25", "answer 1000 4000", "next", "alarm|20|30|10"}
        << R"({"type":"alarm","begin":20,"end":30,"max":10})";
    // "yesterday" and "many" are not numbers, so each becomes 0 and the command is still sent.
    QTest::newRow("fields that are not numbers count 0")
        << QStringList{"data|yesterday|9000|many"}
        << R"({"type":"data","begin":0,"end":9000,"max":0})";
    QTest::newRow("empty fields count 0")
        << QStringList{"alarm|||"} << R"({"type":"alarm","begin":0,"end":0,"max":0})";
    // 1000.9 is truncated to 1000, not rounded.
    QTest::newRow("fractions are cut") << QStringList{"data|1000.9|9000|25"}
                                       << R"({"type":"data","begin":1000,"end":9000,"max":25})";
    // A request carries its times as JSON numbers: a time they cannot hold exactly is no time.
    QTest::newRow("whole numbers past 2^53 count 0")
        << QStringList{"data|9007199254740993|-9007199254740993|25"}
        << R"({"type":"data","begin":0,"end":0,"max":25})";
    // 2^53 = 9007199254740992 is the largest whole number a double holds exactly, so it passes.
    // The 2^53 + 1 of the row above does not.
    QTest::newRow("2^53 itself is kept") << QStringList{"data|9007199254740992|9000|25"}
                                         << R"({"type":"data","begin":9007199254740992,)"
                                            R"("end":9000,"max":25})";
    // 1e300 and -1e19 lie outside the 64-bit range, so both become 0.
    QTest::newRow("huge fractions count 0")
        << QStringList{"data|1e300|-1e19|25"} << R"({"type":"data","begin":0,"end":0,"max":25})";
    // -2^63 fits in 64 bits, but its size is past 2^53, so the same rule makes it 0.
    QTest::newRow("the lowest 64-bit number counts 0")
        << QStringList{"data|-9223372036854775808|9000|25"}
        << R"({"type":"data","begin":0,"end":9000,"max":25})";
    // 3000000000 is above the int maximum of 2147483647, so max becomes 0.
    QTest::newRow("a page size past an int counts 0")
        << QStringList{"data|1000|9000|3000000000"}
        << R"({"type":"data","begin":1000,"end":9000,"max":0})";
    // A command needs all four bar-separated fields. With only three, nothing is sent.
    QTest::newRow("three fields ask nothing") << QStringList{"data|1000|9000"} << QString();
    QTest::newRow("an unknown command asks nothing") << QStringList{"refresh"} << QString();
}

void HistoryQueryTest::commandsAfterAnswersRequestPages()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);

    QueryTower pager;
    QSignalSpy requests(&pager, &QueryAPI::sendQueryCommandSignal);
    // A single record always fits the 25-row page, so each answer's page is exactly its summary
    // range.
    const QJsonArray oneRecord{parsed(QStringLiteral(R"({"timestamp":1})"))};
    for (const QString &step : steps) {
        // Clearing before each step keeps only the last step's requests for the checks below.
        requests.clear();
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.first() != QLatin1String("answer"))
            pager.recvUIQueryCommand(step);
        else if (words.at(1) == QLatin1String("null"))
            pager.recvQueryDBData(answer(QStringLiteral("data"), summary(0, 0), QJsonValue::Null));
        else
            pager.recvQueryDBData(
                answer(QStringLiteral("data"),
                       summary(words.at(1).toLongLong(), words.at(2).toLongLong()), oneRecord));
    }
    // An empty expectation means the last step sent nothing.
    if (expected.isEmpty()) {
        QCOMPARE(requests.count(), 0);
        return;
    }
    QCOMPARE(requests.count(), 1);
    QCOMPARE(parsed(requests.at(0).at(1).toString()).value(QStringLiteral("params")).toObject(),
             parsed(expected));
}

void HistoryQueryTest::dataRecordGivesTheRowByteForByte()
{
    // The expected row traces the formats. Wind 3.26 becomes 3.3 and rotation 123.4 becomes 123.
    // Travel 25.5 becomes 25.50, momentratio 0.456 is multiplied by 100 to 45.6, height 30 becomes
    // 30.00 and weight 1.26 becomes 1.3. totalcount comes from the workcycle whose source is
    // tower.gantry.hoist.
    const QString record = QStringLiteral(
        R"({"timestamp":5000,"generic":{"wind":3.26},"tower":[{"rotation":123.4,"horizontal":0.1,)"
        R"("vertical":-0.2,"gantry":[{"travel":25.5,"momentratio":0.456,"hoist":[{"height":30,)"
        R"("weight":1.26}]}]}],"workcycle":[{"source":"tower.gantry.hoist","totalcount":12}]})");
    QCOMPARE(dataRows({record}),
             QVector<QString>{QStringLiteral(
                 "timestamp:5000|wind:3.3|rotation:123|horizontal:0.1|vertical:-0.2|travel:25.50|"
                 "momentratio:45.6|height:30.00|weight:1.3|totalcount:12")});
}

void HistoryQueryTest::dataRecordsToRows_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("row");

    // A null generic adds no field, while a missing one prints wind as nan.
    QTest::newRow("generic null adds no wind") << R"({"timestamp":1,"generic":null})"
                                               << "timestamp:1";
    QTest::newRow("generic missing reads nan") << R"({"timestamp":1})"
                                               << "timestamp:1|wind:nan";
    QTest::newRow("wind missing reads nan") << R"({"timestamp":1,"generic":{"gpsCODE":1}})"
                                            << "timestamp:1|wind:nan";
    // A number given as text is not read as a number.
    QTest::newRow("wind as text reads nan") << R"({"timestamp":1,"generic":{"wind":"7"}})"
                                            << "timestamp:1|wind:nan";
    QTest::newRow("missing numbers of every level read nan")
        << R"({"timestamp":1,"generic":null,"tower":[{"gantry":[{"hoist":[{}]}]}],)"
           R"("workcycle":[{"source":"tower.gantry.hoist"}]})"
        << "timestamp:1|rotation:nan|horizontal:nan|vertical:nan|travel:nan|momentratio:nan|"
           "height:nan|weight:nan|totalcount:nan";
    // Zero still prints with its decimals, as 0.0. Null gantry and workcycle arrays add no fields.
    QTest::newRow("null and missing arrays add nothing")
        << R"({"timestamp":1,"generic":null,"tower":[{"rotation":5,"horizontal":0,"vertical":0,)"
           R"("gantry":null}],"workcycle":null})"
        << "timestamp:1|rotation:5|horizontal:0.0|vertical:0.0";
    // Hoists follow in array order, and momentratio 1 prints as 100.0.
    QTest::newRow("two hoists give two pairs")
        << R"({"timestamp":2,"generic":null,"tower":[{"rotation":1,"horizontal":0,"vertical":0,)"
           R"("gantry":[{"travel":1,"momentratio":1,"hoist":[{"height":1,"weight":2},)"
           R"({"height":3,"weight":4}]}]}]})"
        << "timestamp:2|rotation:1|horizontal:0.0|vertical:0.0|travel:1.00|momentratio:100.0|"
           "height:1.00|weight:2.0|height:3.00|weight:4.0";
    // The workcycle whose source is plain tower is skipped.
    QTest::newRow("only the hoist's work cycles count")
        << R"({"timestamp":3,"generic":null,"workcycle":[{"source":"tower","totalcount":4},)"
           R"({"source":"tower.gantry.hoist","totalcount":1532}]})"
        << "timestamp:3|totalcount:1532";
    // A time of 123.7 ms is truncated to 123.
    QTest::newRow("millisecond time as a whole number")
        << R"({"timestamp":1765700000123.7,"generic":null})"
        << "timestamp:1765700000123";
    QTest::newRow("missing time reads 0") << R"({"generic":null})"
                                          << "timestamp:0";
}

void HistoryQueryTest::dataRecordsToRows()
{
    QFETCH(QString, record);
    QFETCH(QString, row);
    QCOMPARE(dataRows({record}), QVector<QString>{row});
}

void HistoryQueryTest::alarmEntriesToRows_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("row");

    const QString cn = QStringLiteral("cn");
    // Builds the expected row for an entry at timestamp 7000, the time alarmEntry gives its
    // records.
    const auto row = [](const QString &detail, const QString &source, const QString &kind,
                        const QString &level, const QString &triggered) {
        return QStringLiteral("timestamp:7000|detail:%1|source:%2|kind:%3|level:%4|triggered:%5")
            .arg(detail, source, kind, level, triggered);
    };

    // The level bands, as these pairs show: 81 and above, 51 to 80, 21 to 50, and 11 to 20 each
    // map to a word. A level of 10 or less prints the number itself.
    const QList<std::pair<int, QString>> levels{
        {81, "停止操作"}, {80, "严重警告"}, {51, "严重警告"}, {50, "警告"}, {21, "警告"},
        {20, "提示"},     {11, "提示"},     {10, "10"},       {0, "0"}};
    for (const auto &[level, text] : levels)
        QTest::addRow("level %d", level) << alarmEntry("front", "tower", "limiter", level) << cn
                                         << row("向外", "塔身", "限制器告警", text, "触发");
    QTest::newRow("level missing reads 0")
        << alarmEntry("front", "tower", "limiter", QJsonValue::Undefined) << cn
        << row("向外", "塔身", "限制器告警", "0", "触发");
    // A triggered value of false and a missing triggered value print the same word.
    QTest::newRow("not triggered") << alarmEntry("rear", "tower.gantry", "threshold", 30, false)
                                   << cn << row("向内", "变幅", "自定义告警", "警告", "停止");
    QTest::newRow("triggered missing reads stopped")
        << alarmEntry("rear", "tower.gantry", "threshold", 30, QJsonValue::Undefined) << cn
        << row("向内", "变幅", "自定义告警", "警告", "停止");

    // A few words of every map, the soft slewing limits without their soft word, and the
    // sources that name the measured quantity.
    QTest::newRow("detail soft limit")
        << alarmEntry("frontdecr_soft", "sensor", "analyser") << cn
        << row("向外减速软限位", "传感器", "分析告警", "严重警告", "触发");
    QTest::newRow("detail slewing soft limit")
        << alarmEntry("leftdecr_soft", "generic", "forbidden") << cn
        << row("左减速", "整机", "禁行区告警", "严重警告", "触发");
    QTest::newRow("detail slide") << alarmEntry("slide", "tower.gantry.hoist", "collision") << cn
                                  << row("溜钩", "起升", "碰撞告警", "严重警告", "触发");
    QTest::newRow("detail moment")
        << alarmEntry("momentratio90_soft", "tower.boom", "system") << cn
        << row("90%力矩软限位", "起重臂", "内部系统告警", "严重警告", "触发");
    QTest::newRow("source other crane")
        << alarmEntry("torque100", "other", "collision") << cn
        << row("100%力矩", "周边塔机", "碰撞告警", "严重警告", "触发");
    QTest::newRow("source travel of the trolley")
        << alarmEntry("travel", "travel@tower.gantry", "limiter") << cn
        << row("变幅", "变幅", "限制器告警", "严重警告", "触发");
    QTest::newRow("source height of the hook")
        << alarmEntry("height", "height@tower.gantry.hoist", "limiter") << cn
        << row("高度", "起升", "限制器告警", "严重警告", "触发");
    QTest::newRow("source rotation of the tower")
        << alarmEntry("rotation", "rotation@tower", "limiter") << cn
        << row("回转", "塔身", "限制器告警", "严重警告", "触发");

    QTest::newRow("unknown words stay as they came")
        << alarmEntry("力矩预警", "boom.tip", "custom") << cn
        << row("力矩预警", "boom.tip", "custom", "严重警告", "触发");
    // Bars in store texts become slashes, since a bar would start another field of the row.
    QTest::newRow("a bar in a store text cannot add a field")
        << alarmEntry("a|level:99", "x|y", "k") << cn
        << row("a/level:99", "x/y", "k", "严重警告", "触发");
    // Only bars are replaced, so a colon inside a value is kept.
    QTest::newRow("a colon stays in the value")
        << alarmEntry("12:30 overload", "tower", "limiter") << cn
        << row("12:30 overload", "塔身", "限制器告警", "严重警告", "触发");

    // With en, the same words map to English names, and level 90 takes the English word of the top
    // band.
    QTest::newRow("english names")
        << alarmEntry("力矩预警", "tower.gantry.hoist", "回转右告警", 90, true) << "en"
        << row("Moment early warning", "Hoisting", "Right rotaion warning", "stop operation",
               "start");
    // Words that have no English name, such as front and limiter, stay as they came. Level 15
    // falls in the 11-to-20 band.
    QTest::newRow("english levels and words without a name")
        << alarmEntry("front", "tower", "limiter", 15, false) << "en"
        << row("front", "Slewing", "limiter", "remind", "stop");
    QTest::newRow("english warn") << alarmEntry("向外停止告警", "tower.gantry", "x", 60) << "en"
                                  << row("Outwards stop warning", "Luffing", "x", "serious warn",
                                         "start");
    QTest::newRow("english warn level 30") << alarmEntry("起升向下告警", "y", "x", 30) << "en"
                                           << row("Height down warning", "y", "x", "warn", "start");
}

void HistoryQueryTest::alarmEntriesToRows()
{
    QFETCH(QString, record);
    QFETCH(QString, language);
    QFETCH(QString, row);
    QCOMPARE(alarmRows(record, language), QVector<QString>{row});
}

void HistoryQueryTest::everyEntryOfAnAlarmRecordIsARow()
{
    // The string element "not an entry" is skipped, so the first record's four array elements give
    // three rows.
    const QString record = QStringLiteral(
        R"({"timestamp":9000,"alarm":[{"detail":"left","source":"tower","kind":"limiter","level":90,)"
        R"("triggered":true},{"detail":"high","source":"tower.gantry.hoist","kind":"limiter",)"
        R"("level":30,"triggered":false},"not an entry",{"detail":"wind","source":"generic",)"
        R"("kind":"threshold","level":15,"triggered":true}]})");
    const QString second = QStringLiteral(
        R"({"timestamp":9500,"alarm":[{"detail":"right","source":"tower","kind":"limiter","level":60,)"
        R"("triggered":true}]})");
    QueryTower decoder;
    QSignalSpy rows(&decoder, &QueryAPI::recvQueryDataSignal);
    decoder.recvUIQueryCommand(QStringLiteral("alarm|0|10000|25"));
    decoder.recvQueryDBData(answer(QStringLiteral("alarm"), summary(9000, 9500),
                                   QJsonArray{parsed(record), parsed(second)}));
    // Both records arrive in one emission of four rows, in record order.
    QCOMPARE(rows.count(), 1);
    QCOMPARE(
        rows.at(0).at(0).value<QVector<QString>>(),
        (QVector<QString>{
            "timestamp:9000|detail:左|source:塔身|kind:限制器告警|level:停止操作|triggered:触发",
            "timestamp:9000|detail:高|source:起升|kind:限制器告警|level:警告|triggered:停止",
            "timestamp:9000|detail:风速|source:整机|kind:自定义告警|level:提示|triggered:触发",
            "timestamp:9500|detail:右|source:塔身|kind:限制器告警|level:严重警告|triggered:触发"}));
}

void HistoryQueryTest::refusedAnswersSendNoRowsAndKeepThePage_data()
{
    QTest::addColumn<QString>("text");

    const QJsonArray records{parsed(QStringLiteral(R"({"timestamp":50})"))};
    // The query asks for data, so this alarm answer is refused even though it is well formed.
    QTest::newRow("the other type") << answer(QStringLiteral("alarm"), summary(50, 60), records);
    QTest::newRow("no type") << compact({{QStringLiteral("result"), QJsonObject()}});
    QTest::newRow("type not text") << compact({{QStringLiteral("history"), 1}});
    QTest::newRow("not JSON") << QStringLiteral("history store: no such table");
    QTest::newRow("a JSON array") << QStringLiteral(R"([{"history":"data"}])");
    // An empty answer is refused like text that is not JSON.
    QTest::newRow("empty") << QString();

    // Just past the bound, though well formed and of the type asked for.
    QJsonArray many;
    const QJsonObject record = parsed(QStringLiteral(
        R"({"timestamp":50,"generic":{"wind":3.26},"tower":[{"rotation":123.4,"horizontal":0.1,)"
        R"("vertical":-0.2,"gantry":[{"travel":25.5,"momentratio":0.456,"hoist":[{"height":30,)"
        R"("weight":1.26}]}]}]})"));
    // Each record takes its compact size plus one byte for the comma between array elements.
    const int recordBytes = compact(record).toUtf8().size() + 1;
    // Records are added until their running size passes the bound, giving bound / recordBytes + 1
    // of them. The answer therefore ends just over 256 KiB, as the two checks below confirm.
    for (int size = 0; size <= answerBound; size += recordBytes)
        many.append(record);
    const QString big = answer(QStringLiteral("data"), summary(50, 60), many);
    QVERIFY(big.toUtf8().size() > answerBound);
    QVERIFY(big.toUtf8().size() < answerBound + 2 * recordBytes);
    QTest::newRow("over 256 KiB") << big;
    // Chinese text takes three bytes a character: under the bound in characters, over in bytes.
    const QString padded = answer(QStringLiteral("data"), summary(50, 60), records).chopped(1) +
                           QStringLiteral(R"(,"note":")") +
                           QString(answerBound / 3 + 10, QChar(0x5854)) + QStringLiteral("\"}");
    QVERIFY(padded.size() < answerBound);
    QTest::newRow("over 256 KiB in UTF-8") << padded;
}

void HistoryQueryTest::refusedAnswersSendNoRowsAndKeepThePage()
{
    QFETCH(QString, text);

    QueryTower decoder;
    QSignalSpy rows(&decoder, &QueryAPI::recvQueryDataSignal);
    QSignalSpy requests(&decoder, &QueryAPI::sendQueryCommandSignal);
    decoder.recvUIQueryCommand(QStringLiteral("data|1000|9000|25"));
    decoder.recvQueryDBData(answer(QStringLiteral("data"), summary(1000, 4000),
                                   QJsonArray{parsed(QStringLiteral(R"({"timestamp":1000})"))}));
    // The first good answer sets the page to 1000-4000.
    QCOMPARE(rows.count(), 1);

    decoder.recvQueryDBData(text);
    // The refused answer emits no rows.
    QCOMPARE(rows.count(), 1);
    // The page on screen is still the one of the last good answer.
    requests.clear();
    decoder.recvUIQueryCommand(QStringLiteral("next"));
    QCOMPARE(requests.count(), 1);
    // 4000 + 1, because the page of the good answer still stands.
    QCOMPARE(requestedBegin(requests), qint64(4001));
}

void HistoryQueryTest::answersWithoutPageSendEmptyRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("nextBegin"); // -1: "next" asks nothing

    const QJsonArray records{parsed(QStringLiteral(R"({"timestamp":50})"))};
    // An answer without a summary still emits empty rows but leaves the 1000-4000 page in place,
    // so next asks from 4001.
    QTest::newRow("no summary keeps the page")
        << answer(QStringLiteral("data"), QJsonValue::Undefined, records) << qint64(4001);
    // Null data ends paging, so next asks nothing.
    QTest::newRow("null data ends the pages")
        << answer(QStringLiteral("data"), summary(50, 60), QJsonValue::Null) << qint64(-1);
    // Without records, the summary alone sets the page to 5000-6000, so next begins at 6001.
    QTest::newRow("no data: the summary's page")
        << answer(QStringLiteral("data"), summary(5000, 6000), QJsonValue::Undefined)
        << qint64(6001);
    QTest::newRow("empty data: the summary's page")
        << answer(QStringLiteral("data"), summary(5000, 6000), QJsonArray()) << qint64(6001);
    // A summary object with no begin or end gives no page to step from.
    QTest::newRow("summary without times: no page")
        << answer(QStringLiteral("data"), QJsonObject(), QJsonArray()) << qint64(-1);
}

void HistoryQueryTest::answersWithoutPageSendEmptyRows()
{
    QFETCH(QString, text);
    QFETCH(qint64, nextBegin);

    QueryTower decoder;
    QSignalSpy rows(&decoder, &QueryAPI::recvQueryDataSignal);
    QSignalSpy requests(&decoder, &QueryAPI::sendQueryCommandSignal);
    decoder.recvUIQueryCommand(QStringLiteral("data|1000|9000|25"));
    decoder.recvQueryDBData(answer(QStringLiteral("data"), summary(1000, 4000),
                                   QJsonArray{parsed(QStringLiteral(R"({"timestamp":1000})"))}));
    decoder.recvQueryDBData(text);
    // In every case, the answer under test emits a second, empty rows vector after the first
    // answer's rows.
    QCOMPARE(rows.count(), 2);
    QCOMPARE(rows.at(1).at(0).value<QVector<QString>>(), QVector<QString>());

    requests.clear();
    decoder.recvUIQueryCommand(QStringLiteral("next"));
    if (nextBegin < 0) {
        QCOMPARE(requests.count(), 0);
        return;
    }
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requestedBegin(requests), nextBegin);
}

void HistoryQueryTest::answerAtTheBoundIsDecoded()
{
    // Chops off the closing brace and opens a note string in its place.
    const QString head = answer(QStringLiteral("alarm"), summary(1, 1),
                                QJsonArray{parsed(alarmEntry("front", "tower", "limiter"))})
                             .chopped(1) +
                         QStringLiteral(R"(,"note":")");
    // Fills the note with x, leaving two characters for the closing quote and brace. All of it is
    // ASCII, so characters equal bytes and the text comes to exactly 262144 bytes.
    const QString text =
        head + QString(answerBound - head.size() - 2, QLatin1Char('x')) + QStringLiteral("\"}");
    QCOMPARE(text.toUtf8().size(), answerBound);
    QueryTower decoder;
    decoder.recvUIQueryCommand(QStringLiteral("alarm|0|1|25"));
    // The bound is inclusive: an answer of exactly 256 KiB is decoded into its one row.
    QCOMPARE(decoder.queryCurrentData(text).size(), 1);
}

namespace {

// A data record whose only field besides its time is a wind of 2.0, giving one row per record.
QJsonObject dataRecord(qint64 timestamp)
{
    return {{QStringLiteral("timestamp"), double(timestamp)},
            {QStringLiteral("generic"), QJsonObject{{QStringLiteral("wind"), 2.0}}}};
}

// Holds `entries` copies of the same entry. The default entry has only a detail, so its other
// fields read as missing.
QJsonObject alarmRecord(qint64 timestamp, int entries,
                        const QJsonValue &entry = QJsonObject{{QStringLiteral("detail"), "left"}})
{
    QJsonArray alarm;
    for (int i = 0; i < entries; ++i)
        alarm.append(entry);
    return {{QStringLiteral("timestamp"), double(timestamp)}, {QStringLiteral("alarm"), alarm}};
}

} // namespace

// The page asked for bounds the rows of an answer, whatever the store sends; and the page on
// screen ends with the last record shown, so that "next" asks for what was left out.
void HistoryQueryTest::answersGiveNoMoreRowsThanThePage_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonArray>("records");
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("nextBegin");

    QJsonArray thirty;
    for (int i = 1; i <= 30; ++i)
        thirty.append(dataRecord(i * 1000));
    // Records run from 1000 to 30000. 25 of them fit, the last shown at 25000, so next asks from
    // 25001.
    QTest::newRow("data records past the page") << "data" << thirty << 25 << qint64(25001);
    // Nothing was left out, so the page keeps the summary end of 30000 and next asks from 30001.
    QTest::newRow("a page that fits keeps the store's end")
        << "data" << QJsonArray{dataRecord(1000), dataRecord(2000)} << 2 << qint64(30001);
    // Two records make 20 rows. The third would make 30, past 25, so it is left out whole and the
    // page ends at 2000.
    QTest::newRow("alarm records end the page at a whole record")
        << "alarm"
        << QJsonArray{alarmRecord(1000, 10), alarmRecord(2000, 10), alarmRecord(3000, 10)} << 20
        << qint64(2001);
    // The 30 entries are cut to 25. The record at 2000 is left for next, which asks from 1001.
    QTest::newRow("a first alarm record larger than the page is cut to it")
        << "alarm" << QJsonArray{alarmRecord(1000, 30), alarmRecord(2000, 1)} << 25 << qint64(1001);
    // The rest of a record cut to the page is gone; no later record is passed over.
    QTest::newRow("60,000 empty alarm entries")
        << "alarm" << QJsonArray{alarmRecord(1000, 60000, QJsonObject())} << 25 << qint64(30001);
}

void HistoryQueryTest::answersGiveNoMoreRowsThanThePage()
{
    QFETCH(QString, type);
    QFETCH(QJsonArray, records);
    QFETCH(int, rows);
    QFETCH(qint64, nextBegin);

    QueryTower decoder;
    QSignalSpy shown(&decoder, &QueryAPI::recvQueryDataSignal);
    QSignalSpy requests(&decoder, &QueryAPI::sendQueryCommandSignal);
    // The page of 25 comes from the command. The answer's summary is 1000 to 30000 in every case.
    decoder.recvUIQueryCommand(type + QStringLiteral("|1000|90000|25"));
    decoder.recvQueryDBData(answer(type, summary(1000, 30000), records));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).value<QVector<QString>>().size(), rows);

    requests.clear();
    decoder.recvUIQueryCommand(QStringLiteral("next"));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requestedBegin(requests), nextBegin);
}

// A record gives at most 64 entries, counted over all its levels, and a cell at most 64
// characters: a longer text is cut, a longer number is no number.
void HistoryQueryTest::recordsAndCellsAreBounded_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("row");

    // The fields printed for empty tower, gantry and hoist objects, all of whose numbers are
    // missing.
    const QString nanTower = QStringLiteral("|rotation:nan|horizontal:nan|vertical:nan");
    const QString nanGantry = QStringLiteral("|travel:nan|momentratio:nan");
    const QString nanHoist = QStringLiteral("|height:nan|weight:nan");

    QJsonArray towers;
    for (int i = 0; i < 30000; ++i)
        towers.append(QJsonObject());
    // Each empty tower is one entry, so only 64 nan triples follow the timestamp.
    QTest::newRow("30,000 tower entries")
        << "data" << QJsonObject{{"timestamp", 1}, {"generic", QJsonValue::Null}, {"tower", towers}}
        << QStringLiteral("timestamp:1") + nanTower.repeated(64);

    // One tower, then trolleys with a hook each: 1 + 31 x 2 entries, and one trolley more.
    QJsonArray gantries;
    for (int i = 0; i < 70; ++i)
        gantries.append(QJsonObject{{"hoist", QJsonArray{QJsonObject()}}});
    // The 64th entry is the 32nd trolley, so its hoist is left out.
    QTest::newRow("every level draws on the one allowance")
        << "data"
        << QJsonObject{{"timestamp", 1},
                       {"generic", QJsonValue::Null},
                       {"tower", QJsonArray{QJsonObject{{"gantry", gantries}}}}}
        << QStringLiteral("timestamp:1") + nanTower + (nanGantry + nanHoist).repeated(31) +
               nanGantry;

    const QString alarmRow = QStringLiteral(
        "timestamp:7000|detail:%1|source:塔身|kind:限制器告警|level:严重警告|triggered:触发");
    // 100000 x become 63 x and an ellipsis, 64 characters in all.
    QTest::newRow("a long text is cut")
        << "alarm" << parsed(alarmEntry(QString(100000, QLatin1Char('x')), "tower", "limiter"))
        << alarmRow.arg(QString(63, QLatin1Char('x')) + QChar(0x2026));
    // 64 characters is within the bound, so the text is not cut.
    QTest::newRow("a text of 64 characters stays")
        << "alarm" << parsed(alarmEntry(QString(64, QLatin1Char('y')), "tower", "limiter"))
        << alarmRow.arg(QString(64, QLatin1Char('y')));
    // Each emoji takes two UTF-16 units. After 62 x, the 63rd unit would be half of an emoji, so
    // the cut falls after the x and the ellipsis follows.
    QTest::newRow("a cut never splits a character")
        << "alarm"
        << parsed(alarmEntry(QString(62, QLatin1Char('x')) + QStringLiteral("😀").repeated(5),
                             "tower", "limiter"))
        << alarmRow.arg(QString(62, QLatin1Char('x')) + QChar(0x2026));

    // 1e62 printed with %.1f is 63 digits plus ".0", 65 characters in all. The number is therefore
    // dropped as nan rather than cut.
    QTest::newRow("a number printed past 64 characters reads nan")
        << "data" << QJsonObject{{"timestamp", 1}, {"generic", QJsonObject{{"wind", 1e62}}}}
        << QStringLiteral("timestamp:1|wind:nan");
    // The expected text uses the same %.1f format, so it matches whatever digits the double
    // prints.
    QTest::newRow("a number printed in 63 characters stays")
        << "data" << QJsonObject{{"timestamp", 1}, {"generic", QJsonObject{{"wind", 1e61}}}}
        << QString::asprintf("timestamp:1|wind:%.1f", 1e61);
}

void HistoryQueryTest::recordsAndCellsAreBounded()
{
    QFETCH(QString, type);
    QFETCH(QJsonObject, record);
    QFETCH(QString, row);

    QueryTower decoder;
    // A page of 25 rows, so only the record and cell bounds act on the single record.
    decoder.recvUIQueryCommand(type + QStringLiteral("|0|10000|25"));
    const QVector<QString> rows =
        decoder.queryCurrentData(answer(type, summary(1, 7000), QJsonArray{record}));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first(), row);
}

// One line an answer, which tells what was left out but holds no row: the rows are the
// store's texts.
void HistoryQueryTest::eachAnswerIsLoggedOnceByItsCounts_data()
{
    QTest::addColumn<QJsonArray>("records");
    QTest::addColumn<QString>("line");

    // A detail text that must never appear in the log.
    const QJsonObject secret{{QStringLiteral("detail"), QStringLiteral("王师傅")}};
    // Nothing is left out, so the line holds only the row count.
    QTest::newRow("a page") << QJsonArray{alarmRecord(1000, 2, secret)}
                            << "current query data: 2 rows";
    // The 70 entries are cut to 25 rows, leaving 45 out. The three later records are left out
    // whole, so the long detail of the last one is never counted as a cut cell.
    QTest::newRow("a hostile page")
        << QJsonArray{alarmRecord(1000, 70, secret), alarmRecord(2000, 1, secret),
                      alarmRecord(3000, 1, secret),
                      alarmRecord(
                          4000, 1,
                          QJsonObject{{QStringLiteral("detail"), QString(100, QLatin1Char('x'))}})}
        << "current query data: 25 rows; left out: 3 records, 45 entries, 0 cells (page 25 "
           "rows, 64 entries a record, 64 characters a cell)";
    // The 90-character detail is cut to 64, counted as one cut cell. No record or entry is lost.
    QTest::newRow("a long cell")
        << QJsonArray{alarmRecord(
               1000, 1,
               QJsonObject{{QStringLiteral("detail"), QStringLiteral("王师傅").repeated(30)}})}
        << "current query data: 1 rows; left out: 0 records, 0 entries, 1 cells (page 25 rows, "
           "64 entries a record, 64 characters a cell)";
}

void HistoryQueryTest::eachAnswerIsLoggedOnceByItsCounts()
{
    QFETCH(QJsonArray, records);
    QFETCH(QString, line);

    QueryTower decoder;
    decoder.recvUIQueryCommand(QStringLiteral("alarm|0|10000|25"));
    // Capture starts after the query command, so the only line captured is the answer's.
    LogCapture log;
    decoder.recvQueryDBData(answer(QStringLiteral("alarm"), summary(1000, 4000), records));
    // Exactly one line, equal to the expected text. Any row text in the log would make this fail.
    QCOMPARE(LogCapture::messages(), QStringList{line});
}

CRANE_TEST_GUILESS_MAIN(HistoryQueryTest)
#include "tst_historyquery.moc"
