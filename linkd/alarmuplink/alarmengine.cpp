/*
 * Turns live data into alarm raises and clears, and applies remote threshold changes. On each tick
 * evaluateTick expands the data into nine named quantities and hands each one to evaluateQuantity.
 * That function moves the debounce counter of every rule with the same name and reports a rule
 * only when its counter reaches its top (a raise) or falls back to 0 (a clear). Counters and
 * triggered flags live in the rules list itself, so the same list must be passed on every tick.
 * alarmReport turns one event into the uplink JSON, and applyThresholdUpdate rewrites rules that
 * it finds by their alarm text.
 */
#include "alarmengine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <optional>

namespace {

bool isMet(const Alarm_S &rule, double measured)
{
    switch (rule.compare) {
    case 0:
        return measured < rule.value;
    case 1:
        return measured == rule.value;
    case 2:
        return measured > rule.value;
    default:
        return false;
    }
}

// Maps an operator text to a compare code. The inclusive forms fold into the strict codes, so ">="
// with 5 stores the same rule as ">" with 5 and fires only above 5. Any other text, empty
// included, gives no code.
std::optional<qint32> compareFromOperator(const QString &text)
{
    if (text == QLatin1String(">=") || text == QLatin1String(">"))
        return 2;
    if (text == QLatin1String("<=") || text == QLatin1String("<"))
        return 0;
    if (text == QLatin1String("==") || text == QLatin1String("="))
        return 1;
    return std::nullopt;
}

} // namespace

// The names here are what rule.name must equal; a rule with any other name is never touched by a
// tick.
QList<AlarmData_S> ruleQuantities(const JsonData &data)
{
    return {
        {QStringLiteral("wind"), double(data.windValue)},
        {QStringLiteral("hight"), double(data.hightValue)},
        {QStringLiteral("travel"), double(data.travelValue)},
        {QStringLiteral("rotation"), double(data.rotationValue)},
        {QStringLiteral("weight"), double(data.weightValue)},
        {QStringLiteral("horizontal"), double(data.horizontalValue)},
        {QStringLiteral("vertical"), double(data.verticalValue)},
        {QStringLiteral("momentration"), double(data.momentrationValue)},
        {QStringLiteral("moment"), double(data.momentValue)},
    };
}

QList<Alarm_S> evaluateQuantity(QList<Alarm_S> &rules, const AlarmData_S &data)
{
    QList<Alarm_S> events;
    // Several rules may share one name, for example a warning level and a stop level on "wind",
    // and each keeps its own counter.
    for (Alarm_S &rule : rules) {
        if (rule.name != data.name)
            continue;
        // A debounce below one tick would hold the counter at 0 and raise and clear on
        // alternate ticks whatever the value; it means "no debounce".
        const qint32 length = std::max(rule.outtime, 1);

        // An unknown compare code leaves the counter where it is, so such a rule never raises; the
        // clamp below still pulls an out-of-range counter back into bounds.
        if (rule.compare >= 0 && rule.compare <= 2)
            rule.counter += isMet(rule, data.value) ? 1 : -1;
        // Example with outtime 3: met, met, met takes the counter to 1, 2, 3 and raises on the
        // third tick. Clearing then takes three unmet ticks (2, 1, 0), and a single miss in
        // between only steps back one.
        rule.counter = std::clamp(rule.counter, 0, length);

        // Events come only at the two ends, so a counter resting at the top or at 0 reports
        // nothing more. The appended copy already carries the new flag.
        if (!rule.triggered && rule.counter == length) {
            rule.triggered = true;
            events.append(rule);
        } else if (rule.triggered && rule.counter == 0) {
            rule.triggered = false;
            events.append(rule);
        }
    }
    return events;
}

QList<Alarm_S> evaluateTick(QList<Alarm_S> &rules, const JsonData &data)
{
    QList<Alarm_S> events;
    const QList<AlarmData_S> quantities = ruleQuantities(data);
    for (const AlarmData_S &quantity : quantities)
        events += evaluateQuantity(rules, quantity);
    return events;
}

// The detail gets the threshold appended with two decimals: the detail "wind over " with value
// 12.5 gives "wind over 12.50". "value" is the threshold, not the measurement, and "triggered"
// tells a raise (true) from a clear (false).
QString alarmReport(const Alarm_S &rule, qint64 timestampMs)
{
    const QJsonObject element{
        {QStringLiteral("detail"), rule.detail + QString::number(rule.value, 'f', 2)},
        {QStringLiteral("kind"), QStringLiteral("threshold")},
        {QStringLiteral("level"), rule.level},
        {QStringLiteral("triggered"), rule.triggered},
        {QStringLiteral("value"), rule.value},
    };
    // Each report carries a one-element alarm array and the time in milliseconds since the epoch.
    const QJsonObject report{
        {QStringLiteral("alarm"), QJsonArray{element}},
        {QStringLiteral("timestamp"), timestampMs},
        {QStringLiteral("upload"), QStringLiteral("alarm")},
        {QStringLiteral("version"), QStringLiteral("0.1.0")},
    };
    return QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Indented));
}

// changed counts rule updates, not elements. One label that matches two rules adds 2, and an
// accepted label that matches no rule adds nothing.
int applyThresholdUpdate(QList<Alarm_S> &rules, const QJsonObject &message, QStringList *refusals)
{
    int changed = 0;
    const QJsonArray thresholds = message.value(QLatin1String("threshold")).toArray();
    for (const QJsonValue &entry : thresholds) {
        const QJsonObject threshold = entry.toObject();
        const QString label = threshold.value(QLatin1String("label")).toString();
        const QJsonArray conditions = threshold.value(QLatin1String("condition")).toArray();

        // A rule must never be turned into one that cannot fire: refuse the element and keep
        // the rule's previous condition instead.
        QString refusal;
        std::optional<qint32> compare;
        QJsonValue limit;
        if (conditions.isEmpty()) {
            refusal = QStringLiteral("no condition");
        } else {
            // Only the first condition is read; any later ones are ignored.
            const QJsonObject condition = conditions.at(0).toObject();
            const QString comparison = condition.value(QLatin1String("operator")).toString();
            compare = compareFromOperator(comparison);
            limit = condition.value(QLatin1String("value"));
            // isDouble holds for any JSON number, integers included, so 20 is accepted and "20" in
            // quotes is refused.
            if (!compare)
                refusal = QStringLiteral("unknown comparison \"%1\"").arg(comparison);
            else if (!limit.isDouble())
                refusal = QStringLiteral("threshold is not a number");
        }
        if (!refusal.isEmpty()) {
            if (refusals)
                refusals->append(QStringLiteral("%1: %2").arg(label, refusal));
            continue;
        }

        // A missing or non-numeric level becomes 0. Counter and triggered are kept, so a raised
        // rule stays raised under its new condition until its counter runs down.
        const qint32 level = threshold.value(QLatin1String("level")).toInt();
        for (Alarm_S &rule : rules) {
            if (rule.detail != label)
                continue;
            rule.level = level;
            rule.compare = *compare;
            rule.value = limit.toDouble();
            ++changed;
        }
    }
    return changed;
}
