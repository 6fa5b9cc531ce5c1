#include "tarncommproxy.h"

#include "mqttagent.h"
#include "threadpool.h"

#include <QMetaObject>

#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcObstacleLink, "craneview.obstaclelink")

namespace {

constexpr size_t decodeWorkers = 2;

bool isAgentCorrectly(const MqttAgent *agent, const QString &url, const QString &id)
{
    return agent != nullptr && !url.isEmpty() && !id.isEmpty() &&
           agent->url() == url.toStdString() && agent->clientId() == id.toStdString();
}

// An agent for the address and id, or none. The proxy sends no status message and leaves no
// will, so both default creators are switched off.
std::shared_ptr<MqttAgent> tryCreateAgent(const QString &url, const QString &id)
{
    if (url.isEmpty() || id.isEmpty())
        return nullptr;
    try {
        auto agent = std::make_shared<MqttAgent>(url.toStdString(), id.toStdString(),
                                                 MqttAgent::SubscriptionHandler());
        agent->setFirstMessageCreator(MqttAgent::MessageCreator());
        agent->setWillMessageCreator(MqttAgent::MessageCreator());
        return agent;
    } catch (const std::exception &exception) {
        qCWarning(lcObstacleLink) << "no agent for" << url << id << ":" << exception.what();
        return nullptr;
    }
}

void ignorePublishFailure(int, mqtt::message &&) {}

mqtt::message makeMessage(const QString &topic, TarnCommProxy::PayloadType &&payload,
                          TarnCommProxy::QosLevel qos, bool retained)
{
    return mqtt::message(topic.toStdString(), std::move(payload), int(qos), retained);
}

} // namespace

TarnCommProxy::TarnCommProxy(QObject *parent)
    : TarnCommProxy(QString(), QString(), parent)
{}

TarnCommProxy::TarnCommProxy(const QString &url, const QString &id, QObject *parent)
    : QObject(parent)
    , _url(url)
    , _id(id)
    , _worker(std::make_unique<ThreadPool>(decodeWorkers))
    , _sender(std::make_unique<ThreadPool>(1))
    , _reconnectTimer(this)
{
    _reconnectTimer.setInterval(reconnectIntervalMs);
    QObject::connect(&_reconnectTimer, &QTimer::timeout, this, &TarnCommProxy::retryConnection);
}

TarnCommProxy::~TarnCommProxy()
{
    shutdown();
}

bool TarnCommProxy::isConnected() const
{
    return _agent && _agent->isRun();
}

bool TarnCommProxy::connect()
{
    if (isConnected())
        return true;
    if (!prepareAgent())
        return false;
    return _agent->start(ignorePublishFailure, 1);
}

bool TarnCommProxy::connectAsync()
{
    if (isConnected())
        return true;
    if (!prepareAgent())
        return false;
    if (!_agent->startAsync(ignorePublishFailure))
        return false;
    _reconnectTimer.start();
    return true;
}

void TarnCommProxy::disconnect(bool deleteAgent)
{
    _reconnectTimer.stop();
    if (!_agent)
        return;
    if (deleteAgent) {
        dropAgent();
        return;
    }
    _agent->stop();
    setLinkUp(false, _arrivals.load());
}

bool TarnCommProxy::setAgent(const QString &url, const QString &id)
{
    _url = url;
    _id = id;
    const bool wasConnected = isConnected();
    if (!prepareAgent())
        return false;
    if (!wasConnected)
        return true;
    return connect();
}

bool TarnCommProxy::sendData(const QString &topic, const QString &payload, QosLevel qos,
                             bool retained)
{
    return sendData(topic, payload.toStdString(), qos, retained);
}

bool TarnCommProxy::sendData(const QString &topic, PayloadType &&payload, QosLevel qos,
                             bool retained)
{
    if (!isConnected())
        return false;
    return _agent->publish(makeMessage(topic, std::move(payload), qos, retained));
}

bool TarnCommProxy::sendDataAsync(const QString &topic, const QString &payload, QosLevel qos,
                                  bool retained) const
{
    return sendDataAsync(topic, payload.toStdString(), qos, retained);
}

bool TarnCommProxy::sendDataAsync(const QString &topic, PayloadType &&payload, QosLevel qos,
                                  bool retained) const
{
    if (!isConnected())
        return false;
    return _agent->asyncPublish(makeMessage(topic, std::move(payload), qos, retained));
}

bool TarnCommProxy::easySubscribe(const QString &topic, QosLevel qos)
{
    if (!_agent)
        return false;
    return _agent->asyncSubscribe(topic.toStdString(), int(qos));
}

