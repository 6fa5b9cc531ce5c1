#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace TestSupport {

struct ObservedMessage
{
    QString topic;
    QByteArray payload;
    int qos = 0;
    bool retained = false;
};

// A message a fake peer sends (QoS 1).
struct Publication
{
    QString topic;
    QByteArray payload;
    bool retained = false;
};

// An independent bus client (libmosquitto, not the layer under test) that subscribes to
// topic filters ("#" by default) and records every message it receives.
class BusObserver
{
public:
    explicit BusObserver(quint16 port = 1883, const QStringList &filters = {QStringLiteral("#")});
    ~BusObserver();

    bool isConnected() const;
    // How often the observer has connected and subscribed its filters, the automatic
    // reconnections included.
    int connections() const;
    QList<ObservedMessage> messages() const;
    QList<ObservedMessage> messagesOn(const QString &topic) const;
    void clear();

    // Spins the Qt event loop until a message satisfies the predicate or the time runs out.
    bool waitFor(const std::function<bool(const ObservedMessage &)> &predicate,
                 int timeoutMs = 5000);
    bool waitForTopic(const QString &topic, int timeoutMs = 5000);
    // Waits until `count` messages have arrived on the topic.
    bool waitForCount(const QString &topic, int count, int timeoutMs = 5000);
    // The JSON messages whose "command" is `command`, parsed, in order of arrival; and a wait
    // until `count` of them have arrived.
    QList<QJsonObject> commandsNamed(const QString &command) const;
    bool waitForCommands(const QString &command, int count, int timeoutMs = 10000);

    // Makes the observer a fake peer: every message received is answered with what the
    // responder returns, in order, from the observer's own connection. The responder runs on
    // the client's network thread.
    void setResponder(std::function<QList<Publication>(const ObservedMessage &)> responder);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Connects once with another client's id, which makes the broker drop that client as it drops
// one whose connection was lost (its will goes out), then leaves cleanly.
bool takeOverClientId(const QString &clientId, quint16 port = 1883);

// Publishes one message with a plain Paho client and waits for the broker to take it.
bool publishOnBus(const QString &topic, const QByteArray &payload, int qos = 1,
                  bool retained = false, quint16 port = 1883);

} // namespace TestSupport
