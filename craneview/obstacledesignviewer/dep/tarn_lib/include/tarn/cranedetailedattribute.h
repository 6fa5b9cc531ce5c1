/*
 * Bundles a crane's identity texts, its CraneGenericAttribute, its mast position as a
 * CartesianPoint and an integer type into one value record. The length accessors forward to the
 * embedded generic attribute, so the record and its attribute cannot disagree. Debug printing is
 * declared alongside.
 */
#ifndef TARN_CRANEDETAILEDATTRIBUTE_H
#define TARN_CRANEDETAILEDATTRIBUTE_H

#include "cartesianpoint.h"
#include "cranegenericattribute.h"

#include <QDebug>

#include <string>
#include <utility>

// One crane of a vicinity: who it is, its generic attribute and where its mast stands on the
// site plan (metres).
class CraneDetailedAttribute
{
public:
    // With default fields, the texts are empty, the lengths are NaN from the attribute's defaults,
    // the root is at (0, 0) and the type is 0.
    CraneDetailedAttribute() = default;
    CraneDetailedAttribute(std::string duid, std::string label,
                           const CraneGenericAttribute &generic, const CartesianPoint &root,
                           int type = 0)
        : _duid(std::move(duid))
        , _label(std::move(label))
        , _generic(generic)
        , _root(root)
        , _type(type)
    {}

    const std::string &duid() const { return _duid; }
    const std::string &label() const { return _label; }
    void setDuid(std::string duid) { _duid = std::move(duid); }
    void setLabel(std::string label) { _label = std::move(label); }

    const CraneGenericAttribute &genericAttribute() const { return _generic; }
    void setGenericAttribute(const CraneGenericAttribute &generic) { _generic = generic; }
    // References into the embedded attribute, valid while this record lives.
    const double &hoistArmLenth() const { return _generic.hoistArmLenth(); }
    const double &craneHeight() const { return _generic.craneHeight(); }
    void setHoistArmLenth(const double &value) { _generic.setHoistArmLenth(value); }
    void setCraneHeight(const double &value) { _generic.setCraneHeight(value); }

    const CartesianPoint &root() const { return _root; }
    // Replaces the root whole from two site-plan coordinates.
    void setRoot(const double &x, const double &y) { _root = CartesianPoint(x, y); }

    int type() const { return _type; }
    void setType(int type) { _type = type; }

private:
    std::string _duid;
    std::string _label;
    CraneGenericAttribute _generic;
    CartesianPoint _root;
    int _type = 0;
};

QDebug operator<<(QDebug debug, const CraneDetailedAttribute &crane);

#endif // TARN_CRANEDETAILEDATTRIBUTE_H
