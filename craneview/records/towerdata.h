#pragma once

#include <QString>

#include <cstdint>
#include <limits>

// Plain records of the crane's measured state. A measurement that the last live-data message
// did not carry is a quiet NaN; every member has a defined start value.

namespace TowerRecord {
constexpr double noValue = std::numeric_limits<double>::quiet_NaN();
}

struct Hoist
{
    double maxHeight = TowerRecord::noValue; // hook height at the jib, set by the work set
    double height = 0.1;
    double heightAD = TowerRecord::noValue;
    double weight = TowerRecord::noValue;
    double weightAD = TowerRecord::noValue;
    double rateWeight = TowerRecord::noValue;
};

struct Gantry
{
    double maxTravel = TowerRecord::noValue; // trolley travel at the jib head, set by the work set
    double travel = 0.1;
    double travelAD = TowerRecord::noValue;
    double torque = TowerRecord::noValue;
    Hoist hoist;
};

struct CMD
{
    QString cmd_rotation;
    QString cmd_travel;
    QString cmd_hoist;
};

struct Generic
{
    double wind = TowerRecord::noValue;
    qint32 towerTpye = 0;
    double level = TowerRecord::noValue;
    double vertical = TowerRecord::noValue;
    qint32 gpsSignal = 0;
    double workCycle = TowerRecord::noValue;
    qint32 faultCODE = 0;
    qint32 limiteroutCODE = 0;
    CMD order;
};

struct TowerData
{
    QString upload;
    QString command;
    qint64 timestamp = 0;
    qint64 pretimestamp = 0;
    Gantry towerGantry;
    Generic otherData;
    double rotation = TowerRecord::noValue;
    double rotationAD = TowerRecord::noValue;
    double angle = TowerRecord::noValue;
    double horizontal = TowerRecord::noValue;
    double vertical = TowerRecord::noValue;
    QString tempPersonID;
    QString cmCard;
    QString duid;
};

struct SensorStatus
{
    bool sensorAlarmStatus = false;
    QString devIp;
    QString plcStatus;
    bool NOVUStatus = false;
    bool rotationEncoder = false;
    bool travelEncoder = false;
    bool mainHeightSensor = false;
    bool auxHeightSensor = false;
    bool angleSensor = false;
    bool mainWeightSensor = false;
    bool auxWeightSensor = false;
    bool gantryTransformer = false;
    bool hoistTransformer = false;
    bool rotationTransformer = false;
    bool windSensor = false;
    bool ioStatus = false;
};

struct AlarmData
{
    QString detailStr;
    QString sourceStr;
    QString kindStr;
    QString levelStr;
};
