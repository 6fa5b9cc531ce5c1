// Round-trip latency and throughput of our QMQTT::Client against a bare Paho C client and,
// for reference, mosquitto_pub/mosquitto_sub, through the same broker in one run.
// Run inside the test namespace:  tests/support/isolated-test build/bench/qmqtt/bench_qmqtt
#include <qmqtt.h>

#include <MQTTAsync.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// Number of sequential round trips sampled for the p50 and p99 latencies.
constexpr int roundTrips = 2000;
// Messages sent back to back for throughput; also used as the QMQTT offline buffer limit and as
// the mosquitto_sub message count.
constexpr int burst = 20000;

// Latencies in milliseconds, throughput in messages per second.
struct Figures
{
    double p50 = 0;
    double p99 = 0;
    double perSecond = 0;
};

// Takes the vector by value and sorts the copy. The index is fraction * size, clamped to the last
// element: 2000 samples give index 1000 for 0.5 and 1980 for 0.99.
double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

Figures measureQmqtt()
{
    QMQTT::Client client(QHostAddress::LocalHost, 1883);
    client.setClientId(QStringLiteral("bench-qmqtt"));
    client.setOfflineBufferLimit(burst); // the burst is queued faster than it can leave
    // One event loop serves the setup wait, each round trip and the burst; the connected handlers
    // quit it.
    QEventLoop loop;
    // The loop ends on the subscription acknowledgement, so measuring starts only once the echo
    // topic is subscribed.
    QObject::connect(&client, &QMQTT::Client::connected, &loop,
                     [&] { client.subscribe(QStringLiteral("bench/qmqtt"), 1); });
    QObject::connect(&client, &QMQTT::Client::subscribed, &loop, &QEventLoop::quit);
    client.connectToHost();
    loop.exec();

    std::vector<double> samples;
    int received = 0;
    QElapsedTimer clock;
    // Each receipt ends the current exec, so a sample spans one publish to its own echo.
    QObject::connect(&client, &QMQTT::Client::received, &loop, [&](const QMQTT::Message &) {
        ++received;
        loop.quit();
    });
    for (int i = 0; i < roundTrips; ++i) {
        clock.start();
        // Published on the subscribed topic, so the broker sends it back to this client.
        client.publish(QMQTT::Message(1, QStringLiteral("bench/qmqtt"), "x", 1));
        loop.exec();
        samples.push_back(double(clock.nsecsElapsed()) / 1e6);
    }

    received = 0;
    // Removes the per-message handler, so only the new one, which quits at the burst's last
    // message, ends the loop.
    QObject::disconnect(&client, &QMQTT::Client::received, nullptr, nullptr);
    QObject::connect(&client, &QMQTT::Client::received, &loop, [&](const QMQTT::Message &) {
        if (++received == burst)
            loop.quit();
    });
    // The clock covers issuing all the publishes and receiving all the echoes.
    clock.start();
    for (int i = 0; i < burst; ++i)
        client.publish(QMQTT::Message(1, QStringLiteral("bench/qmqtt"), "x", 1));
    loop.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    client.disconnectFromHost();
    return {percentile(samples, 0.5), percentile(samples, 0.99), burst / seconds};
}

// The bare Paho C asynchronous client, waiting on a condition variable.
struct Bare
{
    // The mutex guards received and ready, and changed is notified on each change of either.
    MQTTAsync client = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    int received = 0;
    bool ready = false;

    // Called by Paho on its own thread. It frees the message and topic as Paho requires, then
    // counts under the lock; returning 1 tells Paho the message was handled.
    static int arrived(void *context, char *topic, int, MQTTAsync_message *message)
    {
        auto *self = static_cast<Bare *>(context);
        MQTTAsync_freeMessage(&message);
        MQTTAsync_free(topic);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->received;
        self->changed.notify_all();
        return 1;
    }
    // Sets ready, which releases the wait in measureBare.
    static void subscribed(void *context, MQTTAsync_successData *)
    {
        auto *self = static_cast<Bare *>(context);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->ready = true;
        self->changed.notify_all();
    }
    // Chains the subscription onto a successful connect; subscribed then sets ready once the
    // broker acknowledges it.
    static void connected(void *context, MQTTAsync_successData *)
    {
        auto *self = static_cast<Bare *>(context);
        MQTTAsync_responseOptions options = MQTTAsync_responseOptions_initializer;
        options.onSuccess = subscribed;
        options.context = self;
        MQTTAsync_subscribe(self->client, "bench/bare", 1, &options);
    }
    // Retries at once while Paho reports its buffer full, so no burst message is lost to a full
    // buffer. Any other return code ends the loop.
    void publish()
    {
        MQTTAsync_message message = MQTTAsync_message_initializer;
        message.payload = const_cast<char *>("x");
        message.payloadlen = 1;
        message.qos = 1;
        MQTTAsync_responseOptions options = MQTTAsync_responseOptions_initializer;
        while (MQTTAsync_sendMessage(client, "bench/bare", &message, &options) ==
               MQTTASYNC_MAX_BUFFERED_MESSAGES) {
        }
    }
    // Counts are cumulative over the run, so callers pass totals, not increments.
    void waitFor(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return received >= count; });
    }
};

