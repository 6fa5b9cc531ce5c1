#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Face-recognition texts that every bus reader refuses, each holding an identity card number
// and a photo: the forms a cut-off or hostile message takes. Whatever a program logs about
// them must hold neither.
namespace TestSupport {

struct RefusedFaceText
{
    const char *name;
    QByteArray text;
};

inline const QByteArray refusedTextIdentity = "110101199001019999";
// A PNG's first bytes in Base64: every photo on the bus starts with them.
inline const QByteArray refusedTextPhotoPiece = "iVBORw0KGgo";

inline QList<RefusedFaceText> refusedFaceTexts()
{
    const QByteArray photo =
        "data:image/"
        "png;base64,iVBORw0KGgoAAAANSUhEUgAAABgAAAAgCAIAAACHPC9vAAAAJElEQVR4nGOw6Y2iCmIYN"
        "WjUoFGDRg0aNWjUoFGDRg0aHgYBAKiBaS5i/AjEAAAAAElFTkSuQmCC";
    const QByteArray person =
        R"({"id":"face-9","name":"张三","license":"T3","identity":")" + refusedTextIdentity +
        R"(","telephone":"13800000009","permission":1,"photo":")" + photo + R"("})";
    const QByteArray personList =
        R"({"version":"0.1.0","timestamp":1700000000000,"command":"AuthReport","registrations":[)" +
        person + "]}";
    const QByteArray atTheControls =
        R"({"version":"0.1.0","timestamp":1700000000000,"upload":"Authentication",)"
        R"("registrations":[)" +
        person + "]}";
    return {
        // Cut in the middle of the photo, as a message that outgrew a buffer.
        {"person list cut in the photo", personList.left(personList.indexOf("base64,") + 40)},
        // Complete but for the closing brackets.
        {"operator report cut at the end", atTheControls.left(atTheControls.size() - 2)},
        // The form that makes Qt's parser leak: refused before any parsing.
        {"person list repeating a key",
         personList.left(personList.size() - 1) + R"(,"registrations":[]})"},
        // Keys are the peer's text as much as values are.
        {"identity number as a repeated key", "{\"" + refusedTextIdentity + "\":{\"photo\":\"" +
                                                  photo + "\"},\"" + refusedTextIdentity +
                                                  "\":{}}"},
    };
}

} // namespace TestSupport
