/*
 * Holds the polygon being drawn as a list of points and a list of segments, with one segment fewer
 * than points once any exist. It also holds a pending point, whose line from the last placed point
 * is checked before it may be placed. Every change of the design goes through doPushDesignPoint or
 * clearDesignPoints, which keep the closing segment and the storeable flag current.
 * refreshPendingLine then re-checks the pending point against the new last point. The validity and
 * storeable signals fire only when the flag flips against the value saved before the change.
 */
#include "obstacledesigner.h"

#include "designgeometry.h"
#include "geometry.h"

#include <QPainter>
#include <QPen>

using DesignGeometry::isReversal;
using DesignGeometry::segmentsTouch;

ObstacleDesigner::ObstacleDesigner(QObject *parent)
    : QObject(parent)
{}

void ObstacleDesigner::setPendingPoint(const QPointF &point, bool silent)
{
    if (point == _pendingPoint)
        return;
    // A point on the last placed point would give a zero-length pending line, so it is ignored and
    // the previous pending point stays.
    if (!_designPoints.isEmpty() && point == _designPoints.last())
        return;
    _pendingPoint = point;
    updatePendingLine();
    if (!silent)
        emit pendingPointChanged(_pendingPoint);
    // Validity is recomputed even when silent, so the flag and its signal always follow the new
    // point.
    const bool wasValid = _isPendingPointValid;
    updatePendingPointValidStatus();
    announceValidity(wasValid);
}

void ObstacleDesigner::resetPendingPoint()
{
    // (0, 0) marks no pending point, so this clears it and updatePendingPointValidStatus marks it
    // invalid.
    setPendingPoint(QPointF(0, 0), false);
}

bool ObstacleDesigner::tryStorePendingPoint()
{
    if (!isPendingPointValid())
        return false;
    // The pending point is cleared right after, so its line need not follow the new point.
    pushKeepingPendingLine(pendingPoint());
    resetPendingPoint();
    return true;
}

void ObstacleDesigner::pushDesignPoint(const QPointF &point)
{
    // (0, 0) would read as no point, so it is never placed.
    if (point.isNull())
        return;
    pushKeepingPendingLine(point);
    refreshPendingLine();
}

void ObstacleDesigner::pushKeepingPendingLine(const QPointF &point)
{
    const bool wasStoreable = _isDesignPointsStoreable;
    doPushDesignPoint(point);
    emit designPointsChanged(_designPoints);
    announceStoreable(wasStoreable);
}

void ObstacleDesigner::popDesignPoint()
{
    if (_designPoints.isEmpty())
        return;
    const bool wasStoreable = _isDesignPointsStoreable;
    // Removing the last point also removes the segment ending at it; with a single point there was
    // no segment to remove.
    _designPoints.removeLast();
    if (!_designLines.isEmpty())
        _designLines.removeLast();
    updateDesignCloseLine();
    emit designPointsChanged(_designPoints);
    announceStoreable(wasStoreable);
    // The pending line must now start at the new last point and may become valid again.
    refreshPendingLine();
}

QPointF ObstacleDesigner::lastDesignPoint() const
{
    return _designPoints.isEmpty() ? QPointF(0, 0) : _designPoints.last();
}

void ObstacleDesigner::setDesignPoints(const QVector<QPointF> &points, bool silent)
{
    if (points.isEmpty()) {
        resetDesignPoints();
        return;
    }
    const bool wasStoreable = _isDesignPointsStoreable;
    clearDesignPoints();
    // Restored points skip the placement rules; only the storeable flag, recomputed at each push,
    // judges the result.
    for (const QPointF &point : points)
        doPushDesignPoint(point);
    if (!silent)
        emit designPointsChanged(_designPoints);
    announceStoreable(wasStoreable);
    refreshPendingLine();
}

void ObstacleDesigner::resetDesignPoints()
{
    if (_designPoints.isEmpty())
        return;
    const bool wasStoreable = _isDesignPointsStoreable;
    clearDesignPoints();
    emit designPointsChanged(_designPoints);
    announceStoreable(wasStoreable);
    refreshPendingLine();
}

bool ObstacleDesigner::tryCloseDesignPoints()
{
    // A storeable design has at least three points, so first() and last() exist.
    if (!_isDesignPointsStoreable)
        return false;
    // Closes the ring explicitly: points A, B, C become A, B, C, A, and a design already ending on
    // its first point is kept as it is.
    if (_designPoints.first() != _designPoints.last())
        _designPoints.append(_designPoints.first());
    _result = QPolygonF(_designPoints);
    // resetDesignPoints empties the design but leaves _result for the caller to read afterwards.
    resetDesignPoints();
    return true;
}

void ObstacleDesigner::clearDesignPoints()
{
    _designPoints.clear();
    _designLines.clear();
    updateDesignCloseLine();
}

bool ObstacleDesigner::updatePendingPointValidStatus()
{
    bool valid = true;
    if (_pendingPoint.isNull()) {
        valid = false;
    } else if (_designPoints.isEmpty()) {
        valid = true;
    } else if (_pendingPoint == _designPoints.last()) {
        valid = false; // left behind on the last point when the point after it was removed
    } else {
        const int count = _designLines.size();
        // The last segment is skipped because it always shares its end point with the pending
        // line, which the touch test would count as touching.
        for (int i = 0; i + 1 < count && valid; ++i) {
            if (segmentsTouch(_designLines.at(i), _pendingLine))
                valid = false;
        }
        if (valid && count > 0) {
            const QLineF &last = _designLines.last();
            // Straight on adds nothing; straight back would lay the wall onto itself.
            if (last.angleTo(_pendingLine) == 0.0 || isReversal(last, _pendingLine))
                valid = false;
        }
    }
    _isPendingPointValid = valid;
    return valid;
}

