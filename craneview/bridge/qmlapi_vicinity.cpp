#include "qmlapi.h"

#include "collisionwatch.h"
#include "settingslog.h"
#include "vicinityrows.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

// Neighbour crane lists: the anti-collision daemon's "Vicinity", "Attitude" and
// "VicinityStatus" reports turned into the three text lists of the planform drawings.
//
// Every accepted report replaces its list, an empty one included, so that cranes which left
// the vicinity disappear from the screen instead of staying drawn as online.

namespace {

// The shortest text that reads back as the same number: the list screen sends an unedited
// coordinate back as it reads it, so a rounded text would move the crane.
QString number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// "self|towerNumber@A12|label@#2|towerX@30|towerY@-12|towerArmLen@50|towerHeight@45"
QString craneText(const char *kind, const CraneDetailedAttribute &crane)
{
    return QLatin1String(kind) + QLatin1String("|towerNumber@") +
           QString::fromStdString(crane.duid()) + QLatin1String("|label@") +
           QString::fromStdString(crane.label()) + QLatin1String("|towerX@") +
           number(crane.root().getX()) + QLatin1String("|towerY@") + number(crane.root().getY()) +
           QLatin1String("|towerArmLen@") + number(crane.hoistArmLenth()) +
           QLatin1String("|towerHeight@") + number(crane.craneHeight());
}

} // namespace

// A text refused as JSON has its refusal line alone; the list lines are for reports that
// parse but hold no list.
void QmlApi::getCollideListProperty(QString collidemsg)
{
    const std::optional<QJsonObject> report = PersistentJsonManager::readJson(
        collidemsg.toStdString(), QStringLiteral("Local/Vicinity/Attribute/TEXT"));
    if (!report)
        return;
    if (!collideManagerProperty.updateFromObject(*report)) {
        qDebug() << "------------current collide list is empty--------------";
        return;
    }

    QVector<QString> collideList;
    {
        VicinityAttributeManager::ConstAttributeSnapshot self =
            collideManagerProperty.constSelfAttributeSnapshot();
        collideList.append(craneText("self", self.data()));
    }
    {
        VicinityAttributeManager::ConstNeighboursSnapshot neighbours =
            collideManagerProperty.constNeighboursSnapshot();
        for (const CraneDetailedAttribute &neighbour : neighbours.data())
            collideList.append(craneText("other", neighbour));
    }
    settowerCollideList(collideList);
    m_collisionWatch->setCraneList(collideList);

    // The daemon sends the attitudes before the list when it first hears a neighbour, and a
    // neighbour standing still sends no new attitude: draw the ones already heard now.
    const QVector<QString> collideData = currentCollideData();
    if (collideData != m_towerCollideCurrentData)
        settowerCollideCurrentData(collideData);
}

QVector<QString> QmlApi::currentCollideData() const
{
    // In the order of the crane list; a neighbour without an attitude gets no line.
    QVector<QString> collideData;
    for (const std::string &duid : collideManagerProperty.duidOfNeigbours()) {
        const CraneGenericAttitude attitude = collideManagerData.attitudeOfNeighbour(duid);
        if (attitude.isNull())
            continue;
        collideData.append(QString::fromStdString(duid) + QLatin1Char('|') +
                           QString::asprintf("%.0f", attitude.slewing()));
    }
    return collideData;
}

void QmlApi::getCollideListData(QString collidemsg)
{
    const std::optional<QJsonObject> report = PersistentJsonManager::readJson(
        collidemsg.toStdString(), QStringLiteral("Local/Vicinity/Attitude/TEXT"));
    if (!report)
        return;
    if (!collideManagerData.updateFromObject(*report)) {
        qDebug() << "------------current collide data is empty--------------";
        return;
    }

    settowerCollideCurrentData(currentCollideData());
}

void QmlApi::getCollideListStatus(QString collidemsg)
{
    stringToJson(QStringLiteral("Local/Vicinity/Status/TEXT"), collidemsg);
}

