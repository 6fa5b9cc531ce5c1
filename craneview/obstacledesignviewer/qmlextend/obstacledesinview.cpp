/*
 * A painted QML item that shows the stored obstacle polygons and lets the installer draw a new one
 * through its ObstacleDesigner member. It turns a closed drawing into a labelled polygon with a
 * height. Presses select an obstacle under the pointer or place the pending point; moves drag the
 * pending point; releases place it, and a right-button release also closes and stores the polygon.
 * A height is either a positive finite value or a ban, which is kept as positive infinity. The
 * designer's signals come back as the view's own change signals and repaints. The selection is an
 * index into the polygon list, -1 for none.
 */
#include "obstacledesinview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcObstacleDesign, "craneview.obstacledesign")

namespace {

bool isBanHeight(double height)
{
    // Both infinity and NaN count as a ban, so a NaN height never reaches a stored polygon.
    return std::isinf(height) || std::isnan(height);
}

} // namespace

ObstacleDesinView::ObstacleDesinView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , _designing(this)
    , _heightOfDesigning(std::numeric_limits<double>::infinity())
{
    setAcceptedMouseButtons(Qt::AllButtons);
    setFlag(QQuickItem::ItemHasContents, true);

    connect(this, &QQuickItem::heightChanged, this, &ObstacleDesinView::handleResized);
    connect(this, &QQuickItem::widthChanged, this, &ObstacleDesinView::handleResized);
    connect(&_designing, &ObstacleDesigner::pendingPointValidStatusChanged, this,
            &ObstacleDesinView::pendingPointValidStatusChanged);
    connect(&_designing, &ObstacleDesigner::designPointsStoreableChanged, this,
            &ObstacleDesinView::designPointsStoreableChanged);
    connect(&_designing, &ObstacleDesigner::pendingPointChanged, this,
            &ObstacleDesinView::updateToActualPendingPoint);
    connect(&_designing, &ObstacleDesigner::designPointsChanged, this,
            &ObstacleDesinView::updateToActualDesignPoint);
}

ObstacleDesinView::~ObstacleDesinView() = default;

bool ObstacleDesinView::storeDesignPendingPoint()
{
    return _designing.tryStorePendingPoint();
}

bool ObstacleDesinView::setNameOfDesignObstacle(QString name)
{
    if (name.isEmpty())
        return false;
    const std::string label = name.toStdString();
    // Names must be unique among the stored obstacles; a taken name is refused and the current
    // name kept.
    if (indexOfLabel(label) >= 0)
        return false;
    _nameOfDesigning = label;
    emit nameOfDesignObstacleChanged(name);
    return true;
}

QString ObstacleDesinView::getNameOfDesignObstacle() const
{
    return QString::fromStdString(_nameOfDesigning);
}

void ObstacleDesinView::setMandatoryDebarmentOfDesignObstacle(bool isMandatoryDebarment)
{
    setHeightOfDesignObstacle(isMandatoryDebarment ? std::numeric_limits<double>::infinity() : 0.0);
}

bool ObstacleDesinView::getMandatoryDebarmentOfDesignObstacle() const
{
    return isBanHeight(_heightOfDesigning);
}

void ObstacleDesinView::setHeightOfDesignObstacle(double height)
{
    // An unchanged height emits nothing.
    if (qFuzzyCompare(height, _heightOfDesigning))
        return;
    bool banChanged = false;
    // Any ban value is stored as positive infinity; turning a ban into a ban is silent.
    if (isBanHeight(height)) {
        if (isBanHeight(_heightOfDesigning))
            return;
        _heightOfDesigning = std::numeric_limits<double>::infinity();
        banChanged = true;
    } else {
        banChanged = isBanHeight(_heightOfDesigning);
        // Negative heights count by magnitude: -5 is stored as 5.
        _heightOfDesigning = std::fabs(height);
    }
    if (banChanged)
        emit mandatoryDebarmentOfDesignObstacleChanged(getMandatoryDebarmentOfDesignObstacle());
    emit heightOfDesignObstacleChanged(getHeightOfOfDesignObstacle());
}

bool ObstacleDesinView::storeDesignObstaclePoints()
{
    if (!isObstacleEditAllowed()) {
        qCInfo(lcObstacleDesign) << "obstacle not stored: obstacles cannot be edited now";
        return false;
    }
    // A wall with a height of 0 would stand nowhere; the drawing stays for a correct height.
    if (!isBanHeight(_heightOfDesigning) && !(_heightOfDesigning > 0.0)) {
        qCInfo(lcObstacleDesign) << "obstacle not stored: height" << _heightOfDesigning;
        return false;
    }
    // Fails while the polygon may not be closed, and then changes nothing.
    if (!_designing.tryCloseDesignPoints())
        return false;

    PolygonType polygon(std::move(_designing.designResult()));
    // The moved-from result is replaced with an empty polygon so that no stale outline stays in
    // the designer.
    _designing.designResult() = QPolygonF();
    polygon.setHeight(_heightOfDesigning);
    polygon.setLabel(_nameOfDesigning.empty() ? generateAutoLabel() : _nameOfDesigning);

    // The next drawing starts unnamed and as a ban again.
    _nameOfDesigning.clear();
    setMandatoryDebarmentOfDesignObstacle(true);

    _polygons.append(polygon);
    updateToActualObsatacles(polygon);
    _designing.resetDesignPoints();
    return true;
}

