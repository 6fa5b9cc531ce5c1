// What the repeated-key screening adds to reading a bus text: the screening alone, Qt's parse
// alone and both (what the programs do), for a live-data report and a vicinity report.
#include <jsontext.h>

#include <QFile>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

const QByteArray &text(int which)
{
    static const QByteArray texts[] = {fixture("craneview/local-data.json"),
                                       fixture("vicinity/vicinity_two_neighbours.json")};
    return texts[which];
}

void label(benchmark::State &state)
{
    state.SetLabel(state.range(0) == 0 ? "Local/Data" : "Vicinity");
    state.SetBytesProcessed(state.iterations() * text(int(state.range(0))).size());
}

void screenOnly(benchmark::State &state)
{
    const QByteArray &input = text(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonText::screen(input));
    label(state);
}
BENCHMARK(screenOnly)->Arg(0)->Arg(1);

void qtParseOnly(benchmark::State &state)
{
    const QByteArray &input = text(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(input));
    label(state);
}
BENCHMARK(qtParseOnly)->Arg(0)->Arg(1);

void screenThenQtParse(benchmark::State &state)
{
    const QByteArray &input = text(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonText::parse(input));
    label(state);
}
BENCHMARK(screenThenQtParse)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
