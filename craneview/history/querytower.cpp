/*
 * Decodes one answer of the history store into display rows and records which page that answer
 * covered. answerRows refuses an answer that is too large, is not a JSON object, or has a history
 * type other than the one queried; queryAnalyse then walks the records. A data record becomes one
 * row, built up in tempString by the generic, tower, gantry, hoist and workcycle steps in that
 * order. An alarm record gives one row per entry through analyseAlarm. The per-answer state
 * (tempStringList, pageRows, entriesLeft, leftOut) is reset at the start of queryAnalyse and read
 * by logAnswer at the end, and the constructor fills the translation maps before any alarm is
 * read.
 */
#include "querytower.h"

#include "busjson.h"
#include "historylog.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Holds one printed number and its terminator. Because formatted compares the printed length with
// a limit below this size, an accepted text was always written whole and never cut by the buffer.
constexpr int numberBufferSize = 128;
static_assert(QueryTower::maximumCellLength < numberBufferSize, "a cell fits the buffer");

// printf-style, as the rows have always been written; a missing number prints "nan". Empty when
// the number prints longer than `limit` characters (the buffer would cut its digits).
QString formatted(const QJsonValue &value, int decimals, double scale, int limit)
{
    // A missing key (undefined), null, a string or a bool all print as nan rather than as 0.
    if (!value.isDouble())
        return QStringLiteral("nan");
    char buffer[numberBufferSize];
    // snprintf returns the length the whole text would have had, even when the buffer cut it. For
    // example, 1e200 with 0 decimals reports 201 characters although only 127 were written, so the
    // number is rejected rather than shown truncated.
    const int length =
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value.toDouble() * scale);
    if (length < 0 || length > limit)
        return QString();
    // %f output is plain ASCII, so exactly `length` Latin-1 bytes give the exact text.
    return QString::fromLatin1(buffer, length);
}

using BusJson::truncatedNumber;

// If the value is outside the int range, the level becomes 0 rather than a wrapped narrowing. For
// example, 3e9 reads as 0 and then prints as the number 0.
int level(const QJsonValue &value)
{
    const qint64 number = truncatedNumber(value);
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()
               ? int(number)
               : 0;
}

} // namespace

// The maps are filled here, so the first alarm answer already translates.
QueryTower::QueryTower(QObject *parent)
    : QueryAPI(parent)
{
    alarmInit();
}

// A refused answer becomes an empty list here, whereas answerRows' nullopt lets the screen keep
// its rows. Through this method, a refusal and an empty page look alike.
QVector<QString> QueryTower::queryCurrentData(QString text)
{
    return answerRows(text).value_or(QVector<QString>());
}

std::optional<QVector<QString>> QueryTower::answerRows(const QString &text)
{
    // A UTF-16 unit never takes less than one byte in UTF-8, so a text this long is too big
    // before any conversion.
    if (text.size() > maximumAnswerBytes) {
        qCWarning(lcHistory) << "history answer of more than" << maximumAnswerBytes
                             << "bytes dropped:" << text.size() << "characters";
        return std::nullopt;
    }
    // The text is checked again in bytes because one character can take several. For example, 100
    // 000 Chinese characters pass the first check but take 300 000 UTF-8 bytes, which is above 262
    // 144.
    const int bytes = BusJson::textBytes(text).size();
    if (bytes > maximumAnswerBytes) {
        qCWarning(lcHistory) << "history answer of more than" << maximumAnswerBytes
                             << "bytes dropped:" << bytes << "bytes";
        return std::nullopt;
    }

    const std::optional<QJsonObject> answer =
        BusJson::parseObject(QStringLiteral("Local/History/Result"), text);
    // A failed parse returns before any paging state is touched, so the page on screen keeps its
    // bounds.
    if (!answer)
        return std::nullopt;
    const QJsonValue history = answer->value(QStringLiteral("history"));
    // A missing or non-string "history" becomes N/A. It is then compared with the queried type
    // like any other text, and queryAnalyse never takes it for data or alarm.
    recvDataType = history.isString() ? history.toString() : QStringLiteral("N/A");
    // An answer meant for an earlier query of the other type is dropped here, before it can move
    // currentStartTime and currentEndTime.
    if (recvDataType != sendDataType) {
        qCWarning(lcHistory) << "--------------query data return datatype is error---------------:"
                             << " send type:" << sendDataType << " recv type:" << recvDataType;
        return std::nullopt;
    }
    const QVector<QString> rows = queryAnalyse(answer->value(QStringLiteral("result")));
    // Logging comes after decoding, so the leftOut counts cover the whole answer.
    logAnswer(rows.size());
    return rows;
}

