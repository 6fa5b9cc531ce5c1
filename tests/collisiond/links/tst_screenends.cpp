// Which alarm ends go to the screen again with its next online report: the rules of the link's
// ScreenEnds, driven step by step with the time given.
#include "screenends.h"

#include <testmain.h>

#include <QtTest>

namespace {

// Keep-alive window in ms. An end sent at most this long before the will may have been missed by
// the screen: "+1000" is still inside the window and "+1001" is outside it.
constexpr qint64 window = 1000;

CollisionAlarm alarmNamed(const QString &name)
{
    // "A" is "A" at level 15, "A:25" is "A" at level 25.
    const QStringList parts = name.split(QLatin1Char(':'));
    return {parts.first(), parts.size() > 1 ? parts.at(1).toInt() : 15};
}

// Writes alarms back in the same notation alarmNamed reads, so expected results read like the
// steps: level 15 as "A", any other level as "A:25".
QString names(const QList<CollisionAlarm> &alarms)
{
    QStringList list;
    for (const CollisionAlarm &alarm : alarms)
        list << (alarm.level == 15 ? alarm.alarm
                                   : QStringLiteral("%1:%2").arg(alarm.alarm).arg(alarm.level));
    return list.join(QLatin1Char(' '));
}

// Runs the steps and returns what each online report and each settling sent again, as
// "online: A B" and "settle: A". Steps: "up" (the local bus connects), "raise A", "end A",
// "will", "retained" (a retained online report), "online", "settle", "+N" (N ms pass).
QStringList run(ScreenEnds &ends, const QStringList &steps)
{
    QStringList sent;
    // Time starts well above the window, so now minus 1000 stays positive.
    qint64 now = 100000;
    for (const QString &step : steps) {
        // section(' ', 1) takes everything after the first space, so "raise A:25" gives "A:25".
        const QString argument = step.section(QLatin1Char(' '), 1);
        if (step == QLatin1String("up"))
            ends.linkUp();
        else if (step.startsWith(QLatin1String("raise ")))
            ends.sent(alarmNamed(argument), true, now);
        else if (step.startsWith(QLatin1String("end ")))
            ends.sent(alarmNamed(argument), false, now);
        else if (step == QLatin1String("will"))
            ends.screenLeft(now);
        else if (step == QLatin1String("retained"))
            ends.screenSeen();
        else if (step == QLatin1String("online"))
            sent << (QStringLiteral("online: ") + names(ends.screenOnline())).trimmed();
        else if (step == QLatin1String("settle"))
            sent << (QStringLiteral("settle: ") + names(ends.settle())).trimmed();
        else if (step.startsWith(QLatin1Char('+')))
            now += step.mid(1).toLongLong();
        else
            qFatal("unknown step %s", qPrintable(step));
    }
    return sent;
}

} // namespace

class ScreenEndsTest : public QObject
{
    Q_OBJECT
private slots:
    void endsTheScreenMayHaveMissedGoAgainOnce_data();
    void endsTheScreenMayHaveMissedGoAgainOnce();
    void keptEndsAreBounded();
};

void ScreenEndsTest::endsTheScreenMayHaveMissedGoAgainOnce_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("sent");
    // Each row's steps are split on ", ". The expected list has one entry per "online" or "settle"
    // step, in order.
    const auto row = [](const char *name, const QString &steps, const QStringList &sent) {
        QTest::newRow(name) << steps.split(QStringLiteral(", ")) << sent;
    };

    // Ends sent while the screen is announced online are not kept, so later reports return
    // nothing.
    row("heard while announced: nothing kept", "up, online, end A, end B, online, online",
        {"online:", "online:", "online:"});
    // Before the first online report, every end is kept and returned exactly once.
    row("before the first announcement", "up, end A, end B, online, online",
        {"online: A B", "online:"});
    row("after a link-up", "up, online, end A, up, end B, online", {"online:", "online: B"});
    row("after the will", "up, online, end A, +5000, will, end B, online",
        {"online:", "online: B"});
    // Trace: end A at 100000, will at 101000. The gap of 1000 is within the window, so A is sent
    // again.
    row("within the window before the will", "up, online, end A, +1000, will, online",
        {"online:", "online: A"});
    row("just before the window", "up, online, end A, +1001, will, online", {"online:", "online:"});
    // A at t, B at t+400, will at t+800: both are within 1000 of the will, so both go again.
    row("a will late for several ends", "up, online, end A, +400, end B, +400, will, online",
        {"online:", "online: A B"});
    // Repeated ends of A at level 15 are kept once; A at level 25 counts as a different alarm.
    row("one end per alarm", "up, end A, end A, end A:25, online", {"online: A A:25"});
    row("begun again: not ended", "up, end A, raise A, online", {"online:"});
    row("begun again and ended", "up, end A, raise A, end A, online", {"online: A"});
    row("begun again before a will", "up, online, end A, raise A, will, online",
        {"online:", "online:"});
    row("raised while the bus is down", "up, online, will, end A, raise A, up, online",
        {"online:", "online:"});

    // A retained online report of the screen.
    row("announced within the wait", "up, end S, retained, end A, online, end B, online",
        {"online: S A", "online:"});
    row("no announcement: all goes once, then nothing is kept",
        "up, end S, retained, end A, settle, end B, online", {"settle: S A", "online:"});
    row("the will during the wait", "up, retained, end A, will, settle, online",
        {"settle:", "online: A"});
    row("a link-up during the wait", "up, retained, end A, up, settle, online",
        {"settle:", "online: A"});
    row("after the announcement it changes nothing", "up, online, retained, end A, settle, online",
        {"online:", "settle:", "online:"});
    row("settling with nothing retained", "up, end A, settle, online", {"settle:", "online: A"});
}

void ScreenEndsTest::endsTheScreenMayHaveMissedGoAgainOnce()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, sent);
    // Bound of 100 kept ends, far above any row's count.
    ScreenEnds ends(window, 100);
    QCOMPARE(run(ends, steps), sent);
}

void ScreenEndsTest::keptEndsAreBounded()
{
    // With a bound of 3, the fourth end pushes out the oldest, A, with the warning below.
    ScreenEnds ends(window, 3);
    QTest::ignoreMessage(QtWarningMsg,
                         "alarm withdrawal kept for the screen too long, dropped: \"A\"");
    run(ends, {"up", "end A", "end B", "end C", "end D"});
    QCOMPARE(names(ends.kept()), QStringLiteral("B C D"));

    // Ends heard, remembered for a late will: the oldest is forgotten.
    QTest::ignoreMessage(QtWarningMsg,
                         "alarm end sent within the screen's keep-alive window forgotten: \"E\"");
    // B C D are returned by the first report. E to H are then sent while the screen is announced
    // and remembered for a late will, bounded at 3, so E is forgotten. The will comes with no time
    // passed, so F G H go again.
    QCOMPARE(run(ends, {"online", "end E", "end F", "end G", "end H", "will", "online"}),
             (QStringList{"online: B C D", "online: F G H"}));
}

CRANE_TEST_GUILESS_MAIN(ScreenEndsTest)
#include "tst_screenends.moc"
