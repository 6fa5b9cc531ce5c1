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

// Why a text was refused: the parser's reason and the byte offset where it stopped (-1 when the
// text parsed but is of the wrong kind). Never a piece of the text itself, not even a key: bus
// texts carry photos and identity card numbers, and refusals are logged.
struct Refusal
{
    QString reason;
    qint64 offset = -1;
};

// Checks the text without building it.
Screening screen(const QByteArray &text, Refusal *refusal = nullptr);

// The text as a document (object or array), or nothing with the reason in `refusal`: refused
// by the screening above or by Qt's parser.
std::optional<QJsonDocument> parse(const QByteArray &text, Refusal *refusal = nullptr);

// The same for texts that must be one object; an array is refused too.
std::optional<QJsonObject> parseObject(const QByteArray &text, Refusal *refusal = nullptr);

} // namespace JsonText
