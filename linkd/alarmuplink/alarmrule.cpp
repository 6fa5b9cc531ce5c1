/*
 * Reads and writes the alarm-rule file as a JSON array of flat rule objects. parseAlarmRules
 * checks the document's shape, then builds one rule per object from six keys, leaving counter and
 * triggered at their defaults. serializeAlarmRules writes the same six keys back, so reading a
 * written file gives the same conditions with fresh debounce state.
 */
#include "alarmrule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

std::optional<QList<Alarm_S>> parseAlarmRules(const QByteArray &text, RuleFileProblem *problem,
                                              QString *parserError)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    // fromJson gives a null document on a syntax error; only in that case does the parser's
    // message mean anything.
    if (document.isNull()) {
        if (problem)
            *problem = RuleFileProblem::NotJson;
        if (parserError)
            *parserError = parseError.errorString();
        return std::nullopt;
    }
    if (!document.isArray()) {
        if (problem)
            *problem = RuleFileProblem::NotArray;
        return std::nullopt;
    }
    // The problem is set to None only once the shape is known to be good.
    if (problem)
        *problem = RuleFileProblem::None;

    QList<Alarm_S> rules;
    const QJsonArray elements = document.array();
    for (const QJsonValue &element : elements) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        Alarm_S rule;
        rule.name = object.value(QLatin1String("name")).toString();
        rule.detail = object.value(QLatin1String("detail")).toString();
        // A missing or wrongly typed key reads as 0 or empty. A rule without "compare" becomes a
        // strict below-rule, and one without "outtime" raises on its first met tick.
        rule.value = object.value(QLatin1String("value")).toDouble();
        rule.level = object.value(QLatin1String("level")).toInt();
        rule.outtime = object.value(QLatin1String("outtime")).toInt();
        rule.compare = object.value(QLatin1String("compare")).toInt();
        rules.append(rule);
    }
    return rules;
}

QByteArray serializeAlarmRules(const QList<Alarm_S> &rules)
{
    QJsonArray elements;
    for (const Alarm_S &rule : rules) {
        elements.append(QJsonObject{{QStringLiteral("compare"), rule.compare},
                                    {QStringLiteral("detail"), rule.detail},
                                    {QStringLiteral("level"), rule.level},
                                    {QStringLiteral("name"), rule.name},
                                    {QStringLiteral("outtime"), rule.outtime},
                                    {QStringLiteral("value"), rule.value}});
    }
    // Compact output puts the whole array on a single line.
    return QJsonDocument(elements).toJson(QJsonDocument::Compact);
}
