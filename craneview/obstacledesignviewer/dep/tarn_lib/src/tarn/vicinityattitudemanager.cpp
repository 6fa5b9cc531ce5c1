/*
 * Keeps a map from neighbour device id to attitude (slewing, luffing, hoisting) behind the manager
 * mutex, read from and written to a "neighbours" array of objects. Lookups go through the const
 * neighbours snapshot. decodeJson replaces the whole map only when every element is valid.
 */
#include "vicinityattitudemanager.h"

#include "jsonfields.h"

#include <QJsonArray>

VicinityAttitudeManager::VicinityAttitudeManager(const std::string &json)
{
    takeInitialJson(json);
}

CraneGenericAttitude VicinityAttitudeManager::attitudeOf(const std::string &duid) const
{
    ConstNeighboursSnapshot snapshot = constNeighboursSnapshot();
    const auto found = snapshot->find(duid);
    // An unknown id gives a default-constructed attitude.
    return found != snapshot->end() ? found->second : CraneGenericAttitude();
}

CraneGenericAttitude VicinityAttitudeManager::attitudeOfNeighbour(const std::string &duid) const
{
    // Gives the same result as attitudeOf.
    return attitudeOf(duid);
}

bool VicinityAttitudeManager::decodeJson(const QJsonObject &root, std::string &reason)
{
    const QJsonValue neighboursValue = root.value(QLatin1String("neighbours"));
    if (!neighboursValue.isArray()) {
        reason = "no \"neighbours\" array";
        return false;
    }
    AttitudeMap neighbours;
    const QJsonArray array = neighboursValue.toArray();
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        // One element that is not an object, or that lacks a "duid" text, refuses the whole text.
        if (!element.isObject() || !JsonFields::hasText(object, "duid")) {
            reason = "a neighbour that is not an object with a \"duid\" text";
            return false;
        }
        // A repeated duid keeps the later element's values, so it is written back as one entry;
        // missing angles read as NaN.
        neighbours[JsonFields::text(object, "duid")] = CraneGenericAttitude(
            JsonFields::number(object, "slewing"), JsonFields::number(object, "luffing"),
            JsonFields::number(object, "hoisting"));
    }

    // The lock covers only the replacement.
    std::lock_guard<std::mutex> lock(mutex());
    _neighbours = std::move(neighbours);
    return true;
}

bool VicinityAttitudeManager::encodeJson(QJsonObject &root) const
{
    using JsonFields::numberValue;
    std::lock_guard<std::mutex> lock(mutex());
    QJsonArray neighbours;
    for (const auto &entry : _neighbours) {
        QJsonObject object;
        object.insert(QStringLiteral("duid"), JsonFields::textValue(entry.first));
        object.insert(QStringLiteral("slewing"), numberValue(entry.second.slewing()));
        object.insert(QStringLiteral("luffing"), numberValue(entry.second.luffing()));
        object.insert(QStringLiteral("hoisting"), numberValue(entry.second.hoisting()));
        neighbours.append(object);
    }
    // All entries are written under one lock, so the array comes from a single state of the map.
    root.insert(QStringLiteral("neighbours"), neighbours);
    return true;
}
