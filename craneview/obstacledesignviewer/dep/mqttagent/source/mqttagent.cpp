/*
 * Wraps one asynchronous MQTT client in an agent whose subscription table, message creators,
 * handlers and closing flag share one mutex. Owner calls such as connect, subscribe, publish and
 * stop run on the caller's thread and wait on client tokens. The client library's thread enters
 * through DefaultCallback: on each connection it subscribes every stored filter again and queues
 * the first message, and it routes each arriving message to the matching handlers while holding
 * the same lock. Messages given to asyncPublish pass through a named loop queue to the handler
 * from createDefaultHandler, which publishes them and retries while the client's buffers are full.
 * Teardown quits the loop, disconnects and marks the agent closing before the client is destroyed.
 */
#include "mqttagent.h"

#include "agentlog.h"
#include "stringutil.h"
#include "timeutil.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <thread>

namespace {

// Codes recorded through setErrorCode. The values -300 to -302 mark publish-loop failures from
// execLoop, and agentErrorString gives them one shared text.
constexpr int codeGenericFailure = -1;
constexpr int codeDisconnected = -3;
constexpr int codeNullParameter = -6;
constexpr int codeBadTopic = -8;
constexpr int codeNameTaken = -300;
constexpr int codeBadLoopArguments = -301;
constexpr int codeLoopState = -302;
// The QoS used by subscribe and by the resubscribing in the connected callback. asyncSubscribe
// takes its QoS from the caller.
constexpr int subscribeQos = 1;
// How long the publish loop waits for room in the client's buffer: 2000 x 1 ms.
constexpr int busyRetries = 2000;
constexpr std::chrono::milliseconds busyPause(1);
// How long a connect may take; a disconnect is waited for as long.
constexpr std::chrono::seconds connectTimeout(4);

// A JSON string literal of `text`: the client id goes into the status texts verbatim.
std::string jsonString(const std::string &text)
{
    std::string quoted = "\"";
    for (const char character : text) {
        switch (character) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(character) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", character);
                quoted += escaped;
            } else {
                quoted += character;
            }
        }
    }
    return quoted + "\"";
}

// The status texts are fixed for their readers: keys in this order, no blanks.
std::string statusText(const std::string &clientId, const char *status, const std::string &stamp)
{
    // For client id crane1, status offline and an empty stamp, this builds
    // {"version":"0.1.0","upload":"status","status":[{"object":"crane1","status":"offline"}]}. A
    // non-empty stamp goes in unquoted, so it must already be a JSON number.
    std::string text = "{\"version\":\"0.1.0\",";
    if (!stamp.empty())
        text += "\"timestamp\":" + stamp + ",";
    text += "\"upload\":\"status\",\"status\":[{\"object\":" + jsonString(clientId) +
            ",\"status\":\"" + status + "\"}]}";
    return text;
}

} // namespace

// The loop handler compares each queued message's topic with this text and ends the loop on a
// match.
const std::string MqttAgent::exitTopic = "_eXiT_";

std::string defaultStatusTopic(const std::string &clientId)
{
    return "Local/" + clientId + "/Status";
}

std::string defaultOffLineMessage(const std::string &clientId)
{
    // The will message carries no timestamp. It is fixed when the connect options are built, so
    // any stamp would be stale by the time the broker sends it.
    return statusText(clientId, "offline", std::string());
}

std::string defaultOnLineMessage(const std::string &clientId)
{
    // The timestamp is read each time this is called, so every connection's online message carries
    // a fresh one.
    return statusText(clientId, "online",
                      std::to_string(TARN::Core::TimeUtil::getTimestamp().toInt64()));
}

mqtt::message defaultWillMessage(const std::string &clientId)
{
    // QoS 1 and retained, so a client that subscribes later still sees the last known status.
    return mqtt::message(defaultStatusTopic(clientId), defaultOffLineMessage(clientId), 1, true);
}

mqtt::message defaultFirstMessage(const std::string &clientId)
{
    return mqtt::message(defaultStatusTopic(clientId), defaultOnLineMessage(clientId), 1, true);
}

MqttAgent::DefaultCallback::~DefaultCallback() = default;

