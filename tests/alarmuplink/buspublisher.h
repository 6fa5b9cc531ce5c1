#pragma once

// One Paho connection kept for a whole test, so that a test can publish many messages
// quickly and in one order (TestSupport::publishOnBus connects and disconnects each time).

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <mqtt/async_client.h>

#include <chrono>
#include <memory>

class BusPublisher
{
public:
    explicit BusPublisher(quint16 port = 1883)
        : m_uri("tcp://127.0.0.1:" + std::to_string(port))
    {}

    ~BusPublisher()
    {
        if (!m_client)
            return;
        try {
            if (m_client->is_connected())
                m_client->disconnect(0)->wait_for(std::chrono::milliseconds(500));
        } catch (const mqtt::exception &) {
        }
    }

    // Waits for the broker's acknowledgement (QoS 1); reconnects after a broker restart.
    bool publish(const QString &topic, const QByteArray &payload, bool retained = false)
    {
        try {
            if (!m_client || !m_client->is_connected()) {
                m_client = std::make_unique<mqtt::async_client>(
                    m_uri, "publisher-" +
                               QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString());
                mqtt::connect_options options;
                options.set_clean_session(true);
                options.set_mqtt_version(MQTTVERSION_3_1_1);
                if (!m_client->connect(options)->wait_for(std::chrono::seconds(5)))
                    return false;
            }
            auto message = mqtt::make_message(topic.toStdString(), payload.constData(),
                                              size_t(payload.size()), 1, retained);
            return m_client->publish(message)->wait_for(std::chrono::seconds(5));
        } catch (const mqtt::exception &error) {
            qWarning("publishing on %s failed: %s", qPrintable(topic), error.what());
            m_client.reset();
            return false;
        }
    }

private:
    std::string m_uri;
    std::unique_ptr<mqtt::async_client> m_client;
};
