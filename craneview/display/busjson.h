#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Reading the JSON texts that arrive on the bus.
namespace BusJson {

// Bus texts are UTF-8; a NUL byte ends the text.
QByteArray textBytes(const QString &msg);

// The JSON object of a message on `topic` (an empty one for an array); a text that is not JSON,
// or whose objects repeat a key, gives nothing and is logged by its topic, length and the
// parser's reason, never its content.
std::optional<QJsonObject> parseObject(const QString &topic, const QString &msg);

// A JSON number that is whole and fits an int; nothing for anything else (a text, 2.5, 1e20).
std::optional<int> wholeNumber(const QJsonValue &value);

// A number cut to a whole one (time stamps in milliseconds and the like); 0 when it is missing,
// no number, or beyond what 64 bits hold.
qint64 truncatedNumber(const QJsonValue &value);

} // namespace BusJson
