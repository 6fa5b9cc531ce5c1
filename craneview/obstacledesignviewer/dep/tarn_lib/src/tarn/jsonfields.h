#ifndef TARN_JSONFIELDS_H
#define TARN_JSONFIELDS_H

#include <QJsonObject>
#include <QJsonValue>
#include <QtGlobal>

#include <string>

// Reading and writing the members of the managers' JSON texts.
namespace JsonFields {

// A JSON number as double; anything else gives the fallback.
double number(const QJsonObject &object, const char *key, double fallback = qQNaN());

// A JSON text as UTF-8; anything else gives the fallback.
std::string text(const QJsonObject &object, const char *key,
                 const std::string &fallback = std::string());

bool hasText(const QJsonObject &object, const char *key);

// Numbers that are not finite cannot be written in JSON: they go out as null.
QJsonValue numberValue(double value);

QJsonValue textValue(const std::string &value);

} // namespace JsonFields

#endif // TARN_JSONFIELDS_H
