#pragma once

#include <fakepeer.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace TestPeers {

// One stored record: its "history" type ("data" or "alarm"), its time and its JSON.
struct HistoryRecord
{
    QString type;
    qint64 timestamp = 0;
    QJsonObject record;
};

// Fake of the history store outside the system: answers each "GetHistory" request on
// "Local/History/Rx" on "Local/History/Result" with the records of the asked type whose time
// lies between begin and end (both included), oldest first, at most max of them. No record
// gives "data": null. It can also answer wrongly on purpose.
class FakeHistoryStore : public TestSupport::FakePeer
{
public:
    enum class Answer {
        Records,   // as above
        NullData,  // "data": null whatever is stored
        OtherType, // the records, but labelled with the other type
        NotJson,   // a text that is no JSON
        Oversized, // a well-formed answer of the asked type above 256 KiB
        // Hostile answers under 256 KiB:
        PastThePage,  // every record in the range, whatever the page size asked for
        EmptyEntries, // one record of 60,000 empty alarm entries, or of 30,000 tower entries
        LongCells,    // one record whose texts run to 100,000 characters, numbers to 1e308
    };

    // Connects and subscribes as it is made.
    explicit FakeHistoryStore(quint16 port = 1883);

    // False when the broker did not acknowledge the subscription in time.
    bool start();

    void setRecords(const QList<HistoryRecord> &records);
    void setAnswer(Answer answer);

    // Every request received, parsed (an unparsable one as an empty object).
    QList<QJsonObject> requests() const { return commands(); }
    void clearRequests() { clear(); }
    // Spins the Qt event loop until `count` requests have come or the time runs out.
    bool waitForRequests(int count, int timeoutMs = 10000) const;
    // Answers published so far.
    int answerCount() const;

    // The answer to one request payload; empty for a request the store does not take.
    static QByteArray answerFor(const QByteArray &request, const QList<HistoryRecord> &records,
                                Answer answer);

    // Records shaped like the live data and the alarm reports.
    static HistoryRecord dataRecord(qint64 timestamp, double wind, double rotation, double travel,
                                    double momentratio, double height, double weight,
                                    double totalcount);
    static HistoryRecord alarmRecord(qint64 timestamp, const QJsonArray &entries);
    // `dataCount` data records `dataStep` ms apart from `first` (wind 3.26, rotation 123.4,
    // travel 25.5, moment ratio 0.456, height 30, weight 1.26, work cycles from 100 up), and
    // `alarmCount` alarm records `alarmStep` ms apart with one, two or three entries in turn
    // (detail "front", source "tower.gantry", kind "limiter", level 90, triggered).
    static QList<HistoryRecord> sampleRecords(qint64 first, int dataCount, qint64 dataStep,
                                              int alarmCount, qint64 alarmStep);
    static QJsonObject alarmEntry(const QString &detail, const QString &source, const QString &kind,
                                  int level, bool triggered);
    // The one record of the EmptyEntries and LongCells answers.
    static HistoryRecord hostileRecord(const QString &type, qint64 timestamp, Answer answer);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace TestPeers