QVector<QString> QueryTower::queryAnalyse(QJsonValue result)
{
    // Every answer starts from no rows and no left-out counts, so each log line describes only its
    // own answer.
    tempStringList.clear();
    leftOut = LeftOut();
    const QJsonObject object = result.toObject();
    // Without a summary, or with a type other than data or alarm, no rows come back and the page
    // bounds stay as they were.
    if (!object.contains(QStringLiteral("summary")))
        return tempStringList;
    if (recvDataType != QLatin1String("data") && recvDataType != QLatin1String("alarm"))
        return tempStringList;

    const QJsonValue data = object.value(QStringLiteral("data"));
    // A null data means an empty page. Both bounds go back to -1, so "next" has no page to step
    // from.
    if (data.isNull()) {
        currentStartTime = -1;
        currentEndTime = -1;
        return tempStringList;
    }
    const QJsonObject summary = object.value(QStringLiteral("summary")).toObject();
    currentStartTime = truncatedNumber(summary.value(QStringLiteral("begin")));
    currentEndTime = truncatedNumber(summary.value(QStringLiteral("end")));

    // A negative queryMax gives a page of zero rows, so every record is counted as left out.
    pageRows = std::max(queryMax, 0);
    const QJsonArray records = data.toArray();
    qint64 lastShown = -1;
    for (int index = 0; index < records.size(); ++index) {
        const QJsonValue entry = records.at(index);
        // Non-object records are skipped silently: they take no row and are not counted as left
        // out.
        if (!entry.isObject())
            continue;
        const QJsonObject record = entry.toObject();
        // Once a record does not fit, it and every later object record are counted and the loop
        // stops. For example, with a page of 50 and 80 one-row data records, the check fails at
        // index 50 and counts 30 records.
        if (!pageHasRoomFor(record)) {
            for (; index < records.size(); ++index)
                leftOut.records += records.at(index).isObject() ? 1 : 0;
            break;
        }
        // Each record gets a fresh allowance, shared by all its nested entries. For data, that is
        // the tower, gantry, hoist and workcycle entries together; for alarms, it is the alarm
        // entries.
        entriesLeft = maximumEntriesPerRecord;
        const qint64 time = truncatedNumber(record.value(QStringLiteral("timestamp")));
        const QString timestamp = QString::number(time);
        if (recvDataType == QLatin1String("data")) {
            tempString = QStringLiteral("timestamp:") + timestamp;
            analyseGeneric(record.value(QStringLiteral("generic")));
            analyseTower(record.value(QStringLiteral("tower")));
            analyseWorkcycle(record.value(QStringLiteral("workcycle")));
            tempStringList.append(tempString);
        } else {
            // analyseAlarm appends its own rows, each carrying this timestamp.
            temptimestampStr = timestamp;
            analyseAlarm(record.value(QStringLiteral("alarm")));
        }
        // This time can become the page end. For example, with a summary of 1000 to 9000, the last
        // shown record at 5000 and later records left out, the end becomes 5000, so "next" asks
        // from 5001. A time outside the summary leaves the end as the summary said.
        lastShown = time;
    }
    // The page ends with the last record shown, so that "next" asks for the records left out
    // instead of passing over them.
    if (leftOut.records > 0 && lastShown >= currentStartTime && lastShown <= currentEndTime)
        currentEndTime = lastShown;
    return tempStringList;
}

