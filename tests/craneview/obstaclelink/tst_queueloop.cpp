// The named in-process queues and the message loop over them, with a plain element type. The
// same source also builds under ThreadSanitizer (CRANE_TSAN_BUILD), with fewer messages.
#include "array.h"
#include "innermqbasic.h"
#include "minierrorrecoder.h"
#include "miniloop.h"
#include "threadwait.h"
#include "timeutil.h"

#include <testmain.h>

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace TARN::Core;
using Endpoint = InnerMultiBlockMQ<int>;
using Loop = MiniLoop<int, -444, 999, 444>;

namespace {

#ifdef CRANE_TSAN_BUILD
// Each producer sends the values producer * stressMessages + i, so the ranges never overlap and
// together fill the seen table exactly. For example, with 3000 messages, producer 2 at i = 5 sends
// 6005.
constexpr int stressProducers = 3;
constexpr int stressMessages = 300;
constexpr int stressRestarts = 4;
#else
constexpr int stressProducers = 4;
constexpr int stressMessages = 3000;
constexpr int stressRestarts = 8;
#endif

// Appends a process-wide counter so that no two tests share a queue or loop name. The counter is
// atomic, so concurrent callers still get distinct suffixes, and the first call on "x" yields
// "x-1".
std::string uniqueName(const char *base)
{
    static std::atomic<int> counter{0};
    return std::string(base) + "-" + std::to_string(++counter);
}

// Redeclaring setErrorCode in a public section lets the test set a code directly on the recorder.
class Recorder : public MiniErrorRecorder
{
public:
    using MiniErrorRecorder::setErrorCode;
};

// The messages a loop handler has seen, guarded for the test thread.
struct Received
{
    // Guards values against the loop thread that appends while the test thread reads. copy hands
    // back a snapshot, so comparisons happen without holding the lock.
    std::mutex mutex;
    std::vector<int> values;

    void add(int value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        values.push_back(value);
    }
    size_t size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return values.size();
    }
    std::vector<int> copy()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return values;
    }
};

} // namespace

// QtTest runs each private slot as a separate test case, in declaration order.
class QueueLoopTest : public QObject
{
    Q_OBJECT

private slots:
    // Queues
    void bindingANameIsExclusiveUntilClosed();
    void connectingToAnUnboundNameFails();
    void emptyNameCanNeitherBeBoundNorConnected();
    void pushEndpointKeepsTheQueueAliveAfterTheServerCloses();
    void tryEnqueueFailsWhenPreallocatedRoomIsUsedUp();
    void invalidModeIsRefused();
    void copiedEndpointsCountAsFurtherHandles();
    void arrayAtIndexEqualToSizeThrows();
    void intervalMeterRestartsAtEachReading();

    // Loop
    void emptyTagIsRefused();
    void loopNameAlreadyTakenIsRefusedOnAThreadAndOnTheCaller();
    void handlerReturningFalseEndsTheLoopAndDiscardsTheRest();
    void emptyHandlerLeavesTheLoopIdle();
    void runningLoopAndAttachedThreadAreReported();
    void loopCanRestartAfterItEndedAndWasQuit();
    void handlerThatThrowsEndsTheLoopWhichStartsAgain();
    void waitPeriodsFollowTheAdjustments();
    void timerRunsAtItsPeriodAndStopsWhenItReturnsFalse();
    void loopOnTheCallersThreadEndsOnQuit();
    void messagesThroughShortLivedEndpointsWhileTheLoopRestartsArriveAtMostOnce();

    // Error recorder
    void errorRecorderKeepsTheLastCode();
};

void QueueLoopTest::bindingANameIsExclusiveUntilClosed()
{
    const std::string name = uniqueName("exclusive");
    // A bound name stays owned by its endpoint: a second bind fails and leaves that endpoint
    // invalid, and rebinding an already valid endpoint is refused as well.
    Endpoint first(InnerMQDuplex);
    QVERIFY(first.bind(name));
    QCOMPARE(first.role(), InnerMQServer);
    Endpoint second(InnerMQDuplex);
    QVERIFY(!second.bind(name));
    QVERIFY(!second.isValid());
    QVERIFY(!first.bind(name)); // already valid

    // Closing the only handle releases the name, which is why the third endpoint can bind it.
    first.close();
    Endpoint third(InnerMQDuplex);
    QVERIFY(third.bind(name));
    int item = 7;
    // A duplex server sends into and receives from its own queue, so the item comes straight back.
    // recv is given 100000 as its second argument here.
    QVERIFY(third.send(item, true));
    int out = 0;
    QVERIFY(third.recv(out, 100000));
    QCOMPARE(out, 7);
}

