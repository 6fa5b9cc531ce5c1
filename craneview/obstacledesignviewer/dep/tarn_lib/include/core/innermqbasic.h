#ifndef TARN_CORE_INNERMQBASIC_H
#define TARN_CORE_INNERMQBASIC_H

#include "innermqdef.h"
#include "queueagent.h"
#include "queuerouter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <utility>

namespace TARN {
namespace Core {

// An endpoint with its two handles: the sending one if its mode may push, the receiving one
// if it may pull.
template <typename T, typename Queue> class InnerMQBasic : public InnerMQBase
{
public:
    InnerMQBasic(InnerMQMode mode, InnerMQType type)
        : InnerMQBase(mode, type)
    {}
    InnerMQBasic(const InnerMQBasic &) = default;
    InnerMQBasic(InnerMQBasic &&) = default;
    InnerMQBasic &operator=(const InnerMQBasic &) = delete;
    InnerMQBasic &operator=(InnerMQBasic &&) = delete;

protected:
    QueueAgentProducer<T, Queue> _sender;
    QueueAgentConsumer<T, Queue> _receiver;
};

// An endpoint of a named queue shared by several threads of the process. The server binds the
// name (and so creates the queue, exclusively); clients connect to it. The queue goes when its
// last endpoint has closed.
template <typename T, typename Queue> class InnerMultiMQBase : public InnerMQBasic<T, Queue>
{
public:
    using Base = InnerMQBasic<T, Queue>;

    InnerMultiMQBase(InnerMQType type, InnerMQMode mode)
        : Base(mode, type)
    {
        if (mode == InnerMQInvalidMode)
            throw std::bad_typeid();
    }
    // A copy holds handles of its own.
    InnerMultiMQBase(const InnerMultiMQBase &) = default;
    InnerMultiMQBase(InnerMultiMQBase &&other) noexcept
        : Base(std::move(other))
        , _multiQueue(std::move(other._multiQueue))
    {
        other._role = InnerMQInvalid;
    }
    ~InnerMultiMQBase() override { InnerMultiMQBase::close(); }

    virtual bool bind(const std::string &socket) { return attach(socket, InnerMQServer); }
    virtual bool connect(const std::string &socket) { return attach(socket, InnerMQClient); }

    // Releases the handles and the binding. The role stays, so a closed endpoint still reports
    // valid but can neither send nor receive.
    virtual void close()
    {
        if (!this->isValid())
            return;
        this->_sender.remove();
        this->_receiver.remove();
        _multiQueue.unbind();
    }

    virtual size_t approx_size() const { return this->_receiver.queueSize(); }

    bool send(T &&item, bool isTryAllocMore)
    {
        if (!this->isValid() || !this->isPusher())
            return false;
        return isTryAllocMore ? this->_sender.enqueue(std::move(item))
                              : this->_sender.tryEnqueue(std::move(item));
    }
    bool send(const T &item, bool isTryAllocMore)
    {
        if (!this->isValid() || !this->isPusher())
            return false;
        return isTryAllocMore ? this->_sender.enqueue(item) : this->_sender.tryEnqueue(item);
    }

    bool recv(T &item, int64_t usecs)
    {
        return this->isValid() && this->isPuller() && this->_receiver.dequeue(item, usecs);
    }
    bool recv(T &item)
    {
        return this->isValid() && this->isPuller() && this->_receiver.dequeue(item);
    }

protected:
    QueueRouter<T, Queue> _multiQueue;

private:
    bool attach(const std::string &socket, InnerMQRole role)
    {
        if (socket.empty() || this->isValid())
            return false;
        const uint64_t identity = InnerMQBase::createIdentity(socket, std::string());
        const bool bound = role == InnerMQServer ? _multiQueue.bind(identity, true)
                                                 : _multiQueue.tryBind(identity);
        if (!bound)
            return false;
        if (this->isPusher())
            this->_sender = _multiQueue.producer(false);
        if (this->isPuller())
            this->_receiver = _multiQueue.consumer(false);
        if ((this->isPusher() && !this->_sender.isValid()) ||
            (this->isPuller() && !this->_receiver.isValid())) {
            // The queue went away under us: let go of what we took, so it is not kept alive.
            this->_sender.remove();
            this->_receiver.remove();
            _multiQueue.unbind();
            return false;
        }
        this->_role = role;
        return true;
    }
};

// The endpoint over the blocking multi-producer, multi-consumer queue.
template <typename T> class InnerMultiBlockMQ : public InnerMultiMQBase<T, MultiBlockQueue<T>>
{
public:
    using Base = InnerMultiMQBase<T, MultiBlockQueue<T>>;

    explicit InnerMultiBlockMQ(InnerMQMode mode)
        : Base(InnerMultiBlock, mode)
    {}
};

} // namespace Core
} // namespace TARN

#endif // TARN_CORE_INNERMQBASIC_H
