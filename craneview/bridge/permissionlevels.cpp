#include "permissionlevels.h"

namespace PermissionLevels {

const char adminPasswordGroup[] = "password";
const char adminPasswordKey[] = "admin";

QString defaultAdminPassword()
{
    return QStringLiteral("mipolr5836");
}

QString installerCode(const QDateTime &localTime)
{
    const QDate date = localTime.date();
    const int hour = localTime.time().hour();
    // The first number alone differs between any two neighbouring hours (also over midnight and
    // a month's end); the second is one digit, so the text cannot shift between the two.
    const int first = 3 * (hour + 1) + date.day();
    const int second = (7 * hour + date.month() + date.day()) % 10;
    return QString::number(first) + QString::number(second);
}

int levelFor(const QString &typed, const QString &adminPassword, const QString &installerCode)
{
    if (typed.isEmpty())
        return none;
    if (typed == adminPassword)
        return administrator;
    if (typed == installerCode)
        return installer;
    return none;
}

} // namespace PermissionLevels
