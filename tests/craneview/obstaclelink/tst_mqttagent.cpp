// The MQTT agent of the obstacle data link against a real broker.
#include "abstractpipelinecomponent.h"
#include "mqttagent.h"

#include <brokerfixture.h>
#include <busobserver.h>
#include <networkisolation.h>
#include <testmain.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

using TestSupport::BrokerFixture;
using TestSupport::BusObserver;
using TestSupport::publishOnBus;

namespace {

// Every agent in this file connects here, while the broker helpers use BrokerFixture::localPort;
// the retry test's log check expects this exact address text.
const std::string brokerUrl = "127.0.0.1:1883";

// Messages a handler received, with the name of the handler that got them.
class Inbox
{
public:
    // The returned closure appends "name|topic|payload" under the mutex, so handlers running on
    // the client library's threads and reads from the test thread never touch the list at once. It
    // captures this, so the Inbox must outlive every agent that holds one of its handlers; each
    // test declares the Inbox before its agent, so the agent is destroyed first.
    MqttAgent::SubscriptionHandler handler(const QString &name)
    {
        return [this, name](mqtt::const_message_ptr message) {
            std::lock_guard<std::mutex> lock(_mutex);
            _entries.append(name + QLatin1Char('|') + QString::fromStdString(message->get_topic()) +
                            QLatin1Char('|') + QString::fromStdString(message->get_payload_str()));
        };
    }
    // Returns a copy taken under the lock, so callers can walk it while handlers keep appending.
    QStringList entries() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _entries;
    }
    // Each of these takes its own snapshot through entries(), so two calls in a row may see
    // different lists.
    int count() const { return entries().size(); }
    bool contains(const QString &entry) const { return entries().contains(entry); }

private:
    // Mutable so that the const readers can still lock it.
    mutable std::mutex _mutex;
    QStringList _entries;
};

// Appends a process-wide counter, e.g. "table1" and then "codes2", so agents of different tests
// never share a client id; the twin test shows what a shared id does to a running session.
std::string uniqueId(const char *base)
{
    static int counter = 0;
    return std::string(base) + std::to_string(++counter);
}

// An agent without status messages, as the proxies use it.
std::unique_ptr<MqttAgent> quietAgent(const std::string &id,
                                      MqttAgent::SubscriptionHandler handler = nullptr)
{
    // The optional handler becomes the agent's default handler, which gets messages that no
    // subscription entry matches.
    auto agent = std::make_unique<MqttAgent>(brokerUrl, id, std::move(handler));
    // With both creators null, nothing is published on the status topic at start and no will is
    // set; the status test builds its agent without these calls to get the default messages.
    agent->setFirstMessageCreator(nullptr);
    agent->setWillMessageCreator(nullptr);
    return agent;
}

// QoS defaults to 1 and the retained flag is always off.
mqtt::message message(const std::string &topic, const std::string &payload, int qos = 1)
{
    return mqtt::message(topic, payload, qos, false);
}

// Publishes until the handler has seen the message: right after a (re)connection the agent's
// subscription may still be on its way to the broker.
bool publishUntilSeen(const Inbox &inbox, const QString &topic, const QByteArray &payload,
                      const QString &expected, int timeoutMs = 20000)
{
    // Each round publishes once and then polls 25 times at 20 ms, about half a second, before
    // publishing again; with the default 20000 ms that is up to about 40 publishes.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // The result is ignored: a publish that fails is simply tried again in the next round.
        // Because of the repeats, the handler may see the message several times, so callers test
        // containment, not a count.
        publishOnBus(topic, payload);
        for (int i = 0; i < 25; ++i) {
            if (inbox.contains(expected))
                return true;
            // qWait keeps processing Qt events while it waits, unlike a plain sleep.
            QTest::qWait(20);
        }
    }
    return false;
}

// Captures the agent's log stream for one test.
class LogCapture
{
public:
    // _buffer is declared before _previous, so it is constructed before its rdbuf() is handed to
    // std::clog here.
    LogCapture()
        : _previous(std::clog.rdbuf(_buffer.rdbuf()))
    {}
    // The destructor body runs before the members are destroyed, so std::clog never points at a
    // dead buffer; it also restores std::clog when a QVERIFY returns early from the scope.
    ~LogCapture() { std::clog.rdbuf(_previous); }
    QString text() const { return QString::fromStdString(_buffer.str()); }

private:
    std::ostringstream _buffer;
    std::streambuf *_previous;
};

// The smallest concrete component, so the base class's constructor checks and its publish
// forwarding can be tested; start and stop do nothing.
class TestComponent : public AbstractPipelineComponent
{
public:
    using AbstractPipelineComponent::AbstractPipelineComponent;
    bool start() override { return true; }
    void stop() override {}
};

} // namespace

