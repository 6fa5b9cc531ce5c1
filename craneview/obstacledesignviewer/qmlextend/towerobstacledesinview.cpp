/*
 * Keeps two forms of every wall in step: item pixels for drawing and touching, and crane polar
 * copies for storing. Pixel edits reported by the base item are converted through the translator
 * and sent as a whole set by the data proxy. Sets arriving from the proxy, a new jib length or a
 * new size rebuild the pixels from the crane copies, with _rebuildingUI set so nothing is
 * converted back. The forbidden shading has two parts: a cached picture for finished walls,
 * redrawn only when its generation counter, size or pen colour changes, and the wall being drawn,
 * painted each frame. Link state drives a start-up watch timer and the synchronized flag that
 * gates editing.
 */
#include "towerobstacledesinview.h"

#include "geometry.h"

#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>

namespace {

const QString brokerAddress = QStringLiteral("127.0.0.1");
const QString linkClientId = QStringLiteral("TowerExProxy");

// Rejects zero, negatives, NaN, infinities and subnormals, so a jib length of 0 or NaN leaves the
// scale unusable.
bool isPositiveNormal(double value)
{
    return std::isnormal(value) && value > 0.0;
}

// Two NaN radii count as equal because NaN never compares equal to itself; without this, setting
// an unknown length again would rebuild the pixels every time.
bool isSameRadius(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || qFuzzyCompare(a, b);
}

} // namespace

// The translator, pending point and crane start with NaN, so isScaleUsable is false and radiusText
// shows "n/a" until a crane attribute or setRadius supplies a length.
TowerObstacleDesinView::TowerObstacleDesinView(QQuickItem *parent)
    : ObstacleDesinView(parent)
    , _radiusUnit(QStringLiteral("M"))
    , _translator(qQNaN(), CartesianPoint(qQNaN(), qQNaN()), qQNaN())
    , _pendingPoint(qQNaN(), qQNaN())
    , _towerCrane(qQNaN(), qQNaN(), 0.0, CraneGeometryObject::defaultSafeDistance())
{
    // The link does not come up at start when nothing has answered by the first retry.
    _linkWatch.setSingleShot(true);
    _linkWatch.setInterval(TarnCommProxy::reconnectIntervalMs);
    // The timeout only reports when the link is still down; onLinkStateChanged stops the timer
    // once the link comes up.
    connect(&_linkWatch, &QTimer::timeout, this, &TowerObstacleDesinView::onLinkWatchTimeout);

    // The base emits these when the name or height for the next wall changes; the crane copy of
    // the drawn wall follows them so it matches the polygon that gets stored.
    connect(this, &ObstacleDesinView::nameOfDesignObstacleChanged, this,
            &TowerObstacleDesinView::updateNameOfDesignObstacle);
    connect(this, &ObstacleDesinView::heightOfDesignObstacleChanged, this,
            &TowerObstacleDesinView::updateHeightOfDesignObstacle);
    // The proxy emits these two from its pool workers: queued, with copies.
    connect(&_dataProxy, &TowerExternDataProxy::externObstacleDataChanged, this,
            &TowerObstacleDesinView::updateObstacleData, Qt::QueuedConnection);
    connect(&_dataProxy, &TowerExternDataProxy::craneAttributeChanged, this,
            &TowerObstacleDesinView::updateCraneAttribute, Qt::QueuedConnection);
    connect(&_dataProxy, &TarnCommProxy::linkStateChanged, this,
            &TowerObstacleDesinView::onLinkStateChanged);
    connect(&_dataProxy, &TowerExternDataProxy::obstacleDataSent, this, [this](bool sent) {
        if (!sent)
            emit errorOccured(3);
    });
    connect(&_dataProxy, &TowerExternDataProxy::obstacleDataStoredChanged, this,
            &TowerObstacleDesinView::obstaclesStoredChanged);
    // The proxy judges which link a set came on: a set of a link that has gone may still be
    // handed over after the next one came up.
    connect(&_dataProxy, &TowerExternDataProxy::storeSetArrivedOnThisLink, this,
            [this] { setObstaclesSynchronized(true); });
}

TowerObstacleDesinView::~TowerObstacleDesinView()
{
    // The workers may still be emitting towards this view while the proxy shuts down.
    QObject::disconnect(&_dataProxy, nullptr, this, nullptr);
}

// Writes r and theta into the held point and then goes through the PolarPoint overload, so both
// entry points share the conversion, shading and repaint.
void TowerObstacleDesinView::setPendingPoint(double r, double theta)
{
    _pendingPoint.setR(r);
    _pendingPoint.setTheta(theta);
    setPendingPoint(PolarPoint(_pendingPoint));
}

