/*
 * Records bus traffic with libmosquitto clients whose callbacks run on their own network threads
 * and share state with the test thread under each Private's mutex. The constructor connects,
 * starts the loop thread and blocks up to 5 s until every filter's subscription is acknowledged;
 * onConnect subscribes again after each reconnection. onMessage publishes the responder's answers
 * first and only then appends the message, and the wait methods poll that list while spinning the
 * Qt event loop. Test publications go through one lazily created client per port, and onPublish
 * records its acknowledgements by message id for publishOnBus to collect.
 */
#include "busobserver.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <mosquitto.h>

#include <map>
#include <memory>

// The observer and the test publisher use libmosquitto, not Paho: an implementation apart from
// the layer under test, and no shared library threads that would slow the clients under test.

namespace TestSupport {

namespace {

void initialiseLibrary()
{
    // The function-local static makes mosquitto_lib_init run once per process, and C++ guarantees
    // thread-safe initialisation of such statics.
    static const int initialised = mosquitto_lib_init();
    Q_UNUSED(initialised)
}

QByteArray uniqueId(const char *prefix)
{
    // The prefix is followed by the first 12 hex digits of a brace-less UUID, for example
    // "observer-" plus 12 characters, so concurrent clients do not collide on ids.
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12).toLatin1();
}

} // namespace

struct BusObserver::Private
{
    mosquitto *client = nullptr;
    QStringList filters;
    mutable QMutex mutex;
    QList<ObservedMessage> received;
    std::function<QList<Publication>(const ObservedMessage &)> responder;
    bool up = false;
    bool subscribed = false;
    int pendingSubscriptions = 0;
    int connections = 0;

    static void onConnect(mosquitto *client, void *self, int result)
    {
        auto *d = static_cast<Private *>(self);
        if (result != 0)
            return;
        // Also after an automatic reconnection: the clean session lost the subscriptions.
        QMutexLocker locker(&d->mutex);
        // Each SUBACK decrements this count; with two filters it goes 2, then 1, then 0, and the
        // round is complete at 0.
        d->pendingSubscriptions = d->filters.size();
        for (const QString &filter : d->filters)
            mosquitto_subscribe(client, nullptr, filter.toUtf8().constData(), 2);
    }

    static void onSubscribe(mosquitto *, void *self, int, int, const int *)
    {
        auto *d = static_cast<Private *>(self);
        QMutexLocker locker(&d->mutex);
        const int left = --d->pendingSubscriptions;
        // subscribed latches once any round completes, but connections counts only the
        // acknowledgement that brings the count exactly to zero, so extra acknowledgements below
        // zero add nothing.
        if (left <= 0)
            d->subscribed = true;
        if (left == 0)
            ++d->connections;
    }

    static void onMessage(mosquitto *client, void *self, const mosquitto_message *message)
    {
        auto *d = static_cast<Private *>(self);
        ObservedMessage observed;
        observed.topic = QString::fromUtf8(message->topic);
        observed.payload =
            QByteArray(static_cast<const char *>(message->payload), message->payloadlen);
        observed.qos = message->qos;
        observed.retained = message->retain;
        std::function<QList<Publication>(const ObservedMessage &)> responder;
        {
            // The responder is copied under the lock and called outside it. setResponder can then
            // swap it concurrently, and a slow responder does not block messages() or clear().
            QMutexLocker locker(&d->mutex);
            responder = d->responder;
        }
        // Answered before recorded: a test that has seen the message knows the answer is out.
        if (responder) {
            // Answers go out at QoS 1 on the observer's own client from inside the network-thread
            // callback.
            for (const Publication &answer : responder(observed))
                mosquitto_publish(client, nullptr, answer.topic.toUtf8().constData(),
                                  answer.payload.size(), answer.payload.constData(), 1,
                                  answer.retained);
        }
        QMutexLocker locker(&d->mutex);
        d->received.append(observed);
    }
};

