#ifndef TARN_CORE_TIMEUTIL_H
#define TARN_CORE_TIMEUTIL_H

#include <chrono>
#include <cstdint>
#include <string>

namespace TARN {
namespace Core {

// Interval meter over the steady clock, and millisecond timestamps of the system clock.
class TimeUtil
{
public:
    class Timestamp
    {
    public:
        explicit Timestamp(int64_t milliseconds)
            : _milliseconds(milliseconds)
        {}
        int64_t toInt64() const { return _milliseconds; }
        std::string toString() const { return TimeUtil::timestamp2String(_milliseconds); }

    private:
        int64_t _milliseconds;
    };

    TimeUtil()
        : _timePoint(std::chrono::steady_clock::now())
    {}

    // Seconds since the last reading (or construction); each reading restarts the meter.
    double getInterval() { return std::chrono::duration<double>(restart()).count(); }

    template <typename Duration> int64_t getInterval()
    {
        return std::chrono::duration_cast<Duration>(restart()).count();
    }

    static Timestamp getTimestamp()
    {
        using namespace std::chrono;
        return Timestamp(
            duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    }

    // Local time "yyyy-MM-dd hh:mm:ss.zzz" of a count of milliseconds since the epoch.
    static std::string timestamp2String(int64_t milliseconds);

private:
    std::chrono::steady_clock::duration restart()
    {
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed = now - _timePoint;
        _timePoint = now;
        return elapsed;
    }

    std::chrono::steady_clock::time_point _timePoint;
};

} // namespace Core
} // namespace TARN

#endif // TARN_CORE_TIMEUTIL_H
