#include "cartesianobstacleobject.h"
#include "cranegenericattribute.h"
#include "polarobstacleobject.h"

#include <QCoreApplication>
#include <QPolygonF>

PolarObstacleObject::~PolarObstacleObject() = default;
CartesianObstacleObject::~CartesianObstacleObject() = default;
ObstaclePolygon::~ObstaclePolygon() = default;

bool ObstaclePolygon::containsPoint(const QPointF &point) const
{
    return QPolygonF(vertices()).containsPoint(point, Qt::OddEvenFill);
}

QDebug operator<<(QDebug debug, const PolarObstacleObject &obstacle)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "PolarObstacleObject(" << obstacle.getName() << ", height "
                    << obstacle.height() << ", " << obstacle.vertices() << ')';
    return debug;
}

namespace {

// The geometry types travel in queued signals (the obstacle data link emits them from its
// worker threads), so they are registered with the meta-type system as soon as the application
// object exists. This file is always linked when any obstacle type is used.
void registerGeometryMetaTypes()
{
    qRegisterMetaType<CartesianPoint>("CartesianPoint");
    qRegisterMetaType<PolarPoint>("PolarPoint");
    qRegisterMetaType<PolarObstacleObject>("PolarObstacleObject");
    qRegisterMetaType<PolarObstacleObjectSet>("PolarObstacleObjectSet");
    qRegisterMetaType<CartesianObstacleObject>("CartesianObstacleObject");
    qRegisterMetaType<ObstaclePolygon>("ObstaclePolygon");
    qRegisterMetaType<ObstaclePolygonSet>("ObstaclePolygonSet");
    qRegisterMetaType<CraneGenericAttribute>("CraneGenericAttribute");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerGeometryMetaTypes)
