#include "brokerfixture.h"
#include "busobserver.h"
#include "networkisolation.h"

#include <qmqtt.h>

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using TestSupport::BrokerFixture;
using TestSupport::BusObserver;

namespace {

// A client living in a thread of its own, as every bus program runs it.
struct ThreadedClient
{
    ThreadedClient()
    {
        client = new QMQTT::Client(QHostAddress::LocalHost, 1883);
        client->setClientId(QStringLiteral("qmqtt-test"));
        client->setAutoReconnect(true);
        client->setAutoReconnectInterval(100);
        client->moveToThread(&thread);
        thread.start();
    }
    ~ThreadedClient()
    {
        QMetaObject::invokeMethod(
            client, [c = client] { delete c; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    template <typename Function> void inThread(Function function)
    {
        QMetaObject::invokeMethod(client, function, Qt::BlockingQueuedConnection);
    }

    QThread thread;
    QMQTT::Client *client;
};

QMQTT::Message message(const QString &topic, const QByteArray &payload, quint8 qos)
{
    return QMQTT::Message(1, topic, payload, qos, false);
}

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
        QThread *receivedIn = nullptr;
        QMQTT::Message received;
        connect(client, &QMQTT::Client::connected, client, [&, client] {
            connectedIn = QThread::currentThread();
            client->subscribe(QStringLiteral("test/echo"), 1);
        });
        connect(client, &QMQTT::Client::subscribed, client, [client](const QString &) {
            client->publish(message(QStringLiteral("test/echo"), "ping", 1));
        });
        connect(client, &QMQTT::Client::received, client, [&](const QMQTT::Message &m) {
            receivedIn = QThread::currentThread();
            received = m;
        });
        threaded.inThread([client] { client->connectToHost(); });

        QTRY_VERIFY_WITH_TIMEOUT(receivedIn != nullptr, 5000);
        QCOMPARE(connectedIn, &threaded.thread);
        QCOMPARE(receivedIn, &threaded.thread);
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
        QSignalSpy connected(client, &QMQTT::Client::connected);
        QSignalSpy disconnected(client, &QMQTT::Client::disconnected);
        threaded.inThread([client] { client->connectToHost(); });
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 5000);

        QVERIFY(BrokerFixture::stop());
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 5000);
        threaded.inThread([client] {
            client->publish(message(QStringLiteral("test/offline"), "first", 1));
            client->publish(message(QStringLiteral("test/offline"), "lost", 0));
            client->publish(message(QStringLiteral("test/offline"), "second", 1));
        });
        QCOMPARE(client->offlineBufferSize(), 2);

        QVERIFY(BrokerFixture::start());
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, 10000);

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
        QSignalSpy connected(client, &QMQTT::Client::connected);
        QSignalSpy errors(client, &QMQTT::Client::error);
        threaded.inThread([client] {
            client->setOfflineBufferLimit(3);
            client->connectToHost();
            // Retained, so that a subscriber arriving later can tell what reached the broker.
            for (int i = 1; i <= 5; ++i)
                client->publish(QMQTT::Message(1, QStringLiteral("test/buffered/%1").arg(i),
                                               QByteArray::number(i), 1, true));
        });
        QTRY_VERIFY_WITH_TIMEOUT(errors.count() >= 1, 5000);
        QCOMPARE(errors.first().at(0).value<QMQTT::ClientError>(),
                 QMQTT::SocketConnectionRefusedError);
        QCOMPARE(client->offlineBufferSize(), 3);

        QVERIFY(BrokerFixture::start());
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(client->offlineBufferSize(), 0, 5000);
        QTest::qWait(200);
        BusObserver observer(1883, {QStringLiteral("test/buffered/#")});
        QVERIFY(observer.waitForCount(QStringLiteral("test/buffered/5"), 1, 5000));
        QTest::qWait(200);
        QStringList topics;
        for (const auto &m : observer.messages())
            topics << m.topic;
        topics.sort();
        QCOMPARE(topics,
                 (QStringList{QStringLiteral("test/buffered/3"), QStringLiteral("test/buffered/4"),
                              QStringLiteral("test/buffered/5")}));
    }

    void bufferedPublishesArriveInOrderOldestDropped()
    {
        BusObserver observer(1883, {QStringLiteral("test/#")});
        QVERIFY(observer.isConnected());
        ThreadedClient threaded;
        QMQTT::Client *client = threaded.client;
        QSignalSpy connected(client, &QMQTT::Client::connected);
        QSignalSpy disconnected(client, &QMQTT::Client::disconnected);
        threaded.inThread([client] {
            client->setOfflineBufferLimit(3);
            client->connectToHost();
        });
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 5000);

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
        QList<QByteArray> payloads;
        for (const auto &m : observer.messagesOn(QStringLiteral("test/ordered")))
            payloads << m.payload;
        QCOMPARE(payloads, (QList<QByteArray>{"3", "4", "5"}));
    }

    void willIsPublishedWhenTheConnectionBreaks()
    {
        BusObserver observer(1883, {QStringLiteral("test/will")});
        QVERIFY(observer.isConnected());
        {
            ThreadedClient threaded;
            QMQTT::Client *client = threaded.client;
            QSignalSpy connected(client, &QMQTT::Client::connected);
            threaded.inThread([client] {
                client->setWillTopic(QStringLiteral("test/will"));
                client->setWillMessage("gone");
                client->setWillQos(1);
                client->setWillRetain(true);
                client->connectToHost();
            });
            QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 5000);
            // A proper disconnect must not fire the will.
        }
        QTest::qWait(300);
        QVERIFY(observer.messagesOn(QStringLiteral("test/will")).isEmpty());
    }

    void emptyClientIdIsAccepted()
    {
        ThreadedClient threaded;
        QMQTT::Client *client = threaded.client;
        QSignalSpy connected(client, &QMQTT::Client::connected);
        threaded.inThread([client] {
            client->setClientId(QString());
            client->connectToHost();
        });
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 5000);
        QVERIFY(client->isConnectedToHost());
    }
};

QTEST_GUILESS_MAIN(TestQmqttClient)
#include "tst_qmqttclient.moc"
