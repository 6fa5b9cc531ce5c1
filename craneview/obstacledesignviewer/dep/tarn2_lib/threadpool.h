/*
 * Runs callables on a fixed group of worker threads that share one mutex-guarded queue of
 * type-erased jobs. enqueue wraps each call in a shared packaged_task, queues a closure over it
 * and wakes one worker. work loops taking jobs from the front and running them outside the lock.
 * The stop flag is set only by the destructor; it makes later enqueue calls throw and lets workers
 * return once the queue is empty.
 */
#ifndef TARN2_THREADPOOL_H
#define TARN2_THREADPOOL_H

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <queue>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

// A fixed set of worker threads that run queued jobs in arrival order. A job's result or
// exception lands in its future; the destructor runs every job queued before it and joins.
class ThreadPool
{
public:
    explicit ThreadPool(size_t threads)
    {
        workers.reserve(threads);
        for (size_t i = 0; i < threads; ++i)
            workers.emplace_back([this] { work(); });
    }
    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;

    // Throws std::runtime_error once the pool is stopping.
    template <typename F, typename... Args>
    auto enqueue(F &&f, Args &&...args) -> std::future<std::invoke_result_t<F, Args...>>
    {
        using Result = std::invoke_result_t<F, Args...>;
        // The task is held by shared_ptr because std::function needs a copyable callable and
        // packaged_task is move-only; the queued closure keeps the task alive until a worker runs
        // it.
        auto task = std::make_shared<std::packaged_task<Result()>>(
            std::bind(std::forward<F>(f), std::forward<Args>(args)...));
        std::future<Result> result = task->get_future();
        {
            std::unique_lock<std::mutex> lock(queue_mutex);
            if (stop)
                throw std::runtime_error("enqueue on stopped ThreadPool");
            tasks.emplace([task] { (*task)(); });
        }
        condition.notify_one();
        return result;
    }

    ~ThreadPool()
    {
        {
            std::unique_lock<std::mutex> lock(queue_mutex);
            stop = true;
        }
        condition.notify_all();
        for (std::thread &worker : workers)
            worker.join();
    }

private:
    void work()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(queue_mutex);
                // The predicate covers spurious wakeups: a worker sleeps only while the queue is
                // empty and stop is unset.
                condition.wait(lock, [this] { return stop || !tasks.empty(); });
                // With stop set but jobs still queued, the worker keeps draining.
                if (stop && tasks.empty())
                    return;
                task = std::move(tasks.front());
                tasks.pop();
            }
            // Runs outside the lock so other workers can take jobs meanwhile; a throwing job's
            // exception is stored in its future by packaged_task.
            task();
        }
    }

    std::vector<std::thread> workers;
    std::queue<std::function<void()>> tasks;
    std::mutex queue_mutex;
    std::condition_variable condition;
    bool stop = false;
};

#endif // TARN2_THREADPOOL_H