// Without a usable scale the pixel point becomes (0, 0), which the base treats as no pending
// point. Only the design part of the shading is rebuilt because the finished walls are unchanged.
void TowerObstacleDesinView::setPendingPoint(PolarPoint actual)
{
    _pendingPoint = actual;
    // Silent: the typed values stay as typed instead of coming back from the pixels.
    setUIPendingPoint(
        isScaleUsable() ? _translator.translateToUICartesian(_pendingPoint) : QPointF(0, 0), true);
    resetForbiddenArea(false);
    update();
}

void TowerObstacleDesinView::resetPendingPoint()
{
    resetUIPendingPoint();
}

void TowerObstacleDesinView::resetPointOfDesignObstacle()
{
    popUIDesignPoint();
}

// Compares what the translator holds before and after the set, so repeating the same length (or
// NaN again) only repaints and keeps the current pixels.
void TowerObstacleDesinView::setRadius(double raius_)
{
    const double before = _translator.radiusOfTower();
    _translator.setRadiusOfTower(raius_);
    if (isSameRadius(before, _translator.radiusOfTower())) {
        update();
        return;
    }
    // Walls drawn at the old scale would go back to the store rescaled with the next edit.
    resetUIElems();
}

void TowerObstacleDesinView::setRadiusUnit(QString unit)
{
    _radiusUnit = unit;
    update();
}

// While rebuilding, the pixel point was produced from _pendingPoint itself, so converting it back
// is skipped to keep the crane values exact. A null pixel point clears the crane point to NaN.
void TowerObstacleDesinView::updateToActualPendingPoint(QPointF uiPoint)
{
    if (!_rebuildingUI) {
        if (uiPoint.isNull()) {
            _pendingPoint = PolarPoint(qQNaN(), qQNaN());
        } else if (isScaleUsable()) {
            _pendingPoint = _translator.translateFromUI(uiPoint);
        } else {
            // Nothing can be placed without a scale: the tap is dropped at once, so that no
            // point is drawn (or placed on release) that has no crane coordinates; a typed
            // pending point waits for the jib length as it is.
            emit errorOccured(2);
            // The point is cleared silently, so this slot is not entered again with the cleared
            // point, and the return skips the base update.
            setUIPendingPoint(QPointF(0, 0), true);
            return;
        }
    }
    resetForbiddenArea(false);
    ObstacleDesinView::updateToActualPendingPoint(uiPoint);
}

// Follows the same pattern for the drawn vertices. Unlike the pending point there is no early
// return: without a scale the crane copy keeps its previous value, error 2 is raised, and the base
// still receives the pixel vertices.
void TowerObstacleDesinView::updateToActualDesignPoint(QVector<QPointF> uiDesign)
{
    if (!_rebuildingUI) {
        if (uiDesign.isEmpty())
            _designObstacle = PolarObstacleObject();
        else if (isScaleUsable())
            _designObstacle = _translator.translateFromUI(ObstaclePolygon(uiDesign));
        else
            emit errorOccured(2);
    }
    resetForbiddenArea(false);
    ObstacleDesinView::updateToActualDesignPoint(uiDesign);
}

// The whole list is taken at once. craneCopiesOf keeps exact crane copies for walls that survived,
// the pixel snapshot is replaced so the next call matches against it, and the full set is sent.
// Without a scale nothing is sent, but the shading and the base still follow the pixels.
void TowerObstacleDesinView::updateToActualObsatacles(PolygonList uiPolygons)
{
    if (isScaleUsable()) {
        _obstacleSet = craneCopiesOf(uiPolygons);
        _uiOfObstacleSet = uiPolygons;
        _dataProxy.setObstacleData(_obstacleSet);
    } else {
        emit errorOccured(2);
    }
    resetForbiddenArea(true);
    ObstacleDesinView::updateToActualObsatacles(uiPolygons);
}

// An unlabelled wall gets an automatic label, which is also written onto the base's last polygon
// so the pixel and crane forms carry the same name. The snapshot takes that labelled polygon, or
// the argument when the base list is empty.
void TowerObstacleDesinView::updateToActualObsatacles(PolygonType uiPolygon)
{
    if (isScaleUsable()) {
        PolarObstacleObject obstacle = _translator.translateFromUI(uiPolygon);
        if (obstacle.label().empty()) {
            const std::string label = generateAutoLabel();
            obstacle.setLabel(label);
            if (!getUIObstacles().isEmpty())
                getUIObstacles().last().setLabel(label);
        }
        _obstacleSet.append(obstacle);
        _uiOfObstacleSet.append(getUIObstacles().isEmpty() ? uiPolygon : getUIObstacles().last());
        _dataProxy.setObstacleData(_obstacleSet);
    } else {
        emit errorOccured(2);
    }
    resetForbiddenArea(true);
    ObstacleDesinView::updateToActualObsatacles(uiPolygon);
}

