#include "designgeometry.h"

#include <algorithm>
#include <cmath>

namespace DesignGeometry {

namespace {

// Relative tolerance of the collinearity tests: points converted from crane coordinates carry
// rounding errors far below a pixel, and a line must still count as one line.
constexpr double collinearTolerance = 1e-9;

double cross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double length(const QPointF &a)
{
    return std::hypot(a.x(), a.y());
}

bool boundedIntersection(const QLineF &a, const QLineF &b)
{
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    return a.intersects(b, nullptr) == QLineF::BoundedIntersection;
#else
    return a.intersect(b, nullptr) == QLineF::BoundedIntersection;
#endif
}

bool collinearOverlap(const QLineF &a, const QLineF &b)
{
    const QPointF direction = a.p2() - a.p1();
    const double squared = dot(direction, direction);
    if (squared == 0.0)
        return false;
    const double span = std::sqrt(squared);
    const QPointF toStart = b.p1() - a.p1();
    const QPointF toEnd = b.p2() - a.p1();
    // Both ends of b on a's line, within a tolerance that grows with the segments.
    const double allowed = collinearTolerance * std::max({span, length(toStart), length(toEnd)});
    if (std::abs(cross(direction, toStart)) / span > allowed ||
        std::abs(cross(direction, toEnd)) / span > allowed)
        return false;
    const double start = dot(toStart, direction) / squared;
    const double end = dot(toEnd, direction) / squared;
    return std::max(start, end) >= 0.0 && std::min(start, end) <= 1.0;
}

} // namespace

bool segmentsTouch(const QLineF &a, const QLineF &b)
{
    return boundedIntersection(a, b) || collinearOverlap(a, b);
}

bool isReversal(const QLineF &previous, const QLineF &next)
{
    const QPointF first = previous.p2() - previous.p1();
    const QPointF second = next.p2() - next.p1();
    const double scale = length(first) * length(second);
    if (scale == 0.0)
        return false;
    return std::abs(cross(first, second)) <= collinearTolerance * scale && dot(first, second) < 0;
}

bool enclosesArea(const QVector<QPointF> &points)
{
    if (points.size() < 3)
        return false;
    double twiceArea = 0.0;
    double perimeter = 0.0;
    // Taken around the first point, so that large pixel coordinates cancel no precision.
    const QPointF origin = points.first();
    for (int i = 0; i < points.size(); ++i) {
        const QPointF from = points.at(i) - origin;
        const QPointF to = points.at((i + 1) % points.size()) - origin;
        twiceArea += cross(from, to);
        perimeter += length(to - from);
    }
    // Points on one line leave only rounding errors, far below this share of the outline.
    return std::abs(twiceArea) / 2.0 > collinearTolerance * perimeter * perimeter;
}

} // namespace DesignGeometry
