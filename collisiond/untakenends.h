#pragma once

#include "alarmreport.h"

#include <QByteArray>
#include <QList>

// Which alarm ends the local broker may not have taken, so that they go again once the local bus
// is connected again (and with it to the screen's next online report, see ScreenEnds).
//
// Alarm reports go at QoS 0: the client counts one as sent once it is written to the connection
// and drops one made while it is disconnected, which the link learns of only a moment later. A
// broker that hangs (its process held, its disk stalled) leaves the connection looking up and
// reads nothing; restarted, it has lost what it had not read, and a lost end leaves the screen
// showing an alarm that has ended. The link hears its own reports back on "Local/#", and the
// broker reads a connection in order: a report heard back was taken, and so was every one sent
// before it. An end made while the bus is down, or one of the run before, has not been sent yet.
//
// Plain logic: one entry per alarm, in the order they went.
class UntakenEnds
{
public:
    // `limit`: most ends waiting to be heard back; beyond it the oldest gives way.
    explicit UntakenEnds(int limit);

    // The ends of the run before, to be ended on the first connection; as many as were read.
    void restore(const QList<CollisionAlarm> &alarms);
    // An end handed to the client as `report`.
    void add(const CollisionAlarm &alarm, const QByteArray &report);
    // The alarm was raised again: its end is not to go again.
    void remove(const CollisionAlarm &alarm);
    // An alarm report heard on the bus. True when it is one of these: it and those before it
    // were taken.
    bool heard(const QByteArray &report);
    // All of them, in the order they went, to be sent again; none is left.
    QList<CollisionAlarm> takeAll();

    QList<CollisionAlarm> alarms() const;

private:
    struct End
    {
        CollisionAlarm alarm;
        QByteArray report;
    };

    const int m_limit;
    QList<End> m_ends;
};