BusObserver::BusObserver(quint16 port, const QStringList &filters)
    : d(new Private)
{
    initialiseLibrary();
    d->filters = filters;
    d->client = mosquitto_new(uniqueId("observer-").constData(), true, d.get());
    mosquitto_connect_callback_set(d->client, &Private::onConnect);
    mosquitto_subscribe_callback_set(d->client, &Private::onSubscribe);
    mosquitto_message_callback_set(d->client, &Private::onMessage);
    // Reconnection is retried every second, with no exponential backoff.
    mosquitto_reconnect_delay_set(d->client, 1, 1, false);
    // The keepalive is 30 s. On failure the loop thread never starts and up stays false.
    if (mosquitto_connect(d->client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS) {
        qWarning("bus observer cannot connect to port %u", port);
        return;
    }
    // The loop thread also performs the automatic reconnections after a broker restart.
    mosquitto_loop_start(d->client);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        {
            QMutexLocker locker(&d->mutex);
            if (d->subscribed) {
                d->up = true;
                return;
            }
        }
        QThread::msleep(2);
    }
    qWarning("bus observer got no subscription acknowledgement");
}

BusObserver::~BusObserver()
{
    // Disconnect, then stop the loop thread, then destroy the client, so no callback can still be
    // running when Private is freed.
    mosquitto_disconnect(d->client);
    mosquitto_loop_stop(d->client, true);
    mosquitto_destroy(d->client);
}

bool BusObserver::isConnected() const
{
    // up is set only by the constructor, so it does not reflect later disconnections.
    return d->up;
}

int BusObserver::connections() const
{
    QMutexLocker locker(&d->mutex);
    return d->connections;
}

QList<ObservedMessage> BusObserver::messages() const
{
    QMutexLocker locker(&d->mutex);
    return d->received;
}

QList<ObservedMessage> BusObserver::messagesOn(const QString &topic) const
{
    QList<ObservedMessage> result;
    // messages() returns a copy taken under the lock, so the filtering runs on a snapshot.
    for (const ObservedMessage &message : messages())
        if (message.topic == topic)
            result.append(message);
    return result;
}

void BusObserver::clear()
{
    QMutexLocker locker(&d->mutex);
    d->received.clear();
}

bool BusObserver::waitFor(const std::function<bool(const ObservedMessage &)> &predicate,
                          int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The do-while checks at least once, even with a zero timeout. qWait processes the test's own
    // Qt events while the network thread fills the list.
    do {
        for (const ObservedMessage &message : messages())
            if (predicate(message))
                return true;
        QTest::qWait(5);
    } while (timer.elapsed() < timeoutMs);
    return false;
}

bool BusObserver::waitForTopic(const QString &topic, int timeoutMs)
{
    return waitFor([&](const ObservedMessage &m) { return m.topic == topic; }, timeoutMs);
}

bool BusObserver::waitForCount(const QString &topic, int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    do {
        if (messagesOn(topic).size() >= count)
            return true;
        QTest::qWait(5);
    } while (timer.elapsed() < timeoutMs);
    return false;
}

QList<QJsonObject> BusObserver::commandsNamed(const QString &command) const
{
    QList<QJsonObject> named;
    for (const ObservedMessage &message : messages()) {
        // A payload that is not a JSON object parses to an empty object with no "command", so it
        // is skipped.
        const QJsonObject object = QJsonDocument::fromJson(message.payload).object();
        if (object.value(QLatin1String("command")).toString() == command)
            named.append(object);
    }
    return named;
}

bool BusObserver::waitForCommands(const QString &command, int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    do {
        if (commandsNamed(command).size() >= count)
            return true;
        // This polls every 10 ms rather than 5 ms because each poll reparses every recorded
        // message.
        QTest::qWait(10);
    } while (timer.elapsed() < timeoutMs);
    return false;
}

void BusObserver::setResponder(std::function<QList<Publication>(const ObservedMessage &)> responder)
{
    QMutexLocker locker(&d->mutex);
    d->responder = std::move(responder);
}

namespace {

// One publishing connection per port for the whole test, reconnected when the broker was
// restarted; connecting for every message would cost time.
struct Publisher
{
    mosquitto *client = nullptr;
    QMutex mutex;
    std::map<int, bool> acknowledged; // message id -> broker has it

