/*
 * Keeps the sensor online flags of a SensorStatus from object and state reports. apply sets one
 * flag at a time through a table of member pointers, list reads seven flags out in screen order,
 * and clear resets them. NOVUStatus has no table row, so apply never touches it; here only clear
 * does.
 */
#include "sensorflags.h"

namespace SensorFlags {

bool apply(SensorStatus &status, const QString &object, const QString &state)
{
    struct Row
    {
        const char *pattern;
        bool SensorStatus::*flag;
    };
    // When an object text contains more than one pattern, the row listed first wins.
    static const Row rows[] = {
        {"rotation[tower]", &SensorStatus::rotationEncoder},
        {"wind[generic]", &SensorStatus::windSensor},
        {"angle[tower]", &SensorStatus::angleSensor},
        {"height[tower.gantry.hoist]", &SensorStatus::mainHeightSensor},
        {"weight@analog[tower.gantry.hoist]", &SensorStatus::mainWeightSensor},
        {"travel[tower.gantry]", &SensorStatus::travelEncoder},
    };
    for (const Row &row : rows) {
        if (object.contains(QLatin1String(row.pattern))) {
            // Any other state, such as "Online" or "offline", sets the flag false.
            status.*row.flag = state == QLatin1String("online");
            return true;
        }
    }
    return false;
}

QVector<bool> list(const SensorStatus &status)
{
    return {status.NOVUStatus,    status.mainHeightSensor, status.rotationEncoder,
            status.travelEncoder, status.mainWeightSensor, status.angleSensor,
            status.windSensor};
}

void clear(SensorStatus &status)
{
    status.NOVUStatus = false;
    status.mainHeightSensor = false;
    status.rotationEncoder = false;
    status.travelEncoder = false;
    status.mainWeightSensor = false;
    status.angleSensor = false;
    status.windSensor = false;
}

} // namespace SensorFlags
