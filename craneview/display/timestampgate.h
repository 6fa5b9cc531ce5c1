#pragma once

#include <QtGlobal>

// Ordering check for reports that carry a "timestamp" in milliseconds since the epoch.
//
// A report passes when it is newer than the last accepted one (or as new, where the kind of
// report allows equal stamps). A report stamped more than `restartWindow` before the last
// accepted one passes as well: its publisher restarted or its clock was set back, and refusing
// it would freeze the display on old values for as long as the clock lags. Only the caller
// decides when a report counts as accepted (commit), so reports of another kind on the same
// topic never move the gate. Non-positive stamps (missing, not a number) never pass.
class TimestampGate
{
public:
    enum class Equal { Refused, Accepted };

    static constexpr qint64 restartWindow = 10000;

    explicit TimestampGate(Equal equalStamps)
        : m_equalStamps(equalStamps)
    {}

    bool passes(qint64 timestamp) const
    {
        if (timestamp <= 0)
            return false;
        if (m_last == 0)
            return true;
        if (timestamp > m_last)
            return true;
        if (timestamp == m_last)
            return m_equalStamps == Equal::Accepted;
        return timestamp < m_last - restartWindow;
    }

    void commit(qint64 timestamp) { m_last = timestamp; }
    qint64 lastAccepted() const { return m_last; }

private:
    Equal m_equalStamps;
    qint64 m_last = 0;
};
