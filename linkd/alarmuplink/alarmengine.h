#pragma once

#include "alarmrule.h"
#include "livedata.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The nine quantities in the fixed order of evaluation, widened from the rule values.
QList<AlarmData_S> ruleQuantities(const JsonData &data);

// Applies one quantity to every rule of that name, in list order, and returns the rules that
// were raised or cleared by it, as they are after the change.
QList<Alarm_S> evaluateQuantity(QList<Alarm_S> &rules, const AlarmData_S &data);

// One tick: the nine quantities in table order; the events in the order they happened.
QList<Alarm_S> evaluateTick(QList<Alarm_S> &rules, const JsonData &data);

// The "alarm" report for one raise or clear (indented JSON).
QString alarmReport(const Alarm_S &rule, qint64 timestampMs);

// Takes a "Local/Threshold" message: each element of "threshold" sets level, comparison and
// threshold of the rules whose alarm text equals its "label". An element without a usable
// first condition (none, an unknown comparison, a threshold that is not a number) changes
// nothing; a reason per refused element goes to `refusals`. Returns the rules changed.
int applyThresholdUpdate(QList<Alarm_S> &rules, const QJsonObject &message,
                         QStringList *refusals = nullptr);
