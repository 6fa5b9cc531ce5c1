#ifndef TARN_GEOMETRY_CRANEGEOMETRYOBJECT_H
#define TARN_GEOMETRY_CRANEGEOMETRYOBJECT_H

#include "cranegenericattribute.h"

// The crane's geometry as the design views hold it.
class CraneGeometryObject
{
public:
    CraneGeometryObject(double hoistArmLenth, double craneHeight, double hoistArmWidth,
                        double safeDistance);
    virtual ~CraneGeometryObject();

    const CraneGenericAttribute &attribute() const { return _attribute; }
    void setAttribute(const CraneGenericAttribute &attribute);
    const double &hoistArmLenth() const { return _attribute.hoistArmLenth(); }

    static double defaultSafeDistance() { return CraneGenericAttribute::defaultSafeDistance; }

private:
    CraneGenericAttribute _attribute;
};

// A tower crane: the geometry object the tower design view keeps.
class TowerCrane : public CraneGeometryObject
{
public:
    using CraneGeometryObject::CraneGeometryObject;
};

#endif // TARN_GEOMETRY_CRANEGEOMETRYOBJECT_H
