#pragma once

#include "alarmreport.h"

#include <QList>

// Which alarm ends the screen may have missed, so that they go to it again with its next
// online report.
//
// Alarm reports travel at QoS 0 to a screen with a clean session: an end reaches the screen
// only if it is subscribed when the end goes out. The screen announces itself online once it
// has subscribed, on every connection. From that report on it hears every end, until its will
// says it left or the local bus connects again (a broker that restarted holds no
// subscription). Ends that go out outside that span are kept for its next online report; an
// end that goes out inside it is not. Two edges:
// - A screen whose process stalls keeps its connection until the broker has heard nothing from
//   it for 1.5 keep-alive intervals (mosquitto notices a few seconds later still); only then
//   does its will go out, and what went to it meanwhile may never be read. Ends sent within
//   `window` before a will are therefore kept too. After a crash, whose will goes out at once,
//   a screen started anew may so get the ends of the last two minutes before it, one record
//   row each.
// - An online report handed over retained when the link subscribes (after the daemon's own
//   start, or its reconnection while the broker stayed up) says the screen was on the bus and
//   has left no will since, not that it hears now: a broker that keeps retained messages across
//   its own restart hands it over before the screen is back. Ends are kept on; if the screen
//   has not announced itself within `window`, it has been there all along, and what is kept
//   goes to it then and is let go.
//
// Plain logic: the caller passes the time, in milliseconds of a monotonic clock.
class ScreenEnds
{
public:
    // `windowMs`: see windowFor(). `limit`: most ends kept for the screen, and most ends
    // remembered for a will; beyond it the oldest gives way.
    ScreenEnds(qint64 windowMs, int limit);

    // The window for a screen connection with this keep-alive: two intervals and 5 s, longer
    // than the broker takes to give up on it.
    static constexpr qint64 windowFor(int keepAliveSeconds)
    {
        return 2000 * qint64(keepAliveSeconds) + 5000;
    }

    // The local bus is connected (again).
    void linkUp();
    // An alarm report went out on the local bus. A raise counts also while the bus is down (the
    // engine raises it again on the reconnection): an end of it kept so far would be wrong.
    void sent(const CollisionAlarm &alarm, bool triggered, qint64 now);
    // The screen's will (or any report of it offline).
    void screenLeft(qint64 now);
    // The screen's online report, handed over retained. True when this begins the wait for its
    // announcement, at whose end, `windowMs` later, settle() is due.
    bool screenSeen();
    // The screen's online report: the ends it may have missed, each once, in the order they
    // went out.
    QList<CollisionAlarm> screenOnline();
    // A retained online report has stood for `windowMs` without an announcement: what is kept
    // goes to the screen now and is let go. Empty when nothing waits.
    QList<CollisionAlarm> settle();

    // The ends kept for the screen's next online report, in the order they went out.
    const QList<CollisionAlarm> &kept() const { return m_kept; }
    // Whether the screen has announced itself online since the daemon's start, the last
    // link-up and its last will.
    bool hears() const { return m_state == State::Hears; }

private:
    enum class State {
        Unheard,  // not announced since the daemon's start, a link-up or the screen's will
        Presumed, // a retained online report since
        Hears,    // announced online since
    };
    struct Sent
    {
        CollisionAlarm alarm;
        qint64 at = 0;
    };

    void keep(const CollisionAlarm &alarm);
    void forgetOlderThan(qint64 limit);

    const qint64 m_windowMs;
    const int m_limit;
    State m_state = State::Unheard;
    QList<CollisionAlarm> m_kept;
    // Ends of the last window, for a will that comes late.
    QList<Sent> m_recent;
};
