#ifndef TARN_CORE_QUEUEAGENT_H
#define TARN_CORE_QUEUEAGENT_H

#include "innermqdef.h"

#include <concurrentqueue/blockingconcurrentqueue.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace TARN {
namespace Core {

template <typename T> using MultiBlockQueue = moodycamel::BlockingConcurrentQueue<T>;

template <typename T, typename Queue> class QueueAgentHandler;

// Owner of one named queue and of the counts of the handles that use it. The router keeps one
// per queue name; it is erased only when no handle of either kind is left, so a counted handle
// never points to an erased owner.
template <typename T, typename Queue> class QueueAgent
{
public:
    static constexpr size_t InitialCapacity = 192;

    QueueAgent() = default;
    explicit QueueAgent(uint64_t identity)
        : _identity(identity)
        , _queue(new Queue(InitialCapacity))
        , _isAlive(true)
    {}
    QueueAgent(const QueueAgent &) = delete;
    QueueAgent &operator=(const QueueAgent &) = delete;

    // Takes over the other's queue, unless a handle still uses either of them.
    QueueAgent &operator=(QueueAgent &&other)
    {
        if (this == &other || hasAliveHandler() || other.hasAliveHandler())
            return *this;
        _isAlive = false;
        other._isAlive = false;
        _queue = std::move(other._queue);
        _identity = other._identity;
        _consumerCount = 0;
        _producerCount = 0;
        other._identity = 0;
        _isAlive = static_cast<bool>(_queue);
        return *this;
    }

    ~QueueAgent()
    {
        _isAlive = false;
        _queue.reset();
    }

    bool isValid() const { return _queue != nullptr && _isAlive; }
    bool hasAliveHandler() const { return _consumerCount != 0 || _producerCount != 0; }
    uint64_t identity() const { return _identity; }
    uint32_t producerCount() const { return _producerCount; }
    uint32_t consumerCount() const { return _consumerCount; }

private:
    friend class QueueAgentHandler<T, Queue>;

    std::atomic<uint32_t> *counterOf(QueueAgentRole role)
    {
        switch (role) {
        case Producer:
            return &_producerCount;
        case Consumer:
            return &_consumerCount;
        default:
            return nullptr;
        }
    }

    uint64_t _identity = 0;
    std::unique_ptr<Queue> _queue;
    std::atomic<uint32_t> _consumerCount{0};
    std::atomic<uint32_t> _producerCount{0};
    std::atomic<bool> _isAlive{false};
};

// A counted reference to a queue owner in one role. Copies count as further handles.
template <typename T, typename Queue> class QueueAgentHandler
{
public:
    using Agent = QueueAgent<T, Queue>;

    QueueAgentHandler() = default;
    QueueAgentHandler(Agent *agent, QueueAgentRole role)
        : _agent(agent)
        , _role(agent != nullptr ? role : NoRole)
    {
        acquire();
    }
    QueueAgentHandler(const QueueAgentHandler &other)
        : _agent(other._agent)
        , _role(other._role)
    {
        acquire();
    }
    QueueAgentHandler(QueueAgentHandler &&other) noexcept
        : _agent(other._agent)
        , _role(other._role)
    {
        other._agent = nullptr;
        other._role = NoRole;
    }
    QueueAgentHandler &operator=(const QueueAgentHandler &other)
    {
        if (this != &other) {
            remove();
            _agent = other._agent;
            _role = other._role;
            acquire();
        }
        return *this;
    }
    QueueAgentHandler &operator=(QueueAgentHandler &&other) noexcept
    {
        if (this != &other) {
            remove();
            _agent = other._agent;
            _role = other._role;
            other._agent = nullptr;
            other._role = NoRole;
        }
        return *this;
    }
    ~QueueAgentHandler() { remove(); }

    void remove()
    {
        if (_agent != nullptr && _agent->isValid()) {
            if (std::atomic<uint32_t> *counter = _agent->counterOf(_role))
                --*counter;
        }
        _agent = nullptr;
        _role = NoRole;
    }

    bool isValid() const { return _agent != nullptr && _agent->isValid(); }
    QueueAgentRole role() const { return _role; }
    size_t queueSize() const { return isValid() ? _agent->_queue->size_approx() : 0; }

protected:
    Queue *queue() const { return _agent->_queue.get(); }

private:
    void acquire()
    {
        if (_agent != nullptr && _agent->isValid()) {
            if (std::atomic<uint32_t> *counter = _agent->counterOf(_role))
                ++*counter;
        }
    }

    Agent *_agent = nullptr;
    QueueAgentRole _role = NoRole;
};

template <typename T, typename Queue> class QueueAgentProducer : public QueueAgentHandler<T, Queue>
{
public:
    using Base = QueueAgentHandler<T, Queue>;

    QueueAgentProducer() = default;
    explicit QueueAgentProducer(typename Base::Agent *agent)
        : Base(agent, Producer)
    {}

    // Grows the queue when its room is used up.
    bool enqueue(const T &item) { return this->isValid() && this->queue()->enqueue(item); }
    bool enqueue(T &&item) { return this->isValid() && this->queue()->enqueue(std::move(item)); }
    // Only uses room already allocated; fails when there is none.
    bool tryEnqueue(const T &item) { return this->isValid() && this->queue()->try_enqueue(item); }
    bool tryEnqueue(T &&item)
    {
        return this->isValid() && this->queue()->try_enqueue(std::move(item));
    }
};

template <typename T, typename Queue> class QueueAgentConsumer : public QueueAgentHandler<T, Queue>
{
public:
    using Base = QueueAgentHandler<T, Queue>;

    QueueAgentConsumer() = default;
    explicit QueueAgentConsumer(typename Base::Agent *agent)
        : Base(agent, Consumer)
    {}

    // Waits up to `usecs` microseconds for an item (0: only takes one that is there).
    bool dequeue(T &item, int64_t usecs)
    {
        return this->isValid() && this->queue()->wait_dequeue_timed(item, usecs < 0 ? 0 : usecs);
    }
    bool dequeue(T &item) { return this->isValid() && this->queue()->try_dequeue(item); }
};

} // namespace Core
} // namespace TARN

#endif // TARN_CORE_QUEUEAGENT_H
