/*
 * Registers both design view types with QML once per process: the function-local static runs its
 * lambda on the first call only, so later calls do nothing.
 */
#include "obstacledesignviews.h"

#include "obstacledesinview.h"
#include "towerobstacledesinview.h"

#include <QtQml>

void registerObstacleDesignViews()
{
    static const bool registered = [] {
        qmlRegisterType<ObstacleDesinView>("ObstacleDesinView", 1, 0, "ObstacleDesinView");
        qmlRegisterType<TowerObstacleDesinView>("TowerObstacleDesinView", 1, 0,
                                                "TowerObstacleDesinView");
        return true;
    }();
    Q_UNUSED(registered)
}