// Runs on the client library's thread after every successful connect, including automatic
// reconnects. It holds the agent lock for its whole body, so handlers it calls must not take that
// lock again.
void MqttAgent::DefaultCallback::connected(const std::string &cause)
{
    MqttAgent &agent = _agent;
    std::lock_guard<std::mutex> lock(agent._agentMutex);
    if (agent._isClosing)
        return;
    // The owner no longer wants a connection, yet automatic reconnect brought one up. The
    // connection is dropped again, and a failing disconnect is ignored because nothing here can
    // report it.
    if (!agent._shouldBeConnected) {
        agent.logLine("connected " + agent._url + " after stop (" + cause + "), disconnecting.");
        try {
            agent._client->disconnect();
        } catch (const mqtt::exception &) {
        }
        return;
    }
    agent.logLine("connected " + agent._url + " success (" + cause + ").");
    // The session is clean: every connection subscribes the whole list again.
    for (const auto &entry : agent._subscriptions) {
        try {
            agent._client->subscribe(entry.first, subscribeQos);
        } catch (const mqtt::exception &exception) {
            AgentLog::write("subscribe error: " + std::string(exception.what()) +
                            std::to_string(exception.get_return_code()) +
                            exception.get_error_str() + "\n");
        }
    }
    // The first message is queued rather than published here, so this callback never waits on the
    // network. It is queued only while the publish loop runs.
    if (agent.isRun() && agent._firstMsgCreator)
        asyncPublish(agent._clientId, agent._firstMsgCreator());
    if (agent._connectionHandler)
        agent._connectionHandler(true);
}

// Only logs and informs the connection handler. Reconnecting is left to the client's automatic
// reconnect set in connectOptions.
void MqttAgent::DefaultCallback::connection_lost(const std::string &cause)
{
    MqttAgent &agent = _agent;
    std::lock_guard<std::mutex> lock(agent._agentMutex);
    if (agent._isClosing)
        return;
    agent.logLine("connect " + agent._url + " lost (" + cause + ").");
    if (agent._connectionHandler)
        agent._connectionHandler(false);
}

// Every entry whose filter matches the topic is called, so overlapping filters each see the
// message. Entries with an empty handler are skipped. The default handler runs only when no entry
// took the message.
void MqttAgent::DefaultCallback::message_arrived(mqtt::const_message_ptr message)
{
    MqttAgent &agent = _agent;
    std::lock_guard<std::mutex> lock(agent._agentMutex);
    if (agent._isClosing)
        return;
    bool handled = false;
    for (const auto &entry : agent._subscriptions) {
        if (entry.second && isMatchTopic(entry.first, message->get_topic())) {
            entry.second(message);
            handled = true;
        }
    }
    if (!handled && agent._defaultHandler)
        agent._defaultHandler(message);
}

void MqttAgent::DefaultCallback::delivery_complete(mqtt::delivery_token_ptr) {}

// _callback keeps a reference to this agent. It is registered with the client in the body, after
// every member it reads has been built.
MqttAgent::MqttAgent(const std::string &url, const std::string &clientId,
                     SubscriptionHandler handler)
    : MqttAgentLoop(clientId)
    , _url(url)
    , _clientId(clientId)
    , _client(std::make_unique<mqtt::async_client>(url, clientId))
    , _defaultHandler(std::move(handler))
    , _callback(*this)
    , _willMsgCreator([clientId] { return defaultWillMessage(clientId); })
    , _firstMsgCreator([clientId] { return defaultFirstMessage(clientId); })
{
    // From here on, the library may call into the agent on its own thread.
    _client->set_callback(_callback);
}

MqttAgent::~MqttAgent()
{
    // Cleared first so that a connection the library completes during teardown is closed by the
    // connected callback.
    _shouldBeConnected = false;
    // Ends the publish loop before disconnecting, so the loop handler can no longer publish on a
    // client that is going away.
    MqttAgentLoop::quit();
    if (_client->is_connected())
        disconnectAndWait();
    // The client goes before the members its callbacks use; a callback already running
    // finishes first (it holds the lock), later ones find the agent closing.
    {
        std::lock_guard<std::mutex> lock(_agentMutex);
        _isClosing = true;
    }
    try {
        _client->disable_callbacks();
    } catch (const mqtt::exception &) {
    }
    _client.reset();
    // Taking the lock once more waits for any callback still holding it before the members are
    // destroyed.
    std::lock_guard<std::mutex> lock(_agentMutex);
}

