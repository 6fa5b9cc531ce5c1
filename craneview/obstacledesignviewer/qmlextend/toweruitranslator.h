#ifndef QMLEXTEND_TOWERUITRANSLATOR_H
#define QMLEXTEND_TOWERUITRANSLATOR_H

#include "cartesianobstacleobject.h"
#include "coordinatetranslator.h"
#include "polarobstacleobject.h"
#include "polarpoint.h"

#include <QPointF>
#include <QVector>

// Scales between the crane plan in metres (polar points around the slewing centre) and the
// tower view's item pixels: the working circle of radiusOfTower metres is drawn with a radius
// of radiusOfUI pixels around centerOfUI. The pixel point (0, 0) means "no point".
class TowerUITranslator
{
public:
    TowerUITranslator(double radiusOfUI, const CartesianPoint &centerOfUI, double radiusOfTower);

    double radiusOfUI() const { return _radiusOfUI; }
    void setRadiusOfUI(double radius) { _radiusOfUI = radius; }
    double radiusOfTower() const { return _radiusOfTower; }
    void setRadiusOfTower(double radius);
    const CartesianPoint &centerOfUI() const { return _translatorOfUI.o(); }
    void setCenterOfUI(const CartesianPoint &centre) { _translatorOfUI.setO(centre); }

    double rToUI(double r) const { return r / _radiusOfTower * _radiusOfUI; }
    double rFromUI(double r) const { return r / _radiusOfUI * _radiusOfTower; }

    // A pixel point as pixel distance and bearing around the centre.
    PolarPoint translateUICartesianToUIPolar(const QPointF &point) const;
    // A pixel point as a crane point, and back.
    PolarPoint translateFromUI(const QPointF &point) const;
    QPointF translateToUICartesian(const PolarPoint &point) const;

    ObstaclePolygon translateToUIPolygon(const PolarObstacleObject &obstacle) const;
    QVector<QPointF> translateToUIVector(const PolarObstacleObject &obstacle) const;
    PolarObstacleObject translateFromUI(const ObstaclePolygon &polygon) const;

private:
    double _radiusOfUI;
    double _radiusOfTower;
    CoordinateTranslator _translatorOfUI;
};

#endif // QMLEXTEND_TOWERUITRANSLATOR_H
