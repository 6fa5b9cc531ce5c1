#pragma once

#include <QList>
#include <QString>

// One collision alarm as the screen tells it apart: its text and its level.
struct CollisionAlarm
{
    QString alarm;
    int level = 0;

    bool operator==(const CollisionAlarm &other) const
    {
        return level == other.level && alarm == other.alarm;
    }
};

// Appends `alarm`; at `limit` the oldest gives way, with a warning that the list `kept` it too
// long ("held too long", ...).
void appendBounded(QList<CollisionAlarm> &alarms, const CollisionAlarm &alarm, int limit,
                   const char *kept);

// The alarm report of "Local/Alarm" with one element of kind "threshold", as indented JSON.
// A raised alarm and its withdrawal differ only in `triggered` (and the timestamp), so the
// screen can match the two by their text.
QString collisionAlarmReport(const QString &alarm, int level, bool triggered, qint64 timestamp);