void QueueLoopTest::connectingToAnUnboundNameFails()
{
    Endpoint client(InnerMQPush);
    // Connecting needs a name someone has bound. After the failure the endpoint stays invalid and
    // send refuses.
    QVERIFY(!client.connect(uniqueName("nobody")));
    QVERIFY(!client.isValid());
    QVERIFY(!client.send(1, true));
}

void QueueLoopTest::emptyNameCanNeitherBeBoundNorConnected()
{
    Endpoint server(InnerMQDuplex);
    QVERIFY(!server.bind(std::string()));
    Endpoint client(InnerMQPush);
    QVERIFY(!client.connect(std::string()));
    // getMQ with an empty name also yields an invalid endpoint rather than a connected one.
    QVERIFY(!Loop::getMQ(std::string(), false).isValid());
}

void QueueLoopTest::pushEndpointKeepsTheQueueAliveAfterTheServerCloses()
{
    const std::string name = uniqueName("alive");
    Endpoint server(InnerMQDuplex);
    QVERIFY(server.bind(name));
    Endpoint pusher(InnerMQPush);
    QVERIFY(pusher.connect(name));
    QCOMPARE(pusher.role(), InnerMQClient);

    // The queue outlives the server's close because the pusher still holds it.
    server.close();
    QVERIFY(server.isValid());      // a closed endpoint keeps its role...
    QVERIFY(!server.send(1, true)); // ...but can no longer send or receive
    int out = 0;
    QVERIFY(!server.recv(out));

    // The queue is still there: the name cannot be bound, and the pusher still reaches it.
    Endpoint rebind(InnerMQDuplex);
    QVERIFY(!rebind.bind(name));
    QVERIFY(pusher.send(2, true));
    Endpoint late(InnerMQPush);
    QVERIFY(late.connect(name));
    late.close();

    // With pusher and late both closed, no handle is left, so the name is free and the fresh bind
    // creates a new queue without the 2 sent earlier.
    pusher.close();
    Endpoint fresh(InnerMQDuplex);
    QVERIFY(fresh.bind(name));
    QVERIFY(!fresh.recv(out)); // a new, empty queue
}

void QueueLoopTest::tryEnqueueFailsWhenPreallocatedRoomIsUsedUp()
{
    Endpoint server(InnerMQDuplex);
    QVERIFY(server.bind(uniqueName("room")));
    int accepted = 0;
    // send with false only uses room already allocated and fails once that is used up. The 100000
    // cap keeps the loop finite should it never fail.
    while (accepted < 100000 && server.send(accepted, false))
        ++accepted;
    QVERIFY2(accepted >= 1 && accepted <= 1000, qPrintable(QString::number(accepted)));
    QVERIFY(!server.send(-1, false));
    QVERIFY(server.send(-2, true)); // enqueue grows the queue
    // Only one thread touches the queue, so the approximate size is exact: every accepted item
    // plus -2, while -1 was refused.
    QCOMPARE(int(server.approx_size()), accepted + 1);
}

void QueueLoopTest::invalidModeIsRefused()
{
    // An endpoint cannot be constructed in the invalid mode; construction itself throws
    // std::bad_typeid.
    QVERIFY_EXCEPTION_THROWN(Endpoint endpoint(InnerMQInvalidMode), std::bad_typeid);
}

