#ifndef TARN_VICINITYATTITUDEMANAGER_H
#define TARN_VICINITYATTITUDEMANAGER_H

#include "cranegenericattitude.h"
#include "mutexsnapshot.h"
#include "persistentjsonmanager.h"

#include <map>
#include <string>

// The neighbours' attitudes as the anti-collision daemon reports them in its "Attitude" report
// ("Local/Vicinity/Attitude/TEXT"):
//
//   { "version": "0.1.0", "timestamp": ..., "upload": "Attitude",
//     "self":       { "label", "slewing", "luffing", "hoisting" },
//     "neighbours": [ { "duid", "label", "slewing", "luffing", "hoisting" }, ... ] }
//
// Only the neighbours are kept, keyed by their exact device id. A text is taken when it is an
// object with a "neighbours" array whose elements are all objects with a "duid" text; it then
// replaces the whole map (an empty array empties it). A missing or non-numeric value reads as
// NaN. generateToJson writes "neighbours" with "duid", "slewing", "luffing" and "hoisting",
// which it takes back unchanged.
class VicinityAttitudeManager final : public PersistentJsonManager
{
public:
    using AttitudeMap = std::map<std::string, CraneGenericAttitude>;
    using ConstNeighboursSnapshot = ConstMutexSnapShot<AttitudeMap>;

    explicit VicinityAttitudeManager(const std::string &json = std::string());

    // Unguarded access, for code that already holds mutex().
    const AttitudeMap &neighbours() const { return _neighbours; }
    ConstNeighboursSnapshot constNeighboursSnapshot() const
    {
        return ConstNeighboursSnapshot(&_neighbours, &mutex());
    }

    // A copy of the attitude of the neighbour with exactly this device id; a null attitude
    // (three NaN) when the map does not hold it.
    CraneGenericAttitude attitudeOf(const std::string &duid) const;
    CraneGenericAttitude attitudeOfNeighbour(const std::string &duid) const;

protected:
    bool decodeJson(const QJsonObject &root, std::string &reason) override;
    bool encodeJson(QJsonObject &root) const override;
    const char *managerName() const override { return "VicinityAttitudeManager"; }

private:
    AttitudeMap _neighbours;
};

#endif // TARN_VICINITYATTITUDEMANAGER_H
