/*
 * Builds settings commands stamped with timeT and emits them on mqttCalibraionSignal, and turns
 * the matching reports into lists for the screens. Threshold and camera-mount commands may fail to
 * build and are passed to publishCommand as an optional together with a label. Clearing thresholds
 * and screen masks always sends. A mount report also overwrites cVideoStatus.videoCompensator,
 * which the live-data follow targets read.
 */
#include "qmlapi.h"

#include "settingscommands.h"
#include "settingslog.h"
#include "settingsreports.h"

#include <QDateTime>

// Alarm limits (thresholds), the masking of single functions and the hook-camera mount, held by
// outside keepers: the screens' edits go out as commands, the keepers' reports come back as
// lists, and the camera mount also steers the hook auto-follow.

bool QmlApi::writeAlarm(QString name, int level, QString object, QString property,
                        QString comparison, double value)
{
    timeT = QDateTime::currentMSecsSinceEpoch();
    const std::optional<QString> text =
        SettingsCommands::threshold(timeT, name, level, object, property, comparison, value);
    // Only a text that was built is logged; an empty optional still goes to publishCommand, whose
    // result is returned.
    if (text)
        qCDebug(lcSettings).noquote() << "set threshold:" << *text;
    return publishCommand(QStringLiteral("Threshold"), text, "alarm limit",
                          name + QLatin1Char(' ') + QString::number(value));
}

bool QmlApi::clearAlarm()
{
    timeT = QDateTime::currentMSecsSinceEpoch();
    const QString text = SettingsCommands::resetThreshold(timeT);
    qCDebug(lcSettings).noquote() << "clear threshold:" << text;
    emit mqttCalibraionSignal(QStringLiteral("Threshold"), text);
    return true;
}

void QmlApi::cmdParseConfigAlarm(QJsonValue &value)
{
    const QVector<QString> limits = SettingsReports::thresholds(value);
    setconfigAlarm(limits);
    qCDebug(lcSettings) << "config alarm:" << limits;
}

bool QmlApi::writeConfigScreen(QString key, bool masked)
{
    timeT = QDateTime::currentMSecsSinceEpoch();
    emit mqttCalibraionSignal(QStringLiteral("WriteConfig"),
                              SettingsCommands::screen(timeT, key, masked));
    return true;
}

void QmlApi::cmdParseConfigScreen(QJsonValue &value)
{
    const QVector<bool> masks = SettingsReports::screenMasks(value);
    // An empty mask list leaves the screen's previous masks in place.
    if (!masks.isEmpty())
        setconfigScreen(masks);
    qCDebug(lcSettings) << "screen status:" << masks;
}

bool QmlApi::writeConfigVideoPostion(QString values)
{
    timeT = QDateTime::currentMSecsSinceEpoch();
    const std::optional<QString> text = SettingsCommands::generic(timeT, values);
    if (text)
        qCDebug(lcSettings).noquote() << "video pos:" << *text;
    return publishCommand(QStringLiteral("WriteConfig"), text, "camera mount", values);
}

void QmlApi::cmdParseOtherGeneric(QJsonValue &value)
{
    QVector<QString> genericList;
    const QVector<SettingsReports::CameraMount> mounts = SettingsReports::cameraMounts(value);
    // With several mounts, each one overwrites videoCompensator, so the last sets the follow
    // geometry while the items of all of them are listed.
    for (const SettingsReports::CameraMount &mount : mounts) {
        VideoPostion &compensator = cVideoStatus.videoCompensator;
        compensator.postion = mount.position;
        compensator.compensator_x = mount.compensatorX;
        compensator.compensator_y = mount.compensatorY;
        compensator.compensator_z = mount.compensatorZ;
        compensator.enlargement = mount.enlargement;
        genericList += mount.items;
    }
    if (!genericList.isEmpty())
        setconfigGeneric(genericList);
    qCDebug(lcSettings) << "generic list :" << genericList;
}
