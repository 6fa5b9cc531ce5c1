/*
 * Converts between crane-plan polar points and pixel points of the tower view. Radii are scaled by
 * the ratio radiusOfUI / radiusOfTower and bearings are kept, while the polar-to-Cartesian step
 * around the view centre is left to a CoordinateTranslator. Single points go both ways, and so do
 * obstacles, vertex by vertex. A null pixel point becomes a NaN polar point, and a null polar
 * point becomes pixel (0, 0).
 */
#include "toweruitranslator.h"

#include <QtGlobal>

#include <cmath>

TowerUITranslator::TowerUITranslator(double radiusOfUI, const CartesianPoint &centerOfUI,
                                     double radiusOfTower)
    : _radiusOfUI(radiusOfUI)
    , _radiusOfTower(std::fabs(radiusOfTower))
    , _translatorOfUI(centerOfUI)
{}

void TowerUITranslator::setRadiusOfTower(double radius)
{
    // Stored as its absolute value, so scaled radii keep the sign of their input.
    _radiusOfTower = std::fabs(radius);
}

PolarPoint TowerUITranslator::translateUICartesianToUIPolar(const QPointF &point) const
{
    if (point.isNull())
        return PolarPoint(qQNaN(), qQNaN());
    return _translatorOfUI.translate2Polar(point);
}

PolarPoint TowerUITranslator::translateFromUI(const QPointF &point) const
{
    if (point.isNull())
        return PolarPoint(qQNaN(), qQNaN());
    PolarPoint polar = translateUICartesianToUIPolar(point);
    // Example: with radiusOfUI 200 px and radiusOfTower 50 m, a click 100 px from the centre
    // becomes r = 100 / 200 * 50 = 25 m.
    polar.setR(rFromUI(polar.r()));
    return polar;
}

QPointF TowerUITranslator::translateToUICartesian(const PolarPoint &point) const
{
    if (point.isNull())
        return QPointF(0, 0);
    return _translatorOfUI.translate2Cartesian(PolarPoint(rToUI(point.r()), point.theta()));
}

ObstaclePolygon TowerUITranslator::translateToUIPolygon(const PolarObstacleObject &obstacle) const
{
    ObstaclePolygon polygon;
    polygon.setLabel(obstacle.label());
    polygon.setHeight(obstacle.height());
    for (const PolarPoint &vertex : obstacle) {
        // Invalid vertices are dropped, so the polygon can have fewer points than the obstacle.
        if (vertex.isValid())
            polygon.push_back(translateToUICartesian(vertex));
    }
    return polygon;
}

QVector<QPointF> TowerUITranslator::translateToUIVector(const PolarObstacleObject &obstacle) const
{
    QVector<QPointF> points;
    points.reserve(obstacle.countOfVertex());
    for (const PolarPoint &vertex : obstacle) {
        if (vertex.isValid())
            points.append(translateToUICartesian(vertex));
    }
    return points;
}

PolarObstacleObject TowerUITranslator::translateFromUI(const ObstaclePolygon &polygon) const
{
    PolarObstacleObject obstacle;
    obstacle.setLabel(polygon.label());
    obstacle.setHeight(polygon.height());
    // Every vertex is pushed, including null pixel points, which arrive as NaN polar points.
    for (const QPointF &vertex : polygon)
        obstacle.push_back(translateFromUI(vertex));
    return obstacle;
}
