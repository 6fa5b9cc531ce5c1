#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace TestPeers {

// A publisher that keeps one connection open, so a test can send many messages quickly; each
// publish waits until the broker has taken the message.
class BusPublisher
{
public:
    explicit BusPublisher(quint16 port);
    ~BusPublisher();

    bool publish(const QString &topic, const QByteArray &payload, int qos = 1,
                 bool retained = false);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace TestPeers
