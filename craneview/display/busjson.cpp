/*
 * Turns bus texts into UTF-8 bytes cut at their first NUL, hands them to BusText for parsing into
 * an object, and reads JSON numbers either as checked ints or as truncated 64-bit values.
 */
#include "busjson.h"

#include <bustext.h>

#include <QJsonDocument>
#include <QVariant>

#include <cmath>
#include <limits>

namespace BusJson {

QByteArray textBytes(const QString &msg)
{
    QByteArray bytes = msg.toUtf8();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

std::optional<QJsonObject> parseObject(const QString &topic, const QString &msg)
{
    const std::optional<QJsonDocument> document = BusText::parse(topic, textBytes(msg));
    if (!document)
        return std::nullopt;
    return document->object();
}

std::optional<int> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range check runs on the double before the cast, because casting an out-of-range double
    // to int is undefined; 2.5 fails the trunc test and 1e20 fails the range.
    if (!std::isfinite(number) || std::trunc(number) != number ||
        number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

qint64 truncatedNumber(const QJsonValue &value)
{
    const QVariant variant = value.toVariant();
    if (variant.type() == QVariant::LongLong)
        return variant.toLongLong();
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // 9.2e18 lies just below 2^63 (about 9.22e18), so the cast to qint64 cannot overflow.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
        return 0;
    return qint64(number);
}

} // namespace BusJson
