#ifndef QMLEXTEND_TOWEROBSTACLEDESINVIEW_H
#define QMLEXTEND_TOWEROBSTACLEDESINVIEW_H

#include "cranegeometryobject.h"
#include "obstacledesinview.h"
#include "polarobstacleobject.h"
#include "towerexterndataproxy.h"
#include "toweruitranslator.h"

#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QTimer>

// The plan of the crane on which the installer designs virtual walls: the slewing centre in the
// middle, the jib's working circle filling the item up to a margin, and every point held both
// in item pixels (drawing, touching) and in crane polar coordinates (metres and bearing). The
// crane coordinates are the source of truth: a new size or jib length rebuilds the pixels from
// them. The view shades the part of the circle the jib may not enter, shows the obstacle
// store's walls and sends every stored or deleted wall back as the whole set over its own bus
// link (client id "TowerExProxy").
//
// Obstacles can be edited only with a usable jib length and once the store's set has arrived
// since the link came up: the set sent replaces the store's whole set. An edit is stored only
// once a set of the store holds it (obstaclesStored); until then the plan shows it applied to
// the store's set, and it is sent again when the link returns.
//
// errorOccured: 1 the link is down (or did not come up at start), 2 a pixel point could not be
// converted (no usable jib length), 3 an edited set could not be sent yet (it goes when the
// link returns). Lives on the GUI thread.
class TowerObstacleDesinView : public ObstacleDesinView
{
    Q_OBJECT
    Q_PROPERTY(QString radiusUnit READ radiusUnit WRITE setRadiusUnit)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius)
    Q_PROPERTY(PolarPoint pendingPoint READ getPendingPoint WRITE setPendingPoint RESET
                   resetPendingPoint NOTIFY pendingPointChanged)
    Q_PROPERTY(bool linkConnected READ isLinkConnected NOTIFY linkConnectedChanged)
    Q_PROPERTY(
        bool obstaclesSynchronized READ isObstaclesSynchronized NOTIFY obstaclesSynchronizedChanged)
    Q_PROPERTY(bool obstaclesStored READ isObstaclesStored NOTIFY obstaclesStoredChanged)

public:
    explicit TowerObstacleDesinView(QQuickItem *parent = nullptr);
    ~TowerObstacleDesinView() override;

    Q_INVOKABLE double radius() const { return _translator.radiusOfTower(); }
    Q_INVOKABLE QString radiusUnit() const { return _radiusUnit; }

    // A typed point in crane coordinates becomes the pending point.
    Q_INVOKABLE void setPendingPoint(double r, double theta);
    Q_INVOKABLE void setPendingPoint(PolarPoint actual);
    Q_INVOKABLE void resetPendingPoint();
    Q_INVOKABLE const PolarPoint &pendingPoint() const { return _pendingPoint; }
    Q_INVOKABLE PolarPoint getPendingPoint() const { return _pendingPoint; }
    Q_INVOKABLE void resetPointOfDesignObstacle();
    Q_INVOKABLE PolarObstacleObject getDesignObstacle() const { return _designObstacle; }
    Q_INVOKABLE PolarObstacleObjectSet getObstacleSet() const { return _obstacleSet; }

    bool isLinkConnected() const { return _dataProxy.isLinkUp(); }
    bool isObstaclesSynchronized() const { return _obstaclesSynchronized; }
    bool isObstaclesStored() const { return _dataProxy.isObstacleDataStored(); }

public slots:
    void setRadius(double raius_);
    void setRadiusUnit(QString unit);

signals:
    void errorOccured(int err);
    void linkConnectedChanged(bool connected);
    void obstaclesSynchronizedChanged(bool synchronized);
    void obstaclesStoredChanged(bool stored);

protected slots:
    void updateToActualPendingPoint(QPointF uiPoint) override;
    void updateToActualDesignPoint(QVector<QPointF> uiDesign) override;
    void updateToActualObsatacles(PolygonList uiPolygons) override;
    void updateToActualObsatacles(PolygonType uiPolygon) override;
    void handleResized() override;

protected:
    TowerExternDataProxy &dataProxy() { return _dataProxy; }
    void paintBackground(QPainter *painter) override;
    void paintLastKeyPointDetail(QPainter *painter, const QPointF &point) override;
    bool isObstacleEditAllowed() const override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void componentComplete() override;

private slots:
    void updateNameOfDesignObstacle(QString name);
    void updateHeightOfDesignObstacle(double height);
    void updateObstacleData(PolarObstacleObjectSet set);
    void updateCraneAttribute(CraneGenericAttribute attr);

private:
    double radiusForUIDesign() const;
    // Both the jib length and the drawn circle are positive, normal numbers.
    bool isScaleUsable() const;
    void resetUIElems();
    void resetForbiddenBrush();
    void resetForbiddenArea(bool full);
    // The crane copies of the walls drawn now: kept exactly for the walls that are still there,
    // converted from pixels only for new ones.
    PolarObstacleObjectSet craneCopiesOf(const PolygonList &uiPolygons) const;
    void onLinkStateChanged(bool up);
    void onLinkWatchTimeout();
    void setObstaclesSynchronized(bool synchronized);
    QString radiusText(double metres) const;
    void paintValidArea(QPainter *painter);
    const QImage &validAreaPicture(const QPainter *painter);

    QString _radiusUnit;
    TowerUITranslator _translator;
    PolarPoint _pendingPoint;
    PolarObstacleObject _designObstacle;
    PolarObstacleObjectSet _obstacleSet;
    // The pixel form of _obstacleSet as last drawn, wall for wall.
    PolygonList _uiOfObstacleSet;
    QBrush _forbiddenBrush;
    // What is painted as forbidden is the union of the two: the part from the finished walls,
    // rebuilt only when they change and painted from a picture (a union of many sectors is
    // slow to fill), and the part of the wall being drawn, painted over it on every frame.
    QPainterPath _forbiddenArea;
    QPainterPath _lazyForbiddenArea;
    quint64 _lazyForbiddenGeneration = 0;
    // The circle and the walls' forbidden area as last painted, and what they were painted for.
    QImage _validAreaPicture;
    quint64 _validAreaPictureGeneration = 0;
    QColor _validAreaPictureColor;
    TowerCrane _towerCrane;
    TowerExternDataProxy _dataProxy;
    QTimer _linkWatch;
    bool _obstaclesSynchronized = false;
    // Set while the pixels are rebuilt from the crane copies, which must not be converted back.
    bool _rebuildingUI = false;
};

#endif // QMLEXTEND_TOWEROBSTACLEDESINVIEW_H
