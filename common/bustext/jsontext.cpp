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
        if (!keys.emplace(text, length).second) {
            repeatedKey = true;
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

    bool repeatedKey = false;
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

Screening screen(const QByteArray &text, Refusal *refusal)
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

    Screening screening = Screening::Malformed;
    QString reason;
    if (tracker.repeatedKey) {
        screening = Screening::RepeatedKey;
        // The key is the peer's text: only where it ends is told.
        reason = QStringLiteral("an object repeats a key");
    } else if (tracker.tooDeep) {
        screening = Screening::TooDeep;
        reason = QStringLiteral("nested deeper than %1 levels").arg(nestingLimit);
    } else {
        reason = QString::fromLatin1(rapidjson::GetParseError_En(result.Code()));
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
    }
    if (refusal)
        *refusal = Refusal{reason, qint64(result.Offset())};
    return screening;
}

std::optional<QJsonDocument> parse(const QByteArray &text, Refusal *refusal)
{
    if (screen(text, refusal) != Screening::Accepted)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || document.isNull()) {
        if (refusal)
            *refusal = Refusal{error.errorString(), qint64(error.offset)};
        return std::nullopt;
    }
    return document;
}

std::optional<QJsonObject> parseObject(const QByteArray &text, Refusal *refusal)
{
    const std::optional<QJsonDocument> document = parse(text, refusal);
    if (!document)
        return std::nullopt;
    if (!document->isObject()) {
        if (refusal)
            *refusal = Refusal{QStringLiteral("not a JSON object"), -1};
        return std::nullopt;
    }
    return document->object();
}

} // namespace JsonText
