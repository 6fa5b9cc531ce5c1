// Figures of the obstacle data link, printed in one run:
//   named in-process queue throughput with 1 and 4 producers (one long-lived push endpoint per
//   producer, and a short-lived endpoint per message as asyncPublish uses), beside a plain
//   mutex and condition-variable queue;
//   the cost of one MqttAgent::asyncPublish (needs a broker on 127.0.0.1:1883);
//   ObstacleManager encode and decode of sets of 1, 50 and 200 walls.
#include "mqttagent.h"
#include "obstaclemanager.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Loop = MiniLoop<int, -444, 999, 444>;
using Endpoint = TARN::Core::InnerMultiBlockMQ<int>;

// The total is split evenly among producers: with 4 producers each sends 100000. The expected
// count is perProducer * producers, so any remainder of the division is simply not sent.
constexpr int messagesPerRun = 400000;

// Returned as a double of seconds, so runs shorter than a second keep their precision.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Messages per second through a named queue and its loop.
double namedQueue(int producers, bool endpointPerMessage)
{
    // Producers reach the loop's queue through this name, so getMQ must be given the same string.
    const std::string name = "bench-queue";
    // The loop's handler increments this while producers run. The wait at the end compares it with
    // the number sent.
    std::atomic<int> received{0};
    Loop loop(name);
    // The handler only counts, so the figure reflects the queue rather than any work on the
    // messages.
    loop.exec(
        [&received](int &&) {
            ++received;
            return true;
        },
        true);
    const int perProducer = messagesPerRun / producers;
    // The clock starts before the threads are created, so their start-up is part of the measured
    // time.
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&] {
            if (endpointPerMessage) {
                for (int i = 0; i < perProducer; ++i) {
                    // A fresh endpoint is opened and closed for each message, so the figure
                    // includes that setup and teardown every time.
                    Endpoint pusher = Loop::getMQ(name, false);
                    pusher.send(int(i), true);
                    pusher.close();
                }
            } else {
                // One endpoint per producer, kept for the whole run.
                Endpoint pusher = Loop::getMQ(name, false);
                for (int i = 0; i < perProducer; ++i)
                    pusher.send(int(i), true);
            }
        });
    }
    // Joining shows only that every send has returned; the loop may still be taking queued
    // messages.
    for (std::thread &thread : threads)
        thread.join();
    // Waits until every message has been counted, so the time covers delivery and not just
    // enqueueing.
    while (received < perProducer * producers)
        std::this_thread::yield();
    const double seconds = secondsSince(start);
    // The time is taken before quit, so stopping the loop stays out of the figure.
    loop.quit();
    // For example, 400000 messages in 0.5 s give 800000 msg/s.
    return perProducer * producers / seconds;
}

// The same through a deque under one mutex with a condition variable.
double mutexQueue(int producers)
{
    std::mutex mutex;
    std::condition_variable condition;
    std::deque<int> queue;
    const int perProducer = messagesPerRun / producers;
    const int total = perProducer * producers;
    const auto start = Clock::now();
    // The consumer takes exactly `total` items, locking once per item, and then ends. Its join
    // therefore marks full delivery.
    std::thread consumer([&] {
        for (int taken = 0; taken < total; ++taken) {
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate covers spurious wakeups and items that were pushed before the consumer
            // began to wait.
            condition.wait(lock, [&] { return !queue.empty(); });
            queue.pop_front();
        }
    });
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&] {
            for (int i = 0; i < perProducer; ++i) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    queue.push_back(i);
                }
                // notify comes after the lock is released, so the woken consumer does not at once
                // block on the mutex still held here.
                condition.notify_one();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    consumer.join();
    // Includes the consumer's join, so the rate counts items taken, not only items pushed.
    return total / secondsSince(start);
}

