#include "brokerfixture.h"
#include "busobserver.h"
#include "networkisolation.h"
#include "threadsafespy.h"

#include <qmqtt.h>
#include <testmain.h>

#include <QDir>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>

using TestSupport::BrokerFixture;
using TestSupport::BusObserver;
using TestSupport::ObservedMessage;
using TestSupport::ThreadSafeSpy;

namespace {

// A client living in a thread of its own, as every bus program runs it.
struct ThreadedClient
{
    ThreadedClient()
    {
        client->setClientId(QStringLiteral("qmqtt-test"));
        client->setAutoReconnect(true);
        client->setAutoReconnectInterval(100);
        client->moveToThread(&thread);
        thread.start();
    }
    ~ThreadedClient()
    {
        release(); // a failed test may leave the thread held
        QMetaObject::invokeMethod(
            client, [c = client] { delete c; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    // Returns once `function` has run on the client's thread; what it logged there is logged
    // now, so that a test can expect it.
    template <typename Function> void inThread(Function function)
    {
        QMetaObject::invokeMethod(client, function, Qt::BlockingQueuedConnection);
        TestSupport::takeThreadMessages();
    }
    // Keeps the client's thread busy until release(): no reconnection, no pump, no signal runs
    // meanwhile, so the test can set the broker's side up first.
    void hold()
    {
        QMetaObject::invokeMethod(
            client, [gate = gate] { gate->acquire(); }, Qt::QueuedConnection);
    }
    void release() { gate->release(); }
    // Lets `configure` set the client up in its thread, connects and waits for the connection.
    template <typename Configure> bool connectAndWait(Configure configure)
    {
        inThread([this, configure] {
            configure(client);
            client->connectToHost();
        });
        return QTest::qWaitFor([this] { return connected.count() >= 1; }, 5000);
    }
    bool connectAndWait()
    {
        return connectAndWait([](QMQTT::Client *) {});
    }

    QThread thread;
    QMQTT::Client *client = new QMQTT::Client(QHostAddress::LocalHost, 1883);
    // The client's signals come from its thread.
    ThreadSafeSpy connected{client, &QMQTT::Client::connected};
    ThreadSafeSpy disconnected{client, &QMQTT::Client::disconnected};
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
};

QMQTT::Message message(const QString &topic, const QByteArray &payload, quint8 qos)
{
    return QMQTT::Message(1, topic, payload, qos, false);
}

QList<QByteArray> payloadsOn(const BusObserver &observer, const QString &topic)
{
    QList<QByteArray> payloads;
    for (const auto &m : observer.messagesOn(topic))
        payloads << m.payload;
    return payloads;
}

// A broker of the test's own beside the two of the launcher, with extra settings.
class ExtraBroker
{
public:
    ExtraBroker(quint16 port, const QByteArray &settings)
        : m_port(port)
        , m_pidFile(QDir::current().filePath(QStringLiteral("extra-broker.pid")))
    {
        const QString conf = QDir::current().filePath(QStringLiteral("extra-broker.conf"));
        QFile file(conf);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("allow_anonymous true\npersistence false\nuser root\n");
        file.write("listener " + QByteArray::number(port) + " 127.0.0.1\n");
        file.write("pid_file " + m_pidFile.toLocal8Bit() + "\n" + settings + "\n");
        file.close();
        m_up = QProcess::execute(QStringLiteral(CRANE_SOURCE_DIR "/tests/support/start-broker"),
                                 {conf, m_pidFile, QString::number(port)}) == 0;
    }
    ~ExtraBroker()
    {
        QFile file(m_pidFile);
        if (!file.open(QIODevice::ReadOnly))
            return;
        ::kill(pid_t(file.readAll().trimmed().toInt()), SIGTERM);
        if (!QTest::qWaitFor([this] { return !BrokerFixture::isListening(m_port); }, 5000))
            qWarning("extra broker on port %u did not stop", m_port);
    }
    bool isUp() const { return m_up; }

private:
    quint16 m_port;
    QString m_pidFile;
    bool m_up = false;
};

} // namespace

class TestQmqttClient : public QObject
{
    Q_OBJECT
private slots:
    void init() { REQUIRE_ISOLATED_NETWORK(); }

    void signalsFireInTheClientsThread()
    {
        ThreadedClient threaded;
        QMQTT::Client *client = threaded.client;
        QThread *connectedIn = nullptr;
        QMQTT::Message received;
        // Set last, in the client's thread: once the test sees it, it sees the others too.
        std::atomic<QThread *> receivedIn{nullptr};
        connect(client, &QMQTT::Client::connected, client, [&, client] {
            connectedIn = QThread::currentThread();
            client->subscribe(QStringLiteral("test/echo"), 1);
        });
        connect(client, &QMQTT::Client::subscribed, client, [client](const QString &) {
            client->publish(message(QStringLiteral("test/echo"), "ping", 1));
        });
        connect(client, &QMQTT::Client::received, client, [&](const QMQTT::Message &m) {
            received = m;
            receivedIn = QThread::currentThread();
        });
        threaded.inThread([client] { client->connectToHost(); });

        QTRY_VERIFY_WITH_TIMEOUT(receivedIn != nullptr, 5000);
        QCOMPARE(connectedIn, &threaded.thread);
        QCOMPARE(receivedIn.load(), &threaded.thread);
        QCOMPARE(received.topic(), QStringLiteral("test/echo"));
        QCOMPARE(received.payload(), QByteArray("ping"));
        QCOMPARE(received.qos(), quint8(1));
    }

    void reconnectsAfterBrokerRestartAndSendsQos1PublishesMadeMeanwhile()
    {
        BusObserver observer;
        QVERIFY(observer.isConnected());
        ThreadedClient threaded;
        QMQTT::Client *client = threaded.client;
        QVERIFY(threaded.connectAndWait());

        QVERIFY(BrokerFixture::stop());
        QTRY_COMPARE_WITH_TIMEOUT(threaded.disconnected.count(), 1, 5000);
        threaded.inThread([client] {
            client->publish(message(QStringLiteral("test/offline"), "first", 1));
            client->publish(message(QStringLiteral("test/offline"), "lost", 0));
            client->publish(message(QStringLiteral("test/offline"), "second", 1));
        });
        QCOMPARE(client->offlineBufferSize(), 2);

        QVERIFY(BrokerFixture::start());
        QTRY_COMPARE_WITH_TIMEOUT(threaded.connected.count(), 2, 10000);

        BusObserver lateObserver(1883, {QStringLiteral("test/#")});
        // The observer connected before the restart lost its session; a new one checks delivery.
        QVERIFY(lateObserver.isConnected());
        threaded.inThread(
            [client] { client->publish(message(QStringLiteral("test/offline"), "third", 1)); });
        QVERIFY(lateObserver.waitForCount(QStringLiteral("test/offline"), 1, 5000));
        QTest::qWait(200);
        const auto received = lateObserver.messagesOn(QStringLiteral("test/offline"));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().payload, QByteArray("third"));
        QCOMPARE(client->offlineBufferSize(), 0);
    }

    void keepsPublishesMadeBeforeTheFirstConnection()
    {
        QVERIFY(BrokerFixture::stop());
        ThreadedClient threaded;
        QMQTT::Client *client = threaded.client;
        ThreadSafeSpy errors(client, &QMQTT::Client::error);
        threaded.inThread([client] {
            client->setOfflineBufferLimit(3);
            client->connectToHost();
            for (int i = 1; i <= 5; ++i)
                client->publish(message(QStringLiteral("test/buffered"), QByteArray::number(i), 1));
        });
        QTRY_VERIFY_WITH_TIMEOUT(errors.count() >= 1, 5000);
        QCOMPARE(errors.first().at(0).value<QMQTT::ClientError>(),
                 QMQTT::SocketConnectionRefusedError);
        QCOMPARE(client->offlineBufferSize(), 3);

        // The observer must be listening before the client's first connection.
        threaded.hold();
        QVERIFY(BrokerFixture::start());
        BusObserver observer(1883, {QStringLiteral("test/buffered")});
        QVERIFY(observer.isConnected());
        threaded.release();
        QTRY_COMPARE_WITH_TIMEOUT(threaded.connected.count(), 1, 10000);
        QVERIFY(observer.waitForCount(QStringLiteral("test/buffered"), 3, 5000));
        QTest::qWait(200);
        QCOMPARE(payloadsOn(observer, QStringLiteral("test/buffered")),
                 (QList<QByteArray>{"3", "4", "5"}));
        QCOMPARE(client->offlineBufferSize(), 0);
    }

    void bufferedPublishesArriveInOrderOldestDropped()
    {
        BusObserver observer(1883, {QStringLiteral("test/#")});
        QVERIFY(observer.isConnected());
        ThreadedClient threaded;
        QMQTT::Client *client = threaded.client;
        QVERIFY(threaded.connectAndWait([](QMQTT::Client *c) { c->setOfflineBufferLimit(3); }));

        // Hold the client off the broker by pointing it at a closed port, keep five publishes.
        threaded.inThread([client] {
            client->disconnectFromHost();
            for (int i = 1; i <= 5; ++i)
                client->publish(message(QStringLiteral("test/ordered"), QByteArray::number(i), 1));
        });
        QCOMPARE(client->offlineBufferSize(), 3);
        threaded.inThread([client] { client->connectToHost(); });
        QVERIFY(observer.waitForCount(QStringLiteral("test/ordered"), 3, 5000));
        QTest::qWait(200);
        QCOMPARE(payloadsOn(observer, QStringLiteral("test/ordered")),
                 (QList<QByteArray>{"3", "4", "5"}));
    }

    // A program subscribes on every connection: what it published while offline goes after
    // those subscriptions, so a peer that answers it, or takes it for a sign that the program
    // hears, finds the program subscribed. Here the program hears its own kept message.
    void subscriptionsMadeOnConnectionGoBeforeTheBacklog()
    {
        ThreadedClient threaded;
        QMQTT::Client *client = threaded.client;
        ThreadSafeSpy received(client, &QMQTT::Client::received);
        QVERIFY(threaded.connectAndWait());
        threaded.inThread([client] {
            QObject::connect(client, &QMQTT::Client::connected, client,
                             [client] { client->subscribe(QStringLiteral("test/own"), 1); });
            client->disconnectFromHost();
            client->publish(message(QStringLiteral("test/own"), "kept", 1));
            client->connectToHost();
        });
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
        QCOMPARE(received.first().at(0).value<QMQTT::Message>().payload(), QByteArray("kept"));
    }

    // A full offline buffer and a program that subscribes and announces itself on every
    // connection: the subscription goes first, then all of the backlog, then the announcement.
    // Pushing the oldest kept message out for the announcement would lose it for good.
    void fullBufferLosesNothingToWhatIsPublishedOnConnection_data()
    {
        QTest::addColumn<bool>("publishesFirst");
        QTest::newRow("subscribes, then publishes") << false;
        QTest::newRow("publishes, then subscribes") << true;
    }
    void fullBufferLosesNothingToWhatIsPublishedOnConnection()
    {
        QFETCH(bool, publishesFirst);
        ThreadedClient threaded;
        QMQTT::Client *client = threaded.client;
        ThreadSafeSpy received(client, &QMQTT::Client::received);
        QVERIFY(threaded.connectAndWait([](QMQTT::Client *c) { c->setOfflineBufferLimit(3); }));
        threaded.inThread([client, publishesFirst] {
            QObject::connect(client, &QMQTT::Client::connected, client, [client, publishesFirst] {
                if (!publishesFirst)
                    client->subscribe(QStringLiteral("test/own"), 1);
                client->publish(message(QStringLiteral("test/own"), "announced", 1));
                if (publishesFirst)
                    client->subscribe(QStringLiteral("test/own"), 1);
            });
            client->disconnectFromHost();
            for (const char *payload : {"1", "2", "3"})
                client->publish(message(QStringLiteral("test/own"), payload, 1));
            client->connectToHost();
        });
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 4, 5000);
        QList<QByteArray> payloads;
        for (const QList<QVariant> &arguments : received)
            payloads << arguments.at(0).value<QMQTT::Message>().payload();
        QCOMPARE(payloads, (QList<QByteArray>{"1", "2", "3", "announced"}));
        QCOMPARE(client->offlineBufferSize(), 0);
    }

