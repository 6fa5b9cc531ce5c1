#pragma once

#include "alarmreport.h"
#include "foundationdata.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The daemon's state files in the working directory: "localdata.txt" (own crane),
// "mymqtt.txt" (platform neighbours), "jcjj.txt" (the collision engine's neighbours) and
// "alarms.txt" (the alarms the screen may show).
namespace StateFiles {

inline const QString localDataFile = QStringLiteral("localdata.txt");
inline const QString platformNeighboursFile = QStringLiteral("mymqtt.txt");
inline const QString engineNeighboursFile = QStringLiteral("jcjj.txt");
inline const QString standingAlarmsFile = QStringLiteral("alarms.txt");

// Writes through a temporary file and a rename, so a crash never leaves half a file. Logs
// "Failed to open existing file." and returns false when it cannot.
bool write(const QString &fileName, const QByteArray &content);
// The whole file, or nothing (logged) when it cannot be opened.
std::optional<QByteArray> read(const QString &fileName);
// "label" + text on standard output, as the installers' tools expect.
void echo(const QString &label, const QByteArray &text);

// "localdata.txt": one object with 13 members.
QJsonObject localDataToJson(const FoundationData &record);
// Members that are missing, of another type or not finite keep the record's value; so does a
// "safelen" that is not a positive number.
void localDataFromJson(const QJsonObject &object, FoundationData &record);

// "mymqtt.txt": one object per platform neighbour with 10 members.
QJsonArray platformNeighboursToJson(const QList<FoundationData> &list);
// Non-object elements and records without a device id are skipped.
QList<FoundationData> platformNeighboursFromJson(const QJsonArray &array);

// "jcjj.txt": one object per engine neighbour with 12 members.
QJsonArray engineNeighboursToJson(const QList<tBasis> &list);
// Non-object elements and records without a device id are skipped.
QList<tBasis> engineNeighboursFromJson(const QJsonArray &array);

// "alarms.txt": one object per alarm, {"detail": text, "level": number}.
QJsonArray alarmsToJson(const QList<CollisionAlarm> &alarms);
// Elements that are not such an object are skipped (logged); at most `limit` are taken.
QList<CollisionAlarm> alarmsFromJson(const QJsonArray &array, int limit);

// Parses a state file text as the given JSON kind; logs and returns nothing otherwise.
std::optional<QJsonObject> parseObject(const QString &fileName, const QByteArray &text);
std::optional<QJsonArray> parseArray(const QString &fileName, const QByteArray &text);

} // namespace StateFiles
