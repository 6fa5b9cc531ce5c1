/*
 * Specialises ObstacleObject to PolarPoint vertices in a QVector and exposes it to Qt's
 * meta-object system, with read-only properties for vertex count, name and height and with
 * vertexAt as an invokable. The name is the base label, converted between QString and a UTF-8
 * std::string on each call.
 */
#ifndef TARN_GEOMETRY_POLAROBSTACLEOBJECT_H
#define TARN_GEOMETRY_POLAROBSTACLEOBJECT_H

#include "obstacleobject.h"
#include "polarpoint.h"

#include <QDebug>
#include <QList>
#include <QMetaType>
#include <QString>

// An obstacle in crane coordinates: vertices in polar form around the slewing centre.
class PolarObstacleObject : public ObstacleObject<PolarPoint>
{
    Q_GADGET
    Q_PROPERTY(int vertexCount READ countOfVertex)
    Q_PROPERTY(QString name READ getName)
    Q_PROPERTY(double height READ height)

public:
    using Base = ObstacleObject<PolarPoint>;

    // A default obstacle is an absolute ban with no vertices.
    PolarObstacleObject()
        : Base(std::numeric_limits<double>::infinity())
    {}
    explicit PolarObstacleObject(const QVector<PolarPoint> &vertices)
        : Base(vertices)
    {}
    explicit PolarObstacleObject(QVector<PolarPoint> &&vertices)
        : Base(std::move(vertices))
    {}
    PolarObstacleObject(const PolarObstacleObject &other)
        : Base(other)
    {}
    PolarObstacleObject &operator=(const PolarObstacleObject &other) = default;
    PolarObstacleObject &operator=(PolarObstacleObject &&other)
    {
        // The base move resets other, so the moved-from obstacle has NaN height and no vertices.
        Base::operator=(std::move(other));
        return *this;
    }
    ~PolarObstacleObject() override;

    // Stores the name as UTF-8, so non-Latin names such as those in the obstacle messages survive.
    void setName(const QString &name) { setLabel(name.toStdString()); }
    QString getName() const { return QString::fromStdString(label()); }

    Q_INVOKABLE PolarPoint vertexAt(int index) const
    {
        // An out-of-range index gives a default PolarPoint, whose NaN values make it null, rather
        // than failing.
        return index >= 0 && index < countOfVertex() ? vertices().at(index) : PolarPoint();
    }
};

using PolarObstacleObjectSet = QList<PolarObstacleObject>;

Q_DECLARE_METATYPE(PolarObstacleObject)

QDebug operator<<(QDebug debug, const PolarObstacleObject &obstacle);

#endif // TARN_GEOMETRY_POLAROBSTACLEOBJECT_H
