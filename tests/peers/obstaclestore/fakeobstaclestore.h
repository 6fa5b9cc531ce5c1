#pragma once

#include <busobserver.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

namespace TestPeers {

// The obstacle store, a service outside the system. It publishes its obstacle set retained on
// "Local/Obstacle" with "upload": "Obstacle", and takes requests on "Local/Obstacle/Rx": a
// "ResetObstacle" request replaces the set, which it then publishes again; so does every
// reconnection (a restarted broker has lost the retained set). It works on the test's thread:
// requests are taken while the test waits (QTRY_..., QSignalSpy::wait). A store restarted
// together with the broker is a new one made with the old one's storedSet().
class FakeObstacleStore : public QObject
{
    Q_OBJECT

public:
    explicit FakeObstacleStore(quint16 port = 1883, QObject *parent = nullptr);

    // Publishes the initial set (if any) and waits until requests reach the store.
    bool start(const QByteArray &initialSet = QByteArray());
    // Publishes a probe request and waits until the store has it: after a broker restart,
    // this tells that the store listens again.
    bool waitUntilListening(int timeoutMs = 20000);

    // Every "ResetObstacle" request taken, in order.
    QList<QByteArray> requests() const { return m_requests; }
    QByteArray storedSet() const { return m_stored; }

    // The stored form of a request: its obstacle data under "upload": "Obstacle".
    static QByteArray storedSetFor(const QByteArray &request);

signals:
    void requestTaken(const QByteArray &request);

private:
    void takeRequests();

    quint16 m_port;
    TestSupport::BusObserver m_observer;
    QTimer m_poll;
    int m_seen = 0;
    int m_connections = 0;
    int m_probes = 0;
    QList<QByteArray> m_requests;
    QByteArray m_stored;
};

} // namespace TestPeers
