/*
 * Reads the crane's and the screen's JSON messages into readings and records, and builds the
 * platform topic prefixes. backdata walks tower, then gantry, then hoist, each taken as the first
 * element of an array under its parent. It stops at the first missing level and leaves the deeper
 * readings as they were. Worksetdata fills a FoundationData from the first "general" element of
 * the work set. screenStatus reads the screen's online state from a status report. parseJsonObject
 * checks the registration identity with TopicLevel::accept before it writes both prefixes into the
 * record.
 */
#include "cranemessages.h"

#include <topiclevel.h>

#include <QDebug>
#include <QJsonArray>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// Narrows a present JSON value to a reading: not a number gives 0; a value that does not fit
// a float (or is not finite) is refused so the last valid reading stays in force.
bool narrowReading(const QJsonValue &value, const char *what, float *out)
{
    // A string, bool or null becomes 0. isfinite then catches NaN and infinite results, and
    // returning false leaves *out untouched.
    const float reading = value.isDouble() ? float(value.toDouble()) : 0.0f;
    if (!std::isfinite(reading)) {
        qWarning() << "reading" << what << "is not finite, last valid value kept";
        return false;
    }
    *out = reading;
    return true;
}

// found is true only for a non-empty array, and only its first element is used. "tower": [] gives
// found false. A first element that is not an object gives an empty object with found true.
QJsonObject firstObjectOf(const QJsonObject &object, const QString &key, bool *found)
{
    const QJsonValue value = object.value(key);
    *found = value.isArray() && !value.toArray().isEmpty();
    return *found ? value.toArray().first().toObject() : QJsonObject();
}

} // namespace

void backdata(const QJsonObject &object, float *rotation, float *travel, float *height)
{
    bool hasTower = false;
    const QJsonObject tower = firstObjectOf(object, QStringLiteral("tower"), &hasTower);
    // Without a tower none of the three readings changes.
    if (!hasTower)
        return;
    // The contains check makes a missing key keep the last reading, whereas a key that is present
    // but not a number sets it to 0.
    if (tower.contains(QLatin1String("rotation")))
        narrowReading(tower.value(QLatin1String("rotation")), "rotation", rotation);

    bool hasGantry = false;
    const QJsonObject gantry = firstObjectOf(tower, QStringLiteral("gantry"), &hasGantry);
    if (!hasGantry)
        return;
    if (gantry.contains(QLatin1String("travel")))
        narrowReading(gantry.value(QLatin1String("travel")), "travel", travel);

    bool hasHoist = false;
    const QJsonObject hoist = firstObjectOf(gantry, QStringLiteral("hoist"), &hasHoist);
    if (hasHoist && hoist.contains(QLatin1String("height")))
        narrowReading(hoist.value(QLatin1String("height")), "height", height);
}

bool Worksetdata(const QJsonObject &object, FoundationData *record)
{
    // A missing or non-array "workset" gives an empty array, so the function returns false.
    const QJsonArray workset = object.value(QLatin1String("workset")).toArray();
    for (const QJsonValue &element : workset) {
        const QJsonObject general = element.toObject();
        // Elements of other kinds are skipped; the first "general" element fills the record and
        // ends the search.
        if (general.value(QLatin1String("object")).toString() != QLatin1String("general"))
            continue;

        auto number = [&general](const char *key, float *field) {
            // Unlike backdata, a missing or non-number key writes 0 here; only a non-finite value
            // keeps the old field.
            const float value = float(general.value(QLatin1String(key)).toDouble(0.0));
            if (std::isfinite(value))
                *field = value;
            else
                qWarning() << "work set" << key << "is not finite, last valid value kept";
        };
        number("armlen", &record->armlen);
        number("craneheight", &record->craneheight);
        number("reararm", &record->reararm);
        number("armwidth", &record->armwidth);
        // A missing, zero or negative safe distance must never switch the checks off.
        takeSafeDistance(general.value(QLatin1String("safelen")), *record, "work set");
        // These strings overwrite the record even when absent, which leaves them empty.
        record->name = general.value(QLatin1String("fieldnumber")).toString();
        record->type = general.value(QLatin1String("type")).toString();
        record->heightzero = general.value(QLatin1String("heightzero")).toString();
        return true;
    }
    // No "general" element was found, so the record is left untouched.
    return false;
}

