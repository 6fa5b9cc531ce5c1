#include "qmqtt_client.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>

#include <mqtt/async_client.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>

namespace QMQTT {

namespace {

ClientError errorFromReturnCode(int code)
{
    // MQTT 3.1.1 CONNACK return codes; anything else is a failure below MQTT (socket, TLS).
    switch (code) {
    case 1:
        return MqttUnacceptableProtocolVersionError;
    case 2:
        return MqttIdentifierRejectedError;
    case 3:
        return MqttServerUnavailableError;
    case 4:
        return MqttBadUserNameOrPasswordError;
    case 5:
        return MqttNotAuthorizedError;
    default:
        return SocketConnectionRefusedError;
    }
}

// A topic a broker must refuse: empty, holding a wildcard or a NUL character, or longer than
// a topic field holds. Brokers answer such a publish by dropping the connection.
bool isValidTopicName(const QString &topic)
{
    return !topic.isEmpty() && !topic.contains(QLatin1Char('+')) &&
           !topic.contains(QLatin1Char('#')) && !topic.contains(QChar(0)) &&
           topic.toUtf8().size() <= 65535;
}

// Errors of the library that belong to the message itself: sending it again cannot succeed.
bool isMessageError(int code)
{
    return code == MQTTASYNC_BAD_UTF8_STRING || code == MQTTASYNC_NULL_PARAMETER ||
           code == MQTTASYNC_TOPICNAME_TRUNCATED || code == MQTTASYNC_BAD_STRUCTURE ||
           code == MQTTASYNC_BAD_QOS;
}

// A message whose sending broke the connection this often is taken as refused by the broker.
constexpr int refusalLimit = 3;
// How long a failed publish holds sending back while its connection's loss is awaited.
constexpr int failingHoldMs = 2000;

} // namespace

// A publish waiting in the client's queue or handed to the library, never both. The sequence
// number keeps the publishing order when failed messages come back.
struct Outgoing
{
    Message message;
    quint64 sequence = 0;
    bool alone = false; // nothing else was in flight while it was
    int refusals = 0;   // connections that broke while it was alone in flight
};

// Paho calls back on its own threads. The relay holds the only way back into the Client and
// posts every event into the Client's thread; the Client clears it before it goes away, so a
// late callback finds nobody to post to.
class EventRelay
{
public:
    explicit EventRelay(ClientPrivate *target)
        : m_target(target)
    {}

    template <typename Function> void post(Function &&function);
    void detach()
    {
        QMutexLocker locker(&m_mutex);
        m_target = nullptr;
    }

private:
    QMutex m_mutex;
    ClientPrivate *m_target;
};

class ClientPrivate : public virtual mqtt::callback
{
public:
    explicit ClientPrivate(Client *client)
        : q(client)
        , relay(std::make_shared<EventRelay>(this))
    {
        // A child of the client, so that it follows the client into its thread.
        reconnectTimer = new QTimer(q);
        reconnectTimer->setSingleShot(true);
        QObject::connect(reconnectTimer, &QTimer::timeout, q, [this] { startConnect(); });
        pumpTimer = new QTimer(q);
        pumpTimer->setSingleShot(true);
        QObject::connect(pumpTimer, &QTimer::timeout, q, [this] { pump(); });
        failingTimer = new QTimer(q);
        failingTimer->setSingleShot(true);
        QObject::connect(failingTimer, &QTimer::timeout, q, [this] {
            if (!connectionFailing || state != STATE_CONNECTED)
                return;
            qWarning() << "mqtt publish failed on a connection that stays up; sending again";
            connectionFailing = false;
            pump();
        });
    }

    ~ClientPrivate() override
    {
        relay->detach();
        reconnectTimer->stop();
        if (paho) {
            try {
                if (paho->is_connected())
                    paho->disconnect(0)->wait_for(std::chrono::milliseconds(1000));
            } catch (const mqtt::exception &) {
            }
            try {
                paho->disable_callbacks();
            } catch (const mqtt::exception &) {
                // The library refuses while a connection is being torn down; the relay is
                // detached already, so a late callback finds nobody.
            }
            // Before the listeners below are destroyed: Paho may still complete a request.
            paho.reset();
        }
    }