bool QueryTower::pageHasRoomFor(const QJsonObject &record) const
{
    // A full page refuses every further record.
    if (tempStringList.size() >= pageRows)
        return false;
    // Data records take one row each, so below a full page they always fit. The first alarm record
    // is taken even when it is larger than the page, and analyseAlarm then stops at pageRows.
    if (recvDataType == QLatin1String("data") || tempStringList.isEmpty())
        return true;
    // Only object entries among the first maximumEntriesPerRecord are counted, which matches what
    // analyseAlarm would turn into rows. For example, with 45 rows filled, a page of 50 and a
    // record of 6 objects, 51 exceeds 50, so the whole record is left out.
    const QJsonArray entries = record.value(QStringLiteral("alarm")).toArray();
    const int taken = std::min(int(entries.size()), maximumEntriesPerRecord);
    int rows = 0;
    for (int i = 0; i < taken; ++i)
        rows += entries.at(i).isObject() ? 1 : 0;
    return tempStringList.size() + rows <= pageRows;
}

bool QueryTower::takeEntry()
{
    if (entriesLeft <= 0)
        return false;
    --entriesLeft;
    return true;
}

void QueryTower::analyseGeneric(QJsonValue generic)
{
    // Only a null generic adds nothing. A missing generic is undefined rather than null, so it
    // still adds wind:nan.
    if (generic.isNull())
        return;
    tempString +=
        QStringLiteral("|wind:") + numberText(generic.toObject().value(QStringLiteral("wind")), 1);
}

void QueryTower::analyseTower(QJsonValue tower)
{
    // A non-array tower becomes an empty array and adds nothing. Each tower entry is followed at
    // once by its gantries and their hoists, so one row can repeat keys.
    const QJsonArray entries = tower.toArray();
    for (int i = 0; i < entries.size(); ++i) {
        if (!takeEntry()) {
            // This counts the failing entry and its later siblings, but not their nested entries.
            // For example, with 64 hoists under the first gantry, the tower and gantry take 2, 62
            // hoists are shown, and 2 are counted.
            leftOut.entries += entries.size() - i;
            return;
        }
        const QJsonObject object = entries.at(i).toObject();
        tempString +=
            QStringLiteral("|rotation:") + numberText(object.value(QStringLiteral("rotation")), 0);
        tempString += QStringLiteral("|horizontal:") +
                      numberText(object.value(QStringLiteral("horizontal")), 1);
        tempString +=
            QStringLiteral("|vertical:") + numberText(object.value(QStringLiteral("vertical")), 1);
        analyseGantry(object.value(QStringLiteral("gantry")));
    }
}

void QueryTower::analyseGantry(QJsonValue gantry)
{
    const QJsonArray entries = gantry.toArray();
    for (int i = 0; i < entries.size(); ++i) {
        if (!takeEntry()) {
            leftOut.entries += entries.size() - i;
            return;
        }
        const QJsonObject object = entries.at(i).toObject();
        tempString +=
            QStringLiteral("|travel:") + numberText(object.value(QStringLiteral("travel")), 2);
        tempString += QStringLiteral("|momentratio:") +
                      numberText(object.value(QStringLiteral("momentratio")), 1, 100.0);
        analyseHoist(object.value(QStringLiteral("hoist")));
    }
}

void QueryTower::analyseHoist(QJsonValue hoist)
{
    const QJsonArray entries = hoist.toArray();
    for (int i = 0; i < entries.size(); ++i) {
        if (!takeEntry()) {
            leftOut.entries += entries.size() - i;
            return;
        }
        const QJsonObject object = entries.at(i).toObject();
        tempString +=
            QStringLiteral("|height:") + numberText(object.value(QStringLiteral("height")), 2);
        tempString +=
            QStringLiteral("|weight:") + numberText(object.value(QStringLiteral("weight")), 1);
    }
}

void QueryTower::analyseWorkcycle(QJsonValue workcycle)
{
    const QJsonArray entries = workcycle.toArray();
    for (int i = 0; i < entries.size(); ++i) {
        if (!takeEntry()) {
            leftOut.entries += entries.size() - i;
            return;
        }
        const QJsonObject object = entries.at(i).toObject();
        // Counters from other sources add no field but have already used one entry of the
        // allowance.
        if (object.value(QStringLiteral("source")).toString() !=
            QLatin1String("tower.gantry.hoist"))
            continue;
        tempString += QStringLiteral("|totalcount:") +
                      numberText(object.value(QStringLiteral("totalcount")), 0);
    }
}

