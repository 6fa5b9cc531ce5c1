// History queries from the bridge's entry point to its rows property, against the test's own
// broker and a fake history store: the request on the bus, the pages forward and back, and
// the answers the screen must not see.
#include "busobserver.h"
#include "fakehistorystore.h"
#include "logcapture.h"
#include "loopbackcameras.h"
#include "networkisolation.h"
#include "qmlapi.h"

#include <testmain.h>

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using TestPeers::FakeHistoryStore;

// Lets FakeHistoryStore::Answer serve as a QTest data column and as a QFETCH type in the
// data-driven tests below.
Q_DECLARE_METATYPE(FakeHistoryStore::Answer)

namespace {

// Millisecond time of the first sample record. The expected row texts carry it as their timestamp
// field, and every time in these tests is an offset from it.
constexpr qint64 firstRecord = 1765700000000;

// Reads the params object of a GetHistory request. A request without one gives an empty object,
// and the comparison that uses it then fails.
QJsonObject paramsOf(const QJsonObject &request)
{
    return request.value(QStringLiteral("params")).toObject();
}

// Builds the params a request is expected to carry, with begin and end given as JSON numbers
// (doubles).
QJsonObject params(const QString &type, qint64 begin, qint64 end, int max)
{
    return {{QStringLiteral("type"), type},
            {QStringLiteral("begin"), double(begin)},
            {QStringLiteral("end"), double(end)},
            {QStringLiteral("max"), max}};
}

// Screen command for a new query, with its fields joined by bars. The page size is always 25, and
// the 25-row pages asserted below depend on it.
QString query(const QString &type, qint64 begin, qint64 end)
{
    return QStringLiteral("%1|%2|%3|25").arg(type).arg(begin).arg(end);
}

} // namespace

// Drives QmlApi through its screen entry point against the fake store and the test broker. It
// checks both the requests seen on the bus and the rows the api emits.
class HistoryEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void queryGoesOutOnTheBusAsGetHistory();
    void dataPagesForwardAndBack();
    void alarmRecordsGiveOneRowPerEntry();
    void refusedAnswersNeverReachTheScreen_data();
    void refusedAnswersNeverReachTheScreen();
    void nullDataEmptiesThePage();
    void hostileAnswersStayWithinThePage_data();
    void hostileAnswersStayWithinThePage();

private:
    // Sends the command and waits for the rows it brings.
    QVector<QString> ask(const QString &cmd);

    TestSupport::BusObserver *observer = nullptr;
    FakeHistoryStore *store = nullptr;
    QmlApi *api = nullptr;
    // Every rows vector the api has emitted, in order. ask waits for this list to grow, and init
    // empties it.
    QList<QVector<QString>> shown;
};

void HistoryEndToEndTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    TestSupport::keepCamerasOnLoopback();

    store = new FakeHistoryStore;
    // The paging checks rely on what this set holds: 40 data records 1000 ms apart from
    // firstRecord, and alarm records 60000 ms apart with 1, 2, 3, 1 and 2 entries.
    store->setRecords(FakeHistoryStore::sampleRecords(firstRecord, 40, 1000, 5, 60000));
    QVERIFY(store->start());

    // Watches the history topics and Local/KOSA/Tx on port 1883.
    observer = new TestSupport::BusObserver(
        1883, {QStringLiteral("Local/History/#"), QStringLiteral("Local/KOSA/Tx")});
    api = new QmlApi;
    // Connected once for the whole case. Every emission is appended to shown, which is how ask and
    // the refusal tests see rows.
    connect(api, &QmlApi::dbRecvQueryDataToUIChanged, this,
            [this](const QVector<QString> &rows) { shown.append(rows); });
    // The tests start only after a message has been seen on Local/KOSA/Tx, waiting at most 10 s.
    QVERIFY(observer->waitForTopic(QStringLiteral("Local/KOSA/Tx"), 10000));
}

// Data-driven tests change the store's answer. So each test starts from plain records, with no
// recorded requests and no rows seen.
void HistoryEndToEndTest::init()
{
    store->setAnswer(FakeHistoryStore::Answer::Records);
    store->clearRequests();
    shown.clear();
}

void HistoryEndToEndTest::cleanupTestCase()
{
    delete api;
    delete observer;
    delete store;
}

QVector<QString> HistoryEndToEndTest::ask(const QString &cmd)
{
    // Counts the rows seen before sending, so only an emission after this command ends the wait.
    const int before = shown.size();
    api->uiQueryCmd(cmd);
    if (!QTest::qWaitFor([&] { return shown.size() > before; }, 10000)) {
        qWarning() << "no rows came for" << cmd;
        return {QStringLiteral("<none>")};
    }
    return shown.last();
}