void QueueLoopTest::copiedEndpointsCountAsFurtherHandles()
{
    const std::string name = uniqueName("count");
    Endpoint server(InnerMQDuplex);
    QVERIFY(server.bind(name));
    QueueRouter<int, MultiBlockQueue<int>> router;
    // A router bound to the identity built from the same name observes the handles on that queue.
    // The duplex server counts once as producer and once as consumer.
    QVERIFY(router.tryBind(InnerMQBase::createIdentity(name, std::string())));
    QCOMPARE(router.producerCount(), 1u);
    QCOMPARE(router.consumerCount(), 1u);
    {
        Endpoint pusher(InnerMQPush);
        QVERIFY(pusher.connect(name));
        Endpoint copy(pusher);
        // The pusher and its copy each add a producer handle, 1 + 2 = 3, and both are released
        // when the block ends.
        QCOMPARE(router.producerCount(), 3u);
        QCOMPARE(router.consumerCount(), 1u);
        QVERIFY(copy.send(5, true));
    }
    QCOMPARE(router.producerCount(), 1u);
    // A unique consumer is refused while the server holds one; a unique producer likewise.
    QVERIFY(!router.consumer(true).isValid());
    QVERIFY(!router.producer(true).isValid());
    QVERIFY(router.producer(false).isValid());
    // The handle from producer(false) was a temporary, released at the end of its statement, so
    // the count is back to the server's one.
    QCOMPARE(router.producerCount(), 1u); // the temporary handle let go again
}

void QueueLoopTest::arrayAtIndexEqualToSizeThrows()
{
    // With two elements, index 1 is the last valid one, and at(2) must throw std::out_of_range
    // carrying the given message.
    Array<int> array;
    array.push_back(1);
    array.push_back(2);
    QCOMPARE(array.at(1), 2);
    try {
        array.at(2);
        QFAIL("no exception");
    } catch (const std::out_of_range &error) {
        QCOMPARE(QString::fromLatin1(error.what()), QStringLiteral("Array<T>::at(uint32_t)"));
    }
}

void QueueLoopTest::intervalMeterRestartsAtEachReading()
{
    // Each getInterval reports the time since construction or since the previous reading and
    // restarts from there. The first reading therefore covers at least the 30 ms sleep, i.e. 30000
    // µs.
    TimeUtil meter;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const auto before = std::chrono::steady_clock::now();
    const int64_t first = meter.getInterval<std::chrono::microseconds>();
    const int64_t second = meter.getInterval<std::chrono::microseconds>();
    // The second reading spans no more than the two readings do, however long a loaded
    // machine kept this thread waiting between them.
    const int64_t between = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - before)
                                .count();
    QVERIFY(first >= 30000);
    // The second reading starts after before was taken, so it cannot exceed between, whatever the
    // scheduler does.
    QVERIFY2(second <= between,
             qPrintable(QStringLiteral("%1 %2 %3").arg(first).arg(second).arg(between)));
}

void QueueLoopTest::emptyTagIsRefused()
{
    try {
        // Constructing a loop with an empty tag throws std::invalid_argument before any queue is
        // made.
        Loop loop{std::string()};
        QFAIL("no exception");
    } catch (const std::invalid_argument &error) {
        QCOMPARE(QString::fromLatin1(error.what()), QStringLiteral("Tag is empty"));
    }
}

void QueueLoopTest::loopNameAlreadyTakenIsRefusedOnAThreadAndOnTheCaller()
{
    const std::string name = uniqueName("taken");
    Received received;
    Loop first(name);
    // Passing true runs the loop on a thread of its own, so exec returns while the loop keeps
    // running.
    first.exec(
        [&](int &&value) {
            received.add(value);
            return true;
        },
        true);
    QVERIFY(first.isRun());

    Loop second(name);
    const auto handler = [](int &&) { return true; };
    // The name check happens before a thread is started or the caller blocks, so both modes throw
    // std::domain_error and leave the second loop stopped.
    for (const bool onThread : {true, false}) {
        try {
            second.exec(handler, onThread);
            QFAIL("no exception");
        } catch (const std::domain_error &error) {
            QCOMPARE(QString::fromStdString(error.what()),
                     QString::fromStdString(name + " has been used."));
        }
        QVERIFY(!second.isRun());
    }

    // The first loop still runs and still takes messages.
    QVERIFY(first.isRun());
    // getMQ(name, false) connects to the queue of the running loop. The handler runs on the loop's
    // thread, hence the wait for the count.
    Endpoint pusher = Loop::getMQ(name, false);
    QVERIFY(pusher.send(41, true));
    pusher.close();
    QVERIFY(eventually([&] { return received.size() == 1; }));

    // Once the name is free, the refused loop starts.
    first.quit();
    QVERIFY(!first.isRun());
    second.exec(handler, true);
    QVERIFY(second.isRun());
    second.quit();
}