    // A stalled link: the broker reads nothing until the keep-alive gives the link up. What
    // was in flight goes out again after the reconnection, in the order it was published, so
    // the platform's last word is the clear.
    void publishesInFlightWhenTheLinkStallsArriveInOrder()
    {
        BusObserver observer(1883, {QStringLiteral("test/alarm")});
        QVERIFY(observer.isConnected());
        ThreadedClient threaded;
        QMQTT::Client *client = threaded.client;
        QVERIFY(threaded.connectAndWait([](QMQTT::Client *c) { c->setKeepAlive(1); }));

        QVERIFY(BrokerFixture::freeze());
        auto thaw = qScopeGuard([] { BrokerFixture::thaw(); });
        threaded.inThread([client] {
            client->publish(message(QStringLiteral("test/alarm"), "raise", 1));
            client->publish(message(QStringLiteral("test/alarm"), "clear", 1));
        });
        QTRY_COMPARE_WITH_TIMEOUT(threaded.disconnected.count(), 1, 15000);
        QVERIFY(BrokerFixture::thaw());
        QTRY_VERIFY_WITH_TIMEOUT(threaded.connected.count() >= 2, 15000);
        // Published after the reconnection: once it is here, everything before it is too.
        threaded.inThread(
            [client] { client->publish(message(QStringLiteral("test/alarm"), "end", 1)); });
        QVERIFY(observer.waitFor([](const ObservedMessage &m) { return m.payload == "end"; }));

        // The stalled broker may still read what sat in its socket when it wakes, so the pair
        // can arrive twice; never out of order.
        QList<QByteArray> payloads = payloadsOn(observer, QStringLiteral("test/alarm"));
        QCOMPARE(payloads.takeLast(), QByteArray("end"));
        const QList<QByteArray> once{"raise", "clear"};
        QVERIFY2(payloads == once || payloads == once + once, payloads.join(", ").constData());
    }

