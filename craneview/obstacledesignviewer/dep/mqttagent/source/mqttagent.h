#ifndef MQTTAGENT_MQTTAGENT_H
#define MQTTAGENT_MQTTAGENT_H

#include "minierrorrecoder.h"
#include "miniloop.h"

#include <mqtt/async_client.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Default status messages of an agent, built from its client id: "offline" as the last will,
// "online" after each connection, both retained on "Local/<client id>/Status".
std::string defaultStatusTopic(const std::string &clientId);
std::string defaultOffLineMessage(const std::string &clientId);
std::string defaultOnLineMessage(const std::string &clientId);
mqtt::message defaultWillMessage(const std::string &clientId);
mqtt::message defaultFirstMessage(const std::string &clientId);

using MqttAgentLoop = MiniLoop<mqtt::message, -444, 999, 444>;

// One broker connection with a table of subscriptions (one handler per topic filter, MQTT
// wildcards) and a publish loop of its own: any thread hands a message to the loop named after
// the client id and never waits for the network. Failures of the client library become integer
// codes (lastErroCode, agentErrorString).
//
// Threads: the owner's (construction, start, stop, publish, subscriptions), the publish loop's,
// and the client library's callback thread, which runs the handlers while holding the agent
// lock. A handler therefore must not call the agent's list operations or setters.
class MqttAgent : protected MqttAgentLoop, public MiniErrorRecorder
{
public:
    using SubscriptionHandler = std::function<void(mqtt::const_message_ptr)>;
    using SubscriptionMap = std::vector<std::pair<std::string, SubscriptionHandler>>;
    using PublishFailedHandler = std::function<void(int, mqtt::message &&)>;
    using MessageCreator = std::function<mqtt::message()>;
    // Told about every connection (true) and every lost connection (false), on the client
    // library's thread.
    using ConnectionHandler = std::function<void(bool connected)>;
    using MQType = MqttAgentLoop::MQType;

    // A message with this topic, taken from the loop queue, ends the publish loop.
    static const std::string exitTopic;

    class DefaultCallback : public mqtt::callback
    {
    public:
        explicit DefaultCallback(MqttAgent &agent)
            : _agent(agent)
        {}
        ~DefaultCallback() override;

        void connected(const std::string &cause) override;
        void connection_lost(const std::string &cause) override;
        void message_arrived(mqtt::const_message_ptr message) override;
        void delivery_complete(mqtt::delivery_token_ptr token) override;

    private:
        MqttAgent &_agent;
    };

    // Throws std::invalid_argument for an empty client id and the client library's exception
    // for a server address it refuses.
    MqttAgent(const std::string &url, const std::string &clientId, SubscriptionHandler handler);
    ~MqttAgent() override;

    int noError() const override { return 0; }
    using MqttAgentLoop::isRun;

    bool setWillMessageCreator(MessageCreator creator);
    bool setFirstMessageCreator(MessageCreator creator);
    bool setDefaultSubscriptionHandler(SubscriptionHandler handler);
    void setConnectionHandler(ConnectionHandler handler);

    bool isConnected() const;
    const std::string &clientId() const { return _clientId; }
    const std::string &url() const { return _url; }
    mqtt::async_client &client() { return *_client; }
    SubscriptionMap subscriptions() const;
    SubscriptionHandler defaultSubscriptionHandler() const;
    MessageCreator willMessageCreator() const;
    MessageCreator firstMessageCreator() const;
    std::mutex &mutex() const { return _agentMutex; }

    bool connect();
    // Asks for a connection without waiting; the client's automatic reconnect keeps trying.
    bool connectAsync();
    bool disconnect();
    bool subscribe(const std::string &topic);
    bool unsubscribe(const std::string &topic);
    bool asyncSubscribe(const std::string &topic, SubscriptionHandler handler, int qos);
    bool asyncSubscribe(const std::string &topic, int qos);
    // Waits until the broker has taken the message (QoS 1 and 2) or it was sent (QoS 0).
    bool publish(const mqtt::message &message);
    bool asyncPublish(mqtt::message &&message);
    static bool asyncPublish(const std::string &tag, mqtt::message &&message);
    static MQType getPublisher(const std::string &tag);

    // Connect (with up to `retry` further attempts 3 s apart), then run the publish loop on a
    // thread of its own (start) or on the calling thread until it ends (dispatch).
    bool start(PublishFailedHandler failedHandler, unsigned retry);
    bool dispatch(PublishFailedHandler failedHandler, unsigned retry);
    // Runs the publish loop at once and connects in the background.
    bool startAsync(PublishFailedHandler failedHandler);
    void stop();

    bool startConsuming();
    bool stopConsuming();
    mqtt::const_message_ptr getMessage(uint32_t ms);
    std::shared_ptr<mqtt::topic> topic(const std::string &name);

    static bool isValidTopic(const std::string &topic);
    static bool isMatchTopic(const std::string &subscribedTopic, const std::string &topic);
    static std::string agentErrorString(int code);

private:
    mqtt::connect_options connectOptions() const;
    bool connectOnce();
    bool connectWithRetry(unsigned retry);
    // Runs the loop; false with the code recorded when it cannot start.
    bool execLoop(PublishFailedHandler failedHandler, bool isAttachThread, bool disconnectOnError);
    LoopHandler createDefaultHandler(PublishFailedHandler failedHandler);
    void logLine(const std::string &text) const;
    template <typename Operation> bool waitFor(Operation &&operation);
    // Disconnects and waits a bounded time for the end.
    bool disconnectAndWait();
    void recordFailure(const mqtt::exception &exception);

    const std::string _url;
    const std::string _clientId;
    std::unique_ptr<mqtt::async_client> _client;
    mutable std::mutex _agentMutex;
    SubscriptionMap _subscriptions;
    SubscriptionHandler _defaultHandler;
    ConnectionHandler _connectionHandler;
    DefaultCallback _callback;
    MessageCreator _willMsgCreator;
    MessageCreator _firstMsgCreator;
    // Set under the agent lock when teardown begins: callbacks that come later do nothing.
    bool _isClosing = false;
    std::atomic<bool> _isConsuming{false};
    // Whether the owner wants a connection. The client's automatic reconnect also retries a
    // failed first connect and goes on after a stop made while the broker was away; such a
    // connection is closed again at once.
    std::atomic<bool> _shouldBeConnected{false};
};

#endif // MQTTAGENT_MQTTAGENT_H