void QueryTower::analyseAlarm(QJsonValue alarm)
{
    const bool english = c_language == QLatin1String("en");
    const QJsonArray entries = alarm.toArray();
    for (int i = 0; i < entries.size(); ++i) {
        // The page can only fill within a record for the first record, which pageHasRoomFor lets
        // through whole. Its remaining entries, this one included, count as left out.
        if (tempStringList.size() >= pageRows || !takeEntry()) {
            leftOut.entries += entries.size() - i;
            return;
        }
        const QJsonValue entry = entries.at(i);
        // A non-object entry uses a slot of the allowance but gives no row.
        if (!entry.isObject())
            continue;
        const QJsonObject object = entry.toObject();
        const QString detail = object.value(QStringLiteral("detail")).toString();
        const QString source = object.value(QStringLiteral("source")).toString();
        const QString kind = object.value(QStringLiteral("kind")).toString();
        const int alarmLevel = level(object.value(QStringLiteral("level")));
        const bool triggered = object.value(QStringLiteral("triggered")).toBool(false);
        // In English, enMap alone serves detail, source and kind. A word it lacks stays as the
        // store sent it, and then fieldText cuts it and replaces its pipes.
        tempStringList.append(
            QStringLiteral("timestamp:%1|detail:%2|source:%3|kind:%4|level:%5|triggered:%6")
                .arg(temptimestampStr, fieldText(translated(english ? enMap : typeMap, detail)),
                     fieldText(translated(english ? enMap : sourceMap, source)),
                     fieldText(translated(english ? enMap : kindMap, kind)),
                     transformLevel(alarmLevel), transformTraggerd(triggered)));
    }
}

// The bounds are strict: 81 reads as stop operation, 80 as serious warn, 11 as remind, and 10 or
// below as the bare number.
QString QueryTower::transformLevel(const int &level)
{
    const bool english = c_language == QLatin1String("en");
    if (level > 80)
        return english ? QStringLiteral("stop operation") : QStringLiteral("停止操作");
    if (level > 50)
        return english ? QStringLiteral("serious warn") : QStringLiteral("严重警告");
    if (level > 20)
        return english ? QStringLiteral("warn") : QStringLiteral("警告");
    if (level > 10)
        return english ? QStringLiteral("remind") : QStringLiteral("提示");
    // Below the reminders no level has a name; the number is the most honest text.
    return QString::number(level);
}

QString QueryTower::transformTraggerd(const bool &triggered)
{
    if (c_language == QLatin1String("en"))
        return triggered ? QStringLiteral("start") : QStringLiteral("stop");
    return triggered ? QStringLiteral("触发") : QStringLiteral("停止");
}

// A 70-character text becomes 63 characters plus an ellipsis, 64 in all. If character 63 is a high
// surrogate, the cut falls at 62, so no pair is split. The pipes are replaced after the cut, which
// keeps the length.
QString QueryTower::fieldText(const QString &text)
{
    QString field = text;
    if (field.size() > maximumCellLength) {
        ++leftOut.cells;
        int length = maximumCellLength - 1;
        if (field.at(length - 1).isHighSurrogate())
            --length; // never half a character
        field = field.left(length) + QChar(0x2026);
    }
    return field.replace(QLatin1Char('|'), QLatin1Char('/'));
}

// Only an over-long number counts as a left-out cell. A missing one already prints "nan", which is
// not empty, so it is not counted.
QString QueryTower::numberText(const QJsonValue &value, int decimals, double scale)
{
    const QString text = formatted(value, decimals, scale, maximumCellLength);
    if (!text.isEmpty())
        return text;
    ++leftOut.cells;
    return QStringLiteral("nan");
}

