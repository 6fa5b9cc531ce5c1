#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace mqtt {
class async_client;
}

// A plain Paho client kept connected for a whole test, so that many messages go out quickly
// and in order (a new connection per message costs a second).
class BusPublisher
{
public:
    explicit BusPublisher(quint16 port);
    ~BusPublisher();

    bool isConnected() const;
    // Waits until the broker has taken the message.
    bool publish(const QString &topic, const QByteArray &payload, int qos = 1,
                 bool retained = false);

private:
    std::unique_ptr<mqtt::async_client> m_client;
};
