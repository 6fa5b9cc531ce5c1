#ifndef MQTTAGENT_MINILOOP_H
#define MQTTAGENT_MINILOOP_H

#include "agentlog.h"
#include "innermqbasic.h"
#include "timeutil.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

// The periodic timer a loop may carry. A handler that returns false switches it off.
class TimerObject
{
public:
    using TimerHandler = std::function<bool()>;
    static constexpr int32_t InvalidTimeOut = 0;

    TimerObject() = default;
    TimerObject(uint16_t ms, TimerHandler handler)
        : _timeOut(ms)
        , _handler(std::move(handler))
    {}

    bool isValid() const { return _timeOut >= 1 && static_cast<bool>(_handler); }
    int32_t timeOut() const { return _timeOut; }
    bool run() { return _handler(); }

    TimerObject &setTimeout(uint16_t ms)
    {
        _timeOut = ms;
        return *this;
    }
    TimerObject &setHandler(TimerHandler handler)
    {
        _handler = std::move(handler);
        return *this;
    }
    const TimerHandler &handler() const { return _handler; }
    void clear()
    {
        _timeOut = InvalidTimeOut;
        _handler = nullptr;
    }

private:
    int32_t _timeOut = InvalidTimeOut;
    TimerHandler _handler;
};

// A named message loop: it binds the in-process queue of its name and hands every message that
// arrives there to one handler, on a thread of its own or on the caller's, with one optional
// periodic timer. Any thread reaches it through a push endpoint from getMQ(name).
//
// TimeOutAdjust and UsPerMSAdjust turn a timer period in milliseconds into the wait in
// microseconds (period x UsPerMSAdjust + TimeOutAdjust); without a timer the loop looks at its
// running flag every TimeOutToCheckRun x UsPerMSAdjust microseconds.
template <typename T, int TimeOutAdjust, int UsPerMSAdjust, int TimeOutToCheckRun> class MiniLoop
{
public:
    using LoopHandler = std::function<bool(T &&)>;
    using MQType = TARN::Core::InnerMultiBlockMQ<T>;

    static constexpr int64_t idleWaitTime() { return int64_t(TimeOutToCheckRun) * UsPerMSAdjust; }
    static constexpr int64_t timerWaitTime(int32_t timeoutMs)
    {
        return int64_t(timeoutMs) * UsPerMSAdjust + TimeOutAdjust;
    }

    explicit MiniLoop(std::string tag)
        : _tag(std::move(tag))
    {
        if (_tag.empty())
            throw std::invalid_argument("Tag is empty");
    }
    MiniLoop(const MiniLoop &) = delete;
    MiniLoop &operator=(const MiniLoop &) = delete;
    ~MiniLoop() { quit(); }

    bool isRun() const { return _isRun; }

    // Starts the loop. With isAttachThread it runs on a new thread and exec returns once it
    // runs; otherwise it runs on the calling thread and exec returns when it has ended. A name
    // that another loop of the process holds raises std::domain_error.
    void exec(LoopHandler handler, bool isAttachThread)
    {
        if (!handler)
            throw std::invalid_argument("handler is not callable.");
        if (isRun())
            throw std::runtime_error("loop is running.");
        if (!isAttachThread) {
            _handler = std::move(handler);
            doExec(nullptr);
            return;
        }

        std::lock_guard<std::mutex> lock(_mutex);
        if (_thread)
            throw std::runtime_error("Thread is attached already .");
        _handler = std::move(handler);
        // The start-up outcome lives in state that both threads own, so neither writes into
        // the other's frame.
        auto started = std::make_shared<std::promise<void>>();
        std::future<void> outcome = started->get_future();
        _thread = std::make_unique<std::thread>([this, started] {
            try {
                doExec([&started] { started->set_value(); });
            } catch (...) {
                try {
                    started->set_exception(std::current_exception());
                } catch (const std::future_error &) {
                    // The loop had started: the handler failed.
                    reportFailure(std::current_exception());
                }
            }
        });
        try {
            outcome.get();
        } catch (...) {
            _thread->join();
            _thread.reset();
            throw;
        }
    }

    // Ends the loop and, when it runs on a thread of its own, joins that thread; a loop that
    // ended by itself is joined too. A loop on a caller's thread ends within one wait period.
    void quit()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _isRun = false;
        if (_thread) {
            if (_thread->joinable())
                _thread->join();
            _thread.reset();
        }
    }

    // A push endpoint connected to the queue of `tag` (valid only if that loop runs). With
    // isWait it tries until the queue exists.
    static MQType getMQ(const std::string &tag, bool isWait)
    {
        MQType endpoint(TARN::Core::InnerMQPush);
        if (tag.empty())
            return endpoint;
        while (!endpoint.connect(tag) && isWait)
            std::this_thread::yield();
        return endpoint;
    }

    void setTimer(uint16_t ms, TimerObject::TimerHandler handler)
    {
        std::lock_guard<std::mutex> lock(_timerMutex);
        _timer.setTimeout(ms).setHandler(std::move(handler));
    }
    void clearTimer()
    {
        std::lock_guard<std::mutex> lock(_timerMutex);
        _timer.clear();
    }

    const std::string &tag() const { return _tag; }
    void setTag(const std::string &tag)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!isRun())
            _tag = tag;
    }

