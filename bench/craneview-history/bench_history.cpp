// History decoder figures: decode time (p50, max), rows and longest row of a 25-record data
// page, a 25-record alarm page, an answer at the 256 KiB bound and hostile answers under it
// (one alarm record of 60,000 empty entries, one data record of 30,000 tower entries, texts of
// 100,000 characters); then the longest stall of the GUI event loop while the bridge takes
// such answers (decoder, log line, rows property).
#include "fakehistorystore.h"
#include "history/querytower.h"
#include "qmlapi.h"
#include "towerlog.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using TestPeers::FakeHistoryStore;
using TestPeers::HistoryRecord;

namespace {

constexpr qint64 firstRecord = 1765700000000;

QByteArray request(const QString &type, int max)
{
    const QJsonObject params{{QStringLiteral("type"), type},
                             {QStringLiteral("begin"), 0.0},
                             {QStringLiteral("end"), 1e15},
                             {QStringLiteral("max"), max}};
    return QJsonDocument(QJsonObject{{QStringLiteral("command"), QStringLiteral("GetHistory")},
                                     {QStringLiteral("params"), params}})
        .toJson(QJsonDocument::Compact);
}

QList<HistoryRecord> dataRecords(int count)
{
    QList<HistoryRecord> records;
    for (int i = 0; i < count; ++i)
        records.append(FakeHistoryStore::dataRecord(firstRecord + i * 1000, 3.26 + i % 7, 123.4 + i,
                                                    25.5, 0.456, 30, 1.26, 100 + i));
    return records;
}

QList<HistoryRecord> alarmRecords(int count)
{
    QList<HistoryRecord> records;
    for (int i = 0; i < count; ++i) {
        QJsonArray entries;
        for (int entry = 0; entry <= i % 3; ++entry)
            entries.append(FakeHistoryStore::alarmEntry(
                QStringLiteral("frontdecr_soft"), QStringLiteral("tower.gantry"),
                QStringLiteral("limiter"), 30 + 20 * entry, entry % 2 == 0));
        records.append(FakeHistoryStore::alarmRecord(firstRecord + i * 1000, entries));
    }
    return records;
}

QString answer(const QString &type, const QList<HistoryRecord> &records)
{
    return QString::fromUtf8(FakeHistoryStore::answerFor(request(type, records.size()), records,
                                                         FakeHistoryStore::Answer::Records));
}

// The largest data answer that the decoder still takes.
QString answerAtTheBound(int *recordCount)
{
    int count = 900;
    QString text = answer(QStringLiteral("data"), dataRecords(count));
    while (true) {
        const QString larger = answer(QStringLiteral("data"), dataRecords(count + 1));
        if (larger.toUtf8().size() > QueryTower::maximumAnswerBytes)
            break;
        text = larger;
        ++count;
    }
    *recordCount = count;
    return text;
}

struct Figures
{
    double p50Ms = 0;
    double maxMs = 0;
    int rows = 0;
    int longestRow = 0;
};

// A hostile answer of the fake store for a page of 25.
QString hostileAnswer(const QString &type, FakeHistoryStore::Answer kind)
{
    return QString::fromUtf8(FakeHistoryStore::answerFor(request(type, 25), {}, kind));
}

Figures decodeTimes(const QString &type, const QString &text, int iterations)
{
    QueryTower decoder;
    decoder.recvUIQueryCommand(type + QStringLiteral("|0|1|25"));
    std::vector<qint64> times;
    Figures figures;
    for (int i = 0; i < iterations; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QVector<QString> rows = decoder.queryCurrentData(text);
        times.push_back(timer.nsecsElapsed());
        figures.rows = rows.size();
        for (const QString &row : rows)
            figures.longestRow = std::max(figures.longestRow, int(row.size()));
    }
    std::sort(times.begin(), times.end());
    figures.p50Ms = times[times.size() / 2] / 1e6;
    figures.maxMs = times.back() / 1e6;
    return figures;
}

// Ticks every millisecond on the GUI thread while the bridge takes an answer at the bound ten
// times a second; the longest gap between ticks is the stall an operator would feel.
Figures eventLoopStall(const QString &type, const QString &text, int seconds)
{
    // The decoder logs one line an answer, as on the board; its log lines go to a file here.
    fflush(stdout);
    const int console = dup(STDOUT_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    dup2(sink, STDOUT_FILENO);
    qInstallMessageHandler(customMessageHandler);

    Figures figures;
    {
        QmlApi api;
        api.uiQueryCmd(type + QStringLiteral("|0|1|25"));
        QueryAPI *decoder = api.historyDecoder();
        QObject::connect(&api, &QmlApi::dbRecvQueryDataToUIChanged,
                         [&figures](const QVector<QString> &rows) { figures.rows = rows.size(); });

        std::vector<qint64> gaps;
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            gaps.push_back(now - last);
            last = now;
        });
        QTimer feed;
        QObject::connect(&feed, &QTimer::timeout, [&] { decoder->recvQueryDBData(text); });
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        tick.start(1);
        feed.start(100);
        last = clock.nsecsElapsed();
        loop.exec();
        std::sort(gaps.begin(), gaps.end());
        figures.p50Ms = gaps.empty() ? 0 : gaps[gaps.size() / 2] / 1e6;
        figures.maxMs = gaps.empty() ? 0 : gaps.back() / 1e6;
    }

