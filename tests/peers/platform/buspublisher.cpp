#include "buspublisher.h"

#include <QUuid>
#include <QtGlobal>

#include <mqtt/async_client.h>

namespace TestPeers {

struct BusPublisher::Private
{
    // The client id is "peer-" plus 12 random hex characters, so several publishers on one broker
    // do not share an id.
    explicit Private(quint16 port)
        : client("tcp://127.0.0.1:" + std::to_string(port),
                 "peer-" + QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString())
    {}

    // Connects only when not already connected, with a clean session and MQTT 3.1.1; false when
    // the connect does not finish within 5 seconds or throws.
    bool ensureConnected()
    {
        if (client.is_connected())
            return true;
        try {
            mqtt::connect_options options;
            options.set_clean_session(true);
            options.set_mqtt_version(MQTTVERSION_3_1_1);
            return client.connect(options)->wait_for(std::chrono::seconds(5));
        } catch (const mqtt::exception &error) {
            qWarning("peer cannot connect: %s", error.what());
            return false;
        }
    }

    mqtt::async_client client;
};

BusPublisher::BusPublisher(quint16 port)
    : d(std::make_unique<Private>(port))
{}

// Disconnects only if connected; exceptions are swallowed so the destructor never throws.
BusPublisher::~BusPublisher()
{
    try {
        if (d->client.is_connected())
            d->client.disconnect(0)->wait_for(std::chrono::seconds(2));
    } catch (const mqtt::exception &) {
    }
}

bool BusPublisher::publish(const QString &topic, const QByteArray &payload, int qos, bool retained)
{
    if (!d->ensureConnected())
        return false;
    try {
        auto message = mqtt::make_message(topic.toStdString(), payload.constData(),
                                          size_t(payload.size()), qos, retained);
        // Waits up to 5 seconds for the delivery token; false on timeout.
        return d->client.publish(message)->wait_for(std::chrono::seconds(5));
    } catch (const mqtt::exception &error) {
        qWarning("peer publish on %s failed: %s", qPrintable(topic), error.what());
        return false;
    }
}

} // namespace TestPeers
