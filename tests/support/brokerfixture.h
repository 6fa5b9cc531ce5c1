#pragma once

#include <QString>

namespace TestSupport {

// The test's own brokers, started by the isolation launcher: the local bus on 127.0.0.1:1883
// and the platform broker on 127.0.0.1:22222, each with its own topic space. Tests may stop
// them and start them again; without a port, both.
class BrokerFixture
{
public:
    static constexpr quint16 localPort = 1883;
    static constexpr quint16 platformPort = 22222;

    // Stops the broker and waits until its port is closed.
    static bool stop(quint16 port);
    // Starts it again with the same configuration and waits until it listens.
    static bool start(quint16 port);
    static bool restart(quint16 port) { return stop(port) && start(port); }
    // Freezes the broker (SIGSTOP): its port stays open but nothing is read or answered, as
    // over a stalled link. thaw() lets it go on where it stopped.
    static bool freeze(quint16 port = localPort);
    static bool thaw(quint16 port = localPort);
    // Kills it at once (SIGKILL), as a crash would: what it had not read is lost.
    static bool kill(quint16 port = localPort);

    static bool stop() { return stop(localPort) && stop(platformPort); }
    static bool start() { return start(localPort) && start(platformPort); }
    static bool restart() { return stop() && start(); }

    static bool isListening(quint16 port);
    // The broker's log: connections, subscriptions (client, QoS, filter), errors.
    static QString logFile(quint16 port = localPort);
};

} // namespace TestSupport