// Example: the snapshot is [A, B, C] and the list is [A, C] after B went. A matches at 0, so next
// becomes 1; C is searched from 1 and found at 2. Walls are matched by vertices only, so label and
// height come from the pixel polygon, which carries renames and height changes across.
PolarObstacleObjectSet TowerObstacleDesinView::craneCopiesOf(const PolygonList &uiPolygons) const
{
    // Deleting or renaming keeps the order of the others, so they are found in order.
    PolarObstacleObjectSet copies;
    int next = 0;
    for (const PolygonType &polygon : uiPolygons) {
        int found = -1;
        for (int i = next; i < _uiOfObstacleSet.size() && found < 0; ++i) {
            if (_uiOfObstacleSet.at(i).vertices() == polygon.vertices())
                found = i;
        }
        // The second bound protects against a snapshot longer than the crane set; an unmatched
        // polygon is converted from pixels instead.
        if (found >= 0 && found < _obstacleSet.size()) {
            PolarObstacleObject copy = _obstacleSet.at(found);
            copy.setLabel(polygon.label());
            copy.setHeight(polygon.height());
            copies.append(copy);
            next = found + 1;
        } else {
            copies.append(_translator.translateFromUI(polygon));
        }
    }
    return copies;
}

// A new size gives the translator the new circle radius and centre, rebuilds the gradient brush
// for them, and redraws every pixel element from the crane copies.
void TowerObstacleDesinView::handleResized()
{
    _translator.setRadiusOfUI(radiusForUIDesign());
    _translator.setCenterOfUI(CartesianPoint(designMainRect().center()));
    resetForbiddenBrush();
    resetUIElems();
}

// Example: with a shortest edge of 300 pixels and an edge ratio of 0.2, the radius is 300 / 2 ×
// 0.8 = 120 pixels.
double TowerObstacleDesinView::radiusForUIDesign() const
{
    return minEdgeOfBoundingRect() / 2.0 * (1.0 - getEdgeRatio());
}

bool TowerObstacleDesinView::isScaleUsable() const
{
    return isPositiveNormal(_translator.radiusOfTower()) &&
           isPositiveNormal(_translator.radiusOfUI());
}

// Without a scale no pixel can be converted, and without the store's set a sent set would
// overwrite walls this view has not received.
bool TowerObstacleDesinView::isObstacleEditAllowed() const
{
    return isScaleUsable() && _obstaclesSynchronized;
}

// The setters below may call back into the updateToActual slots, and the flag makes those slots
// skip conversion. The snapshot is assigned before setUIObstacles, so any list update that follows
// matches every wall unchanged. Repainting is deferred to the single update at the end.
void TowerObstacleDesinView::resetUIElems()
{
    _rebuildingUI = true;
    if (isScaleUsable()) {
        setUIDesignPoints(_translator.translateToUIVector(_designObstacle), true);
        setUIPendingPoint(_translator.translateToUICartesian(_pendingPoint), true);
        PolygonList polygons;
        polygons.reserve(_obstacleSet.size());
        for (const PolarObstacleObject &obstacle : _obstacleSet)
            polygons.append(_translator.translateToUIPolygon(obstacle));
        _uiOfObstacleSet = polygons;
        setUIObstacles(polygons, false);
    } else {
        // Nothing can be placed without a scale: no walls and no drawing are shown, and the
        // crane copies wait for a jib length.
        setUIDesignPoints(QVector<QPointF>(), true);
        setUIPendingPoint(QPointF(0, 0), true);
        _uiOfObstacleSet.clear();
        setUIObstacles(PolygonList(), false);
    }
    _rebuildingUI = false;
    resetForbiddenArea(true);
    update();
}

// PadSpread keeps the end colour past the gradient radius, so everything beyond 0.44 of the circle
// radius is solid. Bumping the generation forces the cached picture to be redrawn with the new
// brush.
void TowerObstacleDesinView::resetForbiddenBrush()
{
    const QPointF centre = _translator.centerOfUI();
    QRadialGradient gradient(centre, 0.44 * _translator.radiusOfUI());
    gradient.setColorAt(0.0, Qt::transparent);
    gradient.setColorAt(1.0, QColor(114, 4, 14));
    gradient.setSpread(QGradient::PadSpread);
    _forbiddenBrush = QBrush(gradient);
    ++_lazyForbiddenGeneration; // painted with this brush
}