void HistoryEndToEndTest::queryGoesOutOnTheBusAsGetHistory()
{
    // Drops earlier traffic so that first() below is this query's request.
    observer->clear();
    ask(query(QStringLiteral("data"), firstRecord, firstRecord + 1000));
    QVERIFY(observer->waitForTopic(QStringLiteral("Local/History/Rx")));
    const TestSupport::ObservedMessage request =
        observer->messagesOn(QStringLiteral("Local/History/Rx")).first();
    // The request goes out at QoS 1 and is not retained.
    QCOMPARE(request.qos, 1);
    QCOMPARE(request.retained, false);
    const QJsonObject object = QJsonDocument::fromJson(request.payload).object();
    QCOMPARE(object.value(QStringLiteral("command")).toString(), QStringLiteral("GetHistory"));
    QCOMPARE(object.value(QStringLiteral("version")).toString(), QStringLiteral("0.1.0"));
    QCOMPARE(paramsOf(object), params(QStringLiteral("data"), firstRecord, firstRecord + 1000, 25));
}

void HistoryEndToEndTest::dataPagesForwardAndBack()
{
    // The range covers all 40 records, which is more than one 25-row page.
    const qint64 end = firstRecord + 60000;
    QVector<QString> rows = ask(query(QStringLiteral("data"), firstRecord, end));
    QCOMPARE(rows.size(), 25);
    QCOMPARE(rows.first(), QStringLiteral("timestamp:%1|wind:3.3|rotation:123|horizontal:0.1|"
                                          "vertical:-0.2|travel:25.50|momentratio:45.6|"
                                          "height:30.00|weight:1.3|totalcount:100")
                               .arg(firstRecord));
    // The 25th record, 24 steps of 1000 ms after the first.
    QVERIFY(rows.last().startsWith(QStringLiteral("timestamp:%1|").arg(firstRecord + 24000)));

    rows = ask(QStringLiteral("next"));
    // The remaining 15 of the 40 records.
    QCOMPARE(rows.size(), 15);
    // next asks from 1 ms after the last record shown (+24000 + 1) and keeps the query's end.
    QCOMPARE(paramsOf(store->requests().last()),
             params(QStringLiteral("data"), firstRecord + 24001, end, 25));
    QVERIFY(rows.first().startsWith(QStringLiteral("timestamp:%1|").arg(firstRecord + 25000)));

    // Past the last record: the store has nothing, and a further "next" asks for nothing.
    rows = ask(QStringLiteral("next"));
    QCOMPARE(rows, QVector<QString>());
    // +39000 was the last record shown, so the request begins at +39001.
    QCOMPARE(paramsOf(store->requests().last()),
             params(QStringLiteral("data"), firstRecord + 39001, end, 25));
    // Counts the requests the api publishes from here on.
    QSignalSpy published(api, &QmlApi::mqttCalibraionSignal);
    api->uiQueryCmd(QStringLiteral("next"));
    QCOMPARE(published.count(), 0);

    rows = ask(QStringLiteral("previous"));
    QCOMPARE(rows.size(), 15);
    // previous asks from +25000, where the second page's records begin, not from +24001, where
    // that page was requested.
    QCOMPARE(paramsOf(store->requests().last()),
             params(QStringLiteral("data"), firstRecord + 25000, end, 25));
    rows = ask(QStringLiteral("previous"));
    QCOMPARE(rows.size(), 25);
    // Back to the query's own begin.
    QCOMPARE(paramsOf(store->requests().last()),
             params(QStringLiteral("data"), firstRecord, end, 25));
    api->uiQueryCmd(QStringLiteral("previous"));
    // Only the two previous commands above were published. A third previous, with no page left
    // before it, sends nothing.
    QCOMPARE(published.count(), 2);
}

void HistoryEndToEndTest::alarmRecordsGiveOneRowPerEntry()
{
    // An hour covers all five alarm records, which are 60000 ms apart.
    const QVector<QString> rows =
        ask(query(QStringLiteral("alarm"), firstRecord, firstRecord + 3600000));
    // Records of 1, 2, 3, 1 and 2 entries.
    QCOMPARE(rows.size(), 9);
    const QString row = QStringLiteral("timestamp:%1|detail:向外|source:变幅|kind:限制器告警|"
                                       "level:停止操作|triggered:触发");
    QCOMPARE(rows.at(0), row.arg(firstRecord));
    // Entries of one record share its timestamp, so rows 1 and 2 are the two entries of the second
    // record.
    QCOMPARE(rows.at(1), row.arg(firstRecord + 60000));
    QCOMPARE(rows.at(2), row.arg(firstRecord + 60000));
    QCOMPARE(rows.at(3), row.arg(firstRecord + 120000));
}

