// End-to-end latency of the live display: from publishing "Local/Data" to the bridge's
// towerDataChanged on the GUI thread (through the bus thread, the decoder's thread and the
// rated-load slot), at 10 Hz and at rising rates until the bridge no longer keeps up; beside
// it, the bare broker round trip of a plain client measured in the same run.
//
// Needs a broker on 127.0.0.1:1883; run it inside the test launcher for a private one:
//   tests/support/isolated-test build/bench/craneview-core/bench_craneview_latency
#include "qmlapi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <mqtt/async_client.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr qint64 notArrived = -1;
const std::string brokerUri = "tcp://127.0.0.1:1883";

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

struct Figures
{
    int sent = 0;
    int arrived = 0;
    double p50Ms = 0;
    double p99Ms = 0;
};

Figures figures(const std::vector<qint64> &sent, const std::vector<qint64> &arrived)
{
    Figures result;
    result.sent = int(sent.size());
    std::vector<double> latencies;
    for (size_t i = 0; i < sent.size(); ++i) {
        if (arrived[i] != notArrived && sent[i] != notArrived)
            latencies.push_back(double(arrived[i] - sent[i]) / 1e6);
    }
    result.arrived = int(latencies.size());
    if (latencies.empty())
        return result;
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) { return latencies[size_t(q * double(latencies.size() - 1))]; };
    result.p50Ms = at(0.50);
    result.p99Ms = at(0.99);
    return result;
}

// Spins the event loop while `sendOne(i)` is called `count` times at `rate` per second, then
// until everything arrived or the drain time is over.
void paced(int count, double rate, const std::function<void(int)> &sendOne,
           const std::function<bool()> &allArrived)
{
    QElapsedTimer clock;
    clock.start();
    int next = 0;
    while (next < count) {
        const int due = std::min(count, int(double(clock.nsecsElapsed()) * rate / 1e9) + 1);
        for (; next < due; ++next)
            sendOne(next);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QElapsedTimer drain;
    drain.start();
    while (!allArrived() && drain.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class Echo : public mqtt::callback
{
public:
    std::vector<qint64> arrived;
    std::atomic<int> count{0};
    void message_arrived(mqtt::const_message_ptr message) override
    {
        const qint64 now = nowNs();
        const int index = std::stoi(message->to_string());
        if (index >= 0 && size_t(index) < arrived.size()) {
            arrived[size_t(index)] = now;
            ++count;
        }
    }
};

mqtt::connect_options publisherOptions()
{
    // A window wide enough for the highest rates; a full window counts as a lost sample.
    return mqtt::connect_options_builder().clean_session().max_inflight(4096).finalize();
}

// Publishes one sample; false when the client refused it.
bool publish(mqtt::async_client &client, const std::string &topic, const std::string &payload)
{
    try {
        client.publish(topic, payload.data(), payload.size(), 1, false);
        return true;
    } catch (const mqtt::exception &) {
        return false;
    }
}

// A plain subscriber and a plain publisher, as the bridge and the acquisition service are.
Figures brokerRoundTrip(int count, double rate)
{
    Echo echo;
    echo.arrived.assign(size_t(count), notArrived);
    std::vector<qint64> sent(size_t(count), notArrived);
    mqtt::async_client subscriber(brokerUri, "bench-roundtrip-subscriber");
    subscriber.set_callback(echo);
    subscriber.connect(mqtt::connect_options_builder().clean_session().finalize())->wait();
    subscriber.subscribe("bench/echo", 1)->wait();
    mqtt::async_client publisher(brokerUri, "bench-roundtrip-publisher");
    publisher.connect(publisherOptions())->wait();
    paced(
        count, rate,
        [&](int i) {
            const qint64 now = nowNs();
            if (publish(publisher, "bench/echo", std::to_string(i)))
                sent[size_t(i)] = now;
        },
        [&] { return echo.count.load() >= count; });
    publisher.disconnect()->wait();
    subscriber.disconnect()->wait();
    Figures result = figures(sent, echo.arrived);
    result.sent = count;
    return result;
}

class BridgeRun
{
public:
    explicit BridgeRun(QmlApi *api)
        : api(api)
    {
        QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/craneview/local-data.json"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing fixture local-data.json");
        message = QJsonDocument::fromJson(file.readAll()).object();
        QObject::connect(api, &QmlApi::towerDataChanged, &context,
                         [this](const QVector<QString> &currentData) {
                             const qint64 now = nowNs();
                             // Screen index 13 is the slewing raw value, which carries the
                             // sample number.
                             const int index = int(currentData.value(13).toDouble());
                             if (index >= 0 && size_t(index) < arrived.size() &&
                                 arrived[size_t(index)] == notArrived) {
                                 arrived[size_t(index)] = now;
                                 ++received;
                             }
                         });
        publisher.connect(publisherOptions())->wait();
    }
    ~BridgeRun() { publisher.disconnect()->wait(); }

    Figures run(int count, double rate)
    {
        sent.assign(size_t(count), notArrived);
        arrived.assign(size_t(count), notArrived);
        received = 0;
        paced(
            count, rate,
            [&](int i) {
                QJsonObject sample = message;
                sample.insert(QStringLiteral("timestamp"), double(++timestamp));
                QJsonArray towers = sample.value(QStringLiteral("tower")).toArray();
                QJsonObject tower = towers.at(0).toObject();
                tower.insert(QStringLiteral("rotation@encoder"), i);
                towers.replace(0, tower);
                sample.insert(QStringLiteral("tower"), towers);
                const QByteArray payload = QJsonDocument(sample).toJson(QJsonDocument::Compact);
                const qint64 now = nowNs();
                if (publish(publisher, "Local/Data", payload.toStdString()))
                    sent[size_t(i)] = now;
            },
            [&] { return received >= count; });
        Figures result = figures(sent, arrived);
        result.sent = count;
        return result;
    }

private:
    QmlApi *api;
    QObject context;
    QJsonObject message;
    mqtt::async_client publisher{brokerUri, "bench-acquisition"};
    std::vector<qint64> sent;
    std::vector<qint64> arrived;
    int received = 0;
    qint64 timestamp = 1765700000000;
};

void print(const char *what, double rate, const Figures &f)
{
    std::printf("%-28s %7.0f Hz  %5d/%-5d  p50 %8.3f ms  p99 %8.3f ms\n", what, rate, f.arrived,
                f.sent, f.p50Ms, f.p99Ms);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    qputenv("CRANE_VOICE_DIR", QByteArray("/nonexistent/"));
    QmlApi api;
    // Give the bridge time to connect and subscribe.
    QElapsedTimer start;
    start.start();
    while (start.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    BridgeRun bridge(&api);
    std::printf("what                            rate   arrived       latency\n");
    const Figures roundTrip10 = brokerRoundTrip(100, 10);
    print("broker round trip", 10, roundTrip10);
    print("Local/Data -> towerData", 10, bridge.run(100, 10));

    double highestKept = 10;
    for (double rate : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0}) {
        const int count = int(std::min(2000.0, rate * 2));
        print("broker round trip", rate, brokerRoundTrip(count, rate));
        const Figures f = bridge.run(count, rate);
        print("Local/Data -> towerData", rate, f);
        // Keeping up: every sample shown, and no queue building up behind the display.
        if (f.arrived < f.sent || f.p99Ms > 100.0)
            break;
        highestKept = rate;
    }
    std::printf("highest rate kept up with: %.0f Hz\n", highestKept);
    return 0;
}
