#pragma once

#include "busobserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace TestSupport {

// The common part of the fakes of outside services: a connection that listens on the topics
// the service takes commands on, records them and answers them through its responder.
class FakePeer
{
public:
    FakePeer(quint16 port, const QStringList &commandTopics)
        : m_port(port)
        , m_observer(port, commandTopics)
    {}

    bool isConnected() const { return m_observer.isConnected(); }

    // The commands received, parsed, in order; those whose "command" is `name`.
    QList<QJsonObject> commands() const
    {
        QList<QJsonObject> parsed;
        for (const ObservedMessage &message : m_observer.messages())
            parsed.append(QJsonDocument::fromJson(message.payload).object());
        return parsed;
    }
    QList<QJsonObject> commandsNamed(const QString &name) const
    {
        return m_observer.commandsNamed(name);
    }
    void clear() { m_observer.clear(); }
    // Spins the event loop until `count` commands named `name` have come.
    bool waitForCommands(const QString &name, int count, int timeoutMs = 10000)
    {
        return m_observer.waitForCommands(name, count, timeoutMs);
    }

protected:
    quint16 m_port;
    BusObserver m_observer;
};

} // namespace TestSupport
