#pragma once

#include "qmqtt_global.h"
#include "qmqtt_message.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace QMQTT {

class ClientPrivate;

// An MQTT 3.1.1 client over the Paho asynchronous library.
//
// Connecting never blocks the calling thread. Every library event is handed to the thread
// this object lives in before a signal is emitted, so all signals fire in the client's own
// thread. With auto-reconnect on, a lost or failed connection is retried until it succeeds;
// subscriptions are the caller's business on connected(). QoS 1 and 2 publishes made while
// disconnected are kept in a bounded buffer (the oldest dropped, with a log line, when full)
// and sent once the connection is back, after the subscriptions that slots connected
// directly to connected() make; those in flight when a connection breaks go back into
// it in publishing order and are sent again one at a time; QoS 0 publishes made while
// disconnected are dropped. A publish on a topic no broker takes, or one that broke the
// connection each of three times it was sent alone, is logged and dropped.
class Client : public QObject
{
    Q_OBJECT
public:
    explicit Client(const QHostAddress &host = QHostAddress::LocalHost, quint16 port = 1883,
                    QObject *parent = nullptr);
    ~Client() override;

    QHostAddress host() const;
    void setHost(const QHostAddress &host);
    QString hostName() const;
    void setHostName(const QString &hostName);
    quint16 port() const;
    void setPort(quint16 port);
    QString clientId() const;
    void setClientId(const QString &clientId);
    QString username() const;
    void setUsername(const QString &username);
    QByteArray password() const;
    void setPassword(const QByteArray &password);
    quint8 version() const;
    void setVersion(quint8 version); // 4 = MQTT 3.1.1 (3 = MQTT 3.1)
    quint16 keepAlive() const;
    void setKeepAlive(quint16 seconds);
    bool cleanSession() const;
    void setCleanSession(bool cleanSession);
    bool autoReconnect() const;
    void setAutoReconnect(bool autoReconnect);
    int autoReconnectInterval() const; // milliseconds between attempts
    void setAutoReconnectInterval(int milliseconds);

    QString willTopic() const;
    void setWillTopic(const QString &topic);
    quint8 willQos() const;
    void setWillQos(quint8 qos);
    bool willRetain() const;
    void setWillRetain(bool retain);
    QByteArray willMessage() const;
    void setWillMessage(const QByteArray &message);

    // Publishes kept while disconnected (QoS 1 and 2) or while too many are in flight;
    // 1000 by default.
    int offlineBufferLimit() const;
    void setOfflineBufferLimit(int messages);
    int offlineBufferSize() const;

    ConnectionState connectionState() const;
    bool isConnectedToHost() const;

public slots:
    void connectToHost();
    void disconnectFromHost();
    void subscribe(const QString &topic, quint8 qos = 0);
    void unsubscribe(const QString &topic);
    // Returns the message's id; the packet id on the wire is the library's.
    quint16 publish(const QMQTT::Message &message);

signals:
    void connected();
    void disconnected();
    void error(QMQTT::ClientError error);
    void subscribed(const QString &topic, quint8 qos = 0);
    void unsubscribed(const QString &topic);
    void published(const QMQTT::Message &message, quint16 msgid = 0);
    void received(const QMQTT::Message &message);

private:
    friend class ClientPrivate;
    std::unique_ptr<ClientPrivate> d;
};

} // namespace QMQTT
