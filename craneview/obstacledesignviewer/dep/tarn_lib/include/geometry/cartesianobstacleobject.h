/*
 * Declares two Qt gadget types over ObstacleObject<QPointF>. CartesianObstacleObject exposes
 * vertex count, name and height to Qt's meta-object system and gives bounds-checked vertex access.
 * ObstaclePolygon adds point-in-polygon tests. Neither declares fields, so construction and
 * assignment forward to the base, which holds all state. Q_DECLARE_METATYPE lets both be stored in
 * QVariant.
 */
#ifndef TARN_GEOMETRY_CARTESIANOBSTACLEOBJECT_H
#define TARN_GEOMETRY_CARTESIANOBSTACLEOBJECT_H

#include "cartesianpoint.h"
#include "obstacleobject.h"

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QString>

// An obstacle in Cartesian coordinates, such as the item pixels of the design views.
class CartesianObstacleObject : public ObstacleObject<QPointF>
{
    Q_GADGET
    Q_PROPERTY(int vertexCount READ countOfVertex)
    Q_PROPERTY(QString name READ getName)
    Q_PROPERTY(double height READ height)

public:
    using Base = ObstacleObject<QPointF>;

    // Default construction gives the base a double of positive infinity instead of a vertex list.
    CartesianObstacleObject()
        : Base(std::numeric_limits<double>::infinity())
    {}
    explicit CartesianObstacleObject(const QVector<QPointF> &vertices)
        : Base(vertices)
    {}
    explicit CartesianObstacleObject(QVector<QPointF> &&vertices)
        : Base(std::move(vertices))
    {}
    CartesianObstacleObject(const CartesianObstacleObject &other)
        : Base(other)
    {}
    CartesianObstacleObject &operator=(const CartesianObstacleObject &other) = default;
    // Forwards only to the base's move assignment, since this type adds no state of its own.
    CartesianObstacleObject &operator=(CartesianObstacleObject &&other)
    {
        Base::operator=(std::move(other));
        return *this;
    }
    ~CartesianObstacleObject() override;

    // The label is converted with fromStdString so the name property is a QString.
    QString getName() const { return QString::fromStdString(label()); }

    Q_INVOKABLE QPointF vertexAt(int index) const
    {
        // Out-of-range indexes, negative ones included, give a default QPointF (0,0) instead of
        // failing; with 4 vertices, index 4 or -1 both yield (0,0).
        return index >= 0 && index < countOfVertex() ? vertices().at(index) : QPointF();
    }
};

// The obstacle as the design views draw and touch it. QML reads its name and height.
class ObstaclePolygon : public CartesianObstacleObject
{
    Q_GADGET

public:
    ObstaclePolygon() = default;
    explicit ObstaclePolygon(const QVector<QPointF> &vertices)
        : CartesianObstacleObject(vertices)
    {}
    explicit ObstaclePolygon(QVector<QPointF> &&vertices)
        : CartesianObstacleObject(std::move(vertices))
    {}
    ObstaclePolygon(const ObstaclePolygon &other)
        : CartesianObstacleObject(other)
    {}
    ObstaclePolygon &operator=(const ObstaclePolygon &other) = default;
    ObstaclePolygon &operator=(ObstaclePolygon &&other)
    {
        CartesianObstacleObject::operator=(std::move(other));
        return *this;
    }
    ~ObstaclePolygon() override;

    // Inside or on the border of the polygon (odd-even rule).
    bool containsPoint(const QPointF &point) const;
    // Converts to QPointF and reuses that overload, so both forms follow the same inside-or-border
    // rule.
    bool containsPoint(const CartesianPoint &point) const
    {
        return containsPoint(QPointF(point.x(), point.y()));
    }
};

using ObstaclePolygonSet = QList<ObstaclePolygon>;

// Registration lets these types be held in QVariant and so passed through Qt property and QML
// values.
Q_DECLARE_METATYPE(CartesianObstacleObject)
Q_DECLARE_METATYPE(ObstaclePolygon)

#endif // TARN_GEOMETRY_CARTESIANOBSTACLEOBJECT_H
