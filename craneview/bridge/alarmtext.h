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

// The display part, "|" and 1 (triggered) or 0. An element without a usable "kind" is
// composed like one of an unknown kind (its "detail" text), so it can still be shown.
QString compose(const QJsonObject &element, const QMap<QString, QString> &typeMap,
                const QMap<QString, QString> &sourceMap, const QMap<QString, QString> &kindMap);

// Whether the element names its family ("kind" present and not null).
bool hasKind(const QJsonObject &element);

// True for the JSON value true and for a non-zero number (a writer that sends 1 and 0 means
// raised and ended); false for everything else.
bool triggered(const QJsonObject &element);
// "level" as a whole number; 0 when missing, not a number or not whole.
int level(const QJsonObject &element);

// The level an element without a kind is handled at: nothing tells how grave it is, so it is
// shown and spoken as the gravest.
constexpr int mostSevereLevel = 100;

enum class Band { Fault, Violation, Alarm, Reminder, Record };
Band bandOf(int level);

enum class Voice { None, Repeating, Single };
// Above 20: the repeating list (raise or withdraw); 11..20 and triggered: once.
Voice voiceOf(int level, bool triggered);

} // namespace AlarmText
