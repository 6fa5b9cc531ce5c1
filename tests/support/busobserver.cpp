#include "busobserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QUuid>

#include <mqtt/async_client.h>
#include <mqtt/client.h>

namespace TestSupport {

namespace {
std::string serverUri(quint16 port)
{
    return "tcp://127.0.0.1:" + std::to_string(port);
}

std::string uniqueId(const char *prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
}
} // namespace

struct BusObserver::Private : public virtual mqtt::callback
{
    explicit Private(quint16 port) : client(serverUri(port), uniqueId("observer-")) {}

    void message_arrived(mqtt::const_message_ptr message) override
    {
        ObservedMessage observed;
        observed.topic = QString::fromStdString(message->get_topic());
        const mqtt::binary_ref &payload = message->get_payload_ref();
        observed.payload = QByteArray(payload.data(), int(payload.size()));
        observed.qos = message->get_qos();
        observed.retained = message->is_retained();
        QMutexLocker locker(&mutex);
        received.append(observed);
    }

    mqtt::async_client client;
    mutable QMutex mutex;
    QList<ObservedMessage> received;
    bool connected = false;
};

BusObserver::BusObserver(quint16 port, const QStringList &filters) : d(new Private(port))
{
    d->client.set_callback(*d);
    try {
        mqtt::connect_options options;
        options.set_clean_session(true);
        options.set_mqtt_version(MQTTVERSION_3_1_1);
        d->client.connect(options)->wait_for(std::chrono::seconds(5));
        for (const QString &filter : filters)
            d->client.subscribe(filter.toStdString(), 2)->wait_for(std::chrono::seconds(5));
        d->connected = d->client.is_connected();
    } catch (const mqtt::exception &error) {
        qWarning("bus observer cannot connect: %s", error.what());
    }
}

BusObserver::~BusObserver()
{
    try {
        if (d->client.is_connected())
            d->client.disconnect()->wait_for(std::chrono::seconds(2));
    } catch (const mqtt::exception &) {
    }
}

bool BusObserver::isConnected() const
{
    return d->connected;
}

QList<ObservedMessage> BusObserver::messages() const
{
    QMutexLocker locker(&d->mutex);
    return d->received;
}

QList<ObservedMessage> BusObserver::messagesOn(const QString &topic) const
{
    QList<ObservedMessage> result;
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
    do {
        for (const ObservedMessage &message : messages())
            if (predicate(message))
                return true;
        QTest::qWait(10);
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
        QTest::qWait(10);
    } while (timer.elapsed() < timeoutMs);
    return false;
}

bool publishOnBus(const QString &topic, const QByteArray &payload, int qos, bool retained,
                  quint16 port)
{
    try {
        mqtt::async_client client(serverUri(port), uniqueId("publisher-"));
        mqtt::connect_options options;
        options.set_clean_session(true);
        options.set_mqtt_version(MQTTVERSION_3_1_1);
        if (!client.connect(options)->wait_for(std::chrono::seconds(5)))
            return false;
        auto message = mqtt::make_message(topic.toStdString(), payload.constData(),
                                          size_t(payload.size()), qos, retained);
        const bool delivered = client.publish(message)->wait_for(std::chrono::seconds(5));
        client.disconnect()->wait_for(std::chrono::seconds(2));
        return delivered;
    } catch (const mqtt::exception &error) {
        qWarning("publishOnBus(%s) failed: %s", qPrintable(topic), error.what());
        return false;
    }
}

} // namespace TestSupport
