#pragma once

#include "busobserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <memory>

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

// For a fake's small program: the broker port given as "--port N", else the local bus's.
inline quint16 portArgument(const QStringList &arguments)
{
    const int at = arguments.indexOf(QStringLiteral("--port"));
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toUShort() : 1883;
}

// For a fake's small program: prints each command the peer gets, one line as `line` writes it,
// for as long as `owner` lives.
inline void printCommands(const FakePeer &peer, QObject *owner,
                          std::function<QString(const QJsonObject &)> line)
{
    auto *poll = new QTimer(owner);
    auto printed = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [&peer, printed, line] {
        QTextStream out(stdout);
        const QList<QJsonObject> commands = peer.commands();
        for (; *printed < commands.size(); ++*printed)
            out << line(commands.at(*printed)) << Qt::endl;
    });
    poll->start(100);
}

} // namespace TestSupport
