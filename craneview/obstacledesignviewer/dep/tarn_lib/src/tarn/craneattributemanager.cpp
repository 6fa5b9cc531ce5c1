/*
 * Keeps one crane's generic attribute behind the manager mutex. The attribute is read from and
 * written to a "workset" array, whose "general" element carries the jib, height, rate, width, safe
 * distance and height-zero members. attribute and setAttribute copy it in and out under the same
 * lock.
 */
#include "craneattributemanager.h"

#include "jsonfields.h"

#include <QJsonArray>

#include <cmath>

CraneAttributeManager::CraneAttributeManager(const std::string &json)
{
    takeInitialJson(json);
}

CraneGenericAttribute CraneAttributeManager::attribute() const
{
    std::lock_guard<std::mutex> lock(mutex());
    return _attribute;
}

void CraneAttributeManager::setAttribute(const CraneGenericAttribute &attribute)
{
    std::lock_guard<std::mutex> lock(mutex());
    _attribute = attribute;
}

bool CraneAttributeManager::decodeJson(const QJsonObject &root, std::string &reason)
{
    const QJsonValue worksetValue = root.value(QLatin1String("workset"));
    if (!worksetValue.isArray()) {
        reason = "no \"workset\" array";
        return false;
    }
    const QJsonArray workset = worksetValue.toArray();
    for (const QJsonValue &element : workset) {
        // A non-object element becomes an empty object, and its missing "object" text skips it.
        // The first element whose "object" text contains "general" is taken, and any later ones
        // are ignored.
        const QJsonObject general = element.toObject();
        if (!JsonFields::text(general, "object").empty() &&
            JsonFields::text(general, "object").find("general") != std::string::npos) {
            using JsonFields::number;
            double craneHeight = number(general, "craneheight");
            // Without a "craneheight" number the height is built from the sections: fristsection
            // 10, sectionhigh 5 and sectionnum 4 give 30. If any of them is missing the result is
            // NaN.
            if (std::isnan(craneHeight)) {
                craneHeight = number(general, "fristsection") +
                              number(general, "sectionhigh") * number(general, "sectionnum");
            }
            // Only rates in (0, 2^32) are kept, truncated, so 3.7 gives 3; a missing, negative or
            // larger rate gives 0.
            const double rate = number(general, "rate", 0.0);
            CraneGenericAttribute attribute(
                number(general, "armlen"), craneHeight,
                rate > 0.0 && rate < 4294967296.0 ? static_cast<uint32_t>(rate) : 0u,
                number(general, "armwidth", 0.0),
                number(general, "safelen", CraneGenericAttribute::defaultSafeDistance));
            attribute.setHeightzero(
                JsonFields::text(general, "heightzero", CraneGenericAttribute::defaultHeightzero));

            // Parsing runs unlocked; the lock covers only the replacement.
            std::lock_guard<std::mutex> lock(mutex());
            _attribute = attribute;
            return true;
        }
    }
    reason = "no \"general\" element in \"workset\"";
    return false;
}

bool CraneAttributeManager::encodeJson(QJsonObject &root) const
{
    using JsonFields::numberValue;
    std::lock_guard<std::mutex> lock(mutex());
    QJsonObject general;
    general.insert(QStringLiteral("object"), QStringLiteral("general"));
    // Non-finite numbers go out as null. Read back, a null armlen or craneheight is NaN again,
    // while a null armwidth reads as 0 and a null safelen as the default.
    general.insert(QStringLiteral("armlen"), numberValue(_attribute.hoistArmLenth()));
    general.insert(QStringLiteral("craneheight"), numberValue(_attribute.craneHeight()));
    // The rate is written as a 64-bit integer, so every uint32_t value fits.
    general.insert(QStringLiteral("rate"), static_cast<qint64>(_attribute.hoistRate()));
    general.insert(QStringLiteral("armwidth"), numberValue(_attribute.hoistArmWidth()));
    general.insert(QStringLiteral("safelen"), numberValue(_attribute.safeDistance()));
    general.insert(QStringLiteral("heightzero"), JsonFields::textValue(_attribute.heightzero()));
    root.insert(QStringLiteral("workset"), QJsonArray{general});
    return true;
}
