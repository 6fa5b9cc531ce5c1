#ifndef QMLEXTEND_OBSTACLEDESINVIEW_H
#define QMLEXTEND_OBSTACLEDESINVIEW_H

#include "cartesianobstacleobject.h"
#include "obstacledesigner.h"

#include <QColor>
#include <QFont>
#include <QLoggingCategory>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QStringList>

#include <string>

Q_DECLARE_LOGGING_CATEGORY(lcObstacleDesign)

// A painted QML item on which the installer draws obstacle polygons with the finger and keeps
// the finished ones, all in item pixels: a press inside a finished obstacle selects it, any
// other press starts a pending point that follows the finger, a release places it, a release of
// the right button also closes the polygon. The tower view derives from it; this class paints
// no background. Lives on the GUI thread.
class ObstacleDesinView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QFont font READ font WRITE setFont)
    Q_PROPERTY(QColor designColor READ designColor WRITE setDesignColor)
    Q_PROPERTY(QColor obstacleColor READ obstacleColor WRITE setObstacleColor)
    Q_PROPERTY(
        bool designPointsStoreable READ isDesignPointsStoreable NOTIFY designPointsStoreableChanged)
    Q_PROPERTY(
        bool pendingPointValid READ isPendingPointValid NOTIFY pendingPointValidStatusChanged)
    Q_PROPERTY(qreal edgeRatio READ getEdgeRatio WRITE setEdgeRatio)
    Q_PROPERTY(QString nameOfDesignObstacle READ getNameOfDesignObstacle WRITE
                   setNameOfDesignObstacle NOTIFY nameOfDesignObstacleChanged)
    Q_PROPERTY(
        bool mandatoryDebarmentOfDesignObstacle READ getMandatoryDebarmentOfDesignObstacle WRITE
            setMandatoryDebarmentOfDesignObstacle NOTIFY mandatoryDebarmentOfDesignObstacleChanged)
    Q_PROPERTY(qreal heigntOfDesignObstacle READ getHeightOfOfDesignObstacle WRITE
                   setHeightOfDesignObstacle NOTIFY heightOfDesignObstacleChanged)

public:
    using PolygonType = ObstaclePolygon;
    using PolygonList = ObstaclePolygonSet;

    explicit ObstacleDesinView(QQuickItem *parent = nullptr);
    ~ObstacleDesinView() override;

    Q_INVOKABLE const QColor &color() const { return _color; }
    Q_INVOKABLE const QFont &font() const { return _font; }
    Q_INVOKABLE const QColor &designColor() const { return _designing.color(); }
    Q_INVOKABLE const QColor &obstacleColor() const { return _obstacleColor; }

    Q_INVOKABLE bool isPendingPointValid() const { return _designing.isPendingPointValid(); }
    Q_INVOKABLE bool isDesignPointsStoreable() const
    {
        return _designing.isDesignPointsStoreable();
    }
    Q_INVOKABLE bool storeDesignPendingPoint();

    // The name and height the next stored obstacle gets. An empty name or one that a finished
    // obstacle has is refused.
    Q_INVOKABLE virtual bool setNameOfDesignObstacle(QString name);
    Q_INVOKABLE QString getNameOfDesignObstacle() const;
    Q_INVOKABLE virtual void setMandatoryDebarmentOfDesignObstacle(bool isMandatoryDebarment);
    Q_INVOKABLE bool getMandatoryDebarmentOfDesignObstacle() const;
    Q_INVOKABLE virtual void setHeightOfDesignObstacle(double height);
    Q_INVOKABLE double getHeightOfOfDesignObstacle() const { return _heightOfDesigning; }

    // Closes the drawn polygon and stores it with the name and height set for it; false (and
    // the drawing kept) when it cannot be closed, when a wall that is not an absolute ban has
    // no height above 0, or while obstacles may not be edited.
    Q_INVOKABLE bool storeDesignObstaclePoints();

    Q_INVOKABLE bool isSeletedObstaclPolygon() const { return _selectedPolygon >= 0; }
    Q_INVOKABLE ObstaclePolygon selectdObstaclPolygon() const;
    Q_INVOKABLE QStringList getNameOfObstacles() const;
    Q_INVOKABLE bool deleteObstalceByName(QString name);
    // Deletes the selected obstacle (names need not be unique); false when none is selected.
    Q_INVOKABLE bool deleteSelectedObstacle();
    Q_INVOKABLE bool changeNameOfObstalce(QString which, QString name);

    Q_INVOKABLE double getEdgeRatio() const { return _edgeRatio; }
    Q_INVOKABLE void setEdgeRatio(double ratio);
    Q_INVOKABLE double minEdgeOfBoundingRect() const;
    Q_INVOKABLE virtual QRectF designMainRect() const;

    void paint(QPainter *painter) override;

public slots:
    void setColor(QColor color);
    void setFont(QFont font);
    void setDesignColor(QColor color);
    void setObstacleColor(QColor color);

signals:
    void designPointsStoreableChanged(bool isStorable);
    void pendingPointValidStatusChanged(bool isValid);
    void nameOfDesignObstacleChanged(QString);
    void mandatoryDebarmentOfDesignObstacleChanged(bool);
    void heightOfDesignObstacleChanged(double);
    void pendingPointChanged();
    void designPointChanged();
    void obstaclesChanged();
    void obstaclePolygonSelectChanged();

protected slots:
    virtual void updateToActualPendingPoint(QPointF uiPoint);
    virtual void updateToActualDesignPoint(QVector<QPointF> uiDesign);
    virtual void updateToActualObsatacles(PolygonList uiPolygons);
    virtual void updateToActualObsatacles(PolygonType uiPolygon);
    virtual void handleResized();

protected:
    virtual void paintBackground(QPainter *painter);
    virtual void paintLastKeyPointDetail(QPainter *painter, const QPointF &point);
    // Whether obstacles may be stored, deleted or renamed now.
    virtual bool isObstacleEditAllowed() const { return true; }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    void setUIPendingPoint(const QPointF &point, bool silent);
    void resetUIPendingPoint();
    const QPointF &getUIPendingPoint() const { return _designing.pendingPoint(); }
    void popUIDesignPoint();
    QPointF lastUIDesignPoint() const { return _designing.lastDesignPoint(); }
    void setUIDesignPoints(const QVector<QPointF> &points, bool silent);
    const QVector<QPointF> &getUIDesignPoints() const { return _designing.designPoints(); }
    void resetUIDesignPoints();
    PolygonList &getUIObstacles() { return _polygons; }
    const PolygonList &getUIObstacles() const { return _polygons; }
    // Replaces the finished obstacles; a selection is cleared (and that announced).
    void setUIObstacles(const PolygonList &polygons, bool repaint);
    // Selects the first obstacle holding the point ((0, 0): none); true when that changed.
    bool checkPointInObstaclePolygon(const QPointF &point);
    QPointF getLastUIKeyPoint() const;
    std::string generateAutoLabel() const;

private:
    void notifyObstaclesChanged();
    void removeObstacle(int index);
    int indexOfLabel(const std::string &label) const;

    QColor _color = Qt::green;
    QFont _font;
    double _edgeRatio = 0.2;
    QColor _obstacleColor = Qt::black;
    ObstacleDesigner _designing;
    PolygonList _polygons;
    int _selectedPolygon = -1;
    std::string _nameOfDesigning;
    double _heightOfDesigning;
};

#endif // QMLEXTEND_OBSTACLEDESINVIEW_H
