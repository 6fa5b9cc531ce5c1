#include "jsontext.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace JsonText {

namespace {

// Qt's parser gives up deeper than this; nothing deeper is worth checking.
constexpr int nestingLimit = 1024;

// Keeps the keys of every open object; stops the reader at the first repeated key.
class KeyTracker : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, KeyTracker>
{
public:
    bool StartObject()
    {
        if (!enter())
            return false;
        // One set per object depth, reused: an object's set is empty when it opens.
        if (m_objectDepth == m_keys.size())
            m_keys.emplace_back();
        m_keys[m_objectDepth].clear();
        ++m_objectDepth;
        return true;
    }
    bool Key(const char *text, rapidjson::SizeType length, bool)
    {
        std::unordered_set<std::string> &keys = m_keys[m_objectDepth - 1];
        auto inserted = keys.emplace(text, length);
        if (!inserted.second) {
            repeatedKey = *inserted.first;
            return false;
        }
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        --m_objectDepth;
        --m_depth;
        return true;
    }
    bool StartArray() { return enter(); }
    bool EndArray(rapidjson::SizeType)
    {
        --m_depth;
        return true;
    }
    // Scalars need no check.
    bool Default() { return true; }

    std::optional<std::string> repeatedKey;
    bool tooDeep = false;

private:
    bool enter()
    {
        if (++m_depth > nestingLimit) {
            tooDeep = true;
            return false;
        }
        return true;
    }

    int m_depth = 0;
    std::size_t m_objectDepth = 0;
    std::vector<std::unordered_set<std::string>> m_keys;
};

} // namespace

Screening screen(const QByteArray &text, QString *detail)
{
    rapidjson::MemoryStream stream(text.constData(), size_t(text.size()));
    KeyTracker tracker;
    rapidjson::Reader reader;
    // Iterative: a deeply nested text must not exhaust the stack. Numbers stay text: their
    // values are Qt's business, not this check's.
    constexpr unsigned flags =
        rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
    const rapidjson::ParseResult result = reader.Parse<flags>(stream, tracker);
    if (result)
        return Screening::Accepted;
    if (tracker.repeatedKey) {
        if (detail)
            *detail = QStringLiteral("repeats the key \"%1\"")
                          .arg(QString::fromUtf8(tracker.repeatedKey->data(),
                                                 int(tracker.repeatedKey->size())));
        return Screening::RepeatedKey;
    }
    if (tracker.tooDeep) {
        if (detail)
            *detail = QStringLiteral("nested deeper than %1 levels").arg(nestingLimit);
        return Screening::TooDeep;
    }
    if (detail)
        *detail = QStringLiteral("%1 at offset %2")
                      .arg(QString::fromLatin1(rapidjson::GetParseError_En(result.Code())))
                      .arg(result.Offset());
    return Screening::Malformed;
}

std::optional<QJsonDocument> parse(const QByteArray &text, QString *why)
{
    QString detail;
    if (screen(text, &detail) != Screening::Accepted) {
        if (why)
            *why = detail;
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || document.isNull()) {
        if (why)
            *why = error.errorString();
        return std::nullopt;
    }
    return document;
}

std::optional<QJsonObject> parseObject(const QByteArray &text, QString *why)
{
    const std::optional<QJsonDocument> document = parse(text, why);
    if (!document)
        return std::nullopt;
    if (!document->isObject()) {
        if (why)
            *why = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return document->object();
}

} // namespace JsonText