    // The broker dies with messages in flight that it never read: they are sent again after
    // the reconnection, oldest first and ahead of what is published later.
    void publishesLostWithTheBrokerAreSentAgainInOrder()
    {
        ThreadedClient threaded;
        QMQTT::Client *client = threaded.client;
        QVERIFY(threaded.connectAndWait());

        QVERIFY(BrokerFixture::freeze());
        threaded.inThread([client] {
            for (int i = 1; i <= 5; ++i)
                client->publish(message(QStringLiteral("test/ordered"), QByteArray::number(i), 1));
        });
        QVERIFY(BrokerFixture::kill());
        QTRY_COMPARE_WITH_TIMEOUT(threaded.disconnected.count(), 1, 10000);

        threaded.hold();
        QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
        BusObserver observer(1883, {QStringLiteral("test/ordered")});
        QVERIFY(observer.isConnected());
        threaded.release();
        QTRY_COMPARE_WITH_TIMEOUT(threaded.connected.count(), 2, 10000);
        threaded.inThread(
            [client] { client->publish(message(QStringLiteral("test/ordered"), "6", 1)); });
        QVERIFY(observer.waitForCount(QStringLiteral("test/ordered"), 6, 10000));
        QTest::qWait(200);
        QCOMPARE(payloadsOn(observer, QStringLiteral("test/ordered")),
                 (QList<QByteArray>{"1", "2", "3", "4", "5", "6"}));
    }

