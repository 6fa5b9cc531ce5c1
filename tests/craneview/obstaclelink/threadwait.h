#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Waiting helpers for tests that run threads of their own, outside the Qt event loop.

// Polls until the condition holds or the time is up; never depends on how fast the machine is.
template <typename Condition> bool eventually(Condition condition, int timeoutMs = 10000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A gate that threads wait at until the test opens it.
class Gate
{
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _condition.notify_all();
    }
    void pass()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        ++_waiting;
        _condition.wait(lock, [this] { return _open; });
    }
    // How many threads have come to the gate (also those that went through).
    int waiting()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _waiting;
    }

private:
    std::mutex _mutex;
    std::condition_variable _condition;
    bool _open = false;
    int _waiting = 0;
};