bool MqttAgent::setWillMessageCreator(MessageCreator creator)
{
    std::lock_guard<std::mutex> lock(_agentMutex);
    _willMsgCreator = std::move(creator);
    return true;
}

bool MqttAgent::setFirstMessageCreator(MessageCreator creator)
{
    std::lock_guard<std::mutex> lock(_agentMutex);
    _firstMsgCreator = std::move(creator);
    return true;
}

// An empty handler is refused with codeNullParameter, so the default handler set here is never
// empty.
bool MqttAgent::setDefaultSubscriptionHandler(SubscriptionHandler handler)
{
    if (!handler) {
        setErrorCode(codeNullParameter);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(_agentMutex);
        _defaultHandler = std::move(handler);
    }
    setNoError();
    return true;
}

void MqttAgent::setConnectionHandler(ConnectionHandler handler)
{
    std::lock_guard<std::mutex> lock(_agentMutex);
    _connectionHandler = std::move(handler);
}

bool MqttAgent::isConnected() const
{
    // Read straight from the client without the agent lock, so callers on any thread can use it.
    return _client->is_connected();
}

MqttAgent::SubscriptionMap MqttAgent::subscriptions() const
{
    std::lock_guard<std::mutex> lock(_agentMutex);
    // Returns a copy, so the caller can walk it while callbacks go on changing the table.
    return _subscriptions;
}

MqttAgent::SubscriptionHandler MqttAgent::defaultSubscriptionHandler() const
{
    std::lock_guard<std::mutex> lock(_agentMutex);
    return _defaultHandler;
}

MqttAgent::MessageCreator MqttAgent::willMessageCreator() const
{
    std::lock_guard<std::mutex> lock(_agentMutex);
    return _willMsgCreator;
}

MqttAgent::MessageCreator MqttAgent::firstMessageCreator() const
{
    std::lock_guard<std::mutex> lock(_agentMutex);
    return _firstMsgCreator;
}

// A library exception whose code equals noError() is recorded as codeGenericFailure, so a failure
// never reads as success.
void MqttAgent::recordFailure(const mqtt::exception &exception)
{
    const int code = exception.get_return_code();
    setErrorCode(code != noError() ? code : codeGenericFailure);
}

// Runs a client call that returns a token and waits for it without a time limit. The token's
// return code becomes the recorded error. Exceptions from the call or the wait become a code as
// well.
template <typename Operation> bool MqttAgent::waitFor(Operation &&operation)
{
    try {
        mqtt::token_ptr token = operation();
        token->wait();
        // setErrorCode returns the code it records, so success means the recorded code equals
        // noError().
        return setErrorCode(token->get_return_code()) == noError();
    } catch (const mqtt::exception &exception) {
        recordFailure(exception);
        return false;
    }
}

mqtt::connect_options MqttAgent::connectOptions() const
{
    mqtt::connect_options options;
    options.set_keep_alive_interval(std::chrono::seconds(4));
    // The library retries lost connections on its own, waiting 1 s at first and up to 4 s between
    // tries.
    options.set_automatic_reconnect(std::chrono::seconds(1), std::chrono::seconds(4));
    options.set_connect_timeout(connectTimeout);
    options.set_mqtt_version(MQTTVERSION_3_1_1);
    // The will message is built once for each set of options. A creator changed later takes effect
    // at the next connect.
    if (const MessageCreator will = willMessageCreator())
        options.set_will_message(will());
    return options;
}

bool MqttAgent::connect()
{
    // Set before connecting so the connected callback keeps this connection. It is cleared on
    // failure so a late automatic reconnect is closed again.
    _shouldBeConnected = true;
    if (connectOnce())
        return true;
    _shouldBeConnected = false;
    return false;
}

bool MqttAgent::connectOnce()
{
    // An existing connection counts as success and sends no first message.
    if (isConnected()) {
        setNoError();
        return true;
    }
    const mqtt::connect_options options = connectOptions();
    if (!waitFor([&] { return _client->connect(options); })) {
        AgentLog::write("Connect failed : " + agentErrorString(lastErroCode()) + "\n");
        return false;
    }
    // The first message goes out directly and waits for the broker. A failed publish makes the
    // whole connect report false even though the client stays connected.
    if (const MessageCreator first = firstMessageCreator())
        return publish(first());
    return true;
}

