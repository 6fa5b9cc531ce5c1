#ifndef MQTTAGENT_AGENTLOG_H
#define MQTTAGENT_AGENTLOG_H

#include <string>

namespace AgentLog {

// The local time text that starts each line.
std::string timeText();

// Writes one whole line to the standard log stream. Lines come from the owner's threads, the
// loop thread and the client library's thread, so they are written under one lock.
void write(const std::string &line);

} // namespace AgentLog

#endif // MQTTAGENT_AGENTLOG_H