std::optional<bool> screenStatus(const QJsonObject &message)
{
    // Non-status messages give nullopt. Inside, the first "KOSA" element whose state is "online"
    // or "offline" decides. A KOSA element with any other state is passed over and the search goes
    // on.
    if (message.value(QLatin1String("upload")).toString() != QLatin1String("status"))
        return std::nullopt;
    const QJsonArray elements = message.value(QLatin1String("status")).toArray();
    for (const QJsonValue &element : elements) {
        const QJsonObject status = element.toObject();
        if (status.value(QLatin1String("object")).toString() != QLatin1String("KOSA"))
            continue;
        const QString state = status.value(QLatin1String("status")).toString();
        if (state == QLatin1String("online"))
            return true;
        if (state == QLatin1String("offline"))
            return false;
    }
    return std::nullopt;
}

QString platformDataPrefix(int type, const QString &company, const QString &department,
                           const QString &project, const QString &vendor, const QString &owner)
{
    // With type 3 and ids a, b, c, d, e this gives "F/3/0/a/b/c/d/e/0/".
    return QStringLiteral("F/%1/0/%2/%3/%4/%5/%6/0/")
        .arg(QString::number(type), company, department, project, vendor, owner);
}

QString platformSubscriptionPrefix(int type, const QString &company, const QString &department,
                                   const QString &project)
{
    // The same first levels, then an MQTT single-level wildcard for each of the last three. With
    // type 3 and ids a, b, c it gives "F/3/0/a/b/c/+/+/+/".
    return QStringLiteral("F/%1/0/%2/%3/%4/+/+/+/")
        .arg(QString::number(type), company, department, project);
}

bool parseJsonObject(const QJsonObject &message, FoundationData &record)
{
    const QJsonObject reginfo = message.value(QLatin1String("reginfo")).toObject();
    const QJsonObject company = reginfo.value(QLatin1String("company")).toObject();
    const QJsonObject department = company.value(QLatin1String("department")).toObject();
    const QJsonObject project = department.value(QLatin1String("project")).toObject();
    auto idOf = [](const QJsonObject &object) {
        return object.value(QLatin1String("id")).toString();
    };

    // The type stays 0 unless the id is a whole-number JSON number within qint32. Both 2.5 and "3"
    // leave 0.
    int type = 0;
    const QJsonValue typeId =
        reginfo.value(QLatin1String("type")).toObject().value(QLatin1String("id"));
    if (typeId.isDouble()) {
        const double value = typeId.toDouble();
        if (value == std::trunc(value) && value >= std::numeric_limits<qint32>::min() &&
            value <= std::numeric_limits<qint32>::max())
            type = int(value);
    }

    const QString companyId = idOf(company);
    const QString departmentId = idOf(department);
    const QString projectId = idOf(project);
    const QString vendorId = idOf(reginfo.value(QLatin1String("vendor")).toObject());
    const QString ownerId = idOf(reginfo.value(QLatin1String("owner")).toObject());
    // When accept refuses the identity, the record keeps its old prefixes and name and the caller
    // gets false.
    if (!TopicLevel::accept(QStringLiteral("identity"),
                            {companyId, departmentId, projectId, vendorId, ownerId}))
        return false;

    record.MqttTop = platformSubscriptionPrefix(type, companyId, departmentId, projectId);
    record.name = reginfo.value(QLatin1String("generic"))
                      .toObject()
                      .value(QLatin1String("fieldnumber"))
                      .toString();
    record.MqttDataTop =
        platformDataPrefix(type, companyId, departmentId, projectId, vendorId, ownerId);
    return true;
}