Figures measureBare()
{
    Bare bare;
    // No persistence: messages in flight live only in memory.
    MQTTAsync_create(&bare.client, "tcp://127.0.0.1:1883", "bench-bare",
                     MQTTCLIENT_PERSISTENCE_NONE, nullptr);
    MQTTAsync_setCallbacks(bare.client, &bare, nullptr, &Bare::arrived, nullptr);
    MQTTAsync_connectOptions options = MQTTAsync_connectOptions_initializer;
    options.cleansession = 1;
    options.onSuccess = &Bare::connected;
    options.context = &bare;
    // Raises the in-flight QoS 1 limit so the burst is not held back by a small window.
    options.maxInflight = 65535;
    MQTTAsync_connect(bare.client, &options);
    {
        std::unique_lock<std::mutex> lock(bare.mutex);
        // Blocks until the connect, then subscribe, chain has finished.
        bare.changed.wait(lock, [&] { return bare.ready; });
    }

    std::vector<double> samples;
    for (int i = 0; i < roundTrips; ++i) {
        const auto start = std::chrono::steady_clock::now();
        bare.publish();
        // After the i-th publish the running total must reach i + 1.
        bare.waitFor(i + 1);
        samples.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    // A snapshot, so the burst's target is an absolute total.
    const int before = bare.received;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < burst; ++i)
        bare.publish();
    bare.waitFor(before + burst);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    MQTTAsync_disconnectOptions disconnect = MQTTAsync_disconnectOptions_initializer;
    MQTTAsync_disconnect(bare.client, &disconnect);
    MQTTAsync_destroy(&bare.client);
    return {percentile(samples, 0.5), percentile(samples, 0.99), burst / seconds};
}

// Reference only: whole processes, so a throughput figure and no per-message round trip.
// mosquitto_pub -l can leave when its input ends with messages still in flight, so the
// subscriber may never see the whole burst: the figure counts what arrived.
struct CliFigure
{
    double perSecond = 0;
    int delivered = 0;
};

CliFigure measureMosquittoClients()
{
    // -C burst makes the subscriber exit after that many messages.
    QProcess subscriber;
    subscriber.start(QStringLiteral("mosquitto_sub"),
                     {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-t"),
                      QStringLiteral("bench/cli"), QStringLiteral("-q"), QStringLiteral("1"),
                      QStringLiteral("-C"), QString::number(burst)});
    subscriber.waitForStarted();
    // The process gives no sign of having subscribed; this pause gives it time before publishing
    // starts.
    QThread::msleep(300);
    QByteArray lines;
    // One "x" per line; with -l each line becomes one message.
    for (int i = 0; i < burst; ++i)
        lines += "x\n";
    QElapsedTimer clock;
    // Started before the publisher process, so its start-up counts in the figure.
    clock.start();
    QProcess publisher;
    publisher.start(QStringLiteral("mosquitto_pub"),
                    {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-t"),
                     QStringLiteral("bench/cli"), QStringLiteral("-q"), QStringLiteral("1"),
                     QStringLiteral("-l")});
    publisher.write(lines);
    publisher.closeWriteChannel();
    // Up to two minutes for the publisher; the subscriber then gets five seconds more before it is
    // killed.
    publisher.waitForFinished(120000);
    if (!subscriber.waitForFinished(5000)) {
        subscriber.kill();
        subscriber.waitForFinished();
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    CliFigure figure;
    // mosquitto_sub prints one line per message, so newlines count what arrived.
    figure.delivered = int(subscriber.readAllStandardOutput().count('\n'));
    figure.perSecond = figure.delivered / seconds;
    return figure;
}

// For an even count it averages the middle two: 4 values use indexes 1 and 2, while 5 values use
// index 2.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // On a loaded machine one pair of runs says little: the pair is measured five times, in
    // alternating order, and the ratios are taken as medians.
    constexpr int pairs = 5;
    std::vector<double> p50Ratios;
    std::vector<double> p99Ratios;
    std::vector<double> throughputRatios;

    std::printf("MQTT round trip through 127.0.0.1:1883, QoS 1, %d sequential messages; "
                "throughput over %d messages; %d pairs\n",
                roundTrips, burst, pairs);
    std::printf("%-6s %-22s %10s %10s %14s\n", "pair", "client", "p50 ms", "p99 ms", "messages/s");
    for (int pair = 1; pair <= pairs; ++pair) {
        Figures bare;
        Figures ours;
        // Odd pairs measure bare first and even pairs ours first, so neither client always runs
        // first.
        if (pair % 2) {
            bare = measureBare();
            ours = measureQmqtt();
        } else {
            ours = measureQmqtt();
            bare = measureBare();
        }
        std::printf("%-6d %-22s %10.3f %10.3f %14.0f\n", pair, "bare Paho C", bare.p50, bare.p99,
                    bare.perSecond);
        std::printf("%-6d %-22s %10.3f %10.3f %14.0f\n", pair, "QMQTT::Client", ours.p50, ours.p99,
                    ours.perSecond);
        // Flushes so each pair appears while the run continues.
        std::fflush(stdout);
        // A latency ratio above 1 means QMQTT is slower; a throughput ratio above 1 means it is
        // faster.
        p50Ratios.push_back(ours.p50 / bare.p50);
        p99Ratios.push_back(ours.p99 / bare.p99);
        throughputRatios.push_back(ours.perSecond / bare.perSecond);
    }
    // Run once after the pairs, as a reference outside the ratios.
    const CliFigure cli = measureMosquittoClients();
    std::printf("%-6s %-22s %10s %10s %14.0f  (%d of %d delivered)\n", "-", "mosquitto_pub/sub",
                "-", "-", cli.perSecond, cli.delivered, burst);
    std::printf("QMQTT / bare, median of %d pairs: p50 %.2f, p99 %.2f (goal: at most 1.30), "
                "throughput %.2f\n",
                pairs, median(p50Ratios), median(p99Ratios), median(throughputRatios));
    return 0;
}
