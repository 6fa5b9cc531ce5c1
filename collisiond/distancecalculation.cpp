#include "distancecalculation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Vec
{
    double x = 0;
    double y = 0;
    double z = 0;

    explicit Vec(const QVector3D &v)
        : x(v.x())
        , y(v.y())
        , z(v.z())
    {}
    Vec(double x_, double y_, double z_)
        : x(x_)
        , y(y_)
        , z(z_)
    {}

    Vec operator-(const Vec &o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator+(const Vec &o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(const Vec &o) const { return x * o.x + y * o.y + z * o.z; }
    double length() const { return std::sqrt(dot(*this)); }
    QVector3D toVector() const { return QVector3D(float(x), float(y), float(z)); }
};

// Parameter in [0, 1] of the point of segment a + s*d closest to p.
double closestParameter(const Vec &p, const Vec &a, const Vec &d)
{
    const double lengthSquared = d.dot(d);
    if (lengthSquared <= 0)
        return 0;
    return std::clamp((p - a).dot(d) / lengthSquared, 0.0, 1.0);
}

} // namespace

float QDrawingPaperView::calculateDistance(const QVector3D &point, const QVector3D &a,
                                           const QVector3D &b)
{
    const Vec p(point), start(a), d = Vec(b) - Vec(a);
    const Vec closest = start + d * closestParameter(p, start, d);
    return float((p - closest).length());
}

float QDrawingPaperView::LineTLone(const QVector3D &a1, const QVector3D &a2, const QVector3D &b1,
                                   const QVector3D &b2, QVector3D &nearest)
{
    const Vec p1(a1), q1(b1);
    const Vec d1 = Vec(a2) - p1;
    const Vec d2 = Vec(b2) - q1;

    // The squared distance is convex in the two segment parameters: its minimum is either the
    // unconstrained one, when that lies on both segments, or on an edge of the parameter
    // square, i.e. an end point of one segment against the other segment.
    double best = std::numeric_limits<double>::infinity();
    Vec bestOnB = q1;
    auto consider = [&](const Vec &onA, const Vec &onB) {
        const double distance = (onA - onB).length();
        if (distance < best) {
            best = distance;
            bestOnB = onB;
        }
    };

    for (const Vec &endOfA : {p1, Vec(a2)})
        consider(endOfA, q1 + d2 * closestParameter(endOfA, q1, d2));
    for (const Vec &endOfB : {q1, Vec(b2)})
        consider(p1 + d1 * closestParameter(endOfB, p1, d1), endOfB);

    const double a = d1.dot(d1);
    const double e = d2.dot(d2);
    const double b = d1.dot(d2);
    const double denominator = a * e - b * b;
    // Nearly parallel or degenerate segments have their minimum on an end point already.
    if (a > 0 && e > 0 && denominator > 1e-9 * a * e) {
        const Vec r = p1 - q1;
        const double c = d1.dot(r);
        const double f = d2.dot(r);
        const double s = (b * f - c * e) / denominator;
        const double t = (a * f - b * c) / denominator;
        if (s >= 0 && s <= 1 && t >= 0 && t <= 1)
            consider(p1 + d1 * s, q1 + d2 * t);
    }

    nearest = bestOnB.toVector();
    return float(best);
}
