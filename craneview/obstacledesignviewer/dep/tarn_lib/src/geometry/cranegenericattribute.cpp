/*
 * Implements the crane's generic attribute value type: it is built with the default height-zero
 * reference, compares its lengths with a tolerance and prints for qDebug. CraneGeometryObject
 * wraps one such attribute, which it builds with a hoist rate of 0 and which setAttribute replaces
 * whole.
 */
#include "cranegenericattribute.h"
#include "cranegeometryobject.h"

#include <cmath>

namespace {

// Two unknown (NaN) lengths count as equal, and a NaN never equals a number.
bool sameLength(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // qFuzzyCompare never finds zero equal to a tiny value; lengths of 0 are common here.
    if (a == 0.0 || b == 0.0)
        return qFuzzyIsNull(a) && qFuzzyIsNull(b);
    return qFuzzyCompare(a, b);
}

} // namespace

// The height-zero reference always starts as defaultHeightzero; callers that read another one set
// it afterwards.
CraneGenericAttribute::CraneGenericAttribute(double hoistArmLenth, double craneHeight,
                                             uint32_t hoistRate, double hoistArmWidth,
                                             double safeDistance)
    : _hoistArmLenth(hoistArmLenth)
    , _craneHeight(craneHeight)
    , _hoistRate(hoistRate)
    , _hoistArmWidth(hoistArmWidth)
    , _safeDistance(safeDistance)
    , _heightzero(defaultHeightzero)
{}

CraneGenericAttribute::CraneGenericAttribute(const CraneGenericAttribute &other) = default;

CraneGenericAttribute::~CraneGenericAttribute() = default;

bool CraneGenericAttribute::operator==(const CraneGenericAttribute &other) const
{
    // Hoist rate and height-zero text must match exactly; only the four lengths get the tolerance.
    return sameLength(_hoistArmLenth, other._hoistArmLenth) &&
           sameLength(_craneHeight, other._craneHeight) && _hoistRate == other._hoistRate &&
           sameLength(_hoistArmWidth, other._hoistArmWidth) &&
           sameLength(_safeDistance, other._safeDistance) && _heightzero == other._heightzero;
}

QDebug operator<<(QDebug debug, const CraneGenericAttribute &attribute)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "CraneGenericAttribute(jib " << attribute.hoistArmLenth() << ", height "
                    << attribute.craneHeight() << ", rate " << attribute.hoistRate() << ", width "
                    << attribute.hoistArmWidth() << ", safe distance " << attribute.safeDistance()
                    << ", heightzero " << attribute.heightzeroText() << ')';
    return debug;
}

// The hoist rate is fixed at 0 here.
CraneGeometryObject::CraneGeometryObject(double hoistArmLenth, double craneHeight,
                                         double hoistArmWidth, double safeDistance)
    : _attribute(hoistArmLenth, craneHeight, 0, hoistArmWidth, safeDistance)
{}

CraneGeometryObject::~CraneGeometryObject() = default;

void CraneGeometryObject::setAttribute(const CraneGenericAttribute &attribute)
{
    // Replaces every member, including the hoist rate and the height-zero reference.
    _attribute = attribute;
}
