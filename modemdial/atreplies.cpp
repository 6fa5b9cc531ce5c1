/*
 * Turns raw EC20 AT replies, or the values a key search found in them, into plain numbers, strings
 * and small structs. Every reader has a neutral fallback (0, empty, NoOperator, unset flags), so
 * callers only check the result and never handle a parse failure.
 */
#include "atreplies.h"

#include <QStringList>

#include <cmath>

namespace AtReply {

namespace {
const QString lineEnd = QStringLiteral("\r\n");

bool isErrorLine(const QString &line)
{
    // Each of these three prefixes marks a failed command, whether a plain or a mobile-equipment
    // or message-service error.
    return line.startsWith(QLatin1String("ERROR")) ||
           line.startsWith(QLatin1String("+CME ERROR")) ||
           line.startsWith(QLatin1String("+CMS ERROR"));
}
} // namespace

QString keyValue(const QString &reply, const QString &key)
{
    // A reply no longer than the key plus one character cannot hold a value: with key "+CSQ:" (5
    // characters) any reply of 6 or fewer gives empty.
    if (reply.size() <= key.size() + 1)
        return QString();
    if (!reply.contains(key, Qt::CaseInsensitive) || !reply.contains(lineEnd))
        return QString();
    const int keyAt = reply.indexOf(key);
    if (keyAt < 0)
        return QString();
    const int from = keyAt + key.size();
    // The CR LF looked for is the first after the key; a reply such as "\r\n+CSQ: 18,99" has none
    // there, so the value runs to the end and is "18,99".
    const int end = reply.indexOf(lineEnd, from);
    return reply.mid(from, end < 0 ? -1 : end - from).trimmed();
}

int signalLevelFromRssi(int rssi)
{
    // 0..31 are readings (99: none); anything else is no reading, and doubling it could
    // overflow into a strong signal.
    if (rssi < 0 || rssi > 31)
        return 0;
    // The usual rssi-to-dBm step: rssi 18 gives -77 dBm and level 5, rssi 10 gives -93 dBm and
    // level 3, rssi 3 gives -107 dBm and level 0.
    const int dbm = 2 * rssi - 113;
    if (dbm >= -84)
        return 5;
    if (dbm >= -90)
        return 4;
    if (dbm >= -95)
        return 3;
    if (dbm >= -100)
        return 2;
    if (dbm >= -105)
        return 1;
    return 0;
}

int signalLevelFromValue(const QString &value)
{
    const QStringList parts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Empty fields are skipped first, so "18,,99" still counts as two fields.
    if (parts.size() != 2)
        return 0;
    bool ok = false;
    const int rssi = parts.at(0).trimmed().toInt(&ok);
    return ok ? signalLevelFromRssi(rssi) : 0;
}

SysInfo parseSysInfo(const QString &value)
{
    SysInfo info;
    const QStringList parts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Fewer than five fields leave every member 0; a field that is not a number also reads as 0.
    if (parts.size() > 4) {
        info.service = parts.at(0).trimmed().toInt();
        info.sysMode = parts.at(3).trimmed().toInt();
        const int simState = parts.at(4).trimmed().toInt();
        info.simValid = (simState == 1 || simState == 240) ? 1 : 0;
    }
    return info;
}

int operatorClassFromCode(int code)
{
    // Only the listed codes map to a class; every other code, 0 included, gives NoOperator.
    switch (code) {
    case 46000:
    case 46002:
    case 46004:
    case 46007:
    case 46008:
    case 46013:
        return ChinaMobile;
    case 46001:
    case 46006:
    case 46009:
    case 46010:
        return ChinaUnicom;
    case 46003:
    case 46005:
    case 46011:
        return ChinaTelecom;
    default:
        return NoOperator;
    }
}

QString accessPointName(int operatorClass)
{
    switch (operatorClass) {
    case ChinaMobile:
        return QStringLiteral("cmnet");
    case ChinaUnicom:
        return QStringLiteral("uinnet");
    case ChinaTelecom:
        return QStringLiteral("ctnet");
    default:
        return QString();
    }
}

CopsResult parseCops(const QString &value)
{
    CopsResult result;
    const QStringList parts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return result;
    const QString quoted = parts.at(2).trimmed();
    // Drops the first and last character, which are the quotes: `"46001"` gives 46001. An unquoted
    // 46001 loses its edge digits, reads as 600 and gives NoOperator, so the answer is not usable.
    const int code = quoted.mid(1, quoted.size() - 2).toInt();
    result.operatorClass = operatorClassFromCode(code);
    result.usable = result.operatorClass != NoOperator;
    return result;
}

QString imsiFromReply(const QString &reply)
{
    const int at = reply.indexOf(QLatin1String("460"));
    // Fewer than 15 characters when the reply ends sooner.
    return at < 0 ? QString() : reply.mid(at, 15);
}

QString iccidFromReply(const QString &reply)
{
    const QString key = QStringLiteral("QCCID:");
    const int at = reply.indexOf(key);
    return at < 0 ? QString() : reply.mid(at + key.size(), 22).trimmed();
}

QString firstInfoLine(const QString &reply)
{
    // Trimming each line also drops the CR of a CR LF reply.
    const QStringList lines = reply.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("AT")) ||
            line.startsWith(QLatin1String("OK")))
            continue;
        // An error answer is not a name: keeping it would report "ERROR" as the maker.
        if (isErrorLine(line))
            return QString();
        return line;
    }
    return QString();
}

GpsFix parseGpsLocation(const QString &reply)
{
    GpsFix fix;
    // The colon keeps the echoed "AT+QGPSLOC=2" from being taken for the answer.
    const QString key = QStringLiteral("+QGPSLOC:");
    const QString text = reply.trimmed();
    const int at = text.indexOf(key);
    if (at < 0)
        return fix;
    // Set as soon as the key is found, so a reply with too few fields still counts as answered but
    // not usable.
    fix.answered = true;
    const QStringList parts = text.mid(at + key.size()).split(QLatin1Char(','));
    // At least eleven fields are needed; latitude and longitude are the second and third, after
    // utc.
    if (parts.size() <= 10)
        return fix;
    const double latitude = parts.at(1).trimmed().toDouble();
    const double longitude = parts.at(2).trimmed().toDouble();
    // A field that is not a number reads as 0 and so never passes the 0.1 threshold.
    if (std::fabs(latitude) > 0.1 && std::fabs(longitude) > 0.1) {
        fix.usable = true;
        fix.latitude = latitude;
        fix.longitude = longitude;
    }
    return fix;
}

bool isOkReply(const QString &reply)
{
    const QStringList lines = reply.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // The echoed command is skipped, so only a modem line starting with "OK" counts.
        if (!line.isEmpty() && !line.startsWith(QLatin1String("AT")) &&
            line.startsWith(QLatin1String("OK")))
            return true;
    }
    return false;
}

} // namespace AtReply