ObstaclePolygon ObstacleDesinView::selectdObstaclPolygon() const
{
    return isSeletedObstaclPolygon() ? _polygons.at(_selectedPolygon) : ObstaclePolygon();
}

QStringList ObstacleDesinView::getNameOfObstacles() const
{
    QStringList names;
    for (const PolygonType &polygon : _polygons)
        names << polygon.getName();
    return names;
}

bool ObstacleDesinView::deleteObstalceByName(QString name)
{
    if (name.isEmpty() || !isObstacleEditAllowed())
        return false;
    const int index = indexOfLabel(name.toStdString());
    if (index < 0)
        return false;
    removeObstacle(index);
    return true;
}

bool ObstacleDesinView::deleteSelectedObstacle()
{
    if (!isSeletedObstaclPolygon() || !isObstacleEditAllowed())
        return false;
    removeObstacle(_selectedPolygon);
    return true;
}

void ObstacleDesinView::removeObstacle(int index)
{
    _polygons.removeAt(index);
    // Deleting ends any selection.
    const bool wasSelected = isSeletedObstaclPolygon();
    _selectedPolygon = -1;
    updateToActualObsatacles(getUIObstacles());
    if (wasSelected) {
        emit obstaclePolygonSelectChanged();
        update();
    }
}

bool ObstacleDesinView::changeNameOfObstalce(QString which, QString name)
{
    if (which.isEmpty() || name.isEmpty() || !isObstacleEditAllowed())
        return false;
    const int index = indexOfLabel(which.toStdString());
    if (index < 0)
        return false;
    _polygons[index].setLabel(name.toStdString());
    updateToActualObsatacles(getUIObstacles());
    return true;
}

void ObstacleDesinView::setEdgeRatio(double ratio)
{
    // The ratio counts by magnitude and is capped at 0.5: -0.8 becomes 0.5, and 0.2 stays 0.2.
    _edgeRatio = std::fabs(ratio) > 0.5 ? 0.5 : std::fabs(ratio);
    handleResized();
}

double ObstacleDesinView::minEdgeOfBoundingRect() const
{
    return std::min(width(), height());
}

QRectF ObstacleDesinView::designMainRect() const
{
    // For a 400 by 300 item and a ratio of 0.2, the margin is 300 * 0.2 / 2 = 30, so the main rect
    // is inset by 30 on every side.
    const double margin = minEdgeOfBoundingRect() * _edgeRatio / 2.0;
    return boundingRect().adjusted(margin, margin, -margin, -margin);
}

void ObstacleDesinView::setColor(QColor color)
{
    _color = color;
    update();
}

void ObstacleDesinView::setFont(QFont font)
{
    _font = font;
    update();
}

void ObstacleDesinView::setDesignColor(QColor color)
{
    _designing.setColor(color);
    update();
}

void ObstacleDesinView::setObstacleColor(QColor color)
{
    _obstacleColor = color;
    update();
}

void ObstacleDesinView::updateToActualPendingPoint(QPointF)
{
    emit pendingPointChanged();
    update();
}

void ObstacleDesinView::updateToActualDesignPoint(QVector<QPointF>)
{
    emit designPointChanged();
    update();
}

void ObstacleDesinView::updateToActualObsatacles(PolygonList)
{
    notifyObstaclesChanged();
}

void ObstacleDesinView::updateToActualObsatacles(PolygonType)
{
    notifyObstaclesChanged();
}

void ObstacleDesinView::notifyObstaclesChanged()
{
    emit obstaclesChanged();
    update();
}

void ObstacleDesinView::handleResized()
{
    update();
}

// Draws nothing here; paint calls it inside save and restore, so anything drawn there leaves the
// painter unchanged.
void ObstacleDesinView::paintBackground(QPainter *) {}

void ObstacleDesinView::paintLastKeyPointDetail(QPainter *, const QPointF &) {}

void ObstacleDesinView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Selection is checked first, and a press on an obstacle places no pending point.
    checkPointInObstaclePolygon(event->pos());
    if (!isSeletedObstaclPolygon())
        setUIPendingPoint(event->pos(), false);
}

