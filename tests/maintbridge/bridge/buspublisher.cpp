/*
 * Wraps one Paho asynchronous MQTT client for tests. The constructor connects to a broker on the
 * loopback address and waits up to five seconds. publish blocks until the broker has acknowledged,
 * and the destructor disconnects. A failed connection is only logged, so callers check isConnected
 * before relying on it.
 */
#include "buspublisher.h"

#include <QUuid>

#include <mqtt/async_client.h>

BusPublisher::BusPublisher(quint16 port)
{
    // A random twelve-character suffix gives each instance its own client id, so two publishers
    // never share a session on one broker.
    const std::string id =
        "maintbridge-test-" + QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
    m_client = std::make_unique<mqtt::async_client>("tcp://127.0.0.1:" + std::to_string(port), id);
    try {
        mqtt::connect_options options;
        options.set_clean_session(true);
        options.set_mqtt_version(MQTTVERSION_3_1_1);
        m_client->connect(options)->wait_for(std::chrono::seconds(5));
    } catch (const mqtt::exception &error) {
        qWarning("test publisher cannot connect: %s", error.what());
    }
}

BusPublisher::~BusPublisher()
{
    try {
        if (m_client->is_connected())
            m_client->disconnect(0)->wait_for(std::chrono::seconds(2));
    } catch (const mqtt::exception &) {
    }
}

bool BusPublisher::isConnected() const
{
    return m_client->is_connected();
}

bool BusPublisher::publish(const QString &topic, const QByteArray &payload, int qos, bool retained)
{
    try {
        auto message = mqtt::make_message(topic.toStdString(), payload.constData(),
                                          size_t(payload.size()), qos, retained);
        // wait_for gives false when no acknowledgement comes within five seconds, and that is what
        // publish reports.
        return m_client->publish(message)->wait_for(std::chrono::seconds(5));
    } catch (const mqtt::exception &error) {
        qWarning("test publish on %s failed: %s", qPrintable(topic), error.what());
        return false;
    }
}
