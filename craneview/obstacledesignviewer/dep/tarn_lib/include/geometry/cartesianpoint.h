/*
 * Holds a plain x/y pair on top of the data-free TarnPoint base and converts it to and from any
 * type with x() and y(), QPointF included. The Q_GADGET properties expose both coordinates
 * read-only through getX and getY, and Q_DECLARE_METATYPE lets the point travel in a QVariant.
 */
#ifndef TARN_GEOMETRY_CARTESIANPOINT_H
#define TARN_GEOMETRY_CARTESIANPOINT_H

#include "tarnpoint.h"

#include <QMetaType>
#include <QPointF>

// A point in Cartesian form: site-plan coordinates in metres or item coordinates in pixels.
class CartesianPoint : public TarnPoint
{
    Q_GADGET
    Q_PROPERTY(double x READ getX)
    Q_PROPERTY(double y READ getY)

public:
    // Delegates to the two-value constructor, so a default point sits at the origin.
    CartesianPoint()
        : CartesianPoint(0.0, 0.0)
    {}
    CartesianPoint(const double &x, const double &y)
        : TarnPoint()
        , _x(x)
        , _y(y)
    {}

    // From any point class with x() and y(), such as QPointF.
    template <typename Point, typename = decltype(std::declval<const Point &>().x() +
                                                  std::declval<const Point &>().y())>
    CartesianPoint(const Point &point)
        : TarnPoint()
        , _x(point.x())
        , _y(point.y())
    {}

    // Copies the base as well, though it carries no state.
    CartesianPoint(const CartesianPoint &other)
        : TarnPoint(other)
        , _x(other._x)
        , _y(other._y)
    {}

    CartesianPoint &operator=(const CartesianPoint &other)
    {
        // Assigns the base first, then both coordinates, and returns *this so assignments chain.
        TarnPoint::operator=(other);
        _x = other._x;
        _y = other._y;
        return *this;
    }

    ~CartesianPoint() override;

    // Null like QPointF: both coordinates zero.
    bool isNull() const override;
    bool isValid() const override;

    // The accessors return references into the point, valid only while the point lives.
    const double &x() const { return _x; }
    const double &y() const { return _y; }
    // getX and getY serve as the READ functions of the Q_PROPERTY declarations.
    const double &getX() const { return x(); }
    const double &getY() const { return y(); }

    // Builds any type constructible from two doubles; toPoint<QPointF>(CartesianPoint(3, 4)) gives
    // QPointF(3, 4).
    template <typename Point> static Point toPoint(const CartesianPoint &point)
    {
        return Point(point.x(), point.y());
    }

    template <typename Point> Point toPoint() const { return toPoint<Point>(*this); }

    // Implicit, so a CartesianPoint can be passed wherever a QPointF is expected.
    operator QPointF() const { return toPoint<QPointF>(); }

private:
    double _x;
    double _y;
};

Q_DECLARE_METATYPE(CartesianPoint)

#endif // TARN_GEOMETRY_CARTESIANPOINT_H
