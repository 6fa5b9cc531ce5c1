#pragma once

#include <QString>

// The alarm report of "Local/Alarm" with one element of kind "threshold", as indented JSON.
// A raised alarm and its withdrawal differ only in `triggered` (and the timestamp), so the
// screen can match the two by their text.
QString collisionAlarmReport(const QString &alarm, int level, bool triggered, qint64 timestamp);
