#include "qmlapi.h"

#include "config.h"
#include "jsontemplate.h"
#include "loadchart.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

// Settings, registration, operators and history. The settings screens' own members come with
// their theme; what stands here is what the bridge's construction, its dispatcher and the
// operating screen rely on.

bool QmlApi::readConfig()
{
    const QString voice = QStringLiteral("voice");
    const QString videoIp = QStringLiteral("videoIp");
    const QString calibration = QStringLiteral("autoFallowCalibration");

    cVideoStatus.enlarge = configIni->readValue(voice, QStringLiteral("enlarge"), 3.0).toDouble();
    cVideoStatus.gunip =
        configIni->readValue(videoIp, QStringLiteral("gunip"), cVideoStatus.gunip).toString();
    cVideoStatus.ballip =
        configIni->readValue(videoIp, QStringLiteral("ballip"), cVideoStatus.ballip).toString();
    towerTopLen = configIni->readValue(calibration, QStringLiteral("topH"), 10.0).toDouble();
    qDebug() << "PTZ camera address:" << cVideoStatus.ballip;

    videoCalibration.clear();
    for (const char *key : {"H50", "H100", "H150", "H200", "H250", "H300"})
        videoCalibration.append(
            configIni->readValue(calibration, QLatin1String(key), 0.1).toDouble());
    videoCalibration.append(configIni->readValue(calibration, QStringLiteral("X"), 0.0).toDouble());
    videoCalibration.append(
        configIni->readValue(calibration, QStringLiteral("topH"), 10.0).toDouble());
    if (videoCalibration.size() == 8)
        emit autoFallowCalibrationSignal(videoCalibration);

    alarmInit();
    return true;
}

bool QmlApi::writeConfig(QString gruop, QString name, double value)
{
    configIni->writeValue(gruop, name, value);
    return true;
}

QString QmlApi::getConfigType()
{
    return cVideoStatus.configType;
}

QString QmlApi::getHeightZero()
{
    return cVideoStatus.heightzero;
}

QString QmlApi::getTowerType()
{
    return currnetTowerType;
}

QString QmlApi::getDevIp()
{
    return currentDevIP;
}

bool QmlApi::getFaceVideoStatus()
{
    return cVideoStatus.faceStatus;
}

void QmlApi::setJackingStatus(bool status)
{
    jackingStatus = status;
}

int QmlApi::getCurrentPersonPermisson()
{
    return currentPermission;
}

int QmlApi::getCurrentPersonFacePermisson()
{
    return currentFacePermission;
}

void QmlApi::getReadAutoFalowCalibration()
{
    setautoFalowCalibration(videoCalibration);
}

void QmlApi::sendCalRequest()
{
    emit mqttCalibraionSignal(QStringLiteral("Cal"),
                              QStringLiteral("rcal&%1|").arg(QDateTime::currentMSecsSinceEpoch()));
}

bool QmlApi::writeOperation(QString mainpage, QString subpage, QString funcpage, QString operation)
{
    if (operation == QLatin1String("enter"))
        currentVNUIPage = subpage;
    const QString text = JsonTemplate::fill(
        QStringLiteral("{\"version\": \"0.1.0\",\"timestamp\": %1,\"upload\": \"Operation\", "
                       "\"operation\":[{\"object\":\"KOSA\",\"mainpage\": \"%2\",\"subpage\": "
                       "\"%3\",\"funcpage\": \"%4\",\"operation\": \"%5\"}]}"),
        QDateTime::currentMSecsSinceEpoch(), {mainpage, subpage, funcpage, operation});
    emit mqttCalibraionSignal(QStringLiteral("Operation"), text);
    qDebug() << "set KOSA Operation:" << text;
    return true;
}

// The load chart: every point of every "moment" element as travel|load, the list that the
// rated-load lookup reads.
void QmlApi::cmdParseMoment(QJsonValue &value)
{
    tempMomentMsg.clear();
    const QJsonArray elements = value.toArray();
    for (const QJsonValue &element : elements) {
        const QJsonArray points = element.toObject().value(QLatin1String("point")).toArray();
        for (const QJsonValue &point : points) {
            const QJsonObject object = point.toObject();
            tempMomentMsg.append(
                LoadChart::pointText(object.value(QLatin1String("travel")).toDouble(),
                                     object.value(QLatin1String("weight")).toDouble()));
        }
    }
    setconfigMoment(tempMomentMsg);
    const QString remind = QStringLiteral("力矩表未配置！\n请在设置页面设置！|");
    settowerOtherRemind(remind + (tempMomentMsg.isEmpty() ? QLatin1Char('1') : QLatin1Char('0')));
}

void QmlApi::cmdParseConfigWorkset(QJsonValue &value)
{
    Q_UNUSED(value)
}

void QmlApi::cmdParseConfigScreen(QJsonValue &value)
{
    Q_UNUSED(value)
}

void QmlApi::cmdParseCalibration(QJsonValue &value)
{
    Q_UNUSED(value)
}

void QmlApi::cmdParseTimeCalibration(QJsonValue &value)
{
    Q_UNUSED(value)
}

void QmlApi::cmdParseOtherGeneric(QJsonValue &value)
{
    Q_UNUSED(value)
}

void QmlApi::cmdParseConfigAlarm(QJsonValue &value)
{
    Q_UNUSED(value)
}

void QmlApi::cmdParseReginfo(QJsonValue &value)
{
    Q_UNUSED(value)
}

void QmlApi::cmdParseCurrentPerson(QJsonValue &value)
{
    Q_UNUSED(value)
}

void QmlApi::cmdParsePersonList(QJsonValue &value)
{
    Q_UNUSED(value)
}

void QmlApi::cmdParsePersonPicture(QJsonValue &value)
{
    Q_UNUSED(value)
}

void QmlApi::getRegHead(QString msg)
{
    Q_UNUSED(msg)
}

void QmlApi::getAuthListRegMsg(QString msg)
{
    qDebug() << "personlist data:" << msg;
    stringToJson(msg);
}

void QmlApi::getCurrentAuthRegMsg(QString msg)
{
    stringToJson(msg);
}

void QmlApi::getAuthStatus(QString msg)
{
    Q_UNUSED(msg)
}
