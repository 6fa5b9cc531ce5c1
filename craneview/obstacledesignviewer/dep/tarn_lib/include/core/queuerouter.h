#ifndef TARN_CORE_QUEUEROUTER_H
#define TARN_CORE_QUEUEROUTER_H

#include "queueagent.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <utility>

namespace TARN {
namespace Core {

// Finds the process-wide queue of an identity. All routers of one element and queue type share
// one map of queue owners, guarded by one mutex; sending and receiving do not take it.
template <typename T, typename Queue> class QueueRouter
{
public:
    using Agent = QueueAgent<T, Queue>;
    using Producer = QueueAgentProducer<T, Queue>;
    using Consumer = QueueAgentConsumer<T, Queue>;

    static constexpr uint64_t InvalidIndetity = 0;

    explicit QueueRouter(uint64_t identity = InvalidIndetity)
        : _identity(identity)
    {
        bind(identity, false);
    }
    QueueRouter(const QueueRouter &) = default;
    QueueRouter(QueueRouter &&other) noexcept
        : _identity(other._identity)
    {
        other._identity = InvalidIndetity;
    }
    QueueRouter &operator=(const QueueRouter &) = delete;
    QueueRouter &operator=(QueueRouter &&) = delete;

    bool isBind() const { return _identity != InvalidIndetity; }
    uint64_t identity() const { return _identity; }

    // Takes the queue of `identity`, creating it when there is none. With isAlwaysCreate an
    // existing queue is refused: that is how a name is bound exclusively.
    bool bind(uint64_t identity, bool isAlwaysCreate)
    {
        if (identity == InvalidIndetity)
            return false;
        std::lock_guard<std::mutex> lock(_Mutex);
        if (isExist(identity)) {
            if (isAlwaysCreate) {
                _identity = InvalidIndetity;
                return false;
            }
            _identity = identity;
            return true;
        }
        _QueueAgentMap.emplace(std::piecewise_construct, std::forward_as_tuple(identity),
                               std::forward_as_tuple(identity));
        _identity = identity;
        return true;
    }

    // Takes the queue of `identity` only if it exists.
    bool tryBind(uint64_t identity)
    {
        if (identity == InvalidIndetity)
            return false;
        std::lock_guard<std::mutex> lock(_Mutex);
        if (!isExist(identity))
            return false;
        _identity = identity;
        return true;
    }

    // Lets go of the queue; the queue itself is erased once no handle of it is left.
    bool unbind()
    {
        if (!isBind())
            return true;
        std::lock_guard<std::mutex> lock(_Mutex);
        const auto found = _QueueAgentMap.find(_identity);
        if (found == _QueueAgentMap.end()) {
            _identity = InvalidIndetity;
            return false;
        }
        if (found->second.hasAliveHandler())
            return false;
        _QueueAgentMap.erase(found);
        _identity = InvalidIndetity;
        return true;
    }

    Producer producer(bool isForceUnique) { return handle<Producer>(isForceUnique); }
    Consumer consumer(bool isForceUnique) { return handle<Consumer>(isForceUnique); }

    // Callers hold _Mutex.
    static bool isExist(uint64_t identity)
    {
        return _QueueAgentMap.find(identity) != _QueueAgentMap.end();
    }

    static size_t queueCount()
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        return _QueueAgentMap.size();
    }

    bool isAlive() const
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        const auto found = _QueueAgentMap.find(_identity);
        return found != _QueueAgentMap.end() && found->second.isValid();
    }

    uint32_t producerCount() const
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        const auto found = _QueueAgentMap.find(_identity);
        return found != _QueueAgentMap.end() ? found->second.producerCount() : 0;
    }

    uint32_t consumerCount() const
    {
        std::lock_guard<std::mutex> lock(_Mutex);
        const auto found = _QueueAgentMap.find(_identity);
        return found != _QueueAgentMap.end() ? found->second.consumerCount() : 0;
    }

private:
    template <typename Handle> Handle handle(bool isForceUnique)
    {
        if (!isBind())
            return Handle();
        std::lock_guard<std::mutex> lock(_Mutex);
        const auto found = _QueueAgentMap.find(_identity);
        if (found == _QueueAgentMap.end() || !found->second.isValid())
            return Handle();
        Agent &agent = found->second;
        if (isForceUnique) {
            const bool taken = std::is_same<Handle, Producer>::value ? agent.producerCount() != 0
                                                                     : agent.consumerCount() != 0;
            if (taken)
                return Handle();
        }
        return Handle(&agent);
    }

    uint64_t _identity;

    inline static std::map<uint64_t, Agent> _QueueAgentMap;
    inline static std::mutex _Mutex;
};

} // namespace Core
} // namespace TARN

#endif // TARN_CORE_QUEUEROUTER_H