    // What goes back into a full buffer after a lost connection drops the oldest, as a
    // publish made offline does.
    void publishesLostWithTheBrokerBeyondTheBufferDropTheOldest()
    {
        ThreadedClient threaded;
        QMQTT::Client *client = threaded.client;
        QVERIFY(threaded.connectAndWait([](QMQTT::Client *c) { c->setOfflineBufferLimit(3); }));

        QVERIFY(BrokerFixture::freeze());
        threaded.inThread([client] {
            for (int i = 1; i <= 5; ++i)
                client->publish(message(QStringLiteral("test/ordered"), QByteArray::number(i), 1));
        });
        QVERIFY(BrokerFixture::kill());
        QTRY_COMPARE_WITH_TIMEOUT(threaded.disconnected.count(), 1, 10000);
        QCOMPARE(client->offlineBufferSize(), 3);

        threaded.hold();
        QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
        BusObserver observer(1883, {QStringLiteral("test/ordered")});
        QVERIFY(observer.isConnected());
        threaded.release();
        QVERIFY(observer.waitForCount(QStringLiteral("test/ordered"), 3, 10000));
        QTest::qWait(200);
        QCOMPARE(payloadsOn(observer, QStringLiteral("test/ordered")),
                 (QList<QByteArray>{"3", "4", "5"}));
    }

