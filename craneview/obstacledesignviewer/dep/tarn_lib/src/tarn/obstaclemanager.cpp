/*
 * Keeps a set of polar obstacles behind the manager mutex and converts it to and from an
 * "obstacles" array. Each obstacle is one object with "name", either "mandatory" or "height", and
 * a "points" list of r/theta pairs. decodeJson builds the whole set before taking the lock, so a
 * single bad obstacle or point leaves the stored set unchanged. toPolarSet and fromPolarSet copy
 * the set under the same lock.
 */
#include "obstaclemanager.h"

#include "jsonfields.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace {

bool decodeObstacle(const QJsonValue &value, PolarObstacleObject &obstacle, std::string &reason)
{
    if (!value.isObject()) {
        reason = "an obstacle that is not an object";
        return false;
    }
    const QJsonObject object = value.toObject();
    const QJsonValue pointsValue = object.value(QLatin1String("points"));
    if (!pointsValue.isArray()) {
        reason = "an obstacle without a \"points\" array";
        return false;
    }
    QVector<PolarPoint> vertices;
    const QJsonArray points = pointsValue.toArray();
    for (const QJsonValue &pointValue : points) {
        const QJsonObject point = pointValue.toObject();
        const PolarPoint vertex(JsonFields::number(point, "r"), JsonFields::number(point, "theta"));
        // A point that is not an object, or whose vertex is not valid, refuses the whole text.
        if (!pointValue.isObject() || !vertex.isValid()) {
            reason = "an obstacle point without finite \"r\" and \"theta\"";
            return false;
        }
        vertices.push_back(vertex);
    }

    obstacle = PolarObstacleObject(std::move(vertices));
    // "mandatory" wins over "height" and gives an infinite height; a non-boolean "mandatory"
    // counts as false.
    if (object.value(QLatin1String("mandatory")).toBool(false))
        obstacle.setHeight(std::numeric_limits<double>::infinity());
    else
        obstacle.setHeight(JsonFields::number(object, "height"));
    obstacle.setLabel(JsonFields::text(object, "name"));
    return true;
}

QJsonObject encodeObstacle(const PolarObstacleObject &obstacle)
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), JsonFields::textValue(obstacle.label()));
    // A mandatory obstacle writes only "mandatory": true, which decodes back to an infinite
    // height.
    if (obstacle.isMandatoryDebarment())
        object.insert(QStringLiteral("mandatory"), true);
    else
        object.insert(QStringLiteral("height"), JsonFields::numberValue(obstacle.height()));
    QJsonArray points;
    // Vertices are written in the obstacle's own order, and decoding reads them back in that
    // order.
    for (const PolarPoint &vertex : obstacle) {
        QJsonObject point;
        point.insert(QStringLiteral("r"), JsonFields::numberValue(vertex.r()));
        point.insert(QStringLiteral("theta"), JsonFields::numberValue(vertex.theta()));
        points.append(point);
    }
    object.insert(QStringLiteral("points"), points);
    return object;
}

} // namespace

ObstacleManager::ObstacleManager(const std::string &json)
{
    takeInitialJson(json);
}

PolarObstacleObjectSet ObstacleManager::toPolarSet() const
{
    std::lock_guard<std::mutex> lock(mutex());
    return _obstacles;
}

void ObstacleManager::fromPolarSet(const PolarObstacleObjectSet &set)
{
    std::lock_guard<std::mutex> lock(mutex());
    _obstacles = set;
}

bool ObstacleManager::decodeJson(const QJsonObject &root, std::string &reason)
{
    const QJsonValue obstaclesValue = root.value(QLatin1String("obstacles"));
    if (!obstaclesValue.isArray()) {
        reason = "no \"obstacles\" array";
        return false;
    }
    PolarObstacleObjectSet obstacles;
    const QJsonArray array = obstaclesValue.toArray();
    for (const QJsonValue &element : array) {
        PolarObstacleObject obstacle;
        // decodeObstacle has already filled reason, and the partly built set is dropped.
        if (!decodeObstacle(element, obstacle, reason))
            return false;
        obstacles.append(obstacle);
    }

    std::lock_guard<std::mutex> lock(mutex());
    _obstacles = std::move(obstacles);
    return true;
}

bool ObstacleManager::encodeJson(QJsonObject &root) const
{
    // The lock is held throughout, so the set cannot change while it is being written.
    std::lock_guard<std::mutex> lock(mutex());
    QJsonArray obstacles;
    for (const PolarObstacleObject &obstacle : _obstacles)
        obstacles.append(encodeObstacle(obstacle));
    root.insert(QStringLiteral("obstacles"), obstacles);
    return true;
}
