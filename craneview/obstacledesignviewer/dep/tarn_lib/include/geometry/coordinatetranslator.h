#ifndef TARN_GEOMETRY_COORDINATETRANSLATOR_H
#define TARN_GEOMETRY_COORDINATETRANSLATOR_H

#include "cartesianpoint.h"
#include "polarpoint.h"

#include <QPointF>

// Converts between Cartesian points and polar points around an origin. The origin is read at
// each call, so setO takes effect at once.
class CoordinateTranslator
{
public:
    explicit CoordinateTranslator(const CartesianPoint &origin = CartesianPoint())
        : _o(origin)
    {}

    CoordinateTranslator &operator=(const CartesianPoint &origin)
    {
        _o = origin;
        return *this;
    }

    void setO(const CartesianPoint &origin) { _o = origin; }
    const CartesianPoint &o() const { return _o; }

    PolarPoint translate2Polar(const QPointF &point) const
    {
        return PolarPoint::cartesian2Polar<QPointF>(point, _o);
    }

    QPointF translate2Cartesian(const PolarPoint &point) const
    {
        return PolarPoint::polar2Cartesian<QPointF>(point, _o);
    }

private:
    CartesianPoint _o;
};

#endif // TARN_GEOMETRY_COORDINATETRANSLATOR_H
