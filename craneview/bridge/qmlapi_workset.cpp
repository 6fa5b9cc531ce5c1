#include "qmlapi.h"

#include "loadchart.h"
#include "settingscommands.h"
#include "settingslog.h"
#include "settingsreports.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

// The work set (the crane's geometry and limits) and the load chart, both held by the outside
// settings keeper: its reports become the screens' lists and the values the live display and
// the hook camera use; the installer's edits go back as "CfgWorkset" and "CfgMoment".

namespace {
const QString worksetReminder = QStringLiteral("现场工况未配置！\n请在设置页配置。|");
const QString momentReminder = QStringLiteral("力矩表未配置！\n请在设置页面设置！|");
} // namespace

void QmlApi::cmdParseConfigWorkset(QJsonValue &value)
{
    // The keeper has answered: its report says where heights are measured from.
    sentHeightZero.clear();
    QVector<QString> worksetList;
    const QVector<SettingsReports::WorksetElement> elements = SettingsReports::workset(value);
    for (const SettingsReports::WorksetElement &element : elements) {
        worksetList += element.items;
        if (element.jibLength)
            currentTowerData.towerGantry.maxTravel = *element.jibLength;
        if (element.towerHeight)
            currentTowerData.towerGantry.hoist.maxHeight = *element.towerHeight;
        if (element.craneType)
            currnetTowerType = SettingsReports::craneTypeName(*element.craneType, currnetTowerType);
        if (element.cameraType) {
            cVideoStatus.configType = *element.cameraType;
            // The stream addresses depend on which cameras are fitted.
            rtspInit();
        }
        if (element.heightZero)
            cVideoStatus.heightzero = *element.heightZero;
    }

    if (worksetList.isEmpty()) {
        settowerOtherRemind(worksetReminder + QLatin1Char('1'));
    } else {
        setconfigWorkset(worksetList);
        settowerOtherRemind(worksetReminder + QLatin1Char('0'));
    }
    qCDebug(lcSettings) << "workset list:" << worksetList;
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
            // A missing number is shown missing, never as a zero load.
            tempMomentMsg.append(
                LoadChart::pointText(object.value(QLatin1String("travel")).toDouble(qQNaN()),
                                     object.value(QLatin1String("weight")).toDouble(qQNaN())));
        }
    }
    // An empty chart is published too: the screen then shows what the rated-load lookup uses.
    setconfigMoment(tempMomentMsg);
    settowerOtherRemind(momentReminder +
                        (tempMomentMsg.isEmpty() ? QLatin1Char('1') : QLatin1Char('0')));
    qCDebug(lcSettings) << "moment list :" << tempMomentMsg;
}

bool QmlApi::writeConfigWorkset(QString values)
{
    timeT = QDateTime::currentMSecsSinceEpoch();
    const std::optional<QString> text = SettingsCommands::workset(timeT, values);
    if (text)
        qCDebug(lcSettings).noquote() << " workset send:" << *text;
    if (!publishCommand(QStringLiteral("WriteConfig"), text, "work set", values))
        return false;
    // Hoist limits saved before the keeper reports the new work set must already compare the
    // way the installer has just set heights to be measured.
    sentHeightZero = values.split(QLatin1Char('|')).value(12);
    return true;
}

bool QmlApi::writeConfigTorque(QString values)
{
    timeT = QDateTime::currentMSecsSinceEpoch();
    const std::optional<QString> text = SettingsCommands::moment(timeT, values);
    if (text)
        qCDebug(lcSettings).noquote() << "moment send:" << *text;
    return publishCommand(QStringLiteral("WriteConfig"), text, "load chart", values);
}

void QmlApi::setTowerType(bool status)
{
    currnetTowerType = status ? QStringLiteral("平头") : QStringLiteral("尖头");
}
