#ifndef TARN_CORE_INNERMQDEF_H
#define TARN_CORE_INNERMQDEF_H

#include <cstdint>
#include <functional>
#include <string>

namespace TARN {
namespace Core {

enum InnerMQMode : int32_t {
    InnerMQInvalidMode = 0,
    InnerMQPush = 1,
    InnerMQPull = 2,
    InnerMQDuplex = 3,
};

enum InnerMQType : int32_t {
    InnerMQInvalidType = 0,
    InnerPair = 1,
    InnerPairBlock = 2,
    InnerMulti = 3,
    InnerMultiBlock = 4,
};

enum InnerMQRole : int32_t {
    InnerMQInvalid = -1,
    InnerMQServer = 0,
    InnerMQClient = 1,
};

enum QueueAgentRole : int32_t {
    NoRole = 0,
    Producer = 1,
    Consumer = 2,
};

// Common base of the in-process queue endpoints: what an endpoint is and may do.
class InnerMQBase
{
public:
    InnerMQBase(InnerMQMode mode, InnerMQType type)
        : _mode(mode)
        , _type(type)
    {}
    InnerMQBase(const InnerMQBase &) = default;
    InnerMQBase &operator=(const InnerMQBase &) = default;
    virtual ~InnerMQBase();

    bool isValid() const { return _role != InnerMQInvalid; }
    bool isPusher() const { return (_mode & InnerMQPush) != 0; }
    bool isPuller() const { return (_mode & InnerMQPull) != 0; }
    InnerMQRole role() const { return _role; }
    InnerMQMode mode() const { return _mode; }
    InnerMQType type() const { return _type; }

    // A queue's identity is the hash of its name; 0 means "none".
    static uint64_t createIdentity(const std::string &a, const std::string &b)
    {
        return std::hash<std::string>()(a + b);
    }

protected:
    InnerMQRole _role = InnerMQInvalid;
    InnerMQMode _mode;
    InnerMQType _type;
};

} // namespace Core
} // namespace TARN

#endif // TARN_CORE_INNERMQDEF_H