    std::string serverUri() const
    {
        const QString hostText = hostName.isEmpty() ? host.toString() : hostName;
        return QStringLiteral("tcp://%1:%2").arg(hostText).arg(port).toStdString();
    }

    void startConnect()
    {
        if (userDisconnected || state == STATE_CONNECTED || state == STATE_CONNECTING)
            return;
        const std::string uri = serverUri();
        const std::string id = clientId.toStdString();
        // After a lost connection the library object is replaced: it would send what it still
        // holds by itself on the next connection, ahead of what went back into our queue.
        if (!paho || pahoStale || uri != pahoUri || id != pahoClientId) {
            pahoStale = false;
            if (paho) {
                try {
                    paho->disable_callbacks();
                } catch (const mqtt::exception &) {
                }
            }
            try {
                paho = std::make_unique<mqtt::async_client>(uri, id);
            } catch (const mqtt::exception &exception) {
                qWarning() << "mqtt client cannot be created for" << QString::fromStdString(uri)
                           << exception.what();
                paho.reset();
                emit q->error(UnknownError);
                return;
            }
            pahoUri = uri;
            pahoClientId = id;
            paho->set_callback(*this);
        }

        mqtt::connect_options options;
        options.set_mqtt_version(version == 3 ? MQTTVERSION_3_1 : MQTTVERSION_3_1_1);
        options.set_clean_session(cleanSession);
        options.set_keep_alive_interval(std::chrono::seconds(keepAlive));
        options.set_connect_timeout(std::chrono::seconds(10));
        if (!username.isEmpty())
            options.set_user_name(username.toStdString());
        if (!password.isEmpty())
            options.set_password(mqtt::binary_ref(password.constData(), size_t(password.size())));
        if (!willTopic.isEmpty()) {
            mqtt::will_options will(willTopic.toStdString(), willMessage.constData(),
                                    size_t(willMessage.size()), willQos, willRetain);
            options.set_will(will);
        }

        state = STATE_CONNECTING;
        const quint64 attempt = ++connectAttempt;
        try {
            // The attempt number travels as the request's context, so a late answer to an
            // abandoned attempt is recognised and ignored.
            paho->connect(options, reinterpret_cast<void *>(quintptr(attempt)), connectListener);
        } catch (const mqtt::exception &exception) {
            onConnectFailed(attempt, exception.get_return_code());
        }
    }

    void onConnected(quint64 attempt)
    {
        // Paho may report one connection twice (the request's completion and its own
        // connected notice): only the first counts.
        if (attempt != connectAttempt || userDisconnected || state == STATE_CONNECTED)
            return;
        state = STATE_CONNECTED;
        connectionFailing = false;
        // The subscriptions a program makes on its connection go before what it published while
        // offline: an answer to a request kept meanwhile, or a peer that takes a kept report for
        // a sign that the program hears, must not find it unsubscribed. What the slots publish
        // goes after that backlog, and pushes none of it out of a full buffer.
        announcingConnection = true;
        emit q->connected();
        announcingConnection = false;
        pump();
    }

    void onConnectFailed(quint64 attempt, int returnCode)
    {
        if (attempt != connectAttempt)
            return;
        state = STATE_DISCONNECTED;
        emit q->error(errorFromReturnCode(returnCode));
        scheduleReconnect();
    }

    void onConnectionLost()
    {
        if (state != STATE_CONNECTED)
            return;
        state = STATE_DISCONNECTED;
        // What the library has not settled yet goes back into the queue, in order; the library
        // object that holds it is replaced before the next connection.
        const std::map<quint64, Outgoing> unsettled = std::move(handedOver);
        handedOver.clear();
        for (const auto &entry : unsettled)
            requeue(entry.second);
        pahoStale = true;
        emit q->disconnected();
        scheduleReconnect();
    }

