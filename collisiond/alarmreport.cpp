/*
 * Keeps bounded alarm lists and builds the JSON report sent for one collision alarm. appendBounded
 * makes room by dropping the oldest entry, with a warning, once the list holds `limit` entries.
 * collisionAlarmReport wraps a single threshold element in a report object and returns it as
 * indented UTF-8 JSON.
 */
#include "alarmreport.h"

#include <QDebug>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void appendBounded(QList<CollisionAlarm> &alarms, const CollisionAlarm &alarm, int limit,
                   const char *kept)
{
    // Only one entry gives way per call. With limit 3 and three entries, the first is dropped and
    // the append brings the list back to 3. A list already longer than limit stays longer.
    if (alarms.size() >= limit) {
        qWarning().nospace() << "alarm withdrawal " << kept
                             << ", dropped: " << alarms.first().alarm;
        alarms.removeFirst();
    }
    alarms.append(alarm);
}

QString collisionAlarmReport(const QString &alarm, int level, bool triggered, qint64 timestamp)
{
    const QJsonObject element{{QStringLiteral("detail"), alarm},
                              {QStringLiteral("kind"), QStringLiteral("threshold")},
                              {QStringLiteral("level"), level},
                              {QStringLiteral("triggered"), triggered}};
    // Qt writes object keys in sorted order whatever order they are listed here. The timestamp
    // goes in as a double because QJsonValue stores numbers that way; millisecond times below 2^53
    // keep every digit.
    const QJsonObject report{{QStringLiteral("alarm"), QJsonArray{element}},
                             {QStringLiteral("timestamp"), double(timestamp)},
                             {QStringLiteral("upload"), QStringLiteral("alarm")},
                             {QStringLiteral("version"), QStringLiteral("0.1.0")}};
    return QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Indented));
}
