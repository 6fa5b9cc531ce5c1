/*
 * Validates crane records: a finiteness test over their numbers and a guarded update of the safe
 * distance.
 */
#include "foundationdata.h"

#include <QDebug>

#include <cmath>

bool hasFiniteNumbers(const FoundationData &record)
{
    // These are all twelve float fields of the record. A float field added to the record must be
    // added here, or a NaN in it passes.
    for (float value : {record.location_X, record.location_Y, record.craneheight, record.foundation,
                        record.armlen, record.reararm, record.height, record.travel,
                        record.rotation, record.offset, record.safelen, record.armwidth}) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

bool takeSafeDistance(const QJsonValue &value, FoundationData &record, const char *source)
{
    // Overflow counts as unusable: 1e40 becomes infinite in single precision and is refused, as
    // are 0 and negatives.
    const float safelen = float(value.toDouble(0.0));
    if (value.isDouble() && std::isfinite(safelen) && safelen > 0.0f) {
        record.safelen = safelen;
        return true;
    }
    const QString shown = value.isUndefined() ? QStringLiteral("(missing)")
                          : value.isDouble()  ? QString::number(value.toDouble())
                                              : QStringLiteral("(not a number)");
    qWarning().noquote() << source << "safelen" << shown
                         << "is not a positive number, safe distance stays" << record.safelen;
    return false;
}
