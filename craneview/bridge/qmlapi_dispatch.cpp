/*
 * Parses each bus text once and routes it by its "upload" value, or else its "command" value, to
 * the parser of that theme, handing over the part of the object stored under the theme's key. The
 * topic slots below all pass their fixed topic to BusJson::parseObject, but which parser runs
 * depends only on the content. A source tag reaches only the status parser.
 */
#include "qmlapi.h"

#include "busjson.h"

#include <QDebug>
#include <QJsonObject>

// The message dispatcher: every report that has no parser of its own is parsed here and
// handed, by its "upload" or "command" value, to the parser of its theme.

bool QmlApi::stringToJson(const QString &topic, QString &msg, MessageSource source)
{
    // A text that is not a JSON object returns false before anything is stored, so callers can log
    // only the texts that were accepted.
    const std::optional<QJsonObject> parsed = BusJson::parseObject(topic, msg);
    if (!parsed)
        return false;

    const QJsonObject &object = *parsed;
    // upload is stored even when it is absent (an empty string), and the reference below reads
    // this stored field.
    currentTowerData.upload = object.value(QLatin1String("upload")).toString();
    const QString &upload = currentTowerData.upload;
    // The theme parsers take a non-const reference, so each branch first copies the payload into a
    // named local; parsers taking a const reference get the payload inline.
    auto payload = [&object](const char *key) { return object.value(QLatin1String(key)); };

    if (upload == QLatin1String("status")) {
        QJsonValue value = payload("status");
        // sensorStatusChanged follows every status upload, once its parser has run.
        cmdParseStatus(value, source);
        sensorStatusChanged();
    } else if (upload == QLatin1String("Workset")) {
        QJsonValue value = payload("workset");
        cmdParseConfigWorkset(value);
    } else if (upload == QLatin1String("Screen")) {
        QJsonValue value = payload("screen");
        cmdParseConfigScreen(value);
    } else if (upload == QLatin1String("Calibration")) {
        QJsonValue value = payload("calibration");
        cmdParseCalibration(value);
    } else if (upload == QLatin1String("TimeDelay")) {
        QJsonValue value = payload("timedelay");
        cmdParseTimeCalibration(value);
    } else if (upload == QLatin1String("duid")) {
        QJsonValue value = payload("duid");
        cmdParseDuid(value);
    } else if (upload == QLatin1String("Moment")) {
        QJsonValue value = payload("moment");
        cmdParseMoment(value);
    } else if (upload == QLatin1String("Generic")) {
        QJsonValue value = payload("generic");
        cmdParseOtherGeneric(value);
    } else if (upload == QLatin1String("Threshold")) {
        QJsonValue value = payload("threshold");
        cmdParseConfigAlarm(value);
    } else if (upload == QLatin1String("VicinityStatus")) {
        QJsonValue value = payload("neighbours");
        cmdParseCollideStatus(value);
    } else if (upload == QLatin1String("Qrcode")) {
        cmParseQrcode(payload("qrcode"));
    }

    // Second chain: any message carrying an upload key returns here, so a message with both upload
    // and command never reaches the command chain.
    if (object.contains(QLatin1String("upload"))) {
        currentTowerData.upload = object.value(QLatin1String("upload")).toString();
        if (upload == QLatin1String("alarm")) {
            QJsonValue value = payload("alarm");
            cmdParseAlarm(value);
        } else if (upload == QLatin1String("systeminfo")) {
            QJsonValue value = payload("systeminfo");
            cmdParseSysteminfo(value);
        } else if (upload == QLatin1String("reginfo")) {
            // The registered flag is set on any reginfo upload, before its payload is parsed.
            regInfocash.registed = true;
            QJsonValue value = payload("reginfo");
            cmdParseReginfo(value);
        } else if (upload == QLatin1String("Authentication")) {
            QJsonValue value = payload("registrations");
            cmdParseCurrentPerson(value);
        } else if (upload == QLatin1String("duid")) {
            QJsonValue value = payload("duid");
            cmdParseDuid(value);
        }
        return true;
    }

    // Command messages are those without an upload key. Screenshot has no payload: it grabs and
    // uploads the screen at once.
    if (object.contains(QLatin1String("command"))) {
        currentTowerData.command = object.value(QLatin1String("command")).toString();
        const QString &command = currentTowerData.command;
        if (command == QLatin1String("AuthReport")) {
            QJsonValue value = payload("registrations");
            cmdParsePersonList(value);
        } else if (command == QLatin1String("AuthRegistrable")) {
            QJsonValue value = payload("registrations");
            cmdParsePersonPicture(value);
        } else if (command == QLatin1String("CfgCamera")) {
            cmdParseCameraCfg(payload("camera"));
        } else if (command == QLatin1String("Screenshot")) {
            getGrabFullScreen();
        } else if (command == QLatin1String("CtlCamera")) {
            cmdParseCameraCtl(payload("camera"));
        }
    }
    // A parsed object returns true even when no theme matched.
    return true;
}