void QmlApi::cmdParseCollideStatus(QJsonValue &value)
{
    if (!value.isArray()) {
        qWarning() << "collide status report without a neighbours array dropped";
        return;
    }

    QVector<QString> collideStatus;
    const QJsonArray neighbours = value.toArray();
    for (const QJsonValue &element : neighbours) {
        const QJsonObject neighbour = element.toObject();
        const QJsonValue duid = neighbour.value(QLatin1String("duid"));
        // An element that says explicitly that nothing is known of the crane is skipped; one
        // without a device id cannot be matched to a crane on the planform.
        if (duid.isNull() || neighbour.value(QLatin1String("alive")).isNull())
            continue;
        if (!duid.isString())
            continue;
        collideStatus.append(duid.toString() + QLatin1Char('|') +
                             neighbour.value(QLatin1String("status")).toString());
    }
    qDebug() << "api c++ collide status:" << collideStatus;
    // The watch passes the list on, or every neighbour offline while the function is lost.
    m_collisionWatch->setNeighbourStatus(collideStatus);
}

// Neighbour list editing: the installer's site positions go into the manager, and the whole
// edited list goes out as "CfgVicinity".
bool QmlApi::setCollidePosition(const QString &row, double x, double y, bool firstMatchOnly)
{
    const std::optional<VicinityRows::Row> parsed = VicinityRows::parse(row);
    if (!parsed || !std::isfinite(x) || !std::isfinite(y)) {
        qCWarning(lcSettings) << "refused site position" << x << y << "for row" << row;
        return false;
    }

    bool found = false;
    if (parsed->self) {
        VicinityAttributeManager::AttributeSnapshot self =
            collideManagerProperty.selfAttributeSnapshot();
        if (!self->duid().empty()) {
            self->setRoot(x, y);
            found = true;
        }
    } else {
        VicinityAttributeManager::NeighboursSnapshot neighbours =
            collideManagerProperty.neighboursSnapshot();
        for (CraneDetailedAttribute &neighbour : *neighbours) {
            if (!VicinityRows::names(parsed->name, neighbour))
                continue;
            neighbour.setRoot(x, y);
            found = true;
            if (firstMatchOnly)
                break;
        }
    }
    if (!found)
        qCWarning(lcSettings) << "no crane for row" << row;
    return found;
}

bool QmlApi::setAllCollideListPostion(QString row, double x, double y)
{
    return setCollidePosition(row, x, y, false);
}

bool QmlApi::setSingleCollidePostiom(QString row, double x, double y)
{
    // The manager's lock is released before the list is generated, which takes it again.
    if (!setCollidePosition(row, x, y, true))
        return false;
    return writeCollideList();
}

bool QmlApi::writeCollideList()
{
    const QString text = QString::fromStdString(
        collideManagerProperty.generateToJson(false, {"command", "CfgVicinity"}));
    if (text.isEmpty()) {
        qCWarning(lcSettings) << "no neighbour list to write";
        return false;
    }
    emit mqttCalibraionSignal(QStringLiteral("Collide"), text);
    qCDebug(lcSettings).noquote() << "write Collide list:" << text;
    return true;
}

bool QmlApi::setAllCollideClear()
{
    collideManagerProperty.clear();
    return writeCollideList();
}

void QmlApi::testSimulator()
{
    VicinityAttributeManager manager{std::string()};
    {
        VicinityAttributeManager::AttributeSnapshot self = manager.selfAttributeSnapshot();
        self->setLabel("#main");
        self->setHoistArmLenth(30);
        self->setCraneHeight(40);
        self->setRoot(20, 10);
    }
    {
        struct Neighbour
        {
            const char *label;
            double hoistArmLenth;
            double craneHeight;
            double x;
            double y;
        };
        const Neighbour samples[] = {
            {"#1", 40, 45, 20, 10}, {"#2", 50, 50, 30, 10}, {"#3", 60, 60, 40, 60}};
        VicinityAttributeManager::NeighboursSnapshot neighbours = manager.neighboursSnapshot();
        for (const Neighbour &sample : samples) {
            CraneDetailedAttribute crane;
            crane.setLabel(sample.label);
            crane.setHoistArmLenth(sample.hoistArmLenth);
            crane.setCraneHeight(sample.craneHeight);
            crane.setRoot(sample.x, sample.y);
            neighbours->push_back(crane);
        }
    }

    {
        VicinityAttributeManager::ConstAttributeSnapshot self =
            manager.constSelfAttributeSnapshot();
        qDebug() << "self data:" << self.data();
    }
    {
        VicinityAttributeManager::ConstNeighboursSnapshot neighbours =
            manager.constNeighboursSnapshot();
        for (const CraneDetailedAttribute &neighbour : neighbours.data())
            qDebug() << " neighbours:" << neighbour;
    }
    qDebug() << " -----------current collide test data: "
             << QString::fromStdString(manager.generateToJson(false, {"command", "CfgVicinity"}));
}
