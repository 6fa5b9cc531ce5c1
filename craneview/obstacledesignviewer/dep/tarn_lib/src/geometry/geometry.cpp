#include "geometry.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Geometry {

namespace {

// Bearings in degrees map onto Qt's arc angles (0 at three o'clock, counter-clockwise,
// y = centre.y - r sin a) as a = 90 - bearing.
double qtAngle(double bearing)
{
    return 90.0 - bearing;
}

// sin and cos of a bearing, exact at the quarter turns so that points due north, east, south
// and west of a centre land exactly on its axes.
void bearingSinCos(double bearing, double &sine, double &cosine)
{
    double turned = std::fmod(bearing, 360.0);
    if (turned < 0)
        turned += 360.0;
    if (turned == 0.0) {
        sine = 0.0;
        cosine = 1.0;
    } else if (turned == 90.0) {
        sine = 1.0;
        cosine = 0.0;
    } else if (turned == 180.0) {
        sine = 0.0;
        cosine = -1.0;
    } else if (turned == 270.0) {
        sine = -1.0;
        cosine = 0.0;
    } else {
        const double radians = qDegreesToRadians(turned);
        sine = std::sin(radians);
        cosine = std::cos(radians);
    }
}

// Turns a bearing difference into (-180, 180].
double signedTurn(double difference)
{
    double turn = std::fmod(difference, 360.0);
    if (turn > 180.0)
        turn -= 360.0;
    else if (turn <= -180.0)
        turn += 360.0;
    return turn;
}

struct BearingInterval
{
    double start;
    double span;
};

// The bearings under which a closed polygon that does not hold the centre is seen: walking its
// outline, the bearing changes continuously, so the bearings covered form one interval whose
// ends are the extremes of the unwrapped bearing. Vertices on the centre carry no bearing.
bool bearingInterval(const QPointF &centre, const QPolygonF &polygon, BearingInterval &interval)
{
    std::vector<double> bearings;
    bearings.reserve(static_cast<size_t>(polygon.size()));
    for (const QPointF &vertex : polygon) {
        if (pointsDistance(centre, vertex) > 1e-9)
            bearings.push_back(angleToNorth(centre, vertex));
    }
    if (bearings.empty())
        return false;

    double unwrapped = 0.0;
    double lowest = 0.0;
    double highest = 0.0;
    for (size_t i = 1; i <= bearings.size(); ++i) {
        const double next = bearings[i % bearings.size()];
        unwrapped += signedTurn(next - bearings[i - 1]);
        lowest = std::min(lowest, unwrapped);
        highest = std::max(highest, unwrapped);
    }
    interval.start = bearings.front() + lowest;
    interval.span = highest - lowest;
    return true;
}

QPainterPath disc(const QPointF &centre, double r)
{
    QPainterPath path;
    path.addEllipse(centre, r, r);
    return path;
}

} // namespace

double pointsDistance(const QPointF &a, const QPointF &b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

double angleToNorth(const QPointF &from, const QPointF &to)
{
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    double bearing = qRadiansToDegrees(std::atan2(dx, -dy));
    if (bearing < 0.0)
        bearing += 360.0;
    if (bearing >= 360.0)
        bearing -= 360.0;
    return bearing + 0.0; // no negative zero
}

QPointF createPointForCircle(const QPointF &centre, double r, double bearing)
{
    double sine = 0.0;
    double cosine = 0.0;
    bearingSinCos(bearing, sine, cosine);
    return QPointF(centre.x() + r * sine, centre.y() - r * cosine);
}

QRectF createRectForCircle(const QPointF &centre, double r)
{
    return QRectF(centre.x() - r, centre.y() - r, 2.0 * r, 2.0 * r);
}

QPainterPath createArcForCircle(const QPointF &centre, double innerRadius, double outerRadius,
                                double startBearing, double endBearing, bool closed)
{
    QPainterPath path;
    const double sweep = endBearing - startBearing;
    const QRectF outer = createRectForCircle(centre, outerRadius);
    if (!closed) {
        path.arcMoveTo(outer, qtAngle(startBearing));
        path.arcTo(outer, qtAngle(startBearing), -sweep);
        return path;
    }
    if (innerRadius <= 0.0) {
        path.moveTo(centre);
        path.arcTo(outer, qtAngle(startBearing), -sweep);
    } else {
        path.arcMoveTo(outer, qtAngle(startBearing));
        path.arcTo(outer, qtAngle(startBearing), -sweep);
        path.arcTo(createRectForCircle(centre, innerRadius), qtAngle(endBearing), sweep);
    }
    path.closeSubpath();
    return path;
}

QPainterPath createForbiddenArea(const QPointF &centre, double r, const QPainterPath &area,
                                 bool inverted)
{
    if (!(r > 0.0) || std::isinf(r))
        return QPainterPath();

    const QPainterPath whole = disc(centre, r);
    QPainterPath forbidden;
    if (area.isEmpty()) {
        // nothing forbidden
    } else if (area.contains(centre)) {
        forbidden = whole;
    } else {
        // Only the part of the area the jib can reach counts.
        const QPainterPath reachable = area.intersected(whole);
        const QList<QPolygonF> pieces = reachable.toFillPolygons();
        for (const QPolygonF &piece : pieces) {
            BearingInterval interval{};
            if (!bearingInterval(centre, piece, interval))
                continue;
            if (interval.span >= 360.0) {
                forbidden = whole;
                break;
            }
            QPainterPath sector;
            sector.moveTo(centre);
            sector.arcTo(createRectForCircle(centre, r), qtAngle(interval.start), -interval.span);
            sector.closeSubpath();
            forbidden = forbidden.isEmpty() ? sector : forbidden.united(sector);
        }
    }
    return inverted ? whole.subtracted(forbidden) : forbidden;
}

} // namespace Geometry
