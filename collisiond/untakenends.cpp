/*
 * Keeps alarm ends in the order they were handed out, each with its report bytes, until the bus
 * echo of a report shows that it and all before it were taken.
 */
#include "untakenends.h"

#include <QDebug>

#include <algorithm>

UntakenEnds::UntakenEnds(int limit)
    : m_limit(limit)
{}

void UntakenEnds::restore(const QList<CollisionAlarm> &alarms)
{
    m_ends.clear();
    for (const CollisionAlarm &alarm : alarms)
        m_ends.append({alarm, QByteArray()});
}

void UntakenEnds::add(const CollisionAlarm &alarm, const QByteArray &report)
{
    // Removing first keeps one entry per alarm and moves a re-sent end to the back.
    remove(alarm);
    if (m_ends.size() >= m_limit) {
        qWarning().nospace() << "alarm withdrawal held too long, dropped: "
                             << m_ends.first().alarm.alarm;
        m_ends.removeFirst();
    }
    m_ends.append({alarm, report});
}

void UntakenEnds::remove(const CollisionAlarm &alarm)
{
    m_ends.erase(std::remove_if(m_ends.begin(), m_ends.end(),
                                [&alarm](const End &end) { return end.alarm == alarm; }),
                 m_ends.end());
}

bool UntakenEnds::heard(const QByteArray &report)
{
    // Restored ends have empty reports, so they never match here and leave only through remove or
    // takeAll.
    if (report.isEmpty())
        return false;
    for (int i = 0; i < m_ends.size(); ++i) {
        if (m_ends.at(i).report == report) {
            // Ends A, B, C with B heard leaves only C.
            m_ends.erase(m_ends.begin(), m_ends.begin() + i + 1);
            return true;
        }
    }
    return false;
}

QList<CollisionAlarm> UntakenEnds::takeAll()
{
    QList<CollisionAlarm> alarms = this->alarms();
    m_ends.clear();
    return alarms;
}

QList<CollisionAlarm> UntakenEnds::alarms() const
{
    QList<CollisionAlarm> alarms;
    alarms.reserve(m_ends.size());
    for (const End &end : m_ends)
        alarms.append(end.alarm);
    return alarms;
}
