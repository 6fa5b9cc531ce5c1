/*
 * Converts the own crane and the neighbour list to and from the Vicinity report, one crane object
 * at a time through decodeCrane and encodeCrane. Both live behind the manager mutex. decodeJson
 * builds them locally and swaps them in together under the lock, readers use snapshots or the
 * locking helpers, and clear blanks both at once.
 */
#include "vicinityattributemanager.h"

#include "jsonfields.h"

#include <QJsonArray>

namespace {

// Refuses only a non-object or an object without a "duid" text; every other member falls back to a
// default instead.
bool decodeCrane(const QJsonValue &value, CraneDetailedAttribute &crane)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    if (!JsonFields::hasText(object, "duid"))
        return false;

    using JsonFields::number;
    // The report carries no hoist rate, so it is always 0.
    CraneGenericAttribute generic(number(object, "armlenth"), number(object, "craneheight"), 0,
                                  number(object, "armwidth"), number(object, "safedistance"));
    generic.setHeightzero(
        JsonFields::text(object, "heightzero", CraneGenericAttribute::defaultHeightzero));
    crane =
        CraneDetailedAttribute(JsonFields::text(object, "duid"), JsonFields::text(object, "label"),
                               generic, CartesianPoint(number(object, "x"), number(object, "y")),
                               object.value(QLatin1String("type")).toInt(0));
    return true;
}

// Writes every member that decodeCrane reads, except the hoist rate.
QJsonObject encodeCrane(const CraneDetailedAttribute &crane)
{
    using JsonFields::numberValue;
    const CraneGenericAttribute &generic = crane.genericAttribute();
    QJsonObject object;
    object.insert(QStringLiteral("duid"), JsonFields::textValue(crane.duid()));
    object.insert(QStringLiteral("label"), JsonFields::textValue(crane.label()));
    object.insert(QStringLiteral("type"), crane.type());
    object.insert(QStringLiteral("x"), numberValue(crane.root().x()));
    object.insert(QStringLiteral("y"), numberValue(crane.root().y()));
    object.insert(QStringLiteral("armlenth"), numberValue(generic.hoistArmLenth()));
    object.insert(QStringLiteral("craneheight"), numberValue(generic.craneHeight()));
    object.insert(QStringLiteral("armwidth"), numberValue(generic.hoistArmWidth()));
    object.insert(QStringLiteral("safedistance"), numberValue(generic.safeDistance()));
    object.insert(QStringLiteral("heightzero"), JsonFields::textValue(generic.heightzero()));
    return object;
}

} // namespace

VicinityAttributeManager::VicinityAttributeManager(const std::string &json)
{
    // An invalid initial text is refused and logged, leaving a blank own crane and no neighbours.
    takeInitialJson(json);
}

std::list<std::string> VicinityAttributeManager::duidOfNeigbours() const
{
    std::list<std::string> duids;
    // The ids are copied out, so the returned list does not change with later updates.
    ConstNeighboursSnapshot snapshot = constNeighboursSnapshot();
    for (const CraneDetailedAttribute &neighbour : snapshot.data())
        duids.push_back(neighbour.duid());
    return duids;
}

void VicinityAttributeManager::clear()
{
    std::lock_guard<std::mutex> lock(mutex());
    _self = CraneDetailedAttribute();
    _neighbours.clear();
}

bool VicinityAttributeManager::decodeJson(const QJsonObject &root, std::string &reason)
{
    // The own crane is checked first; any refusal returns before the lock, leaving both stored
    // parts unchanged.
    CraneDetailedAttribute self;
    if (!decodeCrane(root.value(QLatin1String("self")), self)) {
        reason = "no \"self\" object with a \"duid\" text";
        return false;
    }
    const QJsonValue neighboursValue = root.value(QLatin1String("neighbours"));
    if (!neighboursValue.isArray()) {
        reason = "no \"neighbours\" array";
        return false;
    }
    NeighbourList neighbours;
    const QJsonArray array = neighboursValue.toArray();
    // Neighbours keep the array's order and its duplicates; one bad element refuses the whole
    // text.
    for (const QJsonValue &element : array) {
        CraneDetailedAttribute neighbour;
        if (!decodeCrane(element, neighbour)) {
            reason = "a neighbour that is not an object with a \"duid\" text";
            return false;
        }
        neighbours.push_back(std::move(neighbour));
    }

    std::lock_guard<std::mutex> lock(mutex());
    _self = std::move(self);
    _neighbours = std::move(neighbours);
    return true;
}

bool VicinityAttributeManager::encodeJson(QJsonObject &root) const
{
    // The own crane and the neighbours are written under one lock, so both come from the same
    // update.
    std::lock_guard<std::mutex> lock(mutex());
    root.insert(QStringLiteral("self"), encodeCrane(_self));
    QJsonArray neighbours;
    for (const CraneDetailedAttribute &neighbour : _neighbours)
        neighbours.append(encodeCrane(neighbour));
    root.insert(QStringLiteral("neighbours"), neighbours);
    return true;
}