    void scheduleReconnect()
    {
        if (autoReconnect && !userDisconnected)
            reconnectTimer->start(reconnectInterval);
    }

    // Every publish passes through one queue, so that order is kept: it holds messages while
    // the client is disconnected and while Paho's window of messages in flight is full.
    void enqueue(const Message &message)
    {
        if (!isValidTopicName(message.topic())) {
            qWarning() << "mqtt publish refused: not a valid topic name, message dropped:"
                       << message.topic();
            return;
        }
        if (message.qos() == 0 && state != STATE_CONNECTED) {
            qDebug() << "mqtt not connected, QoS 0 message dropped on" << message.topic();
            return;
        }
        if (offlineLimit <= 0)
            return;
        // While the connection is announced the buffer may pass its bound by what the slots
        // publish: the backlog goes first, all of it, as soon as they are done.
        while (!announcingConnection && int(outgoing.size()) >= offlineLimit) {
            qWarning() << "mqtt publish buffer full, oldest message dropped on"
                       << outgoing.front().message.topic();
            outgoing.pop_front();
        }
        Outgoing entry;
        entry.message = message;
        entry.sequence = ++lastSequence;
        outgoing.push_back(entry);
        pump();
    }

    void pump()
    {
        if (announcingConnection)
            return; // nothing goes before the slots of connected() have subscribed
        // Nothing goes to a connection that is failing: its loss is reported next.
        while (paho && state == STATE_CONNECTED && !connectionFailing && !outgoing.empty()) {
            Outgoing &entry = outgoing.front();
            // Messages that were in flight when a connection broke go again one at a time, so
            // a message the broker refuses shows itself: it breaks the connection alone.
            const bool onProbation = entry.sequence <= probationUntil;
            if (onProbation && !handedOver.empty())
                return;
            const Message &message = entry.message;
            const QByteArray payload = message.payload();
            entry.alone = onProbation;
            // The request's context is a number, not a pointer: an answer that comes after the
            // message was given up finds nothing and is ignored.
            const quint64 handover = ++lastHandover;
            try {
                // Building the message checks it too (a QoS above 2 throws here).
                auto pahoMessage =
                    mqtt::make_message(message.topic().toStdString(), payload.constData(),
                                       size_t(payload.size()), message.qos(), message.retain());
                paho->publish(pahoMessage, reinterpret_cast<void *>(quintptr(handover)),
                              publishListener);
            } catch (const mqtt::exception &exception) {
                const int code = exception.get_return_code();
                if (isMessageError(code)) {
                    qWarning() << "mqtt library refused the message on" << message.topic()
                               << exception.what() << "- dropped";
                    outgoing.pop_front();
                    continue;
                }
                if (code == MQTTASYNC_MAX_MESSAGES_INFLIGHT ||
                    code == MQTTASYNC_MAX_BUFFERED_MESSAGES)
                    pumpTimer->start(5); // the window frees as acknowledgements come in
                return;                  // otherwise the connection is going: kept for the next
            }
            handedOver.emplace(handover, entry);
            outgoing.pop_front();
        }
    }

    void onPublished(quint64 handover)
    {
        const auto it = handedOver.find(handover);
        if (it == handedOver.end())
            return; // given up with its connection: it is queued again
        const Message sent = it->second.message;
        handedOver.erase(it);
        emit q->published(sent, sent.id());
        pump();
    }

    // A message Paho could not deliver: the connection broke under it.
    void onPublishFailed(quint64 handover)
    {
        const auto it = handedOver.find(handover);
        if (it == handedOver.end())
            return;
        const Outgoing failed = it->second;
        handedOver.erase(it);
        if (state == STATE_CONNECTED && !connectionFailing) {
            // Should the library fail a message on a connection that stays, sending goes on
            // after a while.
            connectionFailing = true;
            failingTimer->start(failingHoldMs);
        }
        requeue(failed);
    }

