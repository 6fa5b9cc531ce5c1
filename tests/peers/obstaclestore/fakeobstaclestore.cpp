/*
 * Fakes the obstacle store. An observer subscribed to the request topic keeps every message. After
 * start, a 5 ms timer runs takeRequests, which works through only the messages past m_seen, so
 * each is taken once. Each ResetObstacle request is turned into a stored set published, retained,
 * on Local/Obstacle. The stored set is published again whenever the observer's connection count
 * grows. waitUntilListening proves that the bus delivers before a test relies on it.
 */
#include "fakeobstaclestore.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace TestPeers {

namespace {
const QString requestTopic = QStringLiteral("Local/Obstacle/Rx");
const QString setTopic = QStringLiteral("Local/Obstacle");
} // namespace

FakeObstacleStore::FakeObstacleStore(quint16 port, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_observer(port, {requestTopic})
{
    m_poll.setInterval(5);
    connect(&m_poll, &QTimer::timeout, this, &FakeObstacleStore::takeRequests);
}

// start returns false without starting the timer when the observer is not connected or the first
// retained publish fails. An empty initialSet publishes nothing. The connection count taken here
// is the baseline, so only later connections lead to a republish.
bool FakeObstacleStore::start(const QByteArray &initialSet)
{
    if (!m_observer.isConnected())
        return false;
    if (!initialSet.isEmpty()) {
        m_stored = initialSet;
        if (!TestSupport::publishOnBus(setTopic, m_stored, 1, true, m_port))
            return false;
    }
    m_connections = m_observer.connections();
    m_poll.start();
    return true;
}

bool FakeObstacleStore::waitUntilListening(int timeoutMs)
{
    // Each call uses a new probe number, so an echo left from an earlier call cannot count. The
    // probe is sent again after every 500 ms without a match. Probes are not ResetObstacle
    // requests, so takeRequests skips them.
    const int probe = ++m_probes;
    const QByteArray payload =
        "{\"command\":\"Probe\",\"probe\":" + QByteArray::number(probe) + "}";
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        TestSupport::publishOnBus(requestTopic, payload, 1, false, m_port);
        if (m_observer.waitFor(
                [&](const TestSupport::ObservedMessage &message) {
                    return message.topic == requestTopic && message.payload == payload;
                },
                500))
            return true;
    }
    return false;
}

QByteArray FakeObstacleStore::storedSetFor(const QByteArray &request)
{
    // Every field of the request except "command" is kept, and "upload" and "timestamp" are set,
    // replacing any the request carried. An unparsable request gives just those two fields.
    QJsonObject root = QJsonDocument::fromJson(request).object();
    root.remove(QStringLiteral("command"));
    root.insert(QStringLiteral("upload"), QStringLiteral("Obstacle"));
    root.insert(QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch());
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void FakeObstacleStore::takeRequests()
{
    // When the observer reports more connections than before, the stored set is published again,
    // retained.
    if (m_observer.connections() > m_connections) {
        m_connections = m_observer.connections();
        if (!m_stored.isEmpty())
            TestSupport::publishOnBus(setTopic, m_stored, 1, true, m_port);
    }
    const QList<TestSupport::ObservedMessage> received = m_observer.messagesOn(requestTopic);
    for (; m_seen < received.size(); ++m_seen) {
        const QByteArray request = received.at(m_seen).payload;
        const QJsonObject root = QJsonDocument::fromJson(request).object();
        // Only ResetObstacle requests with an "obstacles" array are taken. Others still advance
        // m_seen, so they are never looked at again.
        if (root.value(QStringLiteral("command")).toString() != QLatin1String("ResetObstacle") ||
            !root.value(QStringLiteral("obstacles")).isArray())
            continue;
        m_requests.append(request);
        m_stored = storedSetFor(request);
        TestSupport::publishOnBus(setTopic, m_stored, 1, true, m_port);
        emit requestTaken(request);
    }
}

} // namespace TestPeers