// QtTest runs the slots in declared order, with initTestCase once and cleanup after every test.
// The first group only uses the static helpers or agents that never connect; the tests from
// subscribedAtTheFirstConnectionAndAfterABrokerRestart on need the broker.
class MqttAgentTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void topicValidity_data();
    void topicValidity();
    void topicMatching_data();
    void topicMatching();
    void errorTexts_data();
    void errorTexts();
    void statusTextsAreExact();
    void handlersAreChosenByTheTable_data();
    void handlersAreChosenByTheTable();
    void listOperationsRecordTheirCodes();

    void subscribedAtTheFirstConnectionAndAfterABrokerRestart();
    void twoMatchingEntriesBothGetTheMessage();
    void subscribeTwiceDeliversTwice();
    void asyncPublishNeedsARunningLoop();
    void startWithOneRetryOnAStoppedBrokerFailsAfterThreeSeconds();
    void duplicateClientIdIsRefusedWithMinus300();
    void startWhileRunningIsRefusedWithMinus302();
    void onlineAndOfflineStatusOnTheBus();
    void failedHandlerGetsMinus3WhileTheBrokerIsDown();
    void burstThroughTheLoopReachesTheBroker();
    void exitTopicEndsTheLoopAndTheAgentStartsAgain();
    void dispatchRunsOnTheCallersThread();
    void consumedMessagesAreTakenOneByOne();
    void destructionWaitsForARunningHandler();
    void twoDisconnectsAtOnceBothReturn();
    void pipelineComponentPublishesThroughItsAgent();
};

// The whole run stops here unless the broker is listening, since most tests need it.
void MqttAgentTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    QVERIFY(BrokerFixture::isListening(BrokerFixture::localPort));
}

// Several tests stop the broker and a failing check returns before they restart it; starting it
// here keeps one failure from spreading into the next test.
void MqttAgentTest::cleanup()
{
    if (!BrokerFixture::isListening(BrokerFixture::localPort))
        QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
}

// Per these rows, '#' is valid only as a whole last level, '+' as a whole level anywhere, and an
// empty topic is invalid.
void MqttAgentTest::topicValidity_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<bool>("valid");
    QTest::newRow("hash alone") << "#" << true;
    QTest::newRow("trailing hash") << "a/#" << true;
    QTest::newRow("plus level") << "a/+/b" << true;
    QTest::newRow("plain") << "Local/Obstacle" << true;
    QTest::newRow("hash inside level") << "a#" << false;
    QTest::newRow("hash first then more") << "#/a" << false;
    QTest::newRow("hash in the middle") << "a/#/b" << false;
    QTest::newRow("empty") << "" << false;
}

void MqttAgentTest::topicValidity()
{
    QFETCH(QString, topic);
    QFETCH(bool, valid);
    QCOMPARE(MqttAgent::isValidTopic(topic.toStdString()), valid);
}

// Per these rows, '+' matches exactly one level and never a missing one; "a/#" matches one or more
// levels below "a" but not "a" itself; an invalid filter matches nothing, and an empty topic
// matches nothing, not even "#".
void MqttAgentTest::topicMatching_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<bool>("match");
    QTest::newRow("plus one level") << "sensor/+"
                                    << "sensor/1" << true;
    QTest::newRow("plus needs its level") << "sensor/+"
                                          << "sensor" << false;
    QTest::newRow("plus is one level only") << "sensor/+"
                                            << "sensor/1/x" << false;
    QTest::newRow("hash below") << "a/#"
                                << "a/b" << true;
    QTest::newRow("hash deeper") << "a/#"
                                 << "a/b/c" << true;
    QTest::newRow("hash not the parent") << "a/#"
                                         << "a" << false;
    QTest::newRow("hash alone") << "#"
                                << "x/y/z" << true;
    QTest::newRow("exact") << "Local/Obstacle"
                           << "Local/Obstacle" << true;
    QTest::newRow("exact is not a prefix") << "Local/Obstacle"
                                           << "Local/Obstacle/Tx" << false;
    QTest::newRow("other level") << "Local/Obstacle"
                                 << "Local/Obstacles" << false;
    QTest::newRow("invalid filter") << "a/#/b"
                                    << "a/x/b" << false;
    QTest::newRow("empty topic") << "#"
                                 << "" << false;
}

void MqttAgentTest::topicMatching()
{
    QFETCH(QString, filter);
    QFETCH(QString, topic);
    QFETCH(bool, match);
    QCOMPARE(MqttAgent::isMatchTopic(filter.toStdString(), topic.toStdString()), match);
}

