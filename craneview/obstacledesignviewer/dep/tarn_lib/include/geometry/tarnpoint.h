#ifndef TARN_GEOMETRY_TARNPOINT_H
#define TARN_GEOMETRY_TARNPOINT_H

#include <QMetaType>
#include <QtGlobal>

#include <cmath>

// A usable coordinate: any finite value. Magnitudes up to 1e-12 count as usable zeros even when
// they are subnormal.
inline bool isValidPointDataType(const double &value)
{
    return std::isnormal(value) || std::fabs(value) <= 1e-12;
}

// Two coordinates are the same under the toolkit's relative fuzzy comparison, so zero equals
// only zero.
inline bool isPointDataTypeEqal(const double &a, const double &b)
{
    return qFuzzyCompare(a, b);
}

// Polymorphic base of the point classes; it holds no data.
class TarnPoint
{
    Q_GADGET

public:
    TarnPoint() = default;
    TarnPoint(const TarnPoint &) {}
    TarnPoint &operator=(const TarnPoint &) { return *this; }
    virtual ~TarnPoint();

    // A null point stands for "no point"; the point classes say when they are null.
    virtual bool isNull() const;
    virtual bool isValid() const { return !isNull(); }
};

#endif // TARN_GEOMETRY_TARNPOINT_H