void QueueLoopTest::handlerReturningFalseEndsTheLoopAndDiscardsTheRest()
{
    const std::string name = uniqueName("ends");
    Received received;
    std::mutex gate;
    // The test thread holds the gate before exec. The handler's first call blocks on it until all
    // five messages are queued and the gate is unlocked.
    std::unique_lock<std::mutex> held(gate);
    Loop loop(name);
    loop.exec(
        [&](int &&value) {
            // Hold the loop in its first call until every message is queued behind it.
            std::lock_guard<std::mutex> wait(gate);
            received.add(value);
            // Returning false ends the loop after message 1; messages 2 to 5 are dropped along
            // with the queue.
            return false;
        },
        true);
    Endpoint pusher = Loop::getMQ(name, false);
    for (int value = 1; value <= 5; ++value)
        QVERIFY(pusher.send(int(value), true));
    pusher.close();
    held.unlock();

    QVERIFY(eventually([&] { return !loop.isRun(); }));
    QCOMPARE(received.copy(), std::vector<int>{1});
    // The queue went with the loop: nobody can connect to it now.
    QVERIFY(!Loop::getMQ(name, false).isValid());
    // quit is still needed after the loop has ended by itself, as the attached-thread test shows.
    loop.quit();
}

void QueueLoopTest::emptyHandlerLeavesTheLoopIdle()
{
    Loop loop(uniqueName("empty"));
    for (const bool onThread : {true, false}) {
        try {
            // A default-constructed handler is rejected with std::invalid_argument in either mode,
            // and the loop stays idle.
            loop.exec(Loop::LoopHandler(), onThread);
            QFAIL("no exception");
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QString::fromLatin1(error.what()), QStringLiteral("handler is not callable."));
        }
        QVERIFY(!loop.isRun());
    }
}

void QueueLoopTest::runningLoopAndAttachedThreadAreReported()
{
    const std::string name = uniqueName("state");
    Loop loop(name);
    const auto handler = [](int &&value) { return value != 0; };
    loop.exec(handler, true);
    try {
        // A second exec while the loop runs throws std::runtime_error("loop is running.").
        loop.exec(handler, true);
        QFAIL("no exception");
    } catch (const std::runtime_error &error) {
        QCOMPARE(QString::fromLatin1(error.what()), QStringLiteral("loop is running."));
    }

    // Ended by its handler, but not quit: the thread is still attached.
    Endpoint pusher = Loop::getMQ(name, false);
    // The handler returns false for 0, so this message ends the loop.
    QVERIFY(pusher.send(0, true));
    pusher.close();
    QVERIFY(eventually([&] { return !loop.isRun(); }));
    try {
        // Even after the loop has ended, its thread stays attached until quit, and exec throws a
        // different std::runtime_error.
        loop.exec(handler, true);
        QFAIL("no exception");
    } catch (const std::runtime_error &error) {
        QCOMPARE(QString::fromLatin1(error.what()), QStringLiteral("Thread is attached already ."));
    }
    loop.quit();
}

void QueueLoopTest::loopCanRestartAfterItEndedAndWasQuit()
{
    const std::string name = uniqueName("restart");
    Received received;
    Loop loop(name);
    // Returning false for 0 ends each round; both the round's number and the 0 are recorded first.
    const auto handler = [&](int &&value) {
        received.add(value);
        return value != 0;
    };
    for (int round = 1; round <= 3; ++round) {
        loop.exec(handler, true);
        QVERIFY(loop.isRun());
        Endpoint pusher = Loop::getMQ(name, false);
        QVERIFY(pusher.send(int(round), true));
        QVERIFY(pusher.send(0, true)); // ends the loop
        pusher.close();
        QVERIFY(eventually([&] { return !loop.isRun(); }));
        // quit detaches the ended loop's thread, which lets exec start it again in the next round.
        loop.quit();
    }
    // Each round contributes its number followed by 0, giving 1,0,2,0,3,0 in order.
    QCOMPARE(received.copy(), (std::vector<int>{1, 0, 2, 0, 3, 0}));
}