bool MqttAgent::connectAsync()
{
    _shouldBeConnected = true;
    if (isConnected()) {
        setNoError();
        return true;
    }
    try {
        // The returned token is not waited for. True only means the request was accepted; the
        // connected callback reports the outcome.
        _client->connect(connectOptions());
    } catch (const mqtt::exception &exception) {
        recordFailure(exception);
        return false;
    }
    setNoError();
    return true;
}

bool MqttAgent::disconnect()
{
    // Cleared before disconnecting so an automatic reconnect that lands meanwhile is closed by the
    // connected callback.
    _shouldBeConnected = false;
    if (!isConnected()) {
        setNoError();
        return true;
    }
    return disconnectAndWait();
}

bool MqttAgent::disconnectAndWait()
{
    // A connection that came up after a stop is closed by the connection callback on the
    // library's thread. Of two disconnects at the same time the library may never end the
    // second one's token, so the wait is bounded and the client's state then decides.
    try {
        mqtt::token_ptr token = _client->disconnect();
        // wait_for returns false after connectTimeout has passed. Control then falls through to
        // the state check below.
        if (token->wait_for(connectTimeout))
            return setErrorCode(token->get_return_code()) == noError();
    } catch (const mqtt::exception &exception) {
        // A throwing disconnect still counts as success when the client has ended up disconnected.
        if (isConnected()) {
            recordFailure(exception);
            return false;
        }
    }
    if (isConnected()) {
        logLine("disconnect from " + _url + " did not end.");
        setErrorCode(codeGenericFailure);
        return false;
    }
    setNoError();
    return true;
}

bool MqttAgent::subscribe(const std::string &topic)
{
    if (!isValidTopic(topic)) {
        setErrorCode(codeBadTopic);
        return false;
    }
    if (!isConnected()) {
        setErrorCode(codeDisconnected);
        return false;
    }
    try {
        // Unlike asyncSubscribe, this requires a connection and uses QoS 1.
        mqtt::token_ptr token = _client->subscribe(topic, subscribeQos);
        token->wait();
        {
            std::lock_guard<std::mutex> lock(_agentMutex);
            // Each call appends a new entry holding the current default handler, even when the
            // filter is already listed. The entry is added before the token's return code is
            // checked.
            _subscriptions.emplace_back(topic, _defaultHandler);
        }
        return setErrorCode(token->get_return_code()) == noError();
    } catch (const mqtt::exception &exception) {
        recordFailure(exception);
        return false;
    }
}

bool MqttAgent::unsubscribe(const std::string &topic)
{
    if (!isValidTopic(topic)) {
        setErrorCode(codeBadTopic);
        return false;
    }
    // Removes only the first entry with exactly this filter text. Any later duplicates stay.
    const auto removeFirst = [this, &topic] {
        std::lock_guard<std::mutex> lock(_agentMutex);
        for (auto entry = _subscriptions.begin(); entry != _subscriptions.end(); ++entry) {
            if (entry->first == topic) {
                _subscriptions.erase(entry);
                return true;
            }
        }
        return false;
    };
    // While connected, the broker must accept the unsubscribe before the local entry goes. Whether
    // a local entry existed does not change the result.
    if (isConnected()) {
        if (!waitFor([&] { return _client->unsubscribe(topic); }))
            return false;
        removeFirst();
        return true;
    }
    // While disconnected, only the table changes, and a filter that was never listed counts as
    // failure.
    if (!removeFirst()) {
        setErrorCode(codeGenericFailure);
        return false;
    }
    setNoError();
    return true;
}

