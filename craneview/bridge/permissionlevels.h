#pragma once

#include <QDateTime>
#include <QString>

// The password levels that open the settings: the administrator password (a setting) gives
// level 2, the installer code of the current hour gives level 3.
namespace PermissionLevels {

constexpr int none = 0;
constexpr int administrator = 2;
constexpr int installer = 3;

// The settings group and key of the administrator password, and its default.
extern const char adminPasswordGroup[];
extern const char adminPasswordKey[];
QString defaultAdminPassword();

// The installer code of a local date and hour: two numbers written one after the other, the
// first 4..103 from the day and the hour, the second one digit from the month, the day and the
// hour; the code changes whenever the hour does.
QString installerCode(const QDateTime &localTime);

// The level a typed text gives: the administrator password first, then the installer code;
// an empty text matches neither.
int levelFor(const QString &typed, const QString &adminPassword, const QString &installerCode);

} // namespace PermissionLevels
