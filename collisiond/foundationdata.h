#pragma once

#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>

#include <array>
#include <optional>

// One crane as the daemon knows it: dimensions from the work set and the state files, the
// live pose, identifiers and the two platform topic prefixes. Lengths in metres, angles in
// degrees, as the cranes report them.
struct FoundationData
{
    float location_X = 0; // mast position in the collision frame of a pair
    float location_Y = 0;
    float craneheight = 0; // jib height above the crane's base
    float foundation = 0;  // height of the base; jib level = craneheight + foundation
    float armlen = 0;
    float reararm = 0;
    float height = 0;   // hook height reading
    float travel = 0;   // trolley travel
    float rotation = 0; // slewing reading
    QString radioId;
    QString name; // label (site number); display only, never an identity
    qint32 alarmCount = 0;
    QString top;      // device id (duid)
    float offset = 0; // heading correction into the collision frame
    float safelen = 5.0f;
    float armwidth = 0;
    QString type;
    QString heightzero;  // "top": hook height measured down from the jib; "bottom": up from ground
    QString MqttTop;     // platform subscription prefix
    QString MqttDataTop; // platform publish prefix
};

Q_DECLARE_METATYPE(FoundationData)

// False when any number of the record is NaN or infinite; such a record must not take part in
// a check, since a NaN distance neither raises nor withdraws an alarm.
bool hasFiniteNumbers(const FoundationData &record);

// Both collision thresholds follow the safe distance: one that is not a positive finite number
// would switch the checks off. Takes `value` into the record's safe distance when it is a usable
// one; otherwise logs (naming `source`) and keeps the current one.
bool takeSafeDistance(const QJsonValue &value, FoundationData &record, const char *source);

// The collision engine's record of one neighbour.
struct tBasis
{
    static constexpr int partCount = 4;

    float location_X = 0; // distance from the own mast to the neighbour's mast
    float location_Y = 0;
    QString top;
    float moffset = 0; // own slewing reading at which the own jib points at the neighbour
    float hoffset = 0; // neighbour's slewing reading at which its jib points at the own crane
    bool alarmLatched = false; // slewing alarm raised against this neighbour
    QString name;
    float absolute_X = 0; // neighbour's mast in the own crane's slewing frame
    float absolute_Y = 0;
    float armlen = 0;
    float reararm = 0;
    float height = 0;
    float travel = 0;
    float rotation = 0;
    float safedistance = 0;
    float armwidth = 0;
    QString type;
    QString heightzero;
    float craneheight = 0;
    QString slewingAlarmText;
    // [own part][neighbour part], part order jib, mast, hoist rope, counter-jib; empty = clear.
    std::array<std::array<QString, partCount>, partCount> structureAlarmTexts;
    qint32 ageTicks = 0; // engine ticks since the neighbour's last matched message
    // The neighbour's last matched record, for the checks run when the own crane moves; none
    // until it reports after the start.
    std::optional<FoundationData> lastRecord;
};
