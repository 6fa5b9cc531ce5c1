#ifndef QMLEXTEND_OBSTACLEDESIGNER_H
#define QMLEXTEND_OBSTACLEDESIGNER_H

#include <QColor>
#include <QLineF>
#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QVector>

class QPainter;

// The one polygon the installer is drawing on a design view, in the view's item pixels (y
// downwards): the placed points, the segments between them, the pending point that follows the
// finger or the typed coordinates, and the rules that decide whether the pending point may be
// placed and whether the polygon may be closed. The point (0, 0) stands for "no point".
//
// A wall must be a plain polygon: no segment may touch an earlier one, none may turn straight
// back along the one before, and a closed wall needs an area.
class ObstacleDesigner : public QObject
{
    Q_OBJECT

public:
    explicit ObstacleDesigner(QObject *parent = nullptr);

    void setColor(const QColor &color) { _color = color; }
    const QColor &color() const { return _color; }

    bool isPendingPointValid() const { return _isPendingPointValid; }
    const QPointF &pendingPoint() const { return _pendingPoint; }
    // Replaces the pending point; silent suppresses pendingPointChanged (not the validity).
    void setPendingPoint(const QPointF &point, bool silent = false);
    void resetPendingPoint();
    // Places the pending point when the rules allow it.
    bool tryStorePendingPoint();

    // Appends or removes a point without the pending-point rule; (0, 0) is not appended.
    void pushDesignPoint(const QPointF &point);
    void popDesignPoint();
    QPointF lastDesignPoint() const;

    bool isDesignPointsStoreable() const { return _isDesignPointsStoreable; }
    const QVector<QPointF> &designPoints() const { return _designPoints; }
    // The last closed polygon; the caller may move it out.
    QPolygonF &designResult() { return _result; }

    // Replaces the whole design; silent suppresses designPointsChanged (not the storeable flag).
    void setDesignPoints(const QVector<QPointF> &points, bool silent = false);
    void resetDesignPoints();
    // Closes the polygon into designResult() and empties the design; false when not storeable.
    bool tryCloseDesignPoints();

    void paint(QPainter *painter);

signals:
    void designPointsChanged(QVector<QPointF> points);
    void pendingPointValidStatusChanged(bool isValid);
    void pendingPointChanged(QPointF point);
    void designPointsStoreableChanged(bool isStorable);

protected:
    void clearDesignPoints();
    bool updatePendingPointValidStatus();
    void doPushDesignPoint(const QPointF &point);
    void updateDesignCloseLine();

private:
    void pushKeepingPendingLine(const QPointF &point);
    // After the design changed: the pending line runs from the new last point again.
    void refreshPendingLine();
    void updatePendingLine();
    void announceValidity(bool wasValid);
    void announceStoreable(bool wasStoreable);
    QColor strokeAgainst(Qt::GlobalColor warning) const;

    QColor _color = Qt::blue;
    QPolygonF _result;
    QVector<QPointF> _designPoints;
    QVector<QLineF> _designLines;
    QLineF _designCloseLine;
    QPointF _pendingPoint;
    QLineF _pendingLine;
    bool _isPendingPointValid = false;
    bool _isDesignPointsStoreable = false;
};

#endif // QMLEXTEND_OBSTACLEDESIGNER_H