// The comparison is exact, character by character. Codes -1 to -7 have texts of their own, while
// 0, -8 and any unlisted code such as -13 get the same generic text.
void MqttAgentTest::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "unkwon error.";
    QTest::newRow("-1") << -1 << "A generic error code indicating the failure of an MQTT client.";
    QTest::newRow("-2") << -2 << "Async persistence error.";
    QTest::newRow("-3") << -3 << "The client is disconnected.";
    QTest::newRow("-4") << -4
                        << "The maximum number of messages allowed to be simultaneously  "
                           "in-flight has been reached.";
    QTest::newRow("-5") << -5 << "An invalid UTF-8 string has been detected.";
    QTest::newRow("-6") << -6 << "A NULL parameter has been supplied.";
    QTest::newRow("-7") << -7
                        << "A structure parameter does not have the correct eyecatcher and "
                           "version number.";
    QTest::newRow("-8") << -8 << "unkwon error.";
    QTest::newRow("-300") << -300 << "...";
    QTest::newRow("-301") << -301 << "...";
    QTest::newRow("-302") << -302 << "...";
    QTest::newRow("other") << -13 << "unkwon error.";
}

void MqttAgentTest::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(MqttAgent::agentErrorString(code)), text);
}

// The status topic is "Local/<id>/Status"; the offline text has no timestamp, while the online one
// carries a 13-digit millisecond timestamp.
void MqttAgentTest::statusTextsAreExact()
{
    QCOMPARE(QString::fromStdString(defaultStatusTopic("KOSA")),
             QStringLiteral("Local/KOSA/Status"));
    QCOMPARE(
        QString::fromStdString(defaultOffLineMessage("KOSA")),
        QStringLiteral(
            R"({"version":"0.1.0","upload":"status","status":[{"object":"KOSA","status":"offline"}]})"));
    const QRegularExpression online(QStringLiteral(
        R"(^\{"version":"0\.1\.0","timestamp":(\d{13}),"upload":"status","status":\[\{"object":"KOSA","status":"online"\}\]\}$)"));
    const QRegularExpressionMatch match =
        online.match(QString::fromStdString(defaultOnLineMessage("KOSA")));
    QVERIFY(match.hasMatch());
    // The timestamp only has to be within one minute of the test's clock, so the order of the two
    // clock reads does not matter.
    QVERIFY(qAbs(match.captured(1).toLongLong() - QDateTime::currentMSecsSinceEpoch()) < 60000);

    // Both the will and the first message are retained at QoS 1, so a client that subscribes later
    // still finds the last status.
    const mqtt::message will = defaultWillMessage("KOSA");
    QCOMPARE(QString::fromStdString(will.get_topic()), QStringLiteral("Local/KOSA/Status"));
    QCOMPARE(will.get_payload_str(), defaultOffLineMessage("KOSA"));
    QCOMPARE(will.get_qos(), 1);
    QVERIFY(will.is_retained());
    const mqtt::message first = defaultFirstMessage("KOSA");
    QCOMPARE(first.get_qos(), 1);
    QVERIFY(first.is_retained());
    QVERIFY(QRegularExpression(QStringLiteral("\"status\":\"online\""))
                .match(QString::fromStdString(first.get_payload_str()))
                .hasMatch());

    // A client id that needs escaping still gives valid JSON with the id as it is.
    const std::string odd = "tower \"7\"\\";
    // The id holds a quote and a backslash; parsing must succeed and give the id back unchanged,
    // so the creator has to escape it rather than paste it raw.
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(defaultOffLineMessage(odd)), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(document.object()
                 .value(QStringLiteral("status"))
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("object"))
                 .toString(),
             QString::fromStdString(odd));
}

// Each filter gets a handler named after it, and the expected entries are built in the listed
// order.
void MqttAgentTest::handlersAreChosenByTheTable_data()
{
    QTest::addColumn<QStringList>("filters"); // one handler per entry, named after its filter
    QTest::addColumn<bool>("withDefault");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QStringList>("called");
    // "a/+" and "a/#" both match "a/b" and are called in list order, while "b/c" is skipped; the
    // default handler runs only when no entry matches.
    QTest::newRow("both matching entries, in list order")
        << QStringList{"a/+", "b/c", "a/#"} << true << "a/b" << QStringList{"a/+", "a/#"};
    QTest::newRow("no entry: default handler")
        << QStringList{"a/+"} << true << "x/y" << QStringList{"default"};
    QTest::newRow("no entry, no default: dropped")
        << QStringList{"a/+"} << false << "x/y" << QStringList{};
    QTest::newRow("hash entry takes everything")
        << QStringList{"#"} << true << "Local/Obstacle" << QStringList{"#"};
}

