#pragma once

#include <QString>
#include <QThread>

class Config;

struct PingTimings
{
    int afterTotalLossMs = 10000;
    int afterReplyMs = 60000;
    int pingTimeoutMs = 30000;
};

// Delay before the next measurement: soon after total loss, so a link that comes back is
// seen quickly, otherwise once a minute.
int nextPingDelayMs(int loss, const PingTimings &timings);

// Measures the packet loss of the data link with the system `ping` and stores it in the
// modem status record, where the dialer's reset check and the datagram read it.
class PingThread : public QThread
{
    Q_OBJECT
public:
    explicit PingThread(Config &record, const PingTimings &timings = PingTimings(),
                        const QString &host = defaultHost(), QObject *parent = nullptr);

    int getLost();

    // An always reachable internet host, or CRANE_PING_HOST when set.
    static QString defaultHost();

protected:
    void run() override;

private:
    void sleepUnlessInterrupted(int milliseconds);

    Config &record;
    const PingTimings timings;
    const QString host;
};