    void requeue(Outgoing failed)
    {
        if (failed.message.qos() == 0)
            return;
        // A broker that refuses a message drops the connection as it reads it: one that broke
        // the connection each time it was sent alone is dropped rather than sent for ever.
        if (failed.alone && ++failed.refusals >= refusalLimit) {
            qWarning() << "mqtt broker dropped the connection each time the message on"
                       << failed.message.topic() << "was sent (" << failed.refusals
                       << "times ); message dropped";
            return;
        }
        probationUntil = std::max(probationUntil, failed.sequence);
        if (int(outgoing.size()) >= offlineLimit) {
            // A full buffer drops the oldest: the failed message or the first one queued.
            const bool failedIsOldest = outgoing.front().sequence > failed.sequence;
            qWarning() << "mqtt publish buffer full, oldest message dropped on"
                       << (failedIsOldest ? failed : outgoing.front()).message.topic();
            if (failedIsOldest)
                return;
            outgoing.pop_front();
        }
        // Back in publishing order, ahead of everything published after it.
        const auto at =
            std::find_if(outgoing.begin(), outgoing.end(),
                         [&failed](const Outgoing &o) { return o.sequence > failed.sequence; });
        outgoing.insert(at, failed);
        pump();
    }

    // Completion of connect, publish and subscribe requests, on Paho's threads.
    struct ConnectListener : public virtual mqtt::iaction_listener
    {
        std::shared_ptr<EventRelay> relay;
        void on_success(const mqtt::token &token) override;
        void on_failure(const mqtt::token &token) override;
    };
    struct PublishListener : public virtual mqtt::iaction_listener
    {
        std::shared_ptr<EventRelay> relay;
        void on_success(const mqtt::token &token) override;
        void on_failure(const mqtt::token &token) override;
    };
    struct SubscribeListener : public virtual mqtt::iaction_listener
    {
        std::shared_ptr<EventRelay> relay;
        void on_success(const mqtt::token &token) override;
        void on_failure(const mqtt::token &token) override;
    };
    struct UnsubscribeListener : public virtual mqtt::iaction_listener
    {
        std::shared_ptr<EventRelay> relay;
        void on_success(const mqtt::token &token) override;
        void on_failure(const mqtt::token &token) override;
    };

    // mqtt::callback
    void connection_lost(const std::string &) override
    {
        relay->post([](ClientPrivate *d) { d->onConnectionLost(); });
    }
    void message_arrived(mqtt::const_message_ptr message) override
    {
        const mqtt::binary_ref &payload = message->get_payload_ref();
        Message received(0, QString::fromStdString(message->get_topic()),
                         QByteArray(payload.data(), int(payload.size())),
                         quint8(message->get_qos()), message->is_retained(),
                         message->is_duplicate());
        relay->post([received](ClientPrivate *d) { emit d->q->received(received); });
    }

    Client *q;
    std::shared_ptr<EventRelay> relay;
    std::unique_ptr<mqtt::async_client> paho;
    std::string pahoUri;
    std::string pahoClientId;
    ConnectListener connectListener;
    PublishListener publishListener;
    SubscribeListener subscribeListener;
    UnsubscribeListener unsubscribeListener;
    QTimer *reconnectTimer = nullptr;
    QTimer *pumpTimer = nullptr;
    QTimer *failingTimer = nullptr;
    bool connectionFailing = false;    // a publish failed on the current connection
    bool announcingConnection = false; // connected() is being emitted
    quint64 connectAttempt = 0;
    std::atomic<ConnectionState> state{STATE_INIT};
    bool userDisconnected = false;
    std::deque<Outgoing> outgoing;
    quint64 lastSequence = 0;
    // Handed to the library on this connection and not yet settled, by handover number.
    std::map<quint64, Outgoing> handedOver;
    quint64 lastHandover = 0;
    quint64 probationUntil = 0; // messages up to this sequence go one at a time
    bool pahoStale = false;     // the library object saw its connection break