    static void onPublish(mosquitto *, void *self, int messageId)
    {
        auto *publisher = static_cast<Publisher *>(self);
        QMutexLocker locker(&publisher->mutex);
        publisher->acknowledged[messageId] = true;
    }
};

Publisher *publisherFor(quint16 port)
{
    static QMutex mutex;
    static std::map<quint16, std::unique_ptr<Publisher>> publishers;
    QMutexLocker locker(&mutex);
    // operator[] inserts an empty pointer the first time a port is looked up, which triggers
    // creation below; the static mutex serialises concurrent first calls.
    std::unique_ptr<Publisher> &publisher = publishers[port];
    if (!publisher) {
        initialiseLibrary();
        publisher = std::make_unique<Publisher>();
        publisher->client =
            mosquitto_new(uniqueId("publisher-").constData(), true, publisher.get());
        mosquitto_publish_callback_set(publisher->client, &Publisher::onPublish);
        mosquitto_reconnect_delay_set(publisher->client, 1, 1, false);
        // The loop thread is started even when this first connect fails, and publishOnBus keeps
        // retrying while publishing fails.
        if (mosquitto_connect(publisher->client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
            qWarning("test publisher cannot connect to port %u", port);
        mosquitto_loop_start(publisher->client);
    }
    return publisher.get();
}

} // namespace

bool takeOverClientId(const QString &clientId, quint16 port)
{
    initialiseLibrary();
    bool connected = false;
    // Clean session; the userdata is the address of the local flag, which the connect callback
    // sets from the CONNACK result.
    mosquitto *client = mosquitto_new(clientId.toUtf8().constData(), true, &connected);
    mosquitto_connect_callback_set(client, [](mosquitto *, void *flag, int result) {
        *static_cast<bool *>(flag) = result == 0;
    });
    QElapsedTimer timer;
    timer.start();
    if (mosquitto_connect(client, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS) {
        // No loop thread is used here: mosquitto_loop runs on this thread in 50 ms steps for up to
        // 5 s and stops early on a loop error.
        while (!connected && timer.elapsed() < 5000 &&
               mosquitto_loop(client, 50, 1) == MOSQ_ERR_SUCCESS) {
        }
    }
    if (connected) {
        mosquitto_disconnect(client);
        // One more loop step actually sends the DISCONNECT, so the broker sees a clean leave and
        // no will from this connection.
        mosquitto_loop(client, 50, 1);
    } else {
        qWarning("cannot take over client id %s", qPrintable(clientId));
    }
    mosquitto_destroy(client);
    return connected;
}

bool publishOnBus(const QString &topic, const QByteArray &payload, int qos, bool retained,
                  quint16 port)
{
    Publisher *publisher = publisherFor(port);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        int messageId = 0;
        // A failed publish, such as one made while not connected, is retried every 20 ms inside
        // the same 5 s budget.
        const int result =
            mosquitto_publish(publisher->client, &messageId, topic.toUtf8().constData(),
                              payload.size(), payload.constData(), qos, retained);
        if (result == MOSQ_ERR_SUCCESS) {
            // QoS 0 gets no acknowledgement, so a successfully queued message counts as done.
            if (qos == 0)
                return true;
            while (timer.elapsed() < 5000) {
                {
                    QMutexLocker locker(&publisher->mutex);
                    // onPublish stores the id, so an acknowledgement that arrived before this loop
                    // began is still found; erasing it keeps the map from growing.
                    if (publisher->acknowledged.erase(messageId))
                        return true;
                }
                QThread::msleep(2);
            }
            // Both the retry phase and the acknowledgement phase share one timer, which caps the
            // whole call at 5 s.
            return false;
        }
        // Not connected (yet, or again after a broker restart): the loop thread reconnects.
        QThread::msleep(20);
    }
    qWarning("publishOnBus(%s) failed", qPrintable(topic));
    return false;
}

} // namespace TestSupport