// full means the finished walls changed. Each absolute-ban wall adds its area to the union. The
// first other wall that contains the slewing centre replaces what was gathered so far and ends the
// loop. The radius reaches one pixel past the drawn circle.
void TowerObstacleDesinView::resetForbiddenArea(bool full)
{
    const QPointF centre = _translator.centerOfUI();
    const double radius = _translator.radiusOfUI() + 1.0;
    if (full) {
        ++_lazyForbiddenGeneration;
        _lazyForbiddenArea = QPainterPath();
        for (const PolygonType &polygon : getUIObstacles()) {
            const QPolygonF outline(polygon.vertices());
            if (polygon.isMandatoryDebarment()) {
                _lazyForbiddenArea = _lazyForbiddenArea.united(
                    Geometry::createForbiddenArea(centre, radius, outline, false));
            } else if (polygon.containsPoint(centre)) {
                _lazyForbiddenArea = Geometry::createForbiddenArea(centre, radius, outline, false);
                break;
            }
        }
    }

    // When a pending point is set it counts as a provisional last vertex. For example, two placed
    // points plus a finger on the screen already form a triangle that can shade. The same
    // ban-or-contains-centre rule as for finished walls applies.
    QPainterPath designArea;
    QVector<QPointF> design = getUIDesignPoints();
    if (!getUIPendingPoint().isNull())
        design.append(getUIPendingPoint());
    if (design.size() > 2) {
        QPainterPath path;
        path.addPolygon(QPolygonF(design));
        path.closeSubpath();
        if (getMandatoryDebarmentOfDesignObstacle() || path.contains(centre))
            designArea = Geometry::createForbiddenArea(centre, radius, path, false);
    }
    _forbiddenArea = designArea;
}

// Example: with unit "M", 42.5 gives "42.5 M"; with no usable length it gives "n/a M".
QString TowerObstacleDesinView::radiusText(double metres) const
{
    // A jib length of 0 (what the page starts with) is as unknown as none: no distance is real.
    if (!isPositiveNormal(_translator.radiusOfTower()))
        return QStringLiteral("n/a %1").arg(_radiusUnit);
    return QStringLiteral("%1 %2").arg(QString::number(metres), _radiusUnit);
}

// Nothing is painted until the circle has a positive pixel radius, for instance before the first
// resize. Screen y points down, so rotating by -90 turns the x axis upwards. The label is centred
// at half the radius and raised by a twentieth of it.
void TowerObstacleDesinView::paintBackground(QPainter *painter)
{
    const QPointF centre = _translator.centerOfUI();
    const double radius = _translator.radiusOfUI();
    if (!isPositiveNormal(radius))
        return;
    const QString text = radiusText(_translator.radiusOfTower());

    paintValidArea(painter);

    // The radius line points straight up from the centre, its label reading upwards beside it.
    painter->translate(centre);
    painter->rotate(-90);
    painter->drawLine(QPointF(0, 0), QPointF(radius, 0));
    const int halfWidth = painter->fontMetrics().boundingRect(text).width() / 2;
    painter->drawText(QPointF(radius / 2.0 - halfWidth, -radius / 20.0), text);
}

void TowerObstacleDesinView::paintValidArea(QPainter *painter)
{
    // The picture carries the circle and the finished walls' area, so only the wall being drawn
    // costs a path fill on each frame.
    painter->drawImage(QPointF(0, 0), validAreaPicture(painter));
    if (_forbiddenArea.isEmpty())
        return;
    // The same gradient replaces what lies below instead of darkening it where the wall being
    // drawn overlaps the others: the two parts look as one.
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->setPen(Qt::NoPen);
    painter->setBrush(_forbiddenBrush);
    painter->drawPath(_forbiddenArea);
    painter->restore();
}

// The cache is keyed on device pixel size, the forbidden generation and the pen colour; any change
// redraws the whole picture. Example: a 300×200 item at ratio 2 gives a 600×400 image. Copying the
// pen and render hints makes the circle match the rest of the frame.
const QImage &TowerObstacleDesinView::validAreaPicture(const QPainter *painter)
{
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QSize size = (QSizeF(width(), height()) * ratio).toSize();
    if (_validAreaPicture.size() == size &&
        _validAreaPictureGeneration == _lazyForbiddenGeneration &&
        _validAreaPictureColor == painter->pen().color())
        return _validAreaPicture;

    _validAreaPicture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    _validAreaPicture.setDevicePixelRatio(ratio);
    _validAreaPicture.fill(Qt::transparent);
    QPainter picture(&_validAreaPicture);
    picture.setRenderHints(painter->renderHints());
    picture.setPen(painter->pen());
    picture.drawEllipse(
        Geometry::createRectForCircle(_translator.centerOfUI(), _translator.radiusOfUI()));
    if (!_lazyForbiddenArea.isEmpty()) {
        picture.setPen(Qt::NoPen);
        picture.setBrush(_forbiddenBrush);
        picture.drawPath(_lazyForbiddenArea);
    }
    _validAreaPictureGeneration = _lazyForbiddenGeneration;
    _validAreaPictureColor = painter->pen().color();
    return _validAreaPicture;
}