    QHostAddress host;
    QString hostName;
    quint16 port = 1883;
    QString clientId;
    QString username;
    QByteArray password;
    quint8 version = 4;
    quint16 keepAlive = 60;
    bool cleanSession = true;
    bool autoReconnect = false;
    int reconnectInterval = 1000;
    QString willTopic;
    quint8 willQos = 0;
    bool willRetain = false;
    QByteArray willMessage;
    int offlineLimit = 1000;
};

template <typename Function> void EventRelay::post(Function &&function)
{
    QMutexLocker locker(&m_mutex);
    if (!m_target)
        return;
    ClientPrivate *target = m_target;
    // Posted to the Client: if it is deleted first, Qt discards the event with it.
    QMetaObject::invokeMethod(
        target->q, [target, function = std::forward<Function>(function)]() { function(target); },
        Qt::QueuedConnection);
}

void ClientPrivate::ConnectListener::on_success(const mqtt::token &token)
{
    const quint64 current = quint64(quintptr(token.get_user_context()));
    if (relay)
        relay->post([current](ClientPrivate *d) { d->onConnected(current); });
}

void ClientPrivate::ConnectListener::on_failure(const mqtt::token &token)
{
    const quint64 current = quint64(quintptr(token.get_user_context()));
    const int code = token.get_return_code();
    if (relay)
        relay->post([current, code](ClientPrivate *d) { d->onConnectFailed(current, code); });
}

void ClientPrivate::PublishListener::on_success(const mqtt::token &token)
{
    const quint64 handover = quint64(quintptr(token.get_user_context()));
    if (relay)
        relay->post([handover](ClientPrivate *d) { d->onPublished(handover); });
}

void ClientPrivate::PublishListener::on_failure(const mqtt::token &token)
{
    // A QoS 1/2 message that could not be delivered goes back into the queue and is sent again
    // after the next connection.
    const quint64 handover = quint64(quintptr(token.get_user_context()));
    if (relay)
        relay->post([handover](ClientPrivate *d) { d->onPublishFailed(handover); });
}

void ClientPrivate::SubscribeListener::on_success(const mqtt::token &token)
{
    std::unique_ptr<QString> topic(static_cast<QString *>(token.get_user_context()));
    if (!topic || !relay)
        return;
    quint8 granted = 0;
    try {
        const auto codes = token.get_subscribe_response().get_reason_codes();
        if (!codes.empty())
            granted = quint8(codes.front());
    } catch (const mqtt::exception &) {
    }
    const QString subscribedTopic = *topic;
    relay->post([subscribedTopic, granted](ClientPrivate *d) {
        emit d->q->subscribed(subscribedTopic, granted);
    });
}

void ClientPrivate::SubscribeListener::on_failure(const mqtt::token &token)
{
    std::unique_ptr<QString> topic(static_cast<QString *>(token.get_user_context()));
    if (topic)
        qWarning() << "mqtt subscription refused:" << *topic;
}

void ClientPrivate::UnsubscribeListener::on_success(const mqtt::token &token)
{
    std::unique_ptr<QString> topic(static_cast<QString *>(token.get_user_context()));
    if (!topic || !relay)
        return;
    const QString done = *topic;
    relay->post([done](ClientPrivate *d) { emit d->q->unsubscribed(done); });
}

void ClientPrivate::UnsubscribeListener::on_failure(const mqtt::token &token)
{
    std::unique_ptr<QString> topic(static_cast<QString *>(token.get_user_context()));
    if (topic)
        qWarning() << "mqtt unsubscribe refused:" << *topic;
}

Client::Client(const QHostAddress &host, quint16 port, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<ClientPrivate>(this))
{
    d->host = host;
    d->port = port;
    d->connectListener.relay = d->relay;
    d->publishListener.relay = d->relay;
    d->subscribeListener.relay = d->relay;
    d->unsubscribeListener.relay = d->relay;
}

Client::~Client() = default;

QHostAddress Client::host() const
{
    return d->host;
}
void Client::setHost(const QHostAddress &host)
{
    d->host = host;
    d->hostName.clear();
}
QString Client::hostName() const
{
    return d->hostName;
}
void Client::setHostName(const QString &hostName)
{
    d->hostName = hostName;
}
quint16 Client::port() const
{
    return d->port;
}
void Client::setPort(quint16 port)
{
    d->port = port;
}
QString Client::clientId() const
{
    return d->clientId;
}
void Client::setClientId(const QString &clientId)
{
    d->clientId = clientId;
}
QString Client::username() const
{
    return d->username;
}
void Client::setUsername(const QString &username)
{
    d->username = username;
}
QByteArray Client::password() const
{
    return d->password;
}
void Client::setPassword(const QByteArray &password)
{
    d->password = password;
}
quint8 Client::version() const
{
    return d->version;
}
void Client::setVersion(quint8 version)
{
    d->version = version;
}
quint16 Client::keepAlive() const
{
    return d->keepAlive;
}
void Client::setKeepAlive(quint16 seconds)
{
    d->keepAlive = seconds;
}
bool Client::cleanSession() const
{
    return d->cleanSession;
}
void Client::setCleanSession(bool cleanSession)
{
    d->cleanSession = cleanSession;
}
bool Client::autoReconnect() const
{
    return d->autoReconnect;
}
void Client::setAutoReconnect(bool autoReconnect)
{
    d->autoReconnect = autoReconnect;
}
int Client::autoReconnectInterval() const
{
    return d->reconnectInterval;
}
void Client::setAutoReconnectInterval(int milliseconds)
{
    d->reconnectInterval = milliseconds;
}
QString Client::willTopic() const
{
    return d->willTopic;
}
void Client::setWillTopic(const QString &topic)
{
    d->willTopic = topic;
}
quint8 Client::willQos() const
{
    return d->willQos;
}
void Client::setWillQos(quint8 qos)
{
    d->willQos = qos;
}
bool Client::willRetain() const
{
    return d->willRetain;
}
void Client::setWillRetain(bool retain)
{
    d->willRetain = retain;
}
QByteArray Client::willMessage() const
{
    return d->willMessage;
}
void Client::setWillMessage(const QByteArray &message)
{
    d->willMessage = message;
}
int Client::offlineBufferLimit() const
{
    return d->offlineLimit;
}
void Client::setOfflineBufferLimit(int messages)
{
    d->offlineLimit = messages;
}
int Client::offlineBufferSize() const
{
    return int(d->outgoing.size());
}
ConnectionState Client::connectionState() const
{
    return d->state;
}
bool Client::isConnectedToHost() const
{
    return d->state == STATE_CONNECTED;
}

void Client::connectToHost()
{
    d->userDisconnected = false;
    d->startConnect();
}

void Client::disconnectFromHost()
{
    d->userDisconnected = true;
    d->reconnectTimer->stop();
    ++d->connectAttempt; // a connect still in flight no longer counts
    const bool wasConnected = d->state == STATE_CONNECTED;
    d->state = STATE_DISCONNECTED;
    if (d->paho) {
        try {
            d->paho->disconnect()->wait_for(std::chrono::milliseconds(1000));
        } catch (const mqtt::exception &) {
        }
    }
    if (wasConnected)
        emit disconnected();
}

void Client::subscribe(const QString &topic, quint8 qos)
{
    if (!d->paho || d->state != STATE_CONNECTED) {
        qDebug() << "mqtt not connected, subscription to" << topic
                 << "left for the next connection";
        return;
    }
    auto *context = new QString(topic);
    try {
        d->paho->subscribe(topic.toStdString(), qos, context, d->subscribeListener);
    } catch (const mqtt::exception &exception) {
        delete context;
        qWarning() << "mqtt subscribe to" << topic << "failed:" << exception.what();
    }
}

void Client::unsubscribe(const QString &topic)
{
    if (!d->paho || d->state != STATE_CONNECTED)
        return;
    auto *context = new QString(topic);
    try {
        d->paho->unsubscribe(topic.toStdString(), context, d->unsubscribeListener);
    } catch (const mqtt::exception &exception) {
        delete context;
        qWarning() << "mqtt unsubscribe from" << topic << "failed:" << exception.what();
    }
}

quint16 Client::publish(const Message &message)
{
    d->enqueue(message);
    return message.id();
}

} // namespace QMQTT
