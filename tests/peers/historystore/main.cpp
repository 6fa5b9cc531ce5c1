// The fake history store as a program of its own, to try the history page by hand beside
// scripts/run: answers on the local bus (127.0.0.1:1883) from a table of made-up records of
// the last three hours until it is stopped. With --hostile past-the-page, empty-entries or
// long-cells it gives that hostile answer to every request instead.
#include "fakehistorystore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMap>
#include <QTextStream>

#include <cmath>

using TestPeers::FakeHistoryStore;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The table covers the 180 minutes before start-up, with one data record per minute.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 start = now - 3 * 3600 * 1000;
    const QStringList details{QStringLiteral("front"), QStringLiteral("highdecr"),
                              QStringLiteral("momentratio90"), QStringLiteral("wind")};
    const QStringList sources{QStringLiteral("tower.gantry"), QStringLiteral("tower.gantry.hoist"),
                              QStringLiteral("tower"), QStringLiteral("generic")};

    QList<TestPeers::HistoryRecord> records;
    // With phase = minute / 10 the sine-based values swing slowly. Rotation steps 7.3 degrees a
    // minute, wrapped into 0 to 360. totalcount rises by one every three minutes through integer
    // division.
    for (int minute = 0; minute < 180; ++minute) {
        const double phase = minute / 10.0;
        records.append(FakeHistoryStore::dataRecord(
            start + qint64(minute) * 60000, 3 + std::sin(phase), std::fmod(minute * 7.3, 360.0),
            20 + 10 * std::sin(phase / 2), 0.4 + 0.3 * std::sin(phase), 30 + 5 * std::cos(phase),
            1.5 + std::sin(phase), 100 + minute / 3));
    }
    // There are 18 alarm records, 600000 ms (ten minutes) apart, spread over the three hours. Step
    // % 3 gives them one to three entries. Details, sources and levels cycle through their lists
    // by (step + i), the first entry's kind is "limiter" and the rest "threshold", and triggered
    // alternates.
    for (int step = 0; step < 18; ++step) {
        QJsonArray entries;
        for (int i = 0; i <= step % 3; ++i)
            entries.append(FakeHistoryStore::alarmEntry(
                details.at((step + i) % details.size()), sources.at((step + i) % sources.size()),
                i == 0 ? QStringLiteral("limiter") : QStringLiteral("threshold"),
                QList<int>{90, 60, 30, 15}.at((step + i) % 4), (step + i) % 2 == 0));
        records.append(FakeHistoryStore::alarmRecord(start + qint64(step) * 600000, entries));
    }

    FakeHistoryStore store;
    store.setRecords(records);
    const QStringList arguments = app.arguments();
    const int hostile = arguments.indexOf(QStringLiteral("--hostile"));
    if (hostile >= 0) {
        const QMap<QString, FakeHistoryStore::Answer> answers{
            {QStringLiteral("past-the-page"), FakeHistoryStore::Answer::PastThePage},
            {QStringLiteral("empty-entries"), FakeHistoryStore::Answer::EmptyEntries},
            {QStringLiteral("long-cells"), FakeHistoryStore::Answer::LongCells}};
        // value() gives an empty string when nothing follows --hostile, so a bare or unknown name
        // ends the program with exit code 2.
        const QString name = arguments.value(hostile + 1);
        if (!answers.contains(name)) {
            QTextStream(stderr) << "fake history store: --hostile past-the-page|empty-entries|"
                                   "long-cells\n";
            return 2;
        }
        store.setAnswer(answers.value(name));
    }
    // Exit code 1 tells a missing broker apart from a bad argument.
    if (!store.start()) {
        QTextStream(stderr) << "fake history store: no broker on 127.0.0.1:1883\n";
        return 1;
    }
    QTextStream(stdout) << "fake history store: " << records.size()
                        << " records of the last three hours\n";
    return app.exec();
}
