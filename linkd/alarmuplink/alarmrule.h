#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One threshold rule over a live-data quantity, with its debounce state.
struct Alarm_S
{
    QString name;   // quantity watched: "wind", "hight", "travel", ...; others are never evaluated
    QString detail; // alarm text; threshold updates find the rule by it
    qint32 level = 0;
    double value = 0;   // threshold
    qint32 compare = 0; // 0 below, 1 equal, 2 above (all strict)
    qint32 outtime = 0; // ticks the condition must hold before the rule is raised
    qint32 counter = 0;
    bool triggered = false;
};

// One measured quantity handed to the evaluation.
struct AlarmData_S
{
    QString name;
    double value = 0;
};

enum class RuleFileProblem { None, NotJson, NotArray };

// Parses the text of "AlarmInsstruction.txt" (a JSON array of rule objects). Returns nothing
// when the text is not JSON (the parser's message in `parserError`) or not an array. Elements
// that are not objects are skipped; every rule starts idle with counter 0.
std::optional<QList<Alarm_S>> parseAlarmRules(const QByteArray &text,
                                              RuleFileProblem *problem = nullptr,
                                              QString *parserError = nullptr);

// The file form: compact JSON, one object per rule with all six keys.
QByteArray serializeAlarmRules(const QList<Alarm_S> &rules);
