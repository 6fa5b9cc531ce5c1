#ifndef QMLEXTEND_DESIGNGEOMETRY_H
#define QMLEXTEND_DESIGNGEOMETRY_H

#include <QLineF>
#include <QPointF>
#include <QVector>

// Segment and polygon tests of the obstacle drawing, in item pixels.
namespace DesignGeometry {

// The two segments share at least one point: they cross, one ends on the other, or they lie on
// one line and overlap (which the toolkit's intersection test reports as no intersection).
bool segmentsTouch(const QLineF &a, const QLineF &b);

// `next`, which starts where `previous` ends, turns straight back along it.
bool isReversal(const QLineF &previous, const QLineF &next);

// The polygon encloses an area: three points that are not all on one line, and a signed area
// that is not zero.
bool enclosesArea(const QVector<QPointF> &points);

} // namespace DesignGeometry

#endif // QMLEXTEND_DESIGNGEOMETRY_H