// A clean answer logs at debug level; any loss logs a warning together with the three bounds that
// caused it.
void QueryTower::logAnswer(int rows) const
{
    // Counts only: the rows are the store's texts, and a page of them would bury the log.
    if (leftOut.records == 0 && leftOut.entries == 0 && leftOut.cells == 0) {
        qCDebug(lcHistory).nospace() << "current query data: " << rows << " rows";
        return;
    }
    qCWarning(lcHistory).nospace()
        << "current query data: " << rows << " rows; left out: " << leftOut.records << " records, "
        << leftOut.entries << " entries, " << leftOut.cells << " cells (page " << pageRows
        << " rows, " << maximumEntriesPerRecord << " entries a record, " << maximumCellLength
        << " characters a cell)";
}

// A text the map lacks is returned unchanged.
QString QueryTower::translated(const QMap<QString, QString> &map, const QString &text) const
{
    return map.value(text, text);
}

// Keyed by the words the store sends; the detail, source and kind maps are only read for Chinese
// rows.
void QueryTower::alarmInit()
{
    typeMap = {
        {QStringLiteral("left"), QStringLiteral("左")},
        {QStringLiteral("leftdecr"), QStringLiteral("左减速")},
        {QStringLiteral("right"), QStringLiteral("右")},
        {QStringLiteral("rightdecr"), QStringLiteral("右减速")},
        {QStringLiteral("brake"), QStringLiteral("制动")},
        {QStringLiteral("front"), QStringLiteral("向外")},
        {QStringLiteral("frontdecr"), QStringLiteral("向外减速")},
        {QStringLiteral("rear"), QStringLiteral("向内")},
        {QStringLiteral("reardecr"), QStringLiteral("向内减速")},
        {QStringLiteral("front_soft"), QStringLiteral("向外软限位")},
        {QStringLiteral("frontdecr_soft"), QStringLiteral("向外减速软限位")},
        {QStringLiteral("rear_soft"), QStringLiteral("向内软限位")},
        {QStringLiteral("reardecr_soft"), QStringLiteral("向内减速软限位")},
        // The slewing soft limits read as the plain ones.
        {QStringLiteral("left_soft"), QStringLiteral("左")},
        {QStringLiteral("leftdecr_soft"), QStringLiteral("左减速")},
        {QStringLiteral("right_soft"), QStringLiteral("右")},
        {QStringLiteral("rightdecr_soft"), QStringLiteral("右减速")},
        {QStringLiteral("high_soft"), QStringLiteral("高软限位")},
        {QStringLiteral("highdecr_soft"), QStringLiteral("高减速软限位")},
        {QStringLiteral("low_soft"), QStringLiteral("低软限位")},
        {QStringLiteral("lowdecr_soft"), QStringLiteral("低减速软限位")},
        {QStringLiteral("travel"), QStringLiteral("变幅")},
        {QStringLiteral("height"), QStringLiteral("高度")},
        {QStringLiteral("rotation"), QStringLiteral("回转")},
        {QStringLiteral("torque80"), QStringLiteral("80%力矩")},
        {QStringLiteral("torque90"), QStringLiteral("90%力矩")},
        {QStringLiteral("torque100"), QStringLiteral("100%力矩")},
        {QStringLiteral("weight25"), QStringLiteral("25%重量")},
        {QStringLiteral("weight50"), QStringLiteral("50%重量")},
        {QStringLiteral("weight100"), QStringLiteral("100%重量")},
        {QStringLiteral("weightalert"), QStringLiteral("重量预警")},
        {QStringLiteral("high"), QStringLiteral("高")},
        {QStringLiteral("highdecr"), QStringLiteral("高减速")},
        {QStringLiteral("low"), QStringLiteral("低")},
        {QStringLiteral("lowdecr"), QStringLiteral("低减速")},
        {QStringLiteral("wind"), QStringLiteral("风速")},
        {QStringLiteral("speed"), QStringLiteral("速度")},
        {QStringLiteral("horizontal"), QStringLiteral("水平度")},
        {QStringLiteral("vertical"), QStringLiteral("垂直度")},
        {QStringLiteral("weight"), QStringLiteral("重量")},
        {QStringLiteral("weight90"), QStringLiteral("90%重量")},
        {QStringLiteral("weight80"), QStringLiteral("80%重量")},
        {QStringLiteral("momentratio"), QStringLiteral("力矩")},
        {QStringLiteral("momentratio90"), QStringLiteral("90%力矩")},
        {QStringLiteral("momentratio80"), QStringLiteral("80%力矩")},
        {QStringLiteral("brakemisfunc"), QStringLiteral("制动失效")},
        {QStringLiteral("weight90_soft"), QStringLiteral("90%重量软限位")},
        {QStringLiteral("weight80_soft"), QStringLiteral("80%重量软限位")},
        {QStringLiteral("weight_soft"), QStringLiteral("重量软限位")},
        {QStringLiteral("momentratio_soft"), QStringLiteral("力矩软限位")},
        {QStringLiteral("momentratio90_soft"), QStringLiteral("90%力矩软限位")},
        {QStringLiteral("momentratio80_soft"), QStringLiteral("80%力矩软限位")},
        {QStringLiteral("slide"), QStringLiteral("溜钩")},
    };
    sourceMap = {
        {QStringLiteral("tower"), QStringLiteral("塔身")},
        {QStringLiteral("tower.gantry.hoist"), QStringLiteral("起升")},
        {QStringLiteral("tower.gantry"), QStringLiteral("变幅")},
        {QStringLiteral("generic"), QStringLiteral("整机")},
        {QStringLiteral("tower.boom"), QStringLiteral("起重臂")},
        {QStringLiteral("sensor"), QStringLiteral("传感器")},
        {QStringLiteral("other"), QStringLiteral("周边塔机")},
        {QStringLiteral("travel@tower.gantry"), QStringLiteral("变幅")},
        {QStringLiteral("height@tower.gantry.hoist"), QStringLiteral("起升")},
        {QStringLiteral("rotation@tower"), QStringLiteral("塔身")},
    };
    kindMap = {
        {QStringLiteral("limiter"), QStringLiteral("限制器告警")},
        {QStringLiteral("threshold"), QStringLiteral("自定义告警")},
        {QStringLiteral("analyser"), QStringLiteral("分析告警")},
        {QStringLiteral("forbidden"), QStringLiteral("禁行区告警")},
        {QStringLiteral("collision"), QStringLiteral("碰撞告警")},
        {QStringLiteral("system"), QStringLiteral("内部系统告警")},
    };
    alramEnInit();
}

