/*
 * Formats the log time text and writes each log line whole under one shared mutex, flushing it.
 */
#include "agentlog.h"

#include "timeutil.h"

#include <iostream>
#include <mutex>

namespace AgentLog {

std::string timeText()
{
    return TARN::Core::TimeUtil::getTimestamp().toString();
}

void write(const std::string &line)
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::clog << line << std::flush;
}

} // namespace AgentLog
