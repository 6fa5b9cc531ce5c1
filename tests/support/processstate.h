#pragma once

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace TestSupport {

// Whether the process has ended: gone, or a zombie that its parent has not collected yet. A
// zombie still takes signals without an error, and one whose parent is process 1 (a daemon that
// forked itself away, an orphan) may wait seconds to be collected.
inline bool processEnded(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return errno == ESRCH;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true; // collected since
    // "pid (name) state ...": the name may hold spaces and parentheses, the state follows the
    // last one.
    const QByteArray line = stat.readAll();
    const int nameEnd = line.lastIndexOf(')');
    const char state = nameEnd >= 0 && nameEnd + 2 < line.size() ? line.at(nameEnd + 2) : '?';
    return state == 'Z' || state == 'X';
}

} // namespace TestSupport