void QueueLoopTest::handlerThatThrowsEndsTheLoopWhichStartsAgain()
{
    const std::string name = uniqueName("throws");
    Received received;
    Loop loop(name);
    const auto handler = [&](int &&value) -> bool {
        // An exception from the handler ends the loop just as returning false does. Message 1 is
        // never recorded, and 2 goes with the discarded queue.
        if (value == 1)
            throw std::runtime_error("bad message");
        received.add(value);
        return true;
    };
    for (int round = 0; round < 3; ++round) {
        loop.exec(handler, true);
        Endpoint pusher = Loop::getMQ(name, false);
        QVERIFY(pusher.send(1, true));
        QVERIFY(pusher.send(2, true)); // discarded with the queue
        pusher.close();
        QVERIFY(eventually([&] { return !loop.isRun(); }));
        loop.quit();
        QVERIFY(!Loop::getMQ(name, false).isValid()); // the queue went with the loop
    }
    // After three failed rounds the loop still starts, and 3 is the only value ever added.
    loop.exec(handler, true);
    Endpoint pusher = Loop::getMQ(name, false);
    QVERIFY(pusher.send(3, true));
    pusher.close();
    QVERIFY(eventually([&] { return received.size() == 1; }));
    loop.quit();
    QCOMPARE(received.copy(), std::vector<int>{3});
}

void QueueLoopTest::waitPeriodsFollowTheAdjustments()
{
    // These values pin the waits the loop computes from its template arguments. timerWaitTime
    // depends on the period it is given.
    QCOMPARE(Loop::idleWaitTime(), int64_t(443556));
    QCOMPARE(Loop::timerWaitTime(1000), int64_t(998556));
    QCOMPARE(Loop::timerWaitTime(65535), int64_t(65469021));

    TimerObject timer;
    // A timer is valid only with both a handler and a positive timeout; setting the timeout back
    // to 0 invalidates it again.
    QVERIFY(!timer.isValid());
    timer.setTimeout(10);
    QVERIFY(!timer.isValid()); // no handler
    timer.setHandler([] { return true; });
    QVERIFY(timer.isValid());
    QCOMPARE(timer.timeOut(), 10);
    timer.setTimeout(0);
    QVERIFY(!timer.isValid());
}

void QueueLoopTest::timerRunsAtItsPeriodAndStopsWhenItReturnsFalse()
{
    using Clock = std::chrono::steady_clock;
    constexpr int periodMs = 40;
    constexpr int runs = 5;
    // Guards times and calls, which the timer writes on the loop thread and the test thread reads.
    std::mutex mutex;
    std::vector<Clock::time_point> times;
    int calls = 0;

    Loop loop(uniqueName("timer"));
    // The timer is set before exec starts the loop. It returns true for calls 1 to 4 and false on
    // the 5th, which switches it off.
    loop.setTimer(periodMs, [&] {
        std::lock_guard<std::mutex> lock(mutex);
        times.push_back(Clock::now());
        return ++calls < runs;
    });
    loop.exec([](int &&) { return true; }, true);
    QVERIFY(eventually([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return calls == runs;
    }));
    // Switched off: no further call, however long the loop runs on.
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * periodMs));
    loop.quit();

    std::lock_guard<std::mutex> lock(mutex);
    QCOMPARE(calls, runs);
    const auto span =
        std::chrono::duration_cast<std::chrono::microseconds>(times.back() - times.front());
    // Five timestamps bound four gaps, hence the division by runs - 1.
    const int64_t average = span.count() / (runs - 1);
    // Never early; late only by scheduling, which a loaded machine stretches.
    QVERIFY2(average >= Loop::timerWaitTime(periodMs) - 1000, qPrintable(QString::number(average)));
    QVERIFY2(average < 20 * periodMs * 1000, qPrintable(QString::number(average)));
}

void QueueLoopTest::loopOnTheCallersThreadEndsOnQuit()
{
    const std::string name = uniqueName("caller");
    Received received;
    Loop loop(name);
    // With false, exec runs the loop on the calling thread and returns only after quit, so it runs
    // on a thread of its own here.
    std::thread caller([&] {
        loop.exec(
            [&](int &&value) {
                received.add(value);
                return true;
            },
            false);
    });
    QVERIFY(eventually([&] { return loop.isRun(); }));
    Endpoint pusher = Loop::getMQ(name, true);
    QVERIFY(pusher.send(3, true));
    pusher.close();
    QVERIFY(eventually([&] { return received.size() == 1; }));
    loop.quit();
    // The join returns only once quit has let exec return on that thread.
    caller.join(); // within one wait period
    QVERIFY(!loop.isRun());
}