bool MqttAgent::asyncSubscribe(const std::string &topic, SubscriptionHandler handler, int qos)
{
    if (!isValidTopic(topic)) {
        setErrorCode(codeBadTopic);
        return false;
    }
    if (!handler) {
        setErrorCode(codeNullParameter);
        return false;
    }
    try {
        bool appended = false;
        {
            std::lock_guard<std::mutex> lock(_agentMutex);
            // Every entry with this filter gets the new handler, including duplicates added by
            // subscribe. A new entry is appended only when none exists.
            for (auto &entry : _subscriptions) {
                if (entry.first == topic)
                    entry.second = handler;
            }
            const bool present =
                std::any_of(_subscriptions.begin(), _subscriptions.end(),
                            [&topic](const auto &entry) { return entry.first == topic; });
            if (!present) {
                _subscriptions.emplace_back(topic, handler);
                appended = true;
            }
        }
        // The entry stays in the table, and the connected callback subscribes it at QoS 1 on the
        // next connection.
        if (!isConnected()) {
            // Subscribed when the connection comes up.
            setNoError();
            return true;
        }
        // Wait outside the lock: message delivery on the library's thread needs it.
        try {
            mqtt::token_ptr token = _client->subscribe(topic, qos);
            token->wait();
            return setErrorCode(token->get_return_code()) == noError();
        } catch (const mqtt::exception &exception) {
            // Only an entry this call appended is taken back. An entry whose handler was replaced
            // keeps the new handler.
            if (appended) {
                std::lock_guard<std::mutex> lock(_agentMutex);
                for (auto entry = _subscriptions.rbegin(); entry != _subscriptions.rend();
                     ++entry) {
                    if (entry->first == topic) {
                        // std::next(entry).base() turns the reverse iterator into a forward one
                        // pointing at the same element, so the last matching entry is erased.
                        _subscriptions.erase(std::next(entry).base());
                        break;
                    }
                }
            }
            recordFailure(exception);
            return false;
        }
    } catch (const std::exception &) {
        setErrorCode(codeBadTopic);
        return false;
    }
}

bool MqttAgent::asyncSubscribe(const std::string &topic, int qos)
{
    // With no default handler this returns false without recording a new error code.
    SubscriptionHandler handler = defaultSubscriptionHandler();
    if (!handler)
        return false;
    return asyncSubscribe(topic, std::move(handler), qos);
}

bool MqttAgent::publish(const mqtt::message &message)
{
    if (!isConnected()) {
        setErrorCode(codeDisconnected);
        return false;
    }
    // The message's fields are passed individually, so the client builds its own message from
    // them.
    return waitFor([&] {
        return _client->publish(message.get_topic(), message.get_payload(), message.get_qos(),
                                message.is_retained());
    });
}

bool MqttAgent::asyncPublish(mqtt::message &&message)
{
    // Uses the loop named after this agent's client id.
    return asyncPublish(_clientId, std::move(message));
}

bool MqttAgent::asyncPublish(const std::string &tag, mqtt::message &&message)
{
    // A message with an empty topic is dropped, and the call still reports success.
    if (message.get_topic().empty())
        return true;
    // Static, so any thread can hand a message to any agent's loop by its tag. False when no queue
    // with that tag can be opened.
    MQType publisher = getPublisher(tag);
    if (!publisher.isValid())
        return false;
    // The queue handle is closed right after sending. The result tells only whether the message
    // was queued, not whether it was published.
    const bool queued = publisher.send(std::move(message), true);
    publisher.close();
    return queued;
}

MqttAgent::MQType MqttAgent::getPublisher(const std::string &tag)
{
    return MqttAgentLoop::getMQ(tag, false);
}

// retry counts extra attempts: retry 2 allows three connects with 3 s pauses between them. On
// final failure the connection wish is cleared again.
bool MqttAgent::connectWithRetry(unsigned retry)
{
    _shouldBeConnected = true;
    while (!connectOnce()) {
        if (retry == 0) {
            _shouldBeConnected = false;
            return false;
        }
        --retry;
        std::this_thread::sleep_for(std::chrono::seconds(3));
        AgentLog::write(AgentLog::timeText() + ": MqttAgent(" + _clientId + "): connect " + _url +
                        "failed, reconnect ...\n");
    }
    return true;
}

