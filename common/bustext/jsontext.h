#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>

// Parsing JSON texts that come from outside the program (bus messages, platform commands).
//
// Qt 5.15's parser leaks memory when an object repeats a key whose first value is a non-empty
// array or object, so any peer on a broker could grow a program without bound. Such texts
// are refused before Qt sees them; the check runs RapidJSON's SAX reader, which builds no
// document and keeps one set of keys per open object.
namespace JsonText {

enum class Screening {
    Accepted,
    RepeatedKey, // an object holds the same key twice
    TooDeep,     // nested deeper than Qt's parser accepts
    Malformed,   // not a JSON text
};

// Checks the text without building it. `detail` names the repeated key or the syntax error.
Screening screen(const QByteArray &text, QString *detail = nullptr);

// The text as a document (object or array), or nothing with the reason in `why`: refused by
// the screening above or by Qt's parser.
std::optional<QJsonDocument> parse(const QByteArray &text, QString *why = nullptr);

// The same for texts that must be one object; an array is refused too.
std::optional<QJsonObject> parseObject(const QByteArray &text, QString *why = nullptr);

} // namespace JsonText
