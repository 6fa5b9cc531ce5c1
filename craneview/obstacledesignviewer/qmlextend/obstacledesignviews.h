#ifndef QMLEXTEND_OBSTACLEDESIGNVIEWS_H
#define QMLEXTEND_OBSTACLEDESIGNVIEWS_H

// Registers the design views for QML: "ObstacleDesinView" 1.0 and "TowerObstacleDesinView"
// 1.0, each under a module of its own name. Called by the QML host (and the QML tests) before
// the first page loads; a static registrar would be dropped by the linker from this library.
void registerObstacleDesignViews();

#endif // QMLEXTEND_OBSTACLEDESIGNVIEWS_H