void ObstacleDesinView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const QPointF position = event->pos();
    // Leaving the item clears the pending point.
    if (!boundingRect().contains(position)) {
        resetUIPendingPoint();
        return;
    }
    // Before a drawing is under way, hovering over an obstacle selects it and hides the pending
    // point. Once points exist, moving only drags the pending point.
    if (getUIPendingPoint().isNull() || getUIDesignPoints().isEmpty()) {
        checkPointInObstaclePolygon(position);
        if (isSeletedObstaclPolygon())
            resetUIPendingPoint();
        else
            setUIPendingPoint(position, false);
        return;
    }
    setUIPendingPoint(position, false);
}

void ObstacleDesinView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (getUIPendingPoint().isNull())
        return;
    // A point that cannot be placed is dropped, so its warning line disappears on release.
    if (storeDesignPendingPoint()) {
        // A right-button release places the last point and tries to close and store the polygon at
        // once.
        if (event->button() == Qt::RightButton)
            storeDesignObstaclePoints();
    } else {
        resetUIPendingPoint();
    }
}

void ObstacleDesinView::setUIPendingPoint(const QPointF &point, bool silent)
{
    _designing.setPendingPoint(point, silent);
}

void ObstacleDesinView::resetUIPendingPoint()
{
    _designing.resetPendingPoint();
}

void ObstacleDesinView::popUIDesignPoint()
{
    _designing.popDesignPoint();
}

void ObstacleDesinView::setUIDesignPoints(const QVector<QPointF> &points, bool silent)
{
    _designing.setDesignPoints(points, silent);
}

void ObstacleDesinView::resetUIDesignPoints()
{
    _designing.resetDesignPoints();
}

void ObstacleDesinView::setUIObstacles(const PolygonList &polygons, bool repaint)
{
    _polygons = polygons;
    // The old list may be gone, so any selection index is dropped.
    const bool wasSelected = isSeletedObstaclPolygon();
    _selectedPolygon = -1;
    // The page shows the selected obstacle's name and height until it hears of this.
    if (wasSelected)
        emit obstaclePolygonSelectChanged();
    if (repaint)
        update();
}

bool ObstacleDesinView::checkPointInObstaclePolygon(const QPointF &point)
{
    const int before = _selectedPolygon;
    _selectedPolygon = -1;
    // (0, 0) never selects anything.
    if (!point.isNull()) {
        for (int i = 0; i < _polygons.size(); ++i) {
            // The first polygon in list order that contains the point wins.
            if (_polygons.at(i).containsPoint(point)) {
                _selectedPolygon = i;
                break;
            }
        }
    }
    // Returns whether the selection changed, and signals and repaints only then.
    if (_selectedPolygon == before)
        return false;
    emit obstaclePolygonSelectChanged();
    update();
    return true;
}

QPointF ObstacleDesinView::getLastUIKeyPoint() const
{
    // The pending point when there is one, else the last placed point.
    return getUIPendingPoint().isNull() ? lastUIDesignPoint() : getUIPendingPoint();
}

std::string ObstacleDesinView::generateAutoLabel() const
{
    // One count for the whole process, so that labels run on across views.
    static int counter = 0;
    // Counts on past labels already taken: if the prefix followed by 0 exists, the next number is
    // tried, and the counter stays advanced.
    for (;;) {
        const std::string candidate = (tr("障碍物") + QString::number(counter++)).toStdString();
        if (indexOfLabel(candidate) < 0)
            return candidate;
    }
}

int ObstacleDesinView::indexOfLabel(const std::string &label) const
{
    for (int i = 0; i < _polygons.size(); ++i) {
        if (_polygons.at(i).label() == label)
            return i;
    }
    return -1;
}

void ObstacleDesinView::paint(QPainter *painter)
{
    QPen pen = painter->pen();
    pen.setColor(_color);
    painter->setPen(pen);
    painter->setFont(_font);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);

    painter->save();
    paintBackground(painter);
    painter->restore();

    painter->save();
    QPen obstaclePen = painter->pen();
    obstaclePen.setColor(_obstacleColor);
    painter->setPen(obstaclePen);
    QBrush hatch = painter->brush();
    hatch.setColor(_obstacleColor);
    hatch.setStyle(Qt::FDiagPattern);
    // Each polygon is hatched; the selected one first gets a fill in the design colour under its
    // hatch.
    for (int i = 0; i < _polygons.size(); ++i) {
        const QPolygonF outline(_polygons.at(i).vertices());
        if (i == _selectedPolygon) {
            painter->save();
            painter->setBrush(QBrush(designColor()));
            painter->drawPolygon(outline, Qt::OddEvenFill);
            painter->restore();
        }
        painter->setBrush(hatch);
        painter->drawPolygon(outline, Qt::OddEvenFill);
    }
    painter->restore();

    painter->save();
    // The drawing is painted after the obstacles, so it stays visible on top of them.
    _designing.paint(painter);
    painter->restore();

    const QPointF keyPoint = getLastUIKeyPoint();
    if (!keyPoint.isNull()) {
        painter->save();
        paintLastKeyPointDetail(painter, keyPoint);
        painter->restore();
    }
}
