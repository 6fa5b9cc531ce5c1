#ifndef TARN_VICINITYATTRIBUTEMANAGER_H
#define TARN_VICINITYATTRIBUTEMANAGER_H

#include "cranedetailedattribute.h"
#include "mutexsnapshot.h"
#include "persistentjsonmanager.h"

#include <list>
#include <string>

// The own crane and its neighbours as the anti-collision daemon describes them in its
// "Vicinity" report ("Local/Vicinity/Attribute/TEXT"):
//
//   { "version": "0.1.0", "timestamp": ..., "upload": "Vicinity",
//     "self":       { <crane> },
//     "neighbours": [ { <crane> }, ... ] }
//
//   <crane>: "duid" (text, required), "label" (text), "type" (integer), "x", "y" (mast position
//   on the site plan, metres; the own mast at the origin), "armlenth" (jib length),
//   "craneheight", "armwidth", "safedistance" (numbers), "heightzero" (text). "reararm" is
//   read by nobody here and ignored.
//
// A text is taken when it is an object with a "self" object and a "neighbours" array whose
// elements are all objects, each crane having a "duid" text; it then replaces the own crane and
// the whole neighbour list (an empty array empties it). Missing or non-numeric numbers read as
// NaN ("type" as 0), a missing label as empty, a missing "heightzero" as "top".
// generateToJson writes the same members, so its text is taken back unchanged (numbers that
// are not known are written as null and read back as NaN).
class VicinityAttributeManager final : public PersistentJsonManager
{
public:
    using NeighbourList = std::list<CraneDetailedAttribute>;
    using AttributeSnapshot = MutexSnapShot<CraneDetailedAttribute>;
    using ConstAttributeSnapshot = ConstMutexSnapShot<CraneDetailedAttribute>;
    using NeighboursSnapshot = MutexSnapShot<NeighbourList>;
    using ConstNeighboursSnapshot = ConstMutexSnapShot<NeighbourList>;

    explicit VicinityAttributeManager(const std::string &json = std::string());

    // Unguarded access, for code that already holds mutex().
    CraneDetailedAttribute &self() { return _self; }
    const CraneDetailedAttribute &self() const { return _self; }
    NeighbourList &neighbours() { return _neighbours; }
    const NeighbourList &neighbours() const { return _neighbours; }

    AttributeSnapshot selfAttributeSnapshot() { return AttributeSnapshot(&_self, &mutex()); }
    ConstAttributeSnapshot constSelfAttributeSnapshot() const
    {
        return ConstAttributeSnapshot(&_self, &mutex());
    }
    NeighboursSnapshot neighboursSnapshot() { return NeighboursSnapshot(&_neighbours, &mutex()); }
    ConstNeighboursSnapshot constNeighboursSnapshot() const
    {
        return ConstNeighboursSnapshot(&_neighbours, &mutex());
    }

    // The neighbours' device ids in list order.
    std::list<std::string> duidOfNeigbours() const;

    // No own crane (a blank record) and no neighbours.
    void clear();

protected:
    bool decodeJson(const QJsonObject &root, std::string &reason) override;
    bool encodeJson(QJsonObject &root) const override;
    const char *managerName() const override { return "VicinityAttributeManager"; }

private:
    CraneDetailedAttribute _self;
    NeighbourList _neighbours;
};

#endif // TARN_VICINITYATTRIBUTEMANAGER_H