void QueueLoopTest::messagesThroughShortLivedEndpointsWhileTheLoopRestartsArriveAtMostOnce()
{
    const std::string name = uniqueName("stress");
    std::mutex mutex;
    // seen[v] counts how often value v reached the handler, so a count above 1 would mean a
    // duplicate.
    std::vector<int> seen(stressProducers * stressMessages, 0);
    std::atomic<int> received{0};
    std::atomic<int> queued{0};
    std::atomic<bool> lastArrived{false};
    Loop loop(name);
    const auto handler = [&](int &&value) {
        // The negative sentinel sent at the end only marks that the loop still takes messages; it
        // is not counted.
        if (value < 0) {
            lastArrived = true;
            return true;
        }
        std::lock_guard<std::mutex> lock(mutex);
        // The bounds check keeps an out-of-range value from indexing past the table.
        if (value < int(seen.size()))
            ++seen[size_t(value)];
        ++received;
        return true;
    };
    loop.exec(handler, true);

    std::vector<std::thread> producers;
    for (int producer = 0; producer < stressProducers; ++producer) {
        producers.emplace_back([&, producer] {
            for (int i = 0; i < stressMessages; ++i) {
                // Each message goes through a fresh endpoint. A send may succeed into a queue that
                // the restarter then discards, so queued counts accepted sends, not arrivals.
                Endpoint pusher = Loop::getMQ(name, false);
                if (pusher.send(producer * stressMessages + i, true))
                    ++queued;
                pusher.close();
                if (i % 64 == 0)
                    std::this_thread::yield();
            }
        });
    }
    std::thread restarter([&] {
        for (int round = 0; round < stressRestarts; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            loop.quit();
            // A producer may still hold the old queue for a moment: the name is free again
            // once it has let go.
            for (;;) {
                try {
                    // exec throws std::domain_error while the name is still taken, so it is
                    // retried with a yield until it succeeds.
                    loop.exec(handler, true);
                    break;
                } catch (const std::domain_error &) {
                    std::this_thread::yield();
                }
            }
        }
    });
    for (std::thread &producer : producers)
        producer.join();
    restarter.join();
    QVERIFY(loop.isRun());
    // Messages queued while a loop ran arrive or are discarded with their queue when it ends,
    // but none arrives twice. A last one after all restarts shows the loop still takes them.
    Endpoint pusher = Loop::getMQ(name, false);
    QVERIFY(pusher.send(-1, true));
    pusher.close();
    QVERIFY(eventually([&] { return bool(lastArrived); }));
    loop.quit();

    std::lock_guard<std::mutex> lock(mutex);
    // Each received message raises exactly one in-range entry from 0 to 1, so the number of ones
    // must equal received.
    QVERIFY(std::all_of(seen.begin(), seen.end(), [](int count) { return count <= 1; }));
    QCOMPARE(int(std::count(seen.begin(), seen.end(), 1)), int(received));
    // Arrivals cannot exceed accepted sends, since messages only disappear with discarded queues.
    QVERIFY(received <= queued);
    QVERIFY(received > 0);
    qInfo("%d of %d queued messages arrived", int(received), int(queued));
}

void QueueLoopTest::errorRecorderKeepsTheLastCode()
{
    Recorder recorder;
    // A fresh recorder reports 0. setErrorCode returns the code it stores, and setNoError resets
    // it to 0 and returns 0.
    QCOMPARE(recorder.lastErroCode(), 0);
    QCOMPARE(recorder.setErrorCode(-3), -3);
    QCOMPARE(recorder.lastErroCode(), -3);
    QCOMPARE(recorder.setNoError(), 0);
    QCOMPARE(recorder.lastErroCode(), 0);
}

// The moc output included below supplies the meta-object code that Q_OBJECT requires and that
// QtTest uses to find the slots.
CRANE_TEST_GUILESS_MAIN(QueueLoopTest)
#include "tst_queueloop.moc"
