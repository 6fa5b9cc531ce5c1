/*
 * Runs a loop on its own thread. Each pass pings the host with a five-second deadline, parses the
 * loss, stores it in the shared record, then sleeps for a delay chosen by that loss. The sleep is
 * cut into slices of at most 50 ms, so an interruption request ends the loop quickly.
 */
#include "pingthread.h"

#include "modemstatus.h"
#include "pingloss.h"

#include <QDeadlineTimer>
#include <QDebug>

#include <childprocess.h>

#include <exception>

int nextPingDelayMs(int loss, const PingTimings &timings)
{
    // With the default timings, a loss of 100 gives 10000 ms, and any other loss, even 99, gives
    // 60000 ms.
    return loss == 100 ? timings.afterTotalLossMs : timings.afterReplyMs;
}

PingThread::PingThread(Config &record, const PingTimings &timings, const QString &host,
                       QObject *parent)
    : QThread(parent)
    , record(record)
    , timings(timings)
    , host(host)
{}

QString PingThread::defaultHost()
{
    const QString configured = qEnvironmentVariable("CRANE_PING_HOST");
    return configured.isEmpty() ? QStringLiteral("114.114.114.114") : configured;
}

int PingThread::getLost()
{
    ChildProcess ping;
    // "-w 5" gives ping a five-second overall deadline, so it normally finishes long before
    // pingTimeoutMs.
    ping.start(QStringLiteral("ping"), {host, QStringLiteral("-w"), QStringLiteral("5")});
    ping.waitForFinished(timings.pingTimeoutMs);
    // Whatever was printed is read even if the wait timed out.
    const QString text = QString::fromLocal8Bit(ping.readAllStandardError()) +
                         QString::fromLocal8Bit(ping.readAllStandardOutput());
    // Killing and then waiting reaps the process in every case, including one still running after
    // the timeout.
    ping.kill();
    ping.waitForFinished(-1);
    return PingLoss::fromOutput(text);
}

void PingThread::run()
{
    // The program never stops this thread; the interruption request is for tests.
    while (!isInterruptionRequested()) {
        // If getLost throws, loss stays 100: the record is left unchanged and the next attempt
        // comes after the short delay.
        int loss = 100;
        try {
            loss = getLost();
            record.setPacketLoss(loss);
        } catch (const std::exception &error) {
            qDebug().noquote() << "PingThread error" << error.what();
        } catch (...) {
            qDebug().noquote() << "PingThread error";
        }
        sleepUnlessInterrupted(nextPingDelayMs(loss, timings));
    }
}

void PingThread::sleepUnlessInterrupted(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!isInterruptionRequested() && !deadline.hasExpired())
        msleep((unsigned long)qMax<qint64>(1, qMin<qint64>(50, deadline.remainingTime())));
}
