#pragma once

#include "timestampgate.h"
#include "towerdata.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QVector>

// The live-data decoder: turns each "Local/Data" message into the crane record and hands the
// screen the nineteen live data slots. Lives on a thread of its own.
class Myjson : public QObject
{
    Q_OBJECT
public:
    // The parent is not passed on, so the decoder can be moved to its thread.
    explicit Myjson(QObject *parent = nullptr);

    static constexpr int slotCount = 19;

    const TowerData &data() const { return mydata; }

public slots:
    void myStringToJson(QString msg);
    // Decodes an alarm report into alarm lines of four texts; nothing connects it.
    void myAlarm(QString msg);

signals:
    void currentDataSignal(QVector<QString> measureData);
    void currentAlarmSignal(QVector<QString> alarmData);
    void currentStatusSignal(bool status);

private:
    void analyzeJsonTower(const QJsonValue &value);
    void analyzeJsonGantry(const QJsonValue &value);
    void analyzeJsonHoist(const QJsonValue &value);
    void analyzeJsonGeneric(const QJsonValue &value);
    void analyzeJsonCmd(const QJsonValue &value);
    void analyzeJsonWorkcycle(const QJsonValue &value);
    void sendSignal(QVector<QString> &list);
    void clearTower();
    void clearGantry();
    void clearHoist();
    void clearGaneric();

    TowerData mydata;
    AlarmData myalarm;
    SensorStatus myStatus;
    QVector<QString> sendList;
    TimestampGate dataGate{TimestampGate::Equal::Refused};
    TimestampGate alarmGate{TimestampGate::Equal::Refused};
};

namespace LiveData {
// The nineteen slot texts of a record, in slot order.
QVector<QString> slotTexts(const TowerData &data);
// A lever code as its display text: direction from code >> 4, gear from the low four bits.
enum class Lever { Trolley, Slewing, Hoist };
QString leverText(Lever lever, int code);
// Whole degrees below 360 for rotations above 360; other values unchanged.
double wrapRotation(double degrees);
} // namespace LiveData