// Shows a point's bearing and distance with a dotted arc from bearing 0 at a third of its pixel
// radius, the angle label at 60% of the bearing, a line to the centre, and the distance in crane
// units (converted by rFromUI) at 60% of the radius.
void TowerObstacleDesinView::paintLastKeyPointDetail(QPainter *painter, const QPointF &point)
{
    QPen pen = painter->pen();
    pen.setColor(color());
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);

    const QPointF centre = _translator.centerOfUI();
    const PolarPoint polar = _translator.translateUICartesianToUIPolar(point);
    const QString text = radiusText(_translator.rFromUI(polar.r()));

    painter->drawPath(
        Geometry::createArcForCircle(centre, 0, polar.r() / 3.0, 0, polar.theta(), false));
    painter->drawText(
        Geometry::createPointForCircle(centre, polar.r() / 3.0, polar.theta() * 0.6),
        QStringLiteral("%1%2").arg(QString::number(polar.theta()), QStringLiteral("°")));
    painter->drawLine(point, centre);
    painter->drawText(Geometry::createPointForCircle(centre, polar.r() * 0.6, polar.theta()), text);
}

void TowerObstacleDesinView::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemVisibleHasChanged)
        qCDebug(lcObstacleDesign) << "ItemVisibleHasChanged" << data.boolValue;
    ObstacleDesinView::itemChange(change, data);
}

// The base completes first, so the link starts only after QML has set the properties. If setting
// the agent or starting the connection fails, error 1 is raised and no watch is started.
void TowerObstacleDesinView::componentComplete()
{
    ObstacleDesinView::componentComplete();
    // Connecting in the background: a missing broker must not hold the screen up.
    if (!_dataProxy.setAgent(brokerAddress, linkClientId) || !_dataProxy.connectAsync()) {
        qCWarning(lcObstacleDesign) << "obstacle link not started";
        emit errorOccured(1);
        return;
    }
    _linkWatch.start();
}

// A link going down leaves the synchronized flag as it is, because the next link coming up clears
// it anyway. The flag becomes true again only when the proxy reports a store set on this link.
void TowerObstacleDesinView::onLinkStateChanged(bool up)
{
    if (up) {
        _linkWatch.stop();
        // The store's set comes again on every new link; until then an edit would replace
        // walls this view has not seen.
        setObstaclesSynchronized(false);
    } else {
        emit errorOccured(1);
    }
    emit linkConnectedChanged(up);
}

void TowerObstacleDesinView::onLinkWatchTimeout()
{
    if (!_dataProxy.isLinkUp())
        emit errorOccured(1);
}

// Emits only on a real change, so repeated set arrivals do not re-notify QML.
void TowerObstacleDesinView::setObstaclesSynchronized(bool synchronized)
{
    if (_obstaclesSynchronized == synchronized)
        return;
    _obstaclesSynchronized = synchronized;
    emit obstaclesSynchronizedChanged(synchronized);
}

// Keeps the crane copy of the drawn wall named like the pixel one that will be stored.
void TowerObstacleDesinView::updateNameOfDesignObstacle(QString name)
{
    _designObstacle.setName(name);
}

void TowerObstacleDesinView::updateHeightOfDesignObstacle(double height)
{
    _designObstacle.setHeight(height);
}

// Arrives queued from the proxy workers. An equal set is ignored, since rebuilding would replace
// the pixel walls and clear any selection.
void TowerObstacleDesinView::updateObstacleData(PolarObstacleObjectSet set)
{
    qCDebug(lcObstacleDesign) << "updateObstacleData:" << set;
    if (set == _obstacleSet)
        return;
    _obstacleSet = std::move(set);
    resetUIElems();
}

// Only a changed attribute is applied; its jib length goes through setRadius, which rebuilds the
// pixels only when the length differs.
void TowerObstacleDesinView::updateCraneAttribute(CraneGenericAttribute attr)
{
    qCDebug(lcObstacleDesign) << "updateCraneAttribute:" << attr;
    if (attr == _towerCrane.attribute())
        return;
    _towerCrane.setAttribute(attr);
    setRadius(attr.hoistArmLenth());
}
