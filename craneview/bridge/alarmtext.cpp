/*
 * Turns one alarm element of the bus's JSON alarm report into what the screen and the voice use.
 * fill loads three code-to-text tables into maps the caller owns. compose reads "kind", "source",
 * "detail" and "triggered" and looks the codes up in those maps. level, bandOf and voiceOf turn
 * the element's "level" into a display band and a voice action. The functions keep no state, so
 * the caller passes the filled maps to every compose call.
 */
#include "alarmtext.h"

#include <QJsonValue>
#include <QStringList>

#include <cmath>

namespace AlarmText {

void fill(QMap<QString, QString> &typeMap, QMap<QString, QString> &sourceMap,
          QMap<QString, QString> &kindMap)
{
    // Each row holds a code as it arrives in an element's "detail" and its display text.
    // QMap::insert replaces the text of a code already present, so a second fill leaves the maps
    // as they were.
    static const char *const types[][2] = {
        {"left", "左"},
        {"leftdecr", "左减速"},
        {"right", "右"},
        {"rightdecr", "右减速"},
        {"brake", "制动"},
        {"front", "前进停止"},
        {"frontdecr", "前减速"},
        {"rear", "后进停止"},
        {"reardecr", "后减速"},
        {"weight25", "25%重量"},
        {"weight50", "50%重量"},
        {"weight90", "90%重量"},
        {"weight100", "100%重量"},
        {"high", "高"},
        {"highdecr", "高减速"},
        {"low", "低"},
        {"lowdecr", "低减速"},
        {"wind", "风速"},
        {"speed", "速度"},
        {"horizontal", "水平度"},
        {"vertical", "垂直度"},
        {"weight", "重量"},
        {"momentratio", "力矩"},
        {"slide", "溜钩"},
        {"decelerate_front", "前进减速"},
        {"decelerate_rear", "后退减速"},
    };
    // Codes of an element's "source"; compose shows a code missing here exactly as it was sent.
    static const char *const sources[][2] = {
        {"tower", "塔身"},
        {"tower.gantry.hoist", "起升"},
        {"tower.gantry", "变幅"},
        {"generic", "整机"},
        {"tower.boom", "起重臂"},
        {"other", "周边塔机"},
        {"VICC", "VICC"},
        {"gantry_main#1", "前主天车"},
        {"gantry_main#2", "中主天车"},
        {"gantry_main#3", "后主天车"},
        {"gantry_aux#1", "前辅天车"},
        {"gantry_aux#2", "中辅天车"},
        {"gantry_aux#3", "后辅天车"},
        {"gantry_main#1.hoist", "前主天车起升"},
        {"gantry_main#2.hoist", "中主天车起升"},
        {"gantry_main#3.hoist", "后主天车起升"},
        {"gantry_aux#1.hoist", "前辅天车起升"},
        {"gantry_aux#2.hoist", "中辅天车起升"},
        {"gantry_aux#3.hoist", "后辅天车起升"},
        {"gantry_front", "前天车"},
        {"gantry_rear", "后天车"},
        {"gantry_front.hoist", "前天车起升"},
        {"gantry_rear.hoist", "后天车起升"},
    };
    static const char *const kinds[][2] = {
        {"limiter", "限制器告警"},   {"analyser", "分析告警"},  {"system", "内部系统告警"},
        {"forbidden", "禁行区告警"}, {"collision", "碰撞告警"},
    };
    for (const auto &row : types)
        typeMap.insert(QString::fromUtf8(row[0]), QString::fromUtf8(row[1]));
    for (const auto &row : sources)
        sourceMap.insert(QString::fromUtf8(row[0]), QString::fromUtf8(row[1]));
    for (const auto &row : kinds)
        kindMap.insert(QString::fromUtf8(row[0]), QString::fromUtf8(row[1]));
}

bool triggered(const QJsonObject &element)
{
    const QJsonValue value = element.value(QLatin1String("triggered"));
    // A number counts by its value, so 1 and 0.5 raise and 0 ends; a text such as "true" is
    // neither number nor bool and reads as false.
    if (value.isDouble())
        return value.toDouble() != 0.0;
    return value.isBool() && value.toBool();
}

bool hasKind(const QJsonObject &element)
{
    const QJsonValue kindValue = element.value(QLatin1String("kind"));
    // An empty string still counts as a kind; only an absent key or JSON null is refused.
    return !kindValue.isUndefined() && !kindValue.isNull();
}

int level(const QJsonObject &element)
{
    const QJsonValue value = element.value(QLatin1String("level"));
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // Fractions, NaN, infinities and magnitudes above 1e9 give 0, so the int conversion below
    // cannot overflow. For example, 20.5 and 1e12 read as 0, while -5 stays -5.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 1e9)
        return 0;
    return int(number);
}

QString compose(const QJsonObject &element, const QMap<QString, QString> &typeMap,
                const QMap<QString, QString> &sourceMap, const QMap<QString, QString> &kindMap)
{
    const QString digit = triggered(element) ? QStringLiteral("1") : QStringLiteral("0");
    const QString kind = element.value(QLatin1String("kind")).toString();
    const QJsonValue detailValue = element.value(QLatin1String("detail"));

    static const QStringList composedKinds{QStringLiteral("limiter"), QStringLiteral("analyser"),
                                           QStringLiteral("system"), QStringLiteral("forbidden"),
                                           QStringLiteral("collision")};
    // Example: kind "limiter", source "tower.boom", detail "wind" and triggered true give the
    // source text, a newline, the detail text, a newline, the kind text and "|1". A source or
    // detail code absent from its map appears as sent.
    if (kind != QLatin1String("threshold") && composedKinds.contains(kind)) {
        const QString source = element.value(QLatin1String("source")).toString();
        const QString detail = detailValue.toString();
        return sourceMap.value(source, source) + QLatin1Char('\n') + typeMap.value(detail, detail) +
               QLatin1Char('\n') + kindMap.value(kind) + QLatin1Char('|') + digit;
    }
    // Thresholds, unknown kinds and elements without a kind carry their ready display text in
    // "detail".
    const QString text =
        detailValue.isString() ? detailValue.toString() : QStringLiteral("undefinded");
    return text + QLatin1Char('|') + digit;
}

// Levels 81 and up are Fault, 51..80 Violation, 21..50 Alarm and 11..20 Reminder. Everything
// lower, 0 and negatives included, is Record, and mostSevereLevel 100 falls in Fault.
Band bandOf(int level)
{
    if (level >= 81)
        return Band::Fault;
    if (level >= 51)
        return Band::Violation;
    if (level >= 21)
        return Band::Alarm;
    if (level >= 11)
        return Band::Reminder;
    return Band::Record;
}

Voice voiceOf(int level, bool isTriggered)
{
    // Above 20 the triggered flag does not matter, so a withdrawal goes to the repeating list too.
    // Level 20 triggered gives Single, and level 20 ended gives None.
    if (level > 20)
        return Voice::Repeating;
    if (level >= 11 && isTriggered)
        return Voice::Single;
    return Voice::None;
}

} // namespace AlarmText