void ObstacleDesigner::doPushDesignPoint(const QPointF &point)
{
    // A first point makes no segment; storeable stays false as left by clearing or construction.
    if (_designPoints.isEmpty()) {
        _designPoints.append(point);
        return;
    }
    _designLines.append(QLineF(_designPoints.last(), point));
    _designPoints.append(point);
    updateDesignCloseLine();
}

void ObstacleDesigner::updateDesignCloseLine()
{
    _designCloseLine = QLineF();
    // Two points or fewer cannot enclose an area.
    if (_designPoints.size() <= 2) {
        _isDesignPointsStoreable = false;
        return;
    }
    const QPointF &first = _designPoints.first();
    const QPointF &last = _designPoints.last();
    if (first == last) {
        // Already closed: a wall if it has an area.
        _isDesignPointsStoreable =
            DesignGeometry::enclosesArea(_designPoints.mid(0, _designPoints.size() - 1));
        return;
    }
    _designCloseLine = QLineF(first, last);
    bool storeable = DesignGeometry::enclosesArea(_designPoints);
    const int count = _designLines.size();
    // The first and last segments are skipped because each shares an end with the closing line.
    // For points A, B, C, D, only BC is tested against DA.
    for (int i = 1; i + 1 < count && storeable; ++i) {
        if (segmentsTouch(_designLines.at(i), _designCloseLine))
            storeable = false;
    }
    // The closing segment may not fold back onto the last or the first segment.
    const QLineF closing(last, first);
    if (storeable &&
        (isReversal(_designLines.last(), closing) || isReversal(closing, _designLines.first())))
        storeable = false;
    _isDesignPointsStoreable = storeable;
}

void ObstacleDesigner::updatePendingLine()
{
    // A pending line needs both a pending point and a placed point to start from.
    if (!_pendingPoint.isNull() && !_designPoints.isEmpty())
        _pendingLine = QLineF(_designPoints.last(), _pendingPoint);
    else
        _pendingLine = QLineF();
}

void ObstacleDesigner::refreshPendingLine()
{
    if (_pendingPoint.isNull())
        return;
    updatePendingLine();
    const bool wasValid = _isPendingPointValid;
    updatePendingPointValidStatus();
    announceValidity(wasValid);
}

void ObstacleDesigner::announceValidity(bool wasValid)
{
    if (wasValid != _isPendingPointValid)
        emit pendingPointValidStatusChanged(_isPendingPointValid);
}

void ObstacleDesigner::announceStoreable(bool wasStoreable)
{
    if (wasStoreable != _isDesignPointsStoreable)
        emit designPointsStoreableChanged(_isDesignPointsStoreable);
}

QColor ObstacleDesigner::strokeAgainst(Qt::GlobalColor warning) const
{
    // A warning in the design's own colour would not show.
    return _color == QColor(Qt::red) ? QColor(Qt::darkRed) : QColor(warning);
}

void ObstacleDesigner::paint(QPainter *painter)
{
    if (_designPoints.isEmpty())
        return;
    QPen pen = painter->pen();
    pen.setColor(_color);
    painter->setPen(pen);

    // A lone point with no pending line has no segment to show, so it is drawn as a small filled
    // dot.
    if (_designPoints.size() == 1 && _pendingLine.isNull()) {
        painter->setBrush(QBrush(_color));
        painter->drawEllipse(Geometry::createRectForCircle(_designPoints.first(), 2));
        return;
    }

    if (!_designLines.isEmpty())
        painter->drawLines(_designLines);
    // The dashed closing line shows only while no pending line is drawn, and turns to the warning
    // colour when the polygon may not be closed.
    if (_pendingLine.isNull() && !_designCloseLine.isNull()) {
        painter->save();
        QPen closing = pen;
        closing.setStyle(Qt::DashLine);
        if (!_isDesignPointsStoreable)
            closing.setColor(strokeAgainst(Qt::red));
        painter->setPen(closing);
        painter->drawLine(QLineF(_designPoints.first(), _designPoints.last()));
        painter->restore();
    }

    if (_pendingLine.isNull())
        return;
    if (_isPendingPointValid) {
        if (!_designLines.isEmpty()) {
            painter->save();
            QPen closing = pen;
            closing.setStyle(Qt::DashLine);
            // Previews the closing line from the first point to the pending point. The first
            // segment is skipped since it starts at the first point.
            const QLineF prospective(_designPoints.first(), _pendingPoint);
            for (int i = 1; i < _designLines.size(); ++i) {
                if (segmentsTouch(_designLines.at(i), prospective)) {
                    closing.setColor(Qt::darkRed);
                    break;
                }
            }
            painter->setPen(closing);
            painter->drawLine(prospective);
            painter->restore();
        }
        painter->drawLine(_pendingLine);
    } else {
        pen.setColor(strokeAgainst(Qt::red));
        painter->setPen(pen);
        painter->drawLine(_pendingLine);
    }
}
