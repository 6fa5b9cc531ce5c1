/*
 * Gives the point types' null tests: Cartesian points are null only at the exact origin, and polar
 * points whenever they are invalid.
 */
#include "cartesianpoint.h"
#include "polarpoint.h"

TarnPoint::~TarnPoint() = default;

bool TarnPoint::isNull() const
{
    // The base point has no coordinates, so it always reads as null.
    return true;
}

CartesianPoint::~CartesianPoint() = default;

bool CartesianPoint::isNull() const
{
    return _x == 0.0 && _y == 0.0;
}

bool CartesianPoint::isValid() const
{
    return isValidPointDataType(_x) && isValidPointDataType(_y);
}

PolarPoint::~PolarPoint() = default;

bool PolarPoint::isNull() const
{
    return !isValid();
}

QDebug operator<<(QDebug debug, const PolarPoint &point)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "PolarPoint(" << point.r() << ", " << point.theta() << ')';
    return debug;
}
