/*
 * A small state machine over Unheard, Presumed and Hears. sent() first drops older entries of the
 * alarm. It then keeps an end, or, while the screen hears, only remembers it with its time.
 * screenLeft moves the ends of the last window into m_kept, and screenOnline or settle hand m_kept
 * over and empty it.
 */
#include "screenends.h"

#include <QDebug>

#include <algorithm>
#include <utility>

ScreenEnds::ScreenEnds(qint64 windowMs, int limit)
    : m_windowMs(windowMs)
    , m_limit(limit)
{}

void ScreenEnds::linkUp()
{
    m_state = State::Unheard;
}

void ScreenEnds::sent(const CollisionAlarm &alarm, bool triggered, qint64 now)
{
    // One entry per alarm: a raise takes its end out, a later end replaces an earlier one.
    m_kept.removeAll(alarm);
    m_recent.erase(std::remove_if(m_recent.begin(), m_recent.end(),
                                  [&alarm](const Sent &end) { return end.alarm == alarm; }),
                   m_recent.end());
    if (triggered)
        return;
    if (m_state != State::Hears) {
        keep(alarm);
        return;
    }
    forgetOlderThan(now - m_windowMs);
    // At the limit the oldest remembered end is dropped before the new one is appended, so
    // m_recent stays within m_limit.
    if (m_recent.size() >= m_limit) {
        qWarning().nospace() << "alarm end sent within the screen's keep-alive window forgotten: "
                             << m_recent.first().alarm.alarm;
        m_recent.removeFirst();
    }
    m_recent.append({alarm, now});
}

void ScreenEnds::screenLeft(qint64 now)
{
    forgetOlderThan(now - m_windowMs);
    // These go in send order after what was already kept; removeAll keeps each alarm once.
    for (const Sent &end : std::exchange(m_recent, {})) {
        m_kept.removeAll(end.alarm);
        keep(end.alarm);
    }
    m_state = State::Unheard;
}

bool ScreenEnds::screenSeen()
{
    // Only the first retained report after Unheard starts a wait; later ones return false.
    if (m_state != State::Unheard)
        return false;
    m_state = State::Presumed;
    return true;
}

QList<CollisionAlarm> ScreenEnds::screenOnline()
{
    m_state = State::Hears;
    return std::exchange(m_kept, {});
}

QList<CollisionAlarm> ScreenEnds::settle()
{
    if (m_state != State::Presumed)
        return {};
    return screenOnline();
}

void ScreenEnds::keep(const CollisionAlarm &alarm)
{
    appendBounded(m_kept, alarm, m_limit, "kept for the screen too long");
}

void ScreenEnds::forgetOlderThan(qint64 limit)
{
    // Entries are appended in time order, so the scan stops at the first one still inside the
    // window; an end sent exactly at the limit stays.
    while (!m_recent.isEmpty() && m_recent.first().at < limit)
        m_recent.removeFirst();
}
