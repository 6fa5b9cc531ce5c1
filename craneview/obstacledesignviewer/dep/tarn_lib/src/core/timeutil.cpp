/*
 * Formats a millisecond epoch timestamp as local date and time text with milliseconds.
 */
#include "timeutil.h"

#include <cstdio>
#include <ctime>

namespace TARN {
namespace Core {

std::string TimeUtil::timestamp2String(int64_t milliseconds)
{
    // Floor division keeps times before the epoch in the right second.
    int64_t seconds = milliseconds / 1000;
    // Example: -1500 ms gives seconds -1 and rest -500, which is corrected to seconds -2 and rest
    // 500.
    int64_t rest = milliseconds % 1000;
    if (rest < 0) {
        rest += 1000;
        seconds -= 1;
    }

    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    // If the time cannot be converted, the raw millisecond count is returned as text.
    if (localtime_r(&time, &local) == nullptr)
        return std::to_string(milliseconds);

    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(rest));
    return text;
}

} // namespace Core
} // namespace TARN