private:
    void doExec(const std::function<void()> &onStarted)
    {
        MQType endpoint(TARN::Core::InnerMQDuplex);
        if (!endpoint.bind(_tag))
            throw std::domain_error((_tag.empty() ? std::string("Empty tag") : _tag) +
                                    " has been used.");
        _isRun = true;
        // Whatever way the loop ends, its queue is drained and let go.
        struct Finish
        {
            MiniLoop *loop;
            MQType &endpoint;
            ~Finish()
            {
                loop->_isRun = false;
                T discarded;
                while (endpoint.recv(discarded)) {
                }
                endpoint.close();
            }
        } finish{this, endpoint};
        if (onStarted)
            onStarted();
        execLoop(endpoint);
    }

    void execLoop(MQType &endpoint)
    {
        T message;
        TARN::Core::TimeUtil meter;
        int64_t waitTime = 0;
        int64_t elapsed = 0;
        bool timedOut = false;
        while (_isRun) {
            waitTime = currentWaitTime();
            elapsed += meter.getInterval<std::chrono::microseconds>();
            if (elapsed >= waitTime && !timedOut) {
                elapsed = 0;
                meter.getInterval<std::chrono::microseconds>();
                excuteTimer();
                timedOut = true;
                continue;
            }
            int64_t remaining = waitTime - elapsed;
            // A negative wait would mean "for ever" to the queue; after a timer run the next
            // receive happens even with no time left, so a slow timer cannot starve the queue.
            if (remaining < 0)
                remaining = 0;
            timedOut = false;
            if (endpoint.recv(message, remaining)) {
                if (!_handler(std::move(message)))
                    break;
            } else {
                elapsed = 0;
                meter.getInterval<std::chrono::microseconds>();
                excuteTimer();
                timedOut = true;
            }
        }
    }

    int64_t currentWaitTime()
    {
        std::lock_guard<std::mutex> lock(_timerMutex);
        return _timer.isValid() ? timerWaitTime(_timer.timeOut()) : idleWaitTime();
    }

    void excuteTimer()
    {
        std::lock_guard<std::mutex> lock(_timerMutex);
        if (_timer.isValid() && !_timer.run())
            _timer.setTimeout(TimerObject::InvalidTimeOut);
    }

    void reportFailure(std::exception_ptr failure)
    {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &exception) {
            what = exception.what();
        } catch (...) {
        }
        AgentLog::write(AgentLog::timeText() + ": MiniLoop(" + _tag + "): ended by " + what + "\n");
    }

    std::string _tag;
    LoopHandler _handler;
    std::atomic<bool> _isRun{false};
    TimerObject _timer;
    std::unique_ptr<std::thread> _thread;
    std::mutex _mutex;
    std::mutex _timerMutex;
};

#endif // MQTTAGENT_MINILOOP_H
