/*
 * Fakes the history store for tests. The constructor gives the observer a responder that turns
 * each request payload into a reply through answerFor, publishes it on the answer topic and counts
 * it. answerFor reads the GetHistory parameters, then either builds the broken reply chosen by the
 * Answer mode or filters, sorts and pages the stored records. The responder, setRecords, setAnswer
 * and answerCount all share State under one mutex, so a change made by a test applies to the next
 * request handled. The static record builders make the JSON shapes that tests store and then
 * expect to see in the history page.
 */
#include "fakehistorystore.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>

#include <algorithm>

namespace TestPeers {

namespace {

const char requestTopic[] = "Local/History/Rx";
const char answerTopic[] = "Local/History/Result";
// Size the Oversized answer grows to. 300 KiB lies above the 256 KiB bound that the header
// promises this mode exceeds.
constexpr int oversizedBytes = 300 * 1024;

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Builds {"history": type, "result": {"summary": {"begin", "end"}, "data": data}}. Times go in as
// doubles because JSON numbers are doubles, and millisecond epoch times are well inside the 2^53
// range where doubles stay exact.
QJsonObject answerObject(const QString &type, qint64 begin, qint64 end, const QJsonValue &data)
{
    const QJsonObject summary{{QStringLiteral("begin"), double(begin)},
                              {QStringLiteral("end"), double(end)}};
    const QJsonObject result{{QStringLiteral("summary"), summary}, {QStringLiteral("data"), data}};
    return {{QStringLiteral("history"), type}, {QStringLiteral("result"), result}};
}

} // namespace

// Held through a shared_ptr so that the responder lambda keeps its own reference to it. The mutex
// is mutable so that const answerCount can lock it.
struct FakeHistoryStore::State
{
    mutable QMutex mutex;
    QList<HistoryRecord> records;
    Answer answer = Answer::Records;
    int answers = 0;
};

FakeHistoryStore::FakeHistoryStore(quint16 port)
    : FakePeer(port, {QString::fromLatin1(requestTopic)})
    , m_state(std::make_shared<State>())
{
    // A copy of the pointer is captured by value, so the lambda never touches this and the State
    // lives as long as the observer keeps the responder.
    std::shared_ptr<State> state = m_state;
    m_observer.setResponder(
        [state](const TestSupport::ObservedMessage &message) -> QList<TestSupport::Publication> {
            QMutexLocker locker(&state->mutex);
            const QByteArray reply = answerFor(message.payload, state->records, state->answer);
            // An empty reply means the payload was not a GetHistory request. Nothing is published,
            // and the request is not counted as an answer.
            if (reply.isEmpty())
                return {};
            ++state->answers;
            return {{QString::fromLatin1(answerTopic), reply}};
        });
}

// The constructor has already connected and subscribed, so start only reports whether that worked.
bool FakeHistoryStore::start()
{
    return isConnected();
}

void FakeHistoryStore::setRecords(const QList<HistoryRecord> &records)
{
    QMutexLocker locker(&m_state->mutex);
    m_state->records = records;
}

void FakeHistoryStore::setAnswer(Answer answer)
{
    QMutexLocker locker(&m_state->mutex);
    m_state->answer = answer;
}

// The do/while checks the count at least once, even with a zero timeout, so a count of 0 or less
// returns true at once. QTest::qWait keeps the event loop running between checks.
bool FakeHistoryStore::waitForRequests(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    do {
        if (requests().size() >= count)
            return true;
        QTest::qWait(10);
    } while (timer.elapsed() < timeoutMs);
    return false;
}

int FakeHistoryStore::answerCount() const
{
    QMutexLocker locker(&m_state->mutex);
    return m_state->answers;
}

QByteArray FakeHistoryStore::answerFor(const QByteArray &request,
                                       const QList<HistoryRecord> &records, Answer answer)
{
    // An unparsable payload gives an empty object whose command is not GetHistory, so it is
    // ignored. A missing begin, end or max reads as 0.
    const QJsonObject object = QJsonDocument::fromJson(request).object();
    if (object.value(QStringLiteral("command")).toString() != QLatin1String("GetHistory"))
        return {};
    const QJsonObject params = object.value(QStringLiteral("params")).toObject();
    const QString type = params.value(QStringLiteral("type")).toString();
    const qint64 begin = qint64(params.value(QStringLiteral("begin")).toDouble());
    const qint64 end = qint64(params.value(QStringLiteral("end")).toDouble());
    const int max = params.value(QStringLiteral("max")).toInt();

    // The modes are checked only after the command test, so even the hostile answers go only to
    // GetHistory requests.
    if (answer == Answer::NotJson)
        return QByteArrayLiteral("history store: no such table");
    if (answer == Answer::NullData)
        return compact(answerObject(type, begin, end, QJsonValue::Null));
    // These modes ignore the stored records and report a summary whose begin and end are both the
    // asked begin.
    if (answer == Answer::EmptyEntries || answer == Answer::LongCells) {
        const HistoryRecord record = hostileRecord(type, begin, answer);
        return compact(answerObject(type, begin, begin, QJsonArray{record.record}));
    }

    // Both bounds are inclusive. stable_sort keeps records with equal timestamps in the order they
    // were stored.
    QList<HistoryRecord> chosen;
    for (const HistoryRecord &record : records)
        if (record.type == type && record.timestamp >= begin && record.timestamp <= end)
            chosen.append(record);
    std::stable_sort(
        chosen.begin(), chosen.end(),
        [](const HistoryRecord &a, const HistoryRecord &b) { return a.timestamp < b.timestamp; });
    // Keeps the oldest max records. For example, 5 matching records and max 3 leave the three
    // oldest; a negative max is clamped to 0. Oversized and PastThePage skip this cut.
    if (answer != Answer::Oversized && answer != Answer::PastThePage)
        chosen = chosen.mid(0, std::max(max, 0));

    // OtherType turns "data" into "alarm" and any other asked type, "alarm" included, into "data".
    const QString labelled =
        answer == Answer::OtherType
            ? (type == QLatin1String("data") ? QStringLiteral("alarm") : QStringLiteral("data"))
            : type;
    // A missing max leaves nothing here, so the reply is "data": null with the asked range.
    // Oversized carries on even when nothing matched.
    if (chosen.isEmpty() && answer != Answer::Oversized)
        return compact(answerObject(labelled, begin, end, QJsonValue::Null));

    QJsonArray data;
    for (const HistoryRecord &record : chosen)
        data.append(record.record);
    // Each copy counts its compact size plus one byte for the comma that separates it. For
    // example, a 299-byte record gives recordBytes 300, so 1024 copies are appended.
    if (answer == Answer::Oversized) {
        // The same records again and again, until the answer is past the bound.
        const HistoryRecord filler =
            chosen.isEmpty() ? dataRecord(begin, 1, 2, 3, 0.4, 5, 6, 7) : chosen.first();
        const int recordBytes = compact(filler.record).size() + 1;
        for (int size = 0; size < oversizedBytes; size += recordBytes)
            data.append(filler.record);
    }
    // The summary gives the times of the first and last records sent, not the asked range. It
    // falls back to begin and end only when no record was chosen.
    const qint64 first = chosen.isEmpty() ? begin : chosen.first().timestamp;
    const qint64 last = chosen.isEmpty() ? end : chosen.last().timestamp;
    return compact(answerObject(labelled, first, last, data));
}

// Nests one tower holding one gantry holding one hoist, with fixed horizontal 0.1 and vertical
// -0.2, plus one workcycle whose source is "tower.gantry.hoist".
HistoryRecord FakeHistoryStore::dataRecord(qint64 timestamp, double wind, double rotation,
                                           double travel, double momentratio, double height,
                                           double weight, double totalcount)
{
    const QJsonObject hoist{{QStringLiteral("height"), height}, {QStringLiteral("weight"), weight}};
    const QJsonObject gantry{{QStringLiteral("travel"), travel},
                             {QStringLiteral("momentratio"), momentratio},
                             {QStringLiteral("hoist"), QJsonArray{hoist}}};
    const QJsonObject tower{{QStringLiteral("rotation"), rotation},
                            {QStringLiteral("horizontal"), 0.1},
                            {QStringLiteral("vertical"), -0.2},
                            {QStringLiteral("gantry"), QJsonArray{gantry}}};
    const QJsonObject workcycle{{QStringLiteral("source"), QStringLiteral("tower.gantry.hoist")},
                                {QStringLiteral("totalcount"), totalcount}};
    const QJsonObject record{
        {QStringLiteral("timestamp"), double(timestamp)},
        {QStringLiteral("generic"), QJsonObject{{QStringLiteral("wind"), wind}}},
        {QStringLiteral("tower"), QJsonArray{tower}},
        {QStringLiteral("workcycle"), QJsonArray{workcycle}}};
    return {QStringLiteral("data"), timestamp, record};
}

HistoryRecord FakeHistoryStore::alarmRecord(qint64 timestamp, const QJsonArray &entries)
{
    const QJsonObject record{{QStringLiteral("timestamp"), double(timestamp)},
                             {QStringLiteral("alarm"), entries}};
    return {QStringLiteral("alarm"), timestamp, record};
}

// The data records come first, then the alarms. Order does not matter, because answerFor filters
// and sorts. Alarm i has i % 3 + 1 entries, so 0, 1, 2 and 3 give 1, 2, 3 and 1.
QList<HistoryRecord> FakeHistoryStore::sampleRecords(qint64 first, int dataCount, qint64 dataStep,
                                                     int alarmCount, qint64 alarmStep)
{
    QList<HistoryRecord> records;
    for (int i = 0; i < dataCount; ++i)
        records.append(
            dataRecord(first + i * dataStep, 3.26, 123.4, 25.5, 0.456, 30, 1.26, 100 + i));
    for (int i = 0; i < alarmCount; ++i) {
        QJsonArray entries;
        for (int entry = 0; entry <= i % 3; ++entry)
            entries.append(alarmEntry(QStringLiteral("front"), QStringLiteral("tower.gantry"),
                                      QStringLiteral("limiter"), 90, true));
        records.append(alarmRecord(first + i * alarmStep, entries));
    }
    return records;
}

QJsonObject FakeHistoryStore::alarmEntry(const QString &detail, const QString &source,
                                         const QString &kind, int level, bool triggered)
{
    return {{QStringLiteral("detail"), detail},
            {QStringLiteral("source"), source},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("level"), level},
            {QStringLiteral("triggered"), triggered}};
}

// For a type other than "alarm", EmptyEntries puts the empty objects into a "tower" array with
// "generic" null. LongCells there gives a data record whose record type is "data" whatever type
// was asked, although answerFor labels the reply with the asked type.
HistoryRecord FakeHistoryStore::hostileRecord(const QString &type, qint64 timestamp, Answer answer)
{
    const bool alarm = type == QLatin1String("alarm");
    if (answer == Answer::EmptyEntries) {
        QJsonArray entries;
        for (int i = 0; i < (alarm ? 60000 : 30000); ++i)
            entries.append(QJsonObject());
        if (alarm)
            return alarmRecord(timestamp, entries);
        return {type, timestamp,
                QJsonObject{{QStringLiteral("timestamp"), double(timestamp)},
                            {QStringLiteral("generic"), QJsonValue::Null},
                            {QStringLiteral("tower"), entries}}};
    }
    if (alarm) {
        const QString text(100000, QLatin1Char('x'));
        return alarmRecord(timestamp,
                           QJsonArray{alarmEntry(text, QStringLiteral("tower"), text, 90, true)});
    }
    return dataRecord(timestamp, 1e308, -1e308, 1e308, 1e306, -1e308, 1e308, 1e308);
}

} // namespace TestPeers
