// Decoder throughput: one "Local/Data" text to the nineteen slot texts.
#include "myjson.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

QString fixtureWithTimestamp(qint64 timestamp)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/craneview/local-data.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture local-data.json");
    QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    object.insert(QStringLiteral("timestamp"), double(timestamp));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A ring of messages one second apart. Going round the ring sets the clock back by more than
// ten seconds, which the decoder takes as a publisher restart, so every message is decoded.
const QVector<QString> &messages()
{
    static const QVector<QString> ring = [] {
        QVector<QString> texts;
        for (int i = 0; i < 256; ++i)
            texts.append(fixtureWithTimestamp(1765700000000 + qint64(i) * 1000));
        return texts;
    }();
    return ring;
}

void decodeLiveData(benchmark::State &state)
{
    Myjson decoder;
    qint64 produced = 0;
    QObject::connect(&decoder, &Myjson::currentDataSignal,
                     [&produced](const QVector<QString> &texts) { produced += texts.size(); });
    const QVector<QString> &ring = messages();
    int next = 0;
    for (auto _ : state) {
        decoder.myStringToJson(ring.at(next));
        next = (next + 1) % ring.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["texts"] = double(produced);
    if (produced != state.iterations() * Myjson::slotCount)
        state.SkipWithError("a message was not decoded");
}
BENCHMARK(decodeLiveData);

void slotTextsOnly(benchmark::State &state)
{
    TowerData data;
    data.rotation = 123.4;
    data.towerGantry.travel = 15;
    for (auto _ : state)
        benchmark::DoNotOptimize(LiveData::slotTexts(data));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(slotTextsOnly);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
