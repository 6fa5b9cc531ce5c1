#pragma once

#include <QString>

namespace TestSupport {

// The test's own mosquitto, started by the isolation launcher on 127.0.0.1:1883 (local bus)
// and 127.0.0.1:22222 (platform broker). Tests may stop it and start it again.
class BrokerFixture
{
public:
    static constexpr quint16 localPort = 1883;
    static constexpr quint16 platformPort = 22222;

    // Stops the broker and waits until its ports are closed.
    static bool stop();
    // Starts it again with the same configuration and waits until it listens.
    static bool start();
    static bool restart() { return stop() && start(); }
    static bool isListening(quint16 port);
};

} // namespace TestSupport