bool TarnCommProxy::sendDataAcknowledged(const QString &topic, PayloadType &&payload, QosLevel qos,
                                         bool retained, std::function<void(bool)> done)
{
    if (!isConnected() || !_sender)
        return false;
    // The job holds the agent, so a replaced or dropped agent stays until the send is over.
    _sender->enqueue([this, agent = _agent,
                      message = makeMessage(topic, std::move(payload), qos, retained),
                      done = std::move(done)] {
        const bool sent = agent->publish(message);
        if (!sent)
            qCWarning(lcObstacleLink)
                << "not sent on" << QString::fromStdString(message.get_topic()) << ":"
                << agent->lastErroCode()
                << QString::fromStdString(MqttAgent::agentErrorString(agent->lastErroCode()));
        QMetaObject::invokeMethod(
            this, [done, sent] { done(sent); }, Qt::QueuedConnection);
    });
    return true;
}

void TarnCommProxy::dataArrived(QString &&topic, QString &&payload, quint64)
{
    emit subscribedDataArrived(topic, payload);
}

bool TarnCommProxy::prepareAgent()
{
    if (_isShutDown)
        return false;
    if (isAgentCorrectly(_agent.get(), _url, _id))
        return true;
    dropAgent();
    _agent = tryCreateAgent(_url, _id);
    if (!_agent)
        return false;

    const quint64 generation = ++_agentGeneration;
    _agent->setConnectionHandler([this, generation](bool up) {
        // Runs on the client library's thread under the agent lock, after the link's
        // subscriptions went out and before any message of the link is numbered: every message
        // numbered up to here came on an earlier link.
        const quint64 arrivalsBefore = _arrivals.load();
        QMetaObject::invokeMethod(
            this,
            [this, generation, up, arrivalsBefore] { onLinkEvent(generation, up, arrivalsBefore); },
            Qt::QueuedConnection);
    });
    // Runs on the client library's thread: the message is handed to a worker as it is and the
    // thread goes back to the network at once (it also serves the process's other clients).
    return _agent->setDefaultSubscriptionHandler([this](mqtt::const_message_ptr message) {
        const quint64 arrival = ++_arrivals;
        try {
            _worker->enqueue([this, message = std::move(message), arrival] {
                try {
                    dataArrived(QString::fromStdString(message->get_topic()),
                                QString::fromStdString(message->get_payload_str()), arrival);
                } catch (const std::exception &exception) {
                    qCWarning(lcObstacleLink)
                        << "message on" << QString::fromStdString(message->get_topic())
                        << "failed:" << exception.what();
                }
            });
        } catch (const std::runtime_error &) {
            qCWarning(lcObstacleLink)
                << "message on" << QString::fromStdString(message->get_topic())
                << "dropped: the link is shutting down";
        }
    });
}

void TarnCommProxy::shutdown()
{
    if (_isShutDown)
        return;
    _isShutDown = true;
    _reconnectTimer.stop();
    if (_agent) {
        _agent->setConnectionHandler(nullptr);
        _agent->stop();
    }
    // Sends still queued fail at once now; then the agent goes (the last owner is here once
    // the sender is done), and with it the library's callbacks; then the workers decode what
    // was handed over before.
    _sender.reset();
    _agent.reset();
    _worker.reset();
    _linkUp = false;
}

void TarnCommProxy::dropAgent()
{
    _reconnectTimer.stop();
    if (!_agent)
        return;
    _agent->setConnectionHandler(nullptr);
    _agent->stop();
    _agent.reset();
    // Link events of the dropped agent still queued are ignored.
    ++_agentGeneration;
    setLinkUp(false, _arrivals.load());
}

void TarnCommProxy::onLinkEvent(quint64 generation, bool up, quint64 arrivalsBefore)
{
    if (generation == _agentGeneration && _agent)
        setLinkUp(up, arrivalsBefore);
}

void TarnCommProxy::setLinkUp(bool up, quint64 arrivalsBefore)
{
    if (_linkUp == up)
        return;
    _linkUp = up;
    _linkStartArrival = arrivalsBefore;
    qCInfo(lcObstacleLink) << "broker link" << _url << _id << (up ? "up" : "down");
    emit linkStateChanged(up);
}

void TarnCommProxy::retryConnection()
{
    if (!isConnected()) {
        _reconnectTimer.stop();
        return;
    }
    // The client's own reconnect may have given up; a new attempt is harmless while it has not.
    if (!_linkUp && !_agent->isConnected())
        _agent->connectAsync();
}
