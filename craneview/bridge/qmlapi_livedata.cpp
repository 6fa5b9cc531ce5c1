#include "qmlapi.h"

#include "loadchart.h"

#include <QDebug>

#include <cmath>
#include <limits>

// Live-data display slots: the decoder's slots with the rated load in front, the hook
// camera's follow targets, and the history rows.

namespace {
// The decoder writes numbers or "nan"; anything unreadable is no value, not zero.
double slotValue(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

constexpr int heightSlot = 4; // decoder slot of the hook height
constexpr int travelSlot = 5; // decoder slot of the trolley travel
} // namespace

void QmlApi::towerData(QVector<QString> temp)
{
    // The rated load belongs to the travel of the message being shown.
    if (temp.size() > travelSlot) {
        currentTowerData.towerGantry.hoist.height = slotValue(temp.at(heightSlot));
        currentTowerData.towerGantry.travel = slotValue(temp.at(travelSlot));
    }
    Gantry &gantry = currentTowerData.towerGantry;
    const double rated = findWightRate(gantry.travel);
    gantry.hoist.rateWeight = rated;
    temp.insert(0, QString::number(rated, 'f', 2));

    gettowerData(temp);

    double targetH = 0;
    if (cVideoStatus.heightzero == QLatin1String("bottom"))
        targetH = gantry.hoist.maxHeight - gantry.hoist.height;
    else if (cVideoStatus.heightzero == QLatin1String("top"))
        targetH = gantry.hoist.height;

    double targetT = 0;
    const VideoPostion &mounting = cVideoStatus.videoCompensator;
    if (mounting.postion.contains(QLatin1String("armheadpostion")))
        targetT = gantry.travel;
    else if (mounting.postion.contains(QLatin1String("gantrypostion")))
        targetT = 0;
    else if (mounting.postion.contains(QLatin1String("armendpostion")))
        targetT = gantry.maxTravel - gantry.travel;

    if (jackingStatus) {
        targetH = towerTopLen;
        targetT = gantry.maxTravel;
    }

    // NaN targets (no work set yet) fail both tests.
    if (cVideoStatus.autoFollow && cVideoStatus.contrlSatus && targetH > 0 && targetT > 0) {
        emit autoFallowSignal(cVideoStatus.ballip, mounting.compensator_x, mounting.compensator_y,
                              mounting.compensator_z, targetH, targetT, mounting.enlargement);
    }
}

void QmlApi::gettowerData(QVector<QString> currentData)
{
    settowerData(currentData);
}

void QmlApi::towerSoftAlarm(QVector<QString> temp)
{
    settowerSoftAlarm(temp);
}

void QmlApi::towerAlarm(QString temp)
{
    stringToJson(QStringLiteral("Local/Alarm"), temp);
}

void QmlApi::getmqttMessage(QVector<QString> msg)
{
    setmqttMessage(msg);
}

void QmlApi::uiQueryCmd(QString uicmd)
{
    emit uiSendQueryCmdToHistoryModeSignal(uicmd);
}

void QmlApi::dbQueryData(QVector<QString> dbDataList)
{
    // The decoder has logged the answer once, with its counts ("current query data:").
    setdbRecvQueryDataToUI(dbDataList);
}

double QmlApi::findWightRate(double &travel)
{
    return LoadChart::ratedLoad(tempMomentMsg, travel);
}