    qInstallMessageHandler(nullptr);
    fflush(stdout);
    dup2(console, STDOUT_FILENO);
    close(console);
    close(sink);
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);
    // The pager's request lines and the decoder's lines for the hostile answers would bury
    // the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("craneview.history=false"));

    const QString dataPage = answer(QStringLiteral("data"), dataRecords(25));
    const QString alarmPage = answer(QStringLiteral("alarm"), alarmRecords(25));
    int boundRecords = 0;
    const QString bound = answerAtTheBound(&boundRecords);
    const QString emptyAlarms =
        hostileAnswer(QStringLiteral("alarm"), FakeHistoryStore::Answer::EmptyEntries);
    const QString emptyTowers =
        hostileAnswer(QStringLiteral("data"), FakeHistoryStore::Answer::EmptyEntries);
    const QString longTexts =
        hostileAnswer(QStringLiteral("alarm"), FakeHistoryStore::Answer::LongCells);

    struct Case
    {
        const char *name;
        QString type;
        const QString &text;
        int iterations;
    };
    const Case cases[] = {
        {"25-record data page", QStringLiteral("data"), dataPage, 2000},
        {"25-record alarm page", QStringLiteral("alarm"), alarmPage, 2000},
        {"data answer at the 256 KiB bound", QStringLiteral("data"), bound, 100},
        {"alarm record, 60,000 empty entries", QStringLiteral("alarm"), emptyAlarms, 100},
        {"data record, 30,000 tower entries", QStringLiteral("data"), emptyTowers, 100},
        {"alarm texts of 100,000 characters", QStringLiteral("alarm"), longTexts, 100},
    };
    std::printf("%-40s %10s %10s %8s %9s %9s\n", "history answer decode (page of 25)", "p50 ms",
                "max ms", "rows", "longest", "bytes");
    for (const Case &item : cases) {
        const Figures figures = decodeTimes(item.type, item.text, item.iterations);
        std::printf("%-40s %10.3f %10.3f %8d %9d %9d\n", item.name, figures.p50Ms, figures.maxMs,
                    figures.rows, figures.longestRow, int(item.text.toUtf8().size()));
    }
    std::printf("(the answer at the bound holds %d records)\n", boundRecords);

    std::printf("GUI event loop, 1 ms tick, bridge taking an answer every 100 ms for 5 s:\n");
    for (const Case &item : {cases[2], cases[3]}) {
        const Figures stall = eventLoopStall(item.type, item.text, 5);
        std::printf("  %-36s tick gap p50 %.3f ms, longest %.3f ms (rows delivered: %d)\n",
                    item.name, stall.p50Ms, stall.maxMs, stall.rows);
    }
    return 0;
}