void MqttAgentTest::handlersAreChosenByTheTable()
{
    QFETCH(QStringList, filters);
    QFETCH(bool, withDefault);
    QFETCH(QString, topic);
    QFETCH(QStringList, called);

    Inbox inbox;
    auto agent = quietAgent(uniqueId("table"),
                            withDefault ? inbox.handler(QStringLiteral("default")) : nullptr);
    // The agent never connects, so asyncSubscribe still succeeds and only records the entry.
    for (const QString &filter : filters)
        QVERIFY(agent->asyncSubscribe(filter.toStdString(), inbox.handler(filter), 1));
    // Not connected: the entries are only recorded.
    QCOMPARE(int(agent->subscriptions().size()), filters.size());

    // The callback is built on the agent and fed a message directly, so the dispatch table is
    // exercised without any broker. The inbox is compared right after, so the handlers ran inside
    // message_arrived.
    MqttAgent::DefaultCallback callback(*agent);
    callback.message_arrived(mqtt::make_message(topic.toStdString(), "x"));
    QStringList expected;
    for (const QString &name : called)
        expected << name + QLatin1Char('|') + topic + QStringLiteral("|x");
    QCOMPARE(inbox.entries(), expected);
}

void MqttAgentTest::listOperationsRecordTheirCodes()
{
    Inbox inbox;
    auto agent = quietAgent(uniqueId("codes"), inbox.handler(QStringLiteral("default")));

    // The handler here is valid, so the -8 comes from the filter alone.
    QVERIFY(!agent->asyncSubscribe("a/#/b", inbox.handler(QStringLiteral("x")), 1));
    QCOMPARE(agent->lastErroCode(), -8);
    QVERIFY(!agent->asyncSubscribe("a/b", MqttAgent::SubscriptionHandler(), 1));
    QCOMPARE(agent->lastErroCode(), -6);
    // A refused default handler leaves the previous one in place, as the next check shows.
    QVERIFY(!agent->setDefaultSubscriptionHandler(nullptr));
    QCOMPARE(agent->lastErroCode(), -6);
    QVERIFY(agent->defaultSubscriptionHandler()); // kept

    // A second asyncSubscribe of a filter replaces the handler of its entry, adding none.
    QVERIFY(agent->asyncSubscribe("a/b", inbox.handler(QStringLiteral("old")), 1));
    // Same filter with a different QoS: the entry count stays 1 and only the "new" handler
    // receives the message.
    QVERIFY(agent->asyncSubscribe("a/b", inbox.handler(QStringLiteral("new")), 2));
    QCOMPARE(int(agent->subscriptions().size()), 1);
    MqttAgent::DefaultCallback(*agent).message_arrived(mqtt::make_message("a/b", "1"));
    QCOMPARE(inbox.entries(), QStringList{QStringLiteral("new|a/b|1")});

    // Disconnected: unsubscribe edits the list only; a filter not in it is an error.
    QVERIFY(!agent->unsubscribe("c/d"));
    QCOMPARE(agent->lastErroCode(), -1);
    QVERIFY(agent->unsubscribe("a/b"));
    QCOMPARE(agent->lastErroCode(), 0);
    QVERIFY(agent->subscriptions().empty());

    // Not connected gives -3, yet an empty filter gives -8, so the filter is checked before the
    // connection.
    QVERIFY(!agent->subscribe("a/b"));
    QCOMPARE(agent->lastErroCode(), -3);
    QVERIFY(!agent->subscribe(""));
    QCOMPARE(agent->lastErroCode(), -8);
    QVERIFY(!agent->publish(message("a/b", "x")));
    QCOMPARE(agent->lastErroCode(), -3);
    QVERIFY(!agent->startConsuming());
    QCOMPARE(agent->lastErroCode(), -3);
    QVERIFY(!agent->getMessage(0));
    QCOMPARE(agent->lastErroCode(), -3);
    // A disconnect while not connected succeeds and records code 0.
    QVERIFY(agent->disconnect()); // not connected: nothing to do
    QCOMPARE(agent->lastErroCode(), 0);

    // The short form needs a default handler.
    auto bare = quietAgent(uniqueId("bare"));
    // The short form uses the default handler; with none set it fails and records no entry.
    QVERIFY(!bare->asyncSubscribe("a/b", 1));
    QVERIFY(bare->subscriptions().empty());

    // An empty client id is refused when the agent is built.
    QVERIFY_EXCEPTION_THROWN(MqttAgent(brokerUrl, std::string(), nullptr), std::invalid_argument);
}

