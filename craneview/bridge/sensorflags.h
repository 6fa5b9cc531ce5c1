#pragma once

#include "towerdata.h"

#include <QString>
#include <QVector>

namespace SensorFlags {
// Sets the sensor flag whose pattern the object text contains (first match of the flag-source
// table) to whether the state is exactly "online"; an object matching no pattern changes
// nothing. Returns whether a flag was set.
bool apply(SensorStatus &status, const QString &object, const QString &state);

// The seven flags in screen order: acquisition unit, hook height, slewing, trolley travel,
// load, jib angle, wind.
QVector<bool> list(const SensorStatus &status);

// All seven flags false.
void clear(SensorStatus &status);
} // namespace SensorFlags
