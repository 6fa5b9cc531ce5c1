#include "qmlapi.h"

#include "settingscommands.h"
#include "settingslog.h"
#include "settingsreports.h"

#include <QDateTime>

// Sensor calibration points and the drive time parameters, held by the outside calibration
// keeper: the installer's points go out as commands, the keeper's lists come back as reports.

bool QmlApi::writeCalibration(QString key, QString point)
{
    timeT = QDateTime::currentMSecsSinceEpoch();
    return publishCommand(QStringLiteral("WriteCalibration"),
                          SettingsCommands::calibrationPoint(SettingsCommands::PointCommand::Write,
                                                             timeT, key, point),
                          "calibration point", key + QLatin1Char(' ') + point);
}

bool QmlApi::deleteCalibration(QString key, QString point)
{
    timeT = QDateTime::currentMSecsSinceEpoch();
    return publishCommand(QStringLiteral("WriteCalibration"),
                          SettingsCommands::calibrationPoint(SettingsCommands::PointCommand::Delete,
                                                             timeT, key, point),
                          "calibration point deletion", key + QLatin1Char(' ') + point);
}

bool QmlApi::clearCalibration(QString key)
{
    timeT = QDateTime::currentMSecsSinceEpoch();
    emit mqttCalibraionSignal(QStringLiteral("WriteCalibration"),
                              SettingsCommands::clearCalibration(timeT, key));
    return true;
}

bool QmlApi::writeTimeCalibration(QString values)
{
    timeT = QDateTime::currentMSecsSinceEpoch();
    return publishCommand(QStringLiteral("Timedelay"), SettingsCommands::timeDelay(timeT, values),
                          "time delays", values);
}

// Every report replaces all five lists: a sensor the keeper no longer lists has no points.
void QmlApi::cmdParseCalibration(QJsonValue &value)
{
    const SettingsReports::CalibrationLists lists = SettingsReports::calibration(value);
    settowerWeightCalibration(lists.weight);
    settowerHeightCalibration(lists.height);
    settowerRotationCalibration(lists.rotation);
    settowerTravelCalibration(lists.travel);
    settowerAngleCalibration(lists.angle);
}

void QmlApi::cmdParseTimeCalibration(QJsonValue &value)
{
    const QVector<QString> delays = SettingsReports::timeDelays(value);
    settowerTimeCalibration(delays);
    qCDebug(lcSettings) << "time cal :" << delays;
}
