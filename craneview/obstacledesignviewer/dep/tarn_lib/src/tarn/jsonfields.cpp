/*
 * Reads typed members from a JSON object with fallbacks, and turns values into JSON values for
 * writing.
 */
#include "jsonfields.h"

#include <QString>

#include <cmath>

namespace JsonFields {

double number(const QJsonObject &object, const char *key, double fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A null, text or missing member gives the fallback, so the text "3" does not read as 3.
    return value.isDouble() ? value.toDouble() : fallback;
}

std::string text(const QJsonObject &object, const char *key, const std::string &fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString().toStdString() : fallback;
}

bool hasText(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).isString();
}

QJsonValue numberValue(double value)
{
    // A written null therefore reads back through number() as its fallback.
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

QJsonValue textValue(const std::string &value)
{
    return QJsonValue(QString::fromStdString(value));
}

} // namespace JsonFields