void HistoryEndToEndTest::refusedAnswersNeverReachTheScreen_data()
{
    QTest::addColumn<FakeHistoryStore::Answer>("answer");
    QTest::newRow("the other type") << FakeHistoryStore::Answer::OtherType;
    QTest::newRow("not JSON") << FakeHistoryStore::Answer::NotJson;
    QTest::newRow("above 256 KiB") << FakeHistoryStore::Answer::Oversized;
}

void HistoryEndToEndTest::refusedAnswersNeverReachTheScreen()
{
    QFETCH(FakeHistoryStore::Answer, answer);
    store->setAnswer(answer);
    api->uiQueryCmd(query(QStringLiteral("data"), firstRecord, firstRecord + 2000));
    // Waits until the store has taken the first request, so the bad answer is already on its way
    // before the good query goes out.
    QTRY_COMPARE_WITH_TIMEOUT(store->requests().size(), 1, 10000);

    // The store's answers keep their order on the bus: the good one comes after the bad one.
    store->setAnswer(FakeHistoryStore::Answer::Records);
    const QVector<QString> rows =
        ask(query(QStringLiteral("data"), firstRecord, firstRecord + 2000));
    // The range firstRecord to +2000, inclusive, holds three records.
    QCOMPARE(rows.size(), 3);
    // Only one emission arrived in this test, so the refused answer gave none.
    QCOMPARE(shown.size(), 1);
}

void HistoryEndToEndTest::nullDataEmptiesThePage()
{
    store->setAnswer(FakeHistoryStore::Answer::NullData);
    // A null data answer still emits, but with no rows.
    QCOMPARE(ask(query(QStringLiteral("data"), firstRecord, firstRecord + 2000)),
             QVector<QString>());
    QSignalSpy published(api, &QmlApi::mqttCalibraionSignal);
    // After that answer, next has no page to step from and publishes nothing.
    api->uiQueryCmd(QStringLiteral("next"));
    QCOMPARE(published.count(), 0);
}

// Answers under the size bound that would still make a great many rows, or huge ones.
void HistoryEndToEndTest::hostileAnswersStayWithinThePage_data()
{
    QTest::addColumn<FakeHistoryStore::Answer>("answer");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("longestRow");

    // Rows are held to the 25-row page, each within 200 characters.
    QTest::newRow("data past the page")
        << FakeHistoryStore::Answer::PastThePage << "data" << 25 << 200;
    QTest::newRow("60,000 empty alarm entries")
        << FakeHistoryStore::Answer::EmptyEntries << "alarm" << 25 << 200;
    // A single row of at most 64 tower entries, bounded here by 50 characters each.
    QTest::newRow("30,000 tower entries")
        << FakeHistoryStore::Answer::EmptyEntries << "data" << 1 << 64 * 50;
    // Alarm cells are cut to 64 characters, which keeps the row within 300.
    QTest::newRow("alarm texts of 100,000 characters")
        << FakeHistoryStore::Answer::LongCells << "alarm" << 1 << 300;
    QTest::newRow("numbers of 1e308") << FakeHistoryStore::Answer::LongCells << "data" << 1 << 200;
}

void HistoryEndToEndTest::hostileAnswersStayWithinThePage()
{
    QFETCH(FakeHistoryStore::Answer, answer);
    QFETCH(QString, type);
    QFETCH(int, rows);
    QFETCH(int, longestRow);

    store->setAnswer(answer);
    // Captures log lines from here on, so only this query's lines are counted.
    LogCapture log;
    const QVector<QString> shownRows = ask(query(type, firstRecord, firstRecord + 3600000));
    QCOMPARE(shownRows.size(), rows);
    for (const QString &row : shownRows)
        QVERIFY2(row.size() <= longestRow, qPrintable(QString::number(row.size())));
    // One line for the answer, by its counts: no row reaches the log.
    QCOMPARE(LogCapture::countContaining(QStringLiteral("current query data:")), 1);
    QCOMPARE(LogCapture::countContaining(QStringLiteral("timestamp:")), 0);
}

CRANE_TEST_MAIN(HistoryEndToEndTest)
#include "tst_historyendtoend.moc"
