#pragma once

#include "foundationdata.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Readers of the bus messages that describe a crane: live data, work set and identity.

// Reads the pose from a live-data object into the three floats. A reading whose path is
// missing leaves its output unchanged; a present value that is not a number gives 0; a value
// that is not finite (in single precision) is logged and leaves the output unchanged.
void backdata(const QJsonObject &object, float *rotation, float *travel, float *height);

// Applies the first "workset" element whose "object" is "general" to the record and returns
// true; returns false (record unchanged) when there is none. Missing numbers give 0, except
// "safelen", which keeps the current safe distance unless it is a positive finite number.
bool Worksetdata(const QJsonObject &object, FoundationData *record);

// Builds the own crane's name and both forms of the platform topic prefix from an identity
// report ("reginfo"). Refuses (false, logged, record unchanged) an identity whose company,
// department, project, vendor or owner id is not a usable topic level.
bool parseJsonObject(const QJsonObject &message, FoundationData &record);

// The screen's state in a status report ("upload" "status") whose "status" array holds an
// element of the object "KOSA": true for "online", false for "offline"; nothing otherwise.
std::optional<bool> screenStatus(const QJsonObject &message);

// Platform topic prefix forms: data form F/type/0/company/department/project/vendor/owner/0/
// and subscription form F/type/0/company/department/project/+/+/+/.
QString platformDataPrefix(int type, const QString &company, const QString &department,
                           const QString &project, const QString &vendor, const QString &owner);
QString platformSubscriptionPrefix(int type, const QString &company, const QString &department,
                                   const QString &project);
