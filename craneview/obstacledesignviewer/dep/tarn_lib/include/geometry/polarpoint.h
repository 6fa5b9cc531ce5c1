/*
 * Holds a distance and bearing pair and converts it to and from Cartesian points through the
 * Geometry functions, using their north-clockwise bearing convention. The default point is (NaN,
 * NaN), which isValid rejects, and converting an invalid point yields a default-constructed
 * Cartesian result. Equality is fuzzy per value, and two null points compare equal, so absent
 * points match.
 */
#ifndef TARN_GEOMETRY_POLARPOINT_H
#define TARN_GEOMETRY_POLARPOINT_H

#include "geometry.h"
#include "tarnpoint.h"

#include <QDebug>
#include <QMetaType>
#include <QPointF>

// A point in polar form around a centre: distance r and bearing theta in degrees from north,
// clockwise, as Geometry::angleToNorth measures it. Values are stored as given, NaN included.
class PolarPoint : public TarnPoint
{
    Q_GADGET
    Q_PROPERTY(double r READ getR WRITE setR)
    Q_PROPERTY(double theta READ getTheta WRITE setTheta)

public:
    // NaN on both values makes the default point null, so ObstacleObject::push_back refuses it.
    PolarPoint()
        : PolarPoint(qQNaN(), qQNaN())
    {}
    PolarPoint(const double &r, const double &theta)
        : TarnPoint()
        , _r(r)
        , _theta(theta)
    {}
    PolarPoint(const PolarPoint &other)
        : TarnPoint(other)
        , _r(other._r)
        , _theta(other._theta)
    {}

    PolarPoint &operator=(const PolarPoint &other)
    {
        TarnPoint::operator=(other);
        _r = other._r;
        _theta = other._theta;
        return *this;
    }

    ~PolarPoint() override;

    // Null: the point has no usable position (r or theta is NaN or infinite).
    bool isNull() const override;
    bool isValid() const override
    {
        // For example, (25, 90) is valid, while (NaN, 90) or (inf, 0) is not, since
        // isValidPointDataType accepts only finite values.
        return isValidPointDataType(_r) && isValidPointDataType(_theta);
    }

    const double &r() const { return _r; }
    // Writable references let callers adjust r or theta in place.
    double &r() { return _r; }
    const double &theta() const { return _theta; }
    double &theta() { return _theta; }
    double getR() const { return _r; }
    double getTheta() const { return _theta; }
    void setR(const double &r) { _r = r; }
    void setTheta(const double &theta) { _theta = theta; }

    bool operator==(const PolarPoint &other) const
    {
        // qFuzzyCompare is relative, so a bearing of 0 equals only an exact 0, not 360 or a tiny
        // residue.
        if (isPointDataTypeEqal(_r, other._r) && isPointDataTypeEqal(_theta, other._theta))
            return true;
        return isNull() && other.isNull();
    }
    bool operator!=(const PolarPoint &other) const { return !(*this == other); }

    template <typename Cartesian>
    static Cartesian polar2Cartesian(const PolarPoint &point, const Cartesian &centre)
    {
        // Invalid input gives Cartesian(), for example a CartesianPoint at (0, 0), never NaN
        // coordinates.
        if (!point.isValid())
            return Cartesian();
        // For r 25 and theta 90 around (0, 0), this gives (25, 0), east of the centre.
        const QPointF result = Geometry::createPointForCircle(QPointF(centre.x(), centre.y()),
                                                              point.r(), point.theta());
        return Cartesian(result.x(), result.y());
    }

    template <typename Cartesian>
    static PolarPoint cartesian2Polar(const Cartesian &point, const Cartesian &centre)
    {
        // No validity check is made here; the centre itself maps to r 0 and theta 0.
        const QPointF from(centre.x(), centre.y());
        const QPointF to(point.x(), point.y());
        return PolarPoint(Geometry::pointsDistance(from, to), Geometry::angleToNorth(from, to));
    }

private:
    double _r;
    double _theta;
};

Q_DECLARE_METATYPE(PolarPoint)

QDebug operator<<(QDebug debug, const PolarPoint &point);

#endif // TARN_GEOMETRY_POLARPOINT_H