void MqttAgentTest::subscribedAtTheFirstConnectionAndAfterABrokerRestart()
{
    Inbox inbox;
    auto agent = quietAgent(uniqueId("resubscribe"));
    // Recorded before start; the entry must reach the broker at the first connection and again
    // after the broker restarts.
    QVERIFY(agent->asyncSubscribe("test/agent/+", inbox.handler(QStringLiteral("entry")), 1));
    QVERIFY(agent->start(nullptr, 0));
    QVERIFY(agent->isConnected());
    QVERIFY(agent->isRun());
    QVERIFY(publishUntilSeen(inbox, QStringLiteral("test/agent/a"), "first",
                             QStringLiteral("entry|test/agent/a|first")));

    // The agent has to reconnect on its own, and the 20 s limit allows for the client library's
    // reconnect delay.
    QVERIFY(BrokerFixture::restart(BrokerFixture::localPort));
    QTRY_VERIFY_WITH_TIMEOUT(agent->isConnected(), 20000);
    // A new topic and payload, so a late copy of the first message cannot satisfy this check.
    QVERIFY(publishUntilSeen(inbox, QStringLiteral("test/agent/b"), "again",
                             QStringLiteral("entry|test/agent/b|again")));
    agent->stop();
    QVERIFY(!agent->isConnected());
    QVERIFY(!agent->isRun());
}

void MqttAgentTest::twoMatchingEntriesBothGetTheMessage()
{
    Inbox inbox;
    auto agent = quietAgent(uniqueId("both"), inbox.handler(QStringLiteral("default")));
    QVERIFY(agent->asyncSubscribe("test/both/+", inbox.handler(QStringLiteral("plus")), 1));
    QVERIFY(agent->asyncSubscribe("test/both/#", inbox.handler(QStringLiteral("hash")), 1));
    QVERIFY(agent->start(nullptr, 0));
    QVERIFY(publishUntilSeen(inbox, QStringLiteral("test/both/x"), "m",
                             QStringLiteral("plus|test/both/x|m")));
    // The second matching handler may run after the first, so this polls; the next check shows
    // that the default handler stayed silent because an entry matched.
    QTRY_VERIFY(inbox.contains(QStringLiteral("hash|test/both/x|m")));
    QVERIFY(!inbox.entries().join(QLatin1Char('\n')).contains(QStringLiteral("default|")));
    agent->stop();
}

void MqttAgentTest::subscribeTwiceDeliversTwice()
{
    Inbox inbox;
    auto agent = quietAgent(uniqueId("twice"), inbox.handler(QStringLiteral("default")));
    QVERIFY(agent->start(nullptr, 0));
    // Unlike asyncSubscribe, which replaces an entry, subscribe adds a second entry for the same
    // filter, so one published message reaches the handler twice.
    QVERIFY(agent->subscribe("test/twice"));
    QVERIFY(agent->subscribe("test/twice"));
    QCOMPARE(int(agent->subscriptions().size()), 2);
    QVERIFY(publishOnBus(QStringLiteral("test/twice"), "once"));
    QTRY_COMPARE(inbox.count(), 2);
    // Waits a little longer to show that no third delivery follows.
    QTest::qWait(200);
    QCOMPARE(inbox.count(), 2);

    // Connected: unsubscribe asks the broker, then removes one entry.
    QVERIFY(agent->unsubscribe("test/twice"));
    QCOMPARE(int(agent->subscriptions().size()), 1);
    agent->stop();
}

void MqttAgentTest::asyncPublishNeedsARunningLoop()
{
    BusObserver observer(BrokerFixture::localPort, {QStringLiteral("test/async/#")});
    QTRY_VERIFY(observer.isConnected());
    auto agent = quietAgent(uniqueId("async"));
    // Before start there is no loop to queue into, so a message with a topic is refused, while one
    // without a topic is accepted and dropped.
    QVERIFY(!agent->asyncPublish(message("test/async/early", "x")));
    QVERIFY(agent->asyncPublish(message("", "dropped"))); // no topic: accepted and dropped
    QVERIFY(agent->start(nullptr, 0));
    QVERIFY(agent->asyncPublish(message("", "dropped")));
    QVERIFY(agent->asyncPublish(message("test/async/late", "y")));
    // The static form finds the running agent's loop by client id; an id with no running agent
    // gives an invalid publisher.
    QVERIFY(MqttAgent::asyncPublish(agent->clientId(), message("test/async/static", "z")));
    // The static message was queued last, so waiting for it gives the earlier one time to arrive
    // before it is counted.
    QVERIFY(observer.waitForTopic(QStringLiteral("test/async/static")));
    QCOMPARE(observer.messagesOn(QStringLiteral("test/async/late")).size(), 1);
    QVERIFY(observer.messagesOn(QStringLiteral("test/async/early")).isEmpty());
    QVERIFY(!MqttAgent::getPublisher("nobody-runs-this").isValid());
    agent->stop();
    QVERIFY(!agent->asyncPublish(message("test/async/after", "x")));
}

