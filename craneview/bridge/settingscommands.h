#pragma once

#include <QString>

#include <optional>

// The settings commands that the screens' edits become, as the outside keepers expect them
// (spacing included). Each builder takes the time in milliseconds and the values as the
// screens join them with "|"; it gives nothing when the count is wrong or a number place does
// not read as a finite number, so a bad edit never reaches a keeper half made.
namespace SettingsCommands {

// Crane-rate upload: seven non-zero numbers in the order gantry_rail, travel@front_gantry,
// travel@front_gantry.hoist, weight@front_gantry.hoist, travel@rear_gantry,
// travel@rear_gantry.hoist, weight@rear_gantry.hoist.
std::optional<QString> craneRate(qint64 timestamp, const QString &values);

// "CfgWorkset" from 13 values: armlen, fristsection, sectionhigh, sectionnum, rate, type,
// armwidth, safelen, reararm, maxweight, maxmoment, cameratype, heightzero. The tower height
// (craneheight) is fristsection + sectionhigh x sectionnum with two decimals.
std::optional<QString> workset(qint64 timestamp, const QString &values);

// "CfgMoment" from travel and load pairs: travel 1, load 1, travel 2, load 2, ...
std::optional<QString> moment(qint64 timestamp, const QString &values);

// The "object" a calibration keeper files a sensor key under; "general" for any other key.
QString calibrationObject(const QString &key);

enum class PointCommand { Write, Delete };
// "WriteCalibration" or "DeleteCalibration" of one point given as "AD|value".
std::optional<QString> calibrationPoint(PointCommand command, qint64 timestamp, const QString &key,
                                        const QString &point);
// "ClearCalibration": every point of one sensor.
QString clearCalibration(qint64 timestamp, const QString &key);

// "WriteTimeDelay" from the nine drive time parameters in screen order.
std::optional<QString> timeDelay(qint64 timestamp, const QString &values);

// "WriteThreshold": one alarm limit; the limit is written as printf's "%g" writes it.
std::optional<QString> threshold(qint64 timestamp, const QString &name, int level,
                                 const QString &object, const QString &property,
                                 const QString &comparison, double value);
QString resetThreshold(qint64 timestamp);

// "CfgScreen": one function masked (true) or active (false).
QString screen(qint64 timestamp, const QString &key, bool masked);

// The record of the operator's visit to a screen ("Operation", retained for the keeper).
QString operation(qint64 timestamp, const QString &mainpage, const QString &subpage,
                  const QString &funcpage, const QString &operation);

// "CfgGeneric" from five values: mount position, compensation X, Y, Z, zoom enlargement.
std::optional<QString> generic(qint64 timestamp, const QString &values);

} // namespace SettingsCommands