bool MqttAgent::execLoop(PublishFailedHandler failedHandler, bool isAttachThread,
                         bool disconnectOnError)
{
    // Every loop error becomes a code; none reaches the caller as an exception.
    if (isRun()) {
        logLine("publish loop is running already.");
        setErrorCode(codeLoopState);
        return false;
    }
    // MqttAgentLoop::exec reports failures by exception. A taken loop name maps to codeNameTaken,
    // bad arguments to codeBadLoopArguments, anything else to codeLoopState.
    try {
        MqttAgentLoop::exec(createDefaultHandler(std::move(failedHandler)), isAttachThread);
    } catch (const std::domain_error &error) {
        logLine(std::string("publish loop not started: ") + error.what());
        if (disconnectOnError)
            disconnect();
        setErrorCode(codeNameTaken);
        return false;
    } catch (const std::invalid_argument &error) {
        logLine(std::string("publish loop not started: ") + error.what());
        if (disconnectOnError)
            disconnect();
        setErrorCode(codeBadLoopArguments);
        return false;
    } catch (const std::exception &error) {
        logLine(std::string("publish loop: ") + error.what());
        setErrorCode(codeLoopState);
        return false;
    }
    return true;
}

bool MqttAgent::start(PublishFailedHandler failedHandler, unsigned retry)
{
    if (!isConnected() && !connectWithRetry(retry))
        return false;
    // Runs the loop on a thread of its own and returns once it is started.
    return execLoop(std::move(failedHandler), true, true);
}

bool MqttAgent::dispatch(PublishFailedHandler failedHandler, unsigned retry)
{
    if (!isConnected() && !connectWithRetry(retry))
        return false;
    // Runs the loop on this thread and returns only after the loop has ended, then disconnects.
    if (!execLoop(std::move(failedHandler), false, true))
        return false;
    return disconnect();
}

bool MqttAgent::startAsync(PublishFailedHandler failedHandler)
{
    // The loop starts before any connection. Until one exists, queued messages go to the failed
    // handler with codeDisconnected. connectAsync's result is not checked.
    if (!execLoop(std::move(failedHandler), true, false))
        return false;
    connectAsync();
    return true;
}

void MqttAgent::stop()
{
    _shouldBeConnected = false;
    // Also joins a loop that ended by itself (on the exit topic), so the agent can start again.
    MqttAgentLoop::quit();
    if (!isConnected())
        return;
    // A normal disconnect makes the broker discard the will, so the offline status is published
    // here by hand before disconnecting.
    if (const MessageCreator will = willMessageCreator())
        publish(will());
    disconnect();
}

MqttAgent::LoopHandler MqttAgent::createDefaultHandler(PublishFailedHandler failedHandler)
{
    // The loop calls this for each queued message. Returning false ends the loop on exitTopic;
    // true keeps it running.
    return [this, failedHandler = std::move(failedHandler)](mqtt::message &&message) {
        if (message.get_topic() == exitTopic)
            return false;
        // While disconnected, messages are not held back: each goes to the failed handler with
        // codeDisconnected, or is logged.
        if (!isConnected()) {
            if (failedHandler)
                failedHandler(codeDisconnected, std::move(message));
            else
                logLine("publish to " + _url + " failed: connected  failed.");
            return true;
        }
        // Kept in a shared pointer so every retry publishes the same message object without
        // copying it.
        auto outgoing = std::make_shared<mqtt::message>(std::move(message));
        for (int attempt = 0;; ++attempt) {
            try {
                _client->publish(outgoing);
                return true;
            } catch (const mqtt::exception &exception) {
                // The client's room for messages on their way is taken by a burst: wait for
                // it to drain rather than lose the message.
                const int code = exception.get_return_code();
                // While the client's buffers are full, the publish is retried every millisecond,
                // up to 2000 times (about 2 s), but only while the loop runs and the client is
                // connected. After that the message goes to the failed handler.
                if ((code == MQTTASYNC_MAX_BUFFERED_MESSAGES ||
                     code == MQTTASYNC_MAX_MESSAGES_INFLIGHT) &&
                    attempt < busyRetries && isRun() && isConnected()) {
                    std::this_thread::sleep_for(busyPause);
                    continue;
                }
                if (failedHandler)
                    failedHandler(code, std::move(*outgoing));
                else
                    logLine("publish to " + _url + " failed: " + exception.what());
                return true;
            }
        }
    };
}

bool MqttAgent::startConsuming()
{
    if (!isConnected()) {
        setErrorCode(codeDisconnected);
        return false;
    }
    // Messages are then held in the client's queue for getMessage.
    _client->start_consuming();
    _isConsuming = true;
    setNoError();
    return true;
}