// One retry means two connect attempts against the stopped broker, two "Connect failed" lines and
// one reconnect line in the log. The elapsed time must be at least 2900 ms and under 20 s.
void MqttAgentTest::startWithOneRetryOnAStoppedBrokerFailsAfterThreeSeconds()
{
    QVERIFY(BrokerFixture::stop(BrokerFixture::localPort));
    auto agent = quietAgent(uniqueId("retry"));
    QElapsedTimer timer;
    QString log;
    {
        // Scoped so std::clog is restored before the checks below, or when QVERIFY returns early.
        LogCapture capture;
        timer.start();
        QVERIFY(!agent->start(nullptr, 1));
        log = capture.text();
    }
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed >= 2900 && elapsed < 20000, qPrintable(QString::number(elapsed)));
    QVERIFY(!agent->isRun());
    QCOMPARE(log.count(QStringLiteral("Connect failed : ")), 2);
    QCOMPARE(log.count(QStringLiteral("127.0.0.1:1883failed, reconnect ...")), 1);

    // The client library goes on trying in the background; the agent that reported false
    // must not turn up connected once the broker is back.
    QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
    QTest::qWait(7000);
    QVERIFY(!agent->isConnected());
    QVERIFY(!agent->isRun());
}

void MqttAgentTest::duplicateClientIdIsRefusedWithMinus300()
{
    const std::string id = uniqueId("twin");
    auto first = quietAgent(id);
    QVERIFY(first->start(nullptr, 0));
    auto second = quietAgent(id);
    // The second agent with the same id fails with -300, while the first stays running and
    // reconnects by itself.
    QVERIFY(!second->start(nullptr, 0));
    QCOMPARE(second->lastErroCode(), -300);
    QVERIFY(!second->isRun());
    QVERIFY(first->isRun());
    // The broker let the second one take the session over; the first comes back by itself.
    QTRY_VERIFY_WITH_TIMEOUT(first->isConnected(), 20000);
    first->stop();
}

void MqttAgentTest::startWhileRunningIsRefusedWithMinus302()
{
    auto agent = quietAgent(uniqueId("running"));
    QVERIFY(agent->start(nullptr, 0));
    // Both start and startAsync are refused with -302, and the running connection is left
    // untouched.
    QVERIFY(!agent->start(nullptr, 0));
    QCOMPARE(agent->lastErroCode(), -302);
    QVERIFY(agent->isRun());
    QVERIFY(agent->isConnected()); // left as it was
    QVERIFY(!agent->startAsync(nullptr));
    QCOMPARE(agent->lastErroCode(), -302);
    agent->stop();
}

void MqttAgentTest::onlineAndOfflineStatusOnTheBus()
{
    const std::string id = uniqueId("status");
    const QString topic = QString::fromStdString(defaultStatusTopic(id));
    // What a client that subscribes later finds retained on the status topic.
    const auto retainedStatus = [&topic]() -> QString {
        BusObserver late(BrokerFixture::localPort, {topic});
        if (!late.waitForTopic(topic))
            return QStringLiteral("nothing");
        const TestSupport::ObservedMessage found = late.messagesOn(topic).constLast();
        return found.retained && found.qos == 1 ? QString::fromUtf8(found.payload)
                                                : QStringLiteral("not retained at QoS 1");
    };

    // Built without quietAgent, so the default first and will creators publish the online and
    // offline status.
    MqttAgent agent(brokerUrl, id, nullptr); // default creators
    QVERIFY(agent.start(nullptr, 0));
    const QString onlineText = retainedStatus();
    QVERIFY2(QRegularExpression(
                 QStringLiteral(R"(^\{"version":"0\.1\.0","timestamp":\d{13},"upload":"status",)"
                                R"("status":\[\{"object":"%1","status":"online"\}\]\}$)")
                     .arg(QString::fromStdString(id)))
                 .match(onlineText)
                 .hasMatch(),
             qPrintable(onlineText));

    agent.stop();
    // After stop the retained status is the exact offline text, which carries no timestamp.
    QCOMPARE(retainedStatus(),
             QStringLiteral(R"({"version":"0.1.0","upload":"status","status":[{"object":"%1",)"
                            R"("status":"offline"}]})")
                 .arg(QString::fromStdString(id)));
}

void MqttAgentTest::failedHandlerGetsMinus3WhileTheBrokerIsDown()
{
    // The failure handler runs on another thread, so the list is guarded by this mutex.
    std::mutex mutex;
    QList<QPair<int, QString>> failures;
    auto agent = quietAgent(uniqueId("failed"));
    QVERIFY(agent->start(
        [&](int code, mqtt::message &&lost) {
            std::lock_guard<std::mutex> lock(mutex);
            failures.append({code, QString::fromStdString(lost.get_topic())});
        },
        0));
    QVERIFY(BrokerFixture::stop(BrokerFixture::localPort));
    // Waits until the agent has seen the loss, so the message below cannot go out on the old
    // connection.
    QTRY_VERIFY_WITH_TIMEOUT(!agent->isConnected(), 20000);
    // Still accepted into the loop; the failure comes later through the handler, with code -3 and
    // the lost message's topic.
    QVERIFY(agent->asyncPublish(message("test/failed/one", "x")));
    const auto failureCount = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return failures.size();
    };
    QTRY_COMPARE(failureCount(), 1);
    {
        std::lock_guard<std::mutex> lock(mutex);
        QCOMPARE(failures.at(0).first, -3);
        QCOMPARE(failures.at(0).second, QStringLiteral("test/failed/one"));
    }
    QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
    agent->stop();
}

