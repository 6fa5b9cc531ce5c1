#include "foundationdata.h"

#include <cmath>

bool hasFiniteNumbers(const FoundationData &record)
{
    for (float value : {record.location_X, record.location_Y, record.craneheight, record.foundation,
                        record.armlen, record.reararm, record.height, record.travel,
                        record.rotation, record.offset, record.safelen, record.armwidth}) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

bool isUsableSafeDistance(double safelen)
{
    return std::isfinite(float(safelen)) && float(safelen) > 0.0f;
}