    // A publish the broker cannot take costs the connection; it must not cost it for ever.
    void publishesTheBrokerRefusesAreDroppedNotRepeated_data()
    {
        QTest::addColumn<QString>("badTopic");
        QTest::addColumn<QByteArray>("badPayload");
        QTest::addColumn<QString>("warning");
        // A device id "TC+42" in a topic: refused before it is sent.
        QTest::newRow("wildcard in the topic")
            << QStringLiteral("test/TC+42/Alarm") << QByteArray("bad")
            << QStringLiteral("mqtt publish refused: not a valid topic name");
        QTest::newRow("multi-level wildcard") << QStringLiteral("test/#") << QByteArray("bad")
                                              << QStringLiteral("mqtt publish refused");
        QTest::newRow("empty topic")
            << QString() << QByteArray("bad") << QStringLiteral("mqtt publish refused");
        // Larger than the broker takes: it drops the connection each time it reads it.
        QTest::newRow("packet over the broker's limit")
            << QStringLiteral("test/big") << QByteArray(4000, 'x')
            << QStringLiteral("mqtt broker dropped the connection each time");
    }

    void publishesTheBrokerRefusesAreDroppedNotRepeated()
    {
        QFETCH(QString, badTopic);
        QFETCH(QByteArray, badPayload);
        QFETCH(QString, warning);
        constexpr quint16 port = 1884;
        ExtraBroker broker(port, "max_packet_size 2000");
        QVERIFY(broker.isUp());
        BusObserver observer(port, {QStringLiteral("test/#")});
        QVERIFY(observer.isConnected());
        ThreadedClient threaded;
        QMQTT::Client *client = threaded.client;
        QVERIFY(threaded.connectAndWait([](QMQTT::Client *c) { c->setPort(port); }));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
        threaded.inThread([client, badTopic, badPayload] {
            client->publish(message(badTopic, badPayload, 1));
            client->publish(message(QStringLiteral("test/good"), "good", 1));
        });
        QVERIFY(observer.waitForCount(QStringLiteral("test/good"), 1, 15000));
        QTest::qWait(1500); // a looping client would be reconnecting by now
        const int connections = threaded.connected.count();
        QTest::qWait(1500);
        QCOMPARE(threaded.connected.count(), connections);
        QCOMPARE(client->offlineBufferSize(), 0);
        QCOMPARE(payloadsOn(observer, QStringLiteral("test/good")), QList<QByteArray>{"good"});
        QVERIFY(observer.messagesOn(badTopic).isEmpty());
    }

