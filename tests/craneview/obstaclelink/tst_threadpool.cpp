// The worker pool of the obstacle data link.
#include "threadpool.h"
#include "threadwait.h"

#include <testmain.h>

#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

class ThreadPoolTest : public QObject
{
    Q_OBJECT

private slots:
    void thirdJobWaitsForAFreeWorker();
    void destructorRunsEveryQueuedJob();
    void exceptionLandsInTheFutureAndTheWorkerGoesOn();
    void enqueueDuringDestructionThrows();
    void poolWithoutWorkersDiscardsItsJobs();
    void resultsComeBackThroughTheFutures();
};

// With two workers the first two jobs take both, and the test expects them to stay in pass() until
// their gate opens, so the third job may start only after the first gate opens.
void ThreadPoolTest::thirdJobWaitsForAFreeWorker()
{
    ThreadPool pool(2);
    Gate first;
    Gate second;
    std::atomic<int> started{0};
    std::atomic<bool> thirdStarted{false};
    pool.enqueue([&] {
        ++started;
        first.pass();
    });
    pool.enqueue([&] {
        ++started;
        second.pass();
    });
    pool.enqueue([&] { thirdStarted = true; });
    QVERIFY(eventually([&] { return started == 2; }));
    // Gives a wrongly started third job time to set its flag before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QVERIFY(!thirdStarted);
    first.open();
    QVERIFY(eventually([&] { return bool(thirdStarted); }));
    // Lets the second job end so it is not still held when the pool is destroyed at the end of the
    // scope.
    second.open();
}

// Fifty jobs of about 1 ms on two workers need about 25 ms, so most are still queued when the
// inner scope ends. The destructor must run them all, leaving done at 50 and every future already
// ready.
void ThreadPoolTest::destructorRunsEveryQueuedJob()
{
    std::atomic<int> done{0};
    std::vector<std::future<void>> futures;
    {
        ThreadPool pool(2);
        for (int i = 0; i < 50; ++i) {
            futures.push_back(pool.enqueue([&done] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++done;
            }));
        }
    }
    QCOMPARE(int(done), 50);
    for (auto &future : futures)
        QCOMPARE(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

// The single worker runs both jobs in order. The throw is stored in the first future and rethrown
// by get(), and the same worker then runs the second job, which returns 42.
void ThreadPoolTest::exceptionLandsInTheFutureAndTheWorkerGoesOn()
{
    ThreadPool pool(1);
    auto failing = pool.enqueue([]() -> int { throw std::logic_error("decode failed"); });
    auto next = pool.enqueue([] { return 42; });
    try {
        failing.get();
        QFAIL("no exception");
    } catch (const std::logic_error &error) {
        QCOMPARE(QString::fromLatin1(error.what()), QStringLiteral("decode failed"));
    }
    QCOMPARE(next.get(), 42);
}

// The only worker's job keeps enqueueing until a call throws. It calls through raw because the
// unique_ptr is being reset on another thread.
void ThreadPoolTest::enqueueDuringDestructionThrows()
{
    Gate gate;
    std::atomic<bool> running{false};
    QString refusal;
    auto pool = std::make_unique<ThreadPool>(1);
    ThreadPool *raw = pool.get();
    pool->enqueue([&] {
        running = true;
        gate.pass();
        // The destructor waits for this job; once it has begun, new jobs are refused.
        for (int attempt = 0; attempt < 20000 && refusal.isEmpty(); ++attempt) {
            try {
                raw->enqueue([] {});
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } catch (const std::runtime_error &error) {
                refusal = QString::fromLatin1(error.what());
            }
        }
    });
    QVERIFY(eventually([&] { return bool(running); }));
    // Destruction needs its own thread because the destructor waits for the job, and the job ends
    // only after it is refused.
    std::thread destroyer([&] { pool.reset(); });
    gate.open();
    destroyer.join();
    QCOMPARE(refusal, QStringLiteral("enqueue on stopped ThreadPool"));
}

// With zero workers the job never runs. The pool drops it without a result, so its future reports
// broken_promise.
void ThreadPoolTest::poolWithoutWorkersDiscardsItsJobs()
{
    std::future<int> future;
    bool ran = false;
    {
        ThreadPool pool(0);
        future = pool.enqueue([&ran] {
            ran = true;
            return 1;
        });
    }
    QVERIFY(!ran);
    try {
        future.get();
        QFAIL("no exception");
    } catch (const std::future_error &error) {
        QCOMPARE(error.code(), std::make_error_code(std::future_errc::broken_promise));
    }
}

void ThreadPoolTest::resultsComeBackThroughTheFutures()
{
    ThreadPool pool(2);
    // Extra arguments go to the callable: 2 and 3 give 5.
    auto sum = pool.enqueue([](int a, int b) { return a + b; }, 2, 3);
    QCOMPARE(sum.get(), 5);
}

CRANE_TEST_GUILESS_MAIN(ThreadPoolTest)
#include "tst_threadpool.moc"