void MqttAgentTest::burstThroughTheLoopReachesTheBroker()
{
    // 3000 QoS-1 messages pushed through the loop must all reach the broker within 30 s, with no
    // call to the failure handler.
    constexpr int burst = 3000;
    BusObserver observer(BrokerFixture::localPort, {QStringLiteral("test/burst")});
    QTRY_VERIFY(observer.isConnected());
    std::atomic<int> failed{0};
    auto agent = quietAgent(uniqueId("burst"));
    QVERIFY(agent->start([&failed](int, mqtt::message &&) { ++failed; }, 0));
    for (int i = 0; i < burst; ++i)
        QVERIFY(agent->asyncPublish(message("test/burst", std::to_string(i), 1)));
    QVERIFY(observer.waitForCount(QStringLiteral("test/burst"), burst, 30000));
    QCOMPARE(int(failed), 0);
    agent->stop();
}

void MqttAgentTest::exitTopicEndsTheLoopAndTheAgentStartsAgain()
{
    BusObserver observer(BrokerFixture::localPort, {QStringLiteral("#")});
    QTRY_VERIFY(observer.isConnected());
    auto agent = quietAgent(uniqueId("exit"));
    QVERIFY(agent->start(nullptr, 0));
    // A message on the exit topic ends the loop; after that the agent is no longer running and
    // refuses asyncPublish.
    QVERIFY(agent->asyncPublish(message(MqttAgent::exitTopic, "bye")));
    QTRY_VERIFY(!agent->isRun());
    QVERIFY(!agent->asyncPublish(message("test/exit/late", "x")));

    // Ended by itself, the loop is still joined by stop, and the agent starts again.
    agent->stop();
    QVERIFY(agent->start(nullptr, 0));
    QVERIFY(agent->asyncPublish(message("test/exit/again", "y")));
    QVERIFY(observer.waitForTopic(QStringLiteral("test/exit/again")));
    // The observer subscribes to "#", yet the exit message never reached the broker.
    QVERIFY(observer.messagesOn(QString::fromStdString(MqttAgent::exitTopic)).isEmpty());
    agent->stop();
}

void MqttAgentTest::dispatchRunsOnTheCallersThread()
{
    BusObserver observer(BrokerFixture::localPort, {QStringLiteral("test/dispatch/#")});
    QTRY_VERIFY(observer.isConnected());
    auto agent = quietAgent(uniqueId("dispatch"));
    std::atomic<bool> finished{false};
    std::atomic<bool> result{false};
    // dispatch runs the loop on this thread and blocks until the loop ends.
    std::thread caller([&] {
        result = agent->dispatch(nullptr, 0);
        finished = true;
    });
    QTRY_VERIFY(agent->isRun());
    QVERIFY(agent->asyncPublish(message("test/dispatch/one", "1")));
    QVERIFY(observer.waitForTopic(QStringLiteral("test/dispatch/one")));
    // A message has already gone through, so the loop is running and dispatch has still not
    // returned.
    QVERIFY(!finished);
    QVERIFY(agent->asyncPublish(message(MqttAgent::exitTopic, "")));
    QTRY_VERIFY(finished);
    caller.join();
    QVERIFY(result); // the disconnect's result
    QVERIFY(!agent->isConnected());
}

void MqttAgentTest::consumedMessagesAreTakenOneByOne()
{
    Inbox inbox;
    auto agent = quietAgent(uniqueId("consume"), inbox.handler(QStringLiteral("default")));
    QVERIFY(agent->start(nullptr, 0));
    // Before startConsuming there is no queue, so getMessage fails at once.
    QVERIFY(!agent->getMessage(0)); // not consuming: no queue to take from
    QVERIFY(agent->startConsuming());
    QVERIFY(agent->subscribe("test/consume"));
    QVERIFY(publishOnBus(QStringLiteral("test/consume"), "pulled"));
    mqtt::const_message_ptr pulled = agent->getMessage(10000);
    QVERIFY(pulled);
    QCOMPARE(pulled->get_payload_str(), std::string("pulled"));
    // The only message was taken, so a zero wait returns nothing.
    QVERIFY(!agent->getMessage(0));
    QVERIFY(agent->stopConsuming());
    agent->stop();
}

