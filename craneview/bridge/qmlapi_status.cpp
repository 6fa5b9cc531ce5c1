#include "qmlapi.h"

#include "collisionwatch.h"
#include "sensorflags.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

// Device status: seven online flags from the status reports, cleared after a silence of the
// acquisition unit; the device id and the device's addresses.

void QmlApi::cmdParseStatus(QJsonValue &value)
{
    cmdParseStatus(value, MessageSource::Other);
}

void QmlApi::cmdParseStatus(QJsonValue &value, MessageSource source)
{
    bool acquisitionAlive = false;
    const QJsonArray elements = value.toArray();
    for (const QJsonValue &elementValue : elements) {
        const QJsonObject element = elementValue.toObject();
        const QString state = element.value(QLatin1String("status")).toString();
        SensorFlags::apply(cSensorStatus, element.value(QLatin1String("object")).toString(), state);
        // Only the acquisition unit's own online reports prove it alive; this program's
        // reports and those of other processes come back on the bus whether or not an
        // acquisition service runs.
        if (source == MessageSource::AcquisitionStatus && state == QLatin1String("online"))
            acquisitionAlive = true;
        if (source == MessageSource::AntiCollisionStatus &&
            element.value(QLatin1String("object")).toString() == CollisionWatch::processName())
            m_collisionWatch->processReported(state == QLatin1String("online"));
    }
    if (acquisitionAlive) {
        cSensorStatus.NOVUStatus = true;
        sensorClearTimer->start();
    }
}

void QmlApi::sensorStatusChanged()
{
    settowerSensorStatus(SensorFlags::list(cSensorStatus));
}

void QmlApi::clearSensorStatus()
{
    SensorFlags::clear(cSensorStatus);
    sensorStatusChanged();
}

void QmlApi::cmdParseDuid(QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    if (!object.contains(QLatin1String("value")))
        return;
    currentTowerData.duid = object.value(QLatin1String("value")).toString();
    setregDuid(currentTowerData.duid);
}

void QmlApi::cmdParseSysteminfo(QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    QVector<QString> list;
    if (object.contains(QLatin1String("ethernet"))) {
        currentDevIP = object.value(QLatin1String("ethernet")).toString();
        list.append(currentDevIP);
    }
    if (object.contains(QLatin1String("wireless")))
        list.append(object.value(QLatin1String("wireless")).toString());
    if (!list.isEmpty())
        setregDevMsg(list);
}
