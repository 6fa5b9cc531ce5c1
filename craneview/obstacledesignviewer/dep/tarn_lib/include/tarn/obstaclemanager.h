#ifndef TARN_OBSTACLEMANAGER_H
#define TARN_OBSTACLEMANAGER_H

#include "persistentjsonmanager.h"
#include "polarobstacleobject.h"

#include <string>

// The crane's obstacles (virtual walls), as the obstacle store publishes them on
// "Local/Obstacle" and as the design view sends them back on "Local/Obstacle/Rx" with the root
// member "command": "ResetObstacle". The obstacles are kept in polar form around the slewing
// centre, the form in which they are designed, so nothing is lost to conversions:
//
//   { "version": "0.1.0", "timestamp": ...,
//     "upload": "Obstacle"  (from the store)  |  "command": "ResetObstacle"  (to the store),
//     "obstacles": [
//       { "name": "障碍物0",        UTF-8 text
//         "mandatory": true,       absolute ban: forbidden at every height ("height" absent)
//         "height": 12.5,          otherwise the obstacle's height in metres; null: no height
//         "points": [ { "r": 25.0, "theta": 90.0 }, ... ] },   corners in order: distance
//       ... ] }                    from the slewing centre in metres, bearing from north,
//                                  clockwise, in degrees
//
// A text is taken when "obstacles" is an array whose elements are all objects with a
// "points" array of objects that each hold finite numbers "r" and "theta"; it replaces the
// whole set. An empty "obstacles" array is an empty set, and an empty set is still written as
// a message, so that deleting the last wall reaches the store. A missing name reads as empty.
class ObstacleManager final : public PersistentJsonManager
{
public:
    explicit ObstacleManager(const std::string &json = std::string());

    PolarObstacleObjectSet toPolarSet() const;
    void fromPolarSet(const PolarObstacleObjectSet &set);

protected:
    bool decodeJson(const QJsonObject &root, std::string &reason) override;
    bool encodeJson(QJsonObject &root) const override;
    const char *managerName() const override { return "ObstacleManager"; }

private:
    PolarObstacleObjectSet _obstacles;
};

#endif // TARN_OBSTACLEMANAGER_H
