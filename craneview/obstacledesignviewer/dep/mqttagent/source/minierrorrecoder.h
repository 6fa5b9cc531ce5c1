#ifndef MQTTAGENT_MINIERRORRECODER_H
#define MQTTAGENT_MINIERRORRECODER_H

#include <atomic>
#include <cstdint>
#include <string>

// Keeps the last error code of an object. Any thread may record and read it; const operations
// of the owner record codes too.
class MiniErrorRecorder
{
public:
    MiniErrorRecorder() = default;
    MiniErrorRecorder(const MiniErrorRecorder &) = delete;
    MiniErrorRecorder &operator=(const MiniErrorRecorder &) = delete;

    virtual int noError() const { return 0; }
    virtual ~MiniErrorRecorder();

    int lastErroCode() const { return _errorCode.load(); }
    int setNoError() const { return setErrorCode(noError()); }

protected:
    virtual std::string errorString(int code) const;
    int setErrorCode(int code) const
    {
        _errorCode.store(code);
        return code;
    }

private:
    mutable std::atomic<int32_t> _errorCode{0};
};

#endif // MQTTAGENT_MINIERRORRECODER_H