void asyncPublishCost()
{
    MqttAgent agent("127.0.0.1:1883", "bench-obstaclelink", nullptr);
    agent.setFirstMessageCreator(nullptr);
    agent.setWillMessageCreator(nullptr);
    std::atomic<int> failed{0};
    // Every call of this callback is counted as a failure and reported as "failed in the loop". A
    // false start skips the measurement.
    if (!agent.start([&failed](int, mqtt::message &&) { ++failed; }, 0)) {
        std::printf("asyncPublish: no broker on 127.0.0.1:1883, skipped\n");
        return;
    }
    constexpr int calls = 20000;
    const std::string payload(200, 'x');
    const auto start = Clock::now();
    int queued = 0;
    // The return values are summed as the number of calls that were queued.
    for (int i = 0; i < calls; ++i)
        queued += agent.asyncPublish(mqtt::message("bench/obstaclelink", payload, 0, false));
    // This figure covers the calls alone; handing the messages to the client is timed separately
    // below.
    const double seconds = secondsSince(start);
    // The loop takes its queue in order: once it reaches the exit message, every message
    // before it has been handed to the client or reported failed.
    agent.asyncPublish(mqtt::message(MqttAgent::exitTopic, "", 0, false));
    // isRun becoming false shows the exit message was reached. Polling every millisecond can
    // overstate the hand-over by about that much.
    while (agent.isRun())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Measured from the same start, so it includes the time of the calls.
    const double handedOver = secondsSince(start);
    agent.stop();
    // For example, 0.2 s over 20000 calls prints 10.00 us per call.
    std::printf("asyncPublish (200-byte payload, QoS 0): %.2f us per call; %d of %d queued, %d "
                "failed in the loop; the loop handed them over in %.0f ms\n",
                seconds * 1e6 / calls, queued, calls, int(failed), handedOver * 1e3);
}

// Each wall has 6 corners: the first value runs 20 to 25, and the second is 15 * corner plus w %
// 7, so it runs 0 to 81.
PolarObstacleObjectSet setOf(int walls)
{
    PolarObstacleObjectSet set;
    for (int w = 0; w < walls; ++w) {
        PolarObstacleObject obstacle;
        for (int corner = 0; corner < 6; ++corner)
            obstacle.push_back(PolarPoint(20.0 + corner, 15.0 * corner + w % 7));
        // Odd walls get height 12.5 and even walls infinity, so both kinds pass through encode and
        // decode.
        obstacle.setHeight(w % 2 ? 12.5 : qInf());
        // Non-ASCII names run the UTF-8 path of the codec.
        obstacle.setName(QStringLiteral("障碍物%1").arg(w));
        set.append(obstacle);
    }
    return set;
}

void obstacleCodec(int walls)
{
    const PolarObstacleObjectSet set = setOf(walls);
    // Fewer rounds for larger sets: 20000 for 1 wall, 2000 for 50, and 500 for anything else, here
    // 200.
    const int rounds = walls == 1 ? 20000 : walls == 50 ? 2000 : 500;
    std::string text;
    auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        // A new manager each round keeps state from carrying over, and the encode figure includes
        // its construction and fromPolarSet.
        ObstacleManager manager;
        manager.fromPolarSet(set);
        // The text of the last round is the input of every decode round.
        text = manager.generateToJson(false, {"command", "ResetObstacle"});
    }
    const double encode = secondsSince(start) * 1e6 / rounds;
    // Should end at walls * rounds, for example 50 * 2000 = 100000.
    size_t decoded = 0;
    start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        ObstacleManager manager;
        // When updateFromJson fails, decoded falls short and the printed line is marked.
        if (manager.updateFromJson(text))
            decoded += size_t(manager.toPolarSet().size());
    }
    const double decode = secondsSince(start) * 1e6 / rounds;
    std::printf("obstacle set of %3d walls (6 corners, %6zu bytes): encode %8.1f us, decode "
                "%8.1f us%s\n",
                walls, text.size(), encode, decode,
                decoded == size_t(walls) * size_t(rounds) ? "" : "  (decode refused!)");
}

} // namespace

// Runs the queue comparison for 1 and 4 producers, then the publish cost, then the codec for three
// set sizes.
int main()
{
    std::printf("named queue vs mutex+condition queue, %d messages, one consumer:\n",
                messagesPerRun);
    for (const int producers : {1, 4}) {
        // C++ leaves the evaluation order of these three arguments unspecified, so the three runs
        // of a line may happen in any order.
        std::printf("  %d producer(s): named queue %10.0f msg/s, endpoint per message %10.0f "
                    "msg/s, mutex queue %10.0f msg/s\n",
                    producers, namedQueue(producers, false), namedQueue(producers, true),
                    mutexQueue(producers));
    }
    asyncPublishCost();
    for (const int walls : {1, 50, 200})
        obstacleCodec(walls);
    return 0;
}
