#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace mqtt {
class async_client;
}

// A plain Paho client kept connected for the whole manager test. It stays instead of
// TestSupport::publishOnBus because the manager's own links are Paho clients in this process:
// with the test publishing through Paho too, each new manager is connected much sooner (see
// CMakeLists.txt).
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