bool MqttAgent::stopConsuming()
{
    if (!isConnected()) {
        setErrorCode(codeDisconnected);
        return false;
    }
    // The flag is cleared before consuming stops, so getMessage no longer reads from the queue
    // while it is being shut down.
    _isConsuming = false;
    _client->stop_consuming();
    setNoError();
    return true;
}

mqtt::const_message_ptr MqttAgent::getMessage(uint32_t ms)
{
    if (!isConnected()) {
        setErrorCode(codeDisconnected);
        return nullptr;
    }
    // The client has no message queue outside consuming mode.
    if (!_isConsuming) {
        setErrorCode(codeGenericFailure);
        return nullptr;
    }
    mqtt::const_message_ptr message;
    // UINT32_MAX waits without limit, 0 only polls, and any other value waits up to that many
    // milliseconds. A timeout returns an empty pointer.
    if (ms == UINT32_MAX)
        message = _client->consume_message();
    else if (ms == 0)
        _client->try_consume_message(&message);
    else
        _client->try_consume_message_for(&message, std::chrono::milliseconds(ms));
    return message;
}

std::shared_ptr<mqtt::topic> MqttAgent::topic(const std::string &name)
{
    try {
        // The topic is bound to this agent's client, with QoS 1 and not retained.
        return std::make_shared<mqtt::topic>(*_client, name, 1, false);
    } catch (const mqtt::exception &exception) {
        recordFailure(exception);
        return nullptr;
    }
}

bool MqttAgent::isValidTopic(const std::string &topic)
{
    // A '#' is accepted only alone or as a whole last level: "#" and "a/#" pass, "a#" and "a/#/b"
    // fail. '+' is not checked here.
    if (topic.empty())
        return false;
    const size_t hash = topic.find('#');
    if (hash == 0)
        return topic == "#";
    if (hash == std::string::npos)
        return true;
    return hash == topic.size() - 1 && topic[hash - 1] == '/';
}

bool MqttAgent::isMatchTopic(const std::string &subscribedTopic, const std::string &topic)
{
    // Both sides pass the same check, so a topic containing '#' is handled like a filter.
    if (!isValidTopic(subscribedTopic) || !isValidTopic(topic))
        return false;
    if (subscribedTopic == "#")
        return true;
    using TARN::Core::StringUtil;
    const auto filterLevels = StringUtil::split(subscribedTopic, "/", false);
    const auto topicLevels = StringUtil::split(topic, "/", false);
    // A filter with more levels than the topic never matches. For example, "a/b/c" does not match
    // "a/b".
    if (filterLevels.size() > topicLevels.size())
        return false;
    // Walks level by level. For "a/+/c" against "a/b/c", '+' takes b and the walk ends true at
    // level 3. "a/#" against "a/b/c" reaches '#' at level 1 and returns true. "a/b" against
    // "a/b/c" runs out of filter levels at level 2 and returns false.
    for (uint32_t level = 0;; ++level) {
        if (level >= topicLevels.size())
            return true;
        if (level >= filterLevels.size())
            return false;
        const std::string &filterLevel = filterLevels[level];
        if (filterLevel == "+" || filterLevel == topicLevels[level])
            continue;
        return filterLevel == "#";
    }
}

// Only -1 to -7 and the three loop codes have texts. Every other code, including -8 and library
// codes, gets the generic text.
std::string MqttAgent::agentErrorString(int code)
{
    switch (code) {
    case -1:
        return "A generic error code indicating the failure of an MQTT client.";
    case -2:
        return "Async persistence error.";
    case -3:
        return "The client is disconnected.";
    case -4:
        return "The maximum number of messages allowed to be simultaneously  in-flight has been "
               "reached.";
    case -5:
        return "An invalid UTF-8 string has been detected.";
    case -6:
        return "A NULL parameter has been supplied.";
    case -7:
        return "A structure parameter does not have the correct eyecatcher and version number.";
    case codeNameTaken:
    case codeBadLoopArguments:
    case codeLoopState:
        return "...";
    default:
        return "unkwon error.";
    }
}

void MqttAgent::logLine(const std::string &text) const
{
    // Every line carries the time and the client id, so several agents can share one log.
    AgentLog::write(AgentLog::timeText() + ": MqttAgent(" + _clientId + "): " + text + "\n");
}
