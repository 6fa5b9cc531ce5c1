#ifndef TARN_GEOMETRY_GEOMETRY_H
#define TARN_GEOMETRY_GEOMETRY_H

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

// Plane geometry around a crane's slewing centre.
//
// One angle convention everywhere: a bearing is measured from north, clockwise, in degrees, and
// north is the direction of decreasing y. A point at distance r and bearing b from a centre c is
// (c.x + r sin b, c.y - r cos b). This is the jib direction the anti-collision daemon uses for a
// slewing reading, and on screen (y pointing down) north is up and bearings turn clockwise.
namespace Geometry {

// Euclidean distance between a and b.
double pointsDistance(const QPointF &a, const QPointF &b);

// Bearing of `to` seen from `from`, in [0, 360). Coincident points give 0.
double angleToNorth(const QPointF &from, const QPointF &to);

// The point at distance r and the given bearing from centre; the inverse of the two above.
QPointF createPointForCircle(const QPointF &centre, double r, double bearing);

// The bounding square of the circle of radius r around centre.
QRectF createRectForCircle(const QPointF &centre, double r);

// An arc around centre from startBearing clockwise to endBearing. With innerRadius 0 and
// closed false it is the open arc at outerRadius; with closed true the path is the closed ring
// sector between innerRadius and outerRadius (a pie slice when innerRadius is 0).
QPainterPath createArcForCircle(const QPointF &centre, double innerRadius, double outerRadius,
                                double startBearing, double endBearing, bool closed);

// The part of the circle of radius r around centre that a jib pivoting at centre may not enter
// because of `area`: the sector of bearings under which the part of the area inside the circle
// is seen from the centre, from the centre out to r. It is the whole disc when the area
// contains the centre, and empty when the area lies outside the circle. With inverted true the
// result is the rest of the disc instead, the part the jib may enter.
QPainterPath createForbiddenArea(const QPointF &centre, double r, const QPainterPath &area,
                                 bool inverted);

inline QPainterPath createForbiddenArea(const QPointF &centre, double r, const QPolygonF &area,
                                        bool inverted)
{
    QPainterPath path;
    path.addPolygon(area);
    return createForbiddenArea(centre, r, path, inverted);
}

} // namespace Geometry

#endif // TARN_GEOMETRY_GEOMETRY_H