// A connection that comes up after a stop is closed again by the connection callback on the
// library's thread, so a stop can meet a second disconnect at the same moment. Of two
// disconnects the library ends only one; neither caller may be left waiting.
void MqttAgentTest::twoDisconnectsAtOnceBothReturn()
{
    constexpr int rounds = 3;
    // Left behind on purpose if a disconnect hangs: the stuck thread still uses it.
    auto *agent = quietAgent(uniqueId("twice")).release();
    for (int round = 0; round < rounds; ++round) {
        QVERIFY(agent->connect());
        // A countdown barrier: each thread decrements and spins until both arrive, so the two
        // disconnect calls start as close together as possible.
        std::atomic<int> waiting{2};
        std::atomic<int> returned{0};
        auto disconnect = [agent, &waiting, &returned] {
            --waiting;
            while (waiting > 0)
                std::this_thread::yield();
            agent->disconnect();
            ++returned;
        };
        std::thread first(disconnect);
        std::thread second(disconnect);
        // On timeout the threads are detached, because joining would hang and destroying a
        // joinable std::thread calls std::terminate.
        if (!QTest::qWaitFor([&] { return returned == 2; }, 10000)) {
            first.detach();
            second.detach();
            QFAIL(qPrintable(QStringLiteral("a disconnect still waits in round %1").arg(round)));
        }
        first.join();
        second.join();
        QVERIFY(!agent->isConnected());
    }
    delete agent;
}

void MqttAgentTest::destructionWaitsForARunningHandler()
{
    std::mutex mutex;
    std::condition_variable condition;
    bool open = false;
    std::atomic<bool> inHandler{false};
    std::atomic<bool> handlerDone{false};
    // The default handler blocks until the test opens the condition, holding the agent inside a
    // running handler.
    auto agent = quietAgent(uniqueId("teardown"), [&](mqtt::const_message_ptr) {
        inHandler = true;
        std::unique_lock<std::mutex> lock(mutex);
        condition.wait(lock, [&] { return open; });
        handlerDone = true;
    });
    // The short form uses the blocking default handler above.
    QVERIFY(agent->asyncSubscribe("test/teardown", 1));
    QVERIFY(agent->start(nullptr, 0));
    // The comma expression publishes on every poll and then reads inHandler, so publishing repeats
    // until the subscription is active at the broker.
    QTRY_VERIFY_WITH_TIMEOUT((publishOnBus(QStringLiteral("test/teardown"), "x"), inHandler.load()),
                             20000);

    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        agent.reset();
        destroyed = true;
    });
    // If destruction did not wait for the handler, half a second is ample for destroyed to become
    // true.
    QTest::qWait(500);
    QVERIFY(!destroyed); // the handler still runs on the agent's members
    {
        // open is set under the mutex before notifying, so the handler's wait predicate cannot
        // miss it.
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    condition.notify_all();
    destroyer.join();
    QVERIFY(handlerDone);
}

void MqttAgentTest::pipelineComponentPublishesThroughItsAgent()
{
    auto agent = quietAgent(uniqueId("pipeline"));
    try {
        // Arguments are agent, next component and tag; an empty tag throws with this exact text.
        TestComponent component(*agent, "next", std::string());
        QFAIL("no exception");
    } catch (const std::invalid_argument &error) {
        QCOMPARE(QString::fromLatin1(error.what()),
                 QStringLiteral("AbstractPipelineComponent: tag is empty."));
    }
    // An empty next gives no next component.
    TestComponent component(*agent, std::string(), "me");
    QVERIFY(!component.hasNextComponent());
    QCOMPARE(component.tag(), std::string("me"));
    // Before start, messages without a topic are accepted and dropped, while both publish forms
    // refuse a real topic.
    QVERIFY(component.publish(message("", "x")));
    QVERIFY(component.asyncPublish(message("", "x")));
    QVERIFY(!component.publish(message("test/pipe", "x")));
    QVERIFY(!component.asyncPublish(message("test/pipe", "x")));

    BusObserver observer(BrokerFixture::localPort, {QStringLiteral("test/pipe/#")});
    QTRY_VERIFY(observer.isConnected());
    QVERIFY(agent->start(nullptr, 0));
    // Both forms reach the broker once started; waiting for the queued message first gives the
    // synchronous one time to be counted exactly once.
    QVERIFY(component.publish(message("test/pipe/sync", "1")));
    QVERIFY(component.asyncPublish(message("test/pipe/queued", "2")));
    QVERIFY(observer.waitForTopic(QStringLiteral("test/pipe/queued")));
    QCOMPARE(observer.messagesOn(QStringLiteral("test/pipe/sync")).size(), 1);
    agent->stop();
}

// The generated moc file is included right after, because the Q_OBJECT test class is declared in
// this source file.
CRANE_TEST_GUILESS_MAIN(MqttAgentTest)
#include "tst_mqttagent.moc"