    // A message the library cannot even build (a QoS above 2) is dropped with a log line: it
    // neither ends the program nor holds up what is published after it.
    void publishTheLibraryRefusesIsDroppedAndTheQueueGoesOn()
    {
        BusObserver observer(1883, {QStringLiteral("test/#")});
        QVERIFY(observer.isConnected());
        ThreadedClient threaded;
        QMQTT::Client *client = threaded.client;
        QVERIFY(threaded.connectAndWait());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "mqtt library refused the message on")));
        threaded.inThread([client] {
            client->publish(message(QStringLiteral("test/badqos"), "bad", 3));
            client->publish(message(QStringLiteral("test/good"), "good", 1));
        });
        QVERIFY(observer.waitForCount(QStringLiteral("test/good"), 1, 5000));
        QCOMPARE(client->offlineBufferSize(), 0);
        QVERIFY(observer.messagesOn(QStringLiteral("test/badqos")).isEmpty());
        QCOMPARE(threaded.connected.count(), 1);
    }

    void willIsNotPublishedOnACleanDisconnect()
    {
        BusObserver observer(1883, {QStringLiteral("test/will")});
        QVERIFY(observer.isConnected());
        {
            ThreadedClient threaded;
            QVERIFY(threaded.connectAndWait([](QMQTT::Client *c) {
                c->setWillTopic(QStringLiteral("test/will"));
                c->setWillMessage("gone");
                c->setWillQos(1);
                c->setWillRetain(true);
            }));
        }
        // The client is gone; a will would have been sent by now. Retained, so a late
        // subscriber would see it too.
        BusObserver late(1883, {QStringLiteral("test/will")});
        QTest::qWait(300);
        QVERIFY(observer.messagesOn(QStringLiteral("test/will")).isEmpty());
        QVERIFY(late.messagesOn(QStringLiteral("test/will")).isEmpty());
    }

    void willIsPublishedWhenTheConnectionBreaks()
    {
        BusObserver observer(1883, {QStringLiteral("test/will")});
        QVERIFY(observer.isConnected());
        QProcess probe;
        probe.start(QStringLiteral(QMQTT_PROBE),
                    {QStringLiteral("test/will"), QStringLiteral("gone")});
        QVERIFY(probe.waitForStarted(5000));
        QVERIFY(QTest::qWaitFor(
            [&probe] {
                probe.waitForReadyRead(50);
                return probe.peek(100).contains("connected");
            },
            10000));
        probe.kill(); // no DISCONNECT: the broker sees the link break
        QVERIFY(probe.waitForFinished(5000));
        QVERIFY(observer.waitForCount(QStringLiteral("test/will"), 1, 5000));
        const ObservedMessage will = observer.messagesOn(QStringLiteral("test/will")).first();
        QCOMPARE(will.payload, QByteArray("gone"));
        QCOMPARE(will.qos, 1);
        BusObserver late(1883, {QStringLiteral("test/will")});
        QVERIFY(late.waitForCount(QStringLiteral("test/will"), 1, 5000));
        QVERIFY(late.messagesOn(QStringLiteral("test/will")).first().retained);
        QVERIFY(TestSupport::publishOnBus(QStringLiteral("test/will"), QByteArray(), 1, true));
    }

    // A broker that takes the connection and never answers keeps the connect in progress;
    // the program may end meanwhile.
    void clientCanBeDeletedWhileItsConnectIsPending()
    {
        QVERIFY(BrokerFixture::freeze());
        auto thaw = qScopeGuard([] { BrokerFixture::thaw(); });
        {
            ThreadedClient threaded;
            QMQTT::Client *client = threaded.client;
            threaded.inThread([client] { client->connectToHost(); });
            QTest::qWait(300);
            QCOMPARE(client->connectionState(), QMQTT::STATE_CONNECTING);
        }
        QVERIFY(BrokerFixture::thaw());
    }

    void emptyClientIdIsAccepted()
    {
        ThreadedClient threaded;
        QMQTT::Client *client = threaded.client;
        QVERIFY(threaded.connectAndWait([](QMQTT::Client *c) { c->setClientId(QString()); }));
        QVERIFY(client->isConnectedToHost());
    }
};

CRANE_TEST_GUILESS_MAIN(TestQmqttClient)
#include "tst_qmqttclient.moc"