// Status reports of the data-acquisition unit ("Local/NOVU/+/Status").
void QmlApi::getTowerStatus(QString msg)
{
    // Only this slot and the TARN status in getGenericSlot pass a source tag; every other topic
    // uses the default.
    stringToJson(QStringLiteral("Local/NOVU/+/Status"), msg, MessageSource::AcquisitionStatus);
}

void QmlApi::getTowerVeskStatus(QString msg)
{
    // Each of these slots only names its topic for parsing; the upload or command inside picks the
    // parser.
    stringToJson(QStringLiteral("Local/ECU/Status"), msg);
}

void QmlApi::getTowerPLCVeskStatus(QString msg)
{
    stringToJson(QStringLiteral("Local/VESK/Status"), msg);
}

void QmlApi::getTowerCalibration(QString msg)
{
    // Only a text that parsed is logged whole: a refused one may be anything a peer sent.
    if (stringToJson(QStringLiteral("Local/Calibration"), msg))
        qDebug() << "calibration data:" << msg;
}

void QmlApi::getTowerTimeDelay(QString msg)
{
    stringToJson(QStringLiteral("Local/TimeDelay"), msg);
}

void QmlApi::getTowerConfigWorkset(QString msg)
{
    stringToJson(QStringLiteral("Local/Config/Workset"), msg);
}

void QmlApi::getTowerConfigScreen(QString msg)
{
    stringToJson(QStringLiteral("Local/Config/Screen"), msg);
}

void QmlApi::getTowerConfigCollide(QString msg)
{
    stringToJson(QStringLiteral("Local/Config/Collide"), msg);
}

void QmlApi::getTowerConfigWall(QString msg)
{
    stringToJson(QStringLiteral("Local/Config/Wall"), msg);
}

void QmlApi::getTowerConfigMoment(QString msg)
{
    stringToJson(QStringLiteral("Local/Config/Moment"), msg);
}

void QmlApi::getTowerConfigGeneric(QString msg)
{
    stringToJson(QStringLiteral("Local/Config/Generic"), msg);
}

void QmlApi::getTowerConfigLimiter(QString msg)
{
    stringToJson(QStringLiteral("Local/Config/Limiter"), msg);
}

void QmlApi::devIP(QString msg)
{
    stringToJson(QStringLiteral("Local/DeviceInfo"), msg);
}

void QmlApi::devDuid(QString msg)
{
    stringToJson(QStringLiteral("Local/DUID"), msg);
}

void QmlApi::getTowerRegisterInfo(QString msg)
{
    stringToJson(QStringLiteral("Local/IdentityInfo"), msg);
}

void QmlApi::gettowerConfigAlarm(QString msg)
{
    stringToJson(QStringLiteral("Local/Threshold"), msg);
}

void QmlApi::getTowerQrcodeIcon(QString msg)
{
    stringToJson(QStringLiteral("Local/Qrcode/Rx"), msg);
}

void QmlApi::getGenericSlot(QString type, QString msg)
{
    // The anti-collision daemon's status reports; every other topic is dispatched by content.
    if (type == QLatin1String("Local/TARN/Status"))
        stringToJson(type, msg, MessageSource::AntiCollisionStatus);
    else
        stringToJson(type, msg);
}