void QueryTower::alramEnInit()
{
    // Keyed by Chinese phrases and by source paths. English rows look up the store's raw word
    // here, so a detail such as "left" has no entry and stays as sent.
    enMap = {
        {QStringLiteral("力矩预警"), QStringLiteral("Moment early warning")},
        {QStringLiteral("力矩告警"), QStringLiteral("Moment warning")},
        {QStringLiteral("力矩超载告警"), QStringLiteral("Moment deeply warning")},
        {QStringLiteral("力矩严重超载告警"), QStringLiteral("Moment exceedingly warning")},
        {QStringLiteral("向内减速告警"), QStringLiteral("Inwards deceleration warning")},
        {QStringLiteral("向内停止告警"), QStringLiteral("Inwards stop warning")},
        {QStringLiteral("向外减速告警"), QStringLiteral("Outwards deceleration warning")},
        {QStringLiteral("向外停止告警"), QStringLiteral("Outwards stop warning")},
        {QStringLiteral("起升向上预警"), QStringLiteral("Height up early warning")},
        {QStringLiteral("起升向上告警"), QStringLiteral("Height up warning")},
        {QStringLiteral("起升向下预警"), QStringLiteral("Height down early warning")},
        {QStringLiteral("起升向下告警"), QStringLiteral("Height down warning")},
        {QStringLiteral("回转左告警"), QStringLiteral("Left rotaion warning")},
        {QStringLiteral("回转右告警"), QStringLiteral("Right rotaion warning")},
        {QStringLiteral("tower.gantry"), QStringLiteral("Luffing")},
        {QStringLiteral("tower.gantry.hoist"), QStringLiteral("Hoisting")},
        {QStringLiteral("tower"), QStringLiteral("Slewing")},
    };
}
