#include "qmlapi.h"

#include "config.h"
#include "settingscommands.h"
#include "settingslog.h"
#include "settingsreports.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cmath>

// Settings kept by the program itself (the INI file and the last crane-rate upload). The
// settings that outside keepers hold have their own files: work set and load chart,
// calibration and time delays, alarm limits and masking; so have registration, operators and
// permissions.

namespace {
const QString craneRateFileName = QStringLiteral("craneInfo.txt");

// The one group the screens write (the calibration panel, key by key). The settings file
// also holds the administrator password and the camera and platform logins, which no screen
// may rewrite.
bool screensMayWrite(const QString &group, const QString &key)
{
    static const QStringList calibrationKeys{
        QStringLiteral("H50"),  QStringLiteral("H100"), QStringLiteral("H150"),
        QStringLiteral("H200"), QStringLiteral("H250"), QStringLiteral("H300"),
        QStringLiteral("X"),    QStringLiteral("topH"),
    };
    return group == QLatin1String("autoFallowCalibration") && calibrationKeys.contains(key);
}
// A stored upload is a few hundred bytes; anything far larger is not ours.
constexpr qint64 craneRateFileLimit = 64 * 1024;
} // namespace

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
    if (!screensMayWrite(gruop, name)) {
        // The value may be a password someone tried: it stays out of the log.
        qCWarning(lcSettings) << "refused to store" << gruop << name << "from the screen";
        return false;
    }
    return storeSetting(gruop, name, value);
}

bool QmlApi::storeSetting(const QString &group, const QString &key, double value)
{
    if (!std::isfinite(value)) {
        qCWarning(lcSettings) << "refused to store" << group << key << "=" << value;
        return false;
    }
    return configIni->writeValue(group, key, value);
}

QString QmlApi::getConfigType()
{
    return cVideoStatus.configType;
}

QString QmlApi::getHeightZero()
{
    return cVideoStatus.heightzero;
}

QString QmlApi::getLimitHeightZero()
{
    return sentHeightZero.isEmpty() ? cVideoStatus.heightzero : sentHeightZero;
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

void QmlApi::getReadAutoFalowCalibration()
{
    setautoFalowCalibration(videoCalibration);
}

bool QmlApi::setAutoFallowCalibrationData(QString data)
{
    setAutoFallow(true);
    emit autoFallowChangedCalibrationSignal(data);
    return true;
}

bool QmlApi::publishCommand(const QString &type, const std::optional<QString> &text,
                            const char *what, const QString &input)
{
    if (!text) {
        qCWarning(lcSettings).noquote() << "refused" << what << "values:" << input;
        return false;
    }
    emit mqttCalibraionSignal(type, *text);
    return true;
}

bool QmlApi::sendRateData(QString values)
{
    timeT = QDateTime::currentMSecsSinceEpoch();
    const std::optional<QString> text = SettingsCommands::craneRate(timeT, values);
    if (!text)
        return publishCommand(QStringLiteral("Rate"), text, "crane-rate upload", values);

    // Written whole or not at all, so a failed write keeps the previous upload.
    QSaveFile file(craneRateFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
        file.write((*text + QLatin1Char('\n')).toUtf8()) < 0 || !file.commit())
        qCWarning(lcSettings) << "cannot write" << craneRateFileName << file.errorString();
    return publishCommand(QStringLiteral("Rate"), text, "crane-rate upload", values);
}

bool QmlApi::readRateconfig()
{
    QFile file(craneRateFileName);
    if (!file.exists())
        return true;
    if (file.size() > craneRateFileLimit || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcSettings) << "cannot read" << craneRateFileName << file.errorString();
        return true;
    }
    const QByteArray text = file.readAll();
    qDebug() << "read rate data:" << text;
    const QString values = SettingsReports::craneRateValues(text);
    if (values.isEmpty()) {
        qCWarning(lcSettings) << craneRateFileName << "holds no crane-rate upload";
        return true;
    }
    sendRateData(values);
    return true;
}

void QmlApi::sendCalRequest()
{
    timeT = QDateTime::currentMSecsSinceEpoch();
    emit mqttCalibraionSignal(QStringLiteral("Cal"), QStringLiteral("rcal&%1|").arg(timeT));
    readRateconfig();
}

bool QmlApi::writeOperation(QString mainpage, QString subpage, QString funcpage, QString operation)
{
    if (operation == QLatin1String("enter"))
        currentVNUIPage = subpage;
    timeT = QDateTime::currentMSecsSinceEpoch();
    const QString text = SettingsCommands::operation(timeT, mainpage, subpage, funcpage, operation);
    emit mqttCalibraionSignal(QStringLiteral("Operation"), text);
    qDebug() << "set KOSA Operation:" << text;
    return true;
}
