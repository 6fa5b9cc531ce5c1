#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

// The alarm report vocabulary and the rules that turn one alarm element into an alarm text,
// a display band and a voice action.
namespace AlarmText {

// Inserts every code of the detail (type), source and kind tables; an existing code gets the same
// text again.
void fill(QMap<QString, QString> &typeMap, QMap<QString, QString> &sourceMap,
          QMap<QString, QString> &kindMap);

// The display part, "|" and 1 (triggered) or 0. An element without a usable "kind" gives an
// empty text.
QString compose(const QJsonObject &element, const QMap<QString, QString> &typeMap,
                const QMap<QString, QString> &sourceMap, const QMap<QString, QString> &kindMap);

// True only for the JSON value true.
bool triggered(const QJsonObject &element);
// "level" as a whole number; 0 when missing, not a number or not whole.
int level(const QJsonObject &element);

enum class Band { Fault, Violation, Alarm, Reminder, Record };
Band bandOf(int level);

enum class Voice { None, Repeating, Single };
// Above 20: the repeating list (raise or withdraw); 11..20 and triggered: once.
Voice voiceOf(int level, bool triggered);

} // namespace AlarmText
