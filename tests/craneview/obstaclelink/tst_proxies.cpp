// The communication proxy and the tower external data proxy against a real broker, with the
// settings keeper's work set published retained and a fake obstacle store.
#include "fakeobstaclestore.h"
#include "mqttagent.h"
#include "obstaclemanager.h"
#include "tarncommproxy.h"
#include "threadwait.h"
#include "towerexterndataproxy.h"
#include "unstorededit.h"

#include <brokerfixture.h>
#include <busobserver.h>
#include <networkisolation.h>
#include <qmqtt.h>
#include <testmain.h>
#include <threadsafespy.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>

using TestPeers::FakeObstacleStore;
using TestSupport::BrokerFixture;
using TestSupport::BusObserver;
using TestSupport::publishOnBus;
using TestSupport::ThreadSafeSpy;

namespace {

const QString obstacleTopic = QStringLiteral("Local/Obstacle");
const QString worksetTopic = QStringLiteral("Local/Config/Workset");

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/vicinity/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

PolarObstacleObject wall(const QString &name, int corners, double height = qInf())
{
    PolarObstacleObject obstacle;
    for (int corner = 0; corner < corners; ++corner)
        obstacle.push_back(PolarPoint(20.0 + corner % 3, 10.0 + 5.0 * corner));
    obstacle.setHeight(height);
    obstacle.setName(name);
    return obstacle;
}

PolarObstacleObjectSet wallsNamed(const QStringList &names)
{
    PolarObstacleObjectSet set;
    for (const QString &name : names)
        set.append(wall(name, 4));
    return set;
}

// The store's form of a set.
QByteArray storeText(const PolarObstacleObjectSet &set)
{
    ObstacleManager manager;
    manager.fromPolarSet(set);
    return QByteArray::fromStdString(manager.generateToJson(false, {"upload", "Obstacle"}));
}

QStringList namesOf(const PolarObstacleObjectSet &set)
{
    QStringList names;
    for (const PolarObstacleObject &obstacle : set)
        names << obstacle.getName();
    return names;
}

QStringList namesIn(const QByteArray &text)
{
    ObstacleManager manager;
    return manager.updateFromJson(text.toStdString()) ? namesOf(manager.toPolarSet())
                                                      : QStringList{QStringLiteral("refused")};
}

// The plain proxy, with a hook into its workers.
class ProbeProxy : public TarnCommProxy
{
public:
    using TarnCommProxy::agent;
    using TarnCommProxy::TarnCommProxy;
    ~ProbeProxy() override { shutdown(); }

    std::function<void(const QString &topic, const QString &payload)> onData;
    // Messages handed on by the workers (subscribedDataArrived emitted).
    std::atomic<int> emitted{0};

protected:
    void dataArrived(QString &&topic, QString &&payload, quint64 arrival) override
    {
        if (onData)
            onData(topic, payload);
        TarnCommProxy::dataArrived(std::move(topic), std::move(payload), arrival);
        ++emitted;
    }
};

// The tower proxy, counting the messages its workers have finished (readiness probes aside),
// and among them the store's sets.
class CountingTower : public TowerExternDataProxy
{
public:
    using TowerExternDataProxy::lock;
    ~CountingTower() override { shutdown(); }
    int finished() const { return _finished; }
    int storeSetsFinished() const { return _storeSetsFinished; }

protected:
    void dataArrived(QString &&topic, QString &&payload, quint64 arrival) override
    {
        const bool probe = payload == QLatin1String("probe");
        const bool storeSet = topic == obstacleTopic;
        TowerExternDataProxy::dataArrived(std::move(topic), std::move(payload), arrival);
        if (probe)
            return;
        ++_finished;
        if (storeSet)
            ++_storeSetsFinished;
    }

private:
    std::atomic<int> _finished{0};
    std::atomic<int> _storeSetsFinished{0};
};

// The screen sees a store's set as soon as the worker announces it, a moment before the worker
// hands it to the tower's own thread; an edit made in that moment waits for the set, as after a
// link-up, and is told as not sent first. Waits until the tower's thread has taken `count` sets.
bool waitUntilStoreSetsTaken(CountingTower &tower, int count)
{
    if (!QTest::qWaitFor([&] { return tower.storeSetsFinished() >= count; }, 5000))
        return false;
    // The worker handed the set over before it was counted.
    QCoreApplication::sendPostedEvents(&tower, QEvent::MetaCall);
    return true;
}

// The tower proxy with the broker's acknowledgements held until the test lets each go, so that
// they, the store's answers and the edits can be put in any order. It records every set it
// hands to the broker and, on the worker as it is emitted, every set it announces.
class HeldTower : public CountingTower
{
public:
    HeldTower()
    {
        QObject::connect(
            this, &TowerExternDataProxy::externObstacleDataChanged, this,
            [this](const PolarObstacleObjectSet &set) {
                std::lock_guard<std::mutex> lock(_announcedMutex);
                _announced.append(namesOf(set));
            },
            Qt::DirectConnection);
    }

    QList<QStringList> announced() const
    {
        std::lock_guard<std::mutex> lock(_announcedMutex);
        return _announced;
    }

    // On the test's thread.
    QList<QStringList> handed;
    QList<std::function<void()>> heldAcknowledgements;
    // Off: the acknowledgements are taken as they come.
    bool holdAcknowledgements = true;

protected:
    bool sendDataAcknowledged(const QString &topic, PayloadType &&payload, QosLevel qos,
                              bool retained, std::function<void(bool)> done) override
    {
        const QStringList names = namesIn(QByteArray::fromStdString(payload));
        if (holdAcknowledgements)
            done = [this, done = std::move(done)](bool sent) {
                heldAcknowledgements.append([done, sent] { done(sent); });
            };
        const bool handedOver = TowerExternDataProxy::sendDataAcknowledged(
            topic, std::move(payload), qos, retained, std::move(done));
        if (handedOver)
            handed.append(names);
        return handedOver;
    }

private:
    mutable std::mutex _announcedMutex;
    QList<QStringList> _announced;
};

// The tower proxy with the decoding of one store's set held at a gate until the test opens it,
// as on a busy machine, so that the set is handed over as late as the test wants. It records
// every set it hands to the broker and takes the acknowledgements as they come.
class LateTower : public HeldTower
{
public:
    LateTower() { holdAcknowledgements = false; }
    // A failed test must not leave a worker at the gate: the proxy waits for its workers.
    ~LateTower() override { gate.open(); }

    // The next store's set to arrive waits at the gate.
    void holdNextStoreSet() { _holdNext = true; }

    Gate gate;

protected:
    void dataArrived(QString &&topic, QString &&payload, quint64 arrival) override
    {
        if (topic == obstacleTopic && payload != QLatin1String("probe") &&
            _holdNext.exchange(false))
            gate.pass();
        HeldTower::dataArrived(std::move(topic), std::move(payload), arrival);
    }

private:
    std::atomic<bool> _holdNext{false};
};

// Receives the tower's signals on the test (GUI) thread.
class Screen : public QObject
{
public:
    explicit Screen(TowerExternDataProxy &proxy)
    {
        QObject::connect(&proxy, &TowerExternDataProxy::externObstacleDataChanged, this,
                         [this](const PolarObstacleObjectSet &set) {
                             sets.append(set);
                             onGuiThread = onGuiThread && QThread::currentThread() == thread();
                         });
        QObject::connect(&proxy, &TowerExternDataProxy::craneAttributeChanged, this,
                         [this](const CraneGenericAttribute &attribute) {
                             attributes.append(attribute);
                             onGuiThread = onGuiThread && QThread::currentThread() == thread();
                         });
        QObject::connect(&proxy, &TowerExternDataProxy::obstacleDataSent, this,
                         [this](bool sent) { sentReports.append(sent); });
        QObject::connect(&proxy, &TowerExternDataProxy::obstacleDataStoredChanged, this,
                         [this](bool stored) { storedReports.append(stored); });
    }

    QList<PolarObstacleObjectSet> sets;
    QList<CraneGenericAttribute> attributes;
    QList<bool> sentReports;
    QList<bool> storedReports;
    bool onGuiThread = true;
};

// Probes a subscribed topic until the proxy hands a message on: the client subscribes its
// topics in list order after connecting, so once the last one answers, all of them do.
bool waitUntilSubscribed(TarnCommProxy &proxy, const QString &lastTopic)
{
    // The two workers emit, at once when probes come close together.
    ThreadSafeSpy probe(&proxy, &TarnCommProxy::subscribedDataArrived);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        publishOnBus(lastTopic, "probe");
        // The probe may have been taken while the publish let events run.
        if (!probe.isEmpty() || probe.wait(200))
            return true;
    }
    return false;
}

bool connectTower(TowerExternDataProxy &tower)
{
    // As the design view does it: an address without a port.
    return tower.setAgent(QStringLiteral("127.0.0.1"), QStringLiteral("TowerExProxy")) &&
           tower.connect() && waitUntilSubscribed(tower, QStringLiteral("Local/Obstacle/Tx"));
}

const QString readyTopic = QStringLiteral("test/ready");

bool connectProbe(ProbeProxy &proxy, const QString &topic)
{
    return proxy.setAgent(proxy.getUrl(), proxy.getId()) &&
           proxy.easySubscribe(topic, TarnCommProxy::Qos1) &&
           proxy.easySubscribe(readyTopic, TarnCommProxy::Qos1) && proxy.connect() &&
           waitUntilSubscribed(proxy, readyTopic);
}

} // namespace

class ProxiesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setAgentTable_data();
    void setAgentTable();
    void sendingNeedsARunningLoop();
    void workersBlockedLeaveTheLibraryThreadFree();
    void throwingDecoderDoesNotStopLaterMessages();
    void connectAsyncReturnsAtOnceAndLinksUpWhenTheBrokerComes();

    void fixtureSetAndWorksetReachTheGuiThread();
    void acceptedRefusedAndOtherMessages();
    void largeSetFollowedBySmallOneKeepsTheSmallOne();
    void largeWorksetFollowedBySmallOneKeepsTheSmallOne();
    void setWithoutConnectionIsKeptAndReportedUnsent();
    void editedSetReachesTheStoreAndComesBack();
    void setStoredWhileTheBrokerIsDownArrivesOnceAfterTheRestart();
    void unsentSetGoesByItselfWhenTheLinkReturns();
    void editIsStoredOnlyOnceASetOfTheStoreHoldsIt();
    void everyEditGoesWhateverTheOrderOfAcknowledgementsAndAnswers_data();
    void everyEditGoesWhateverTheOrderOfAcknowledgementsAndAnswers();
    void requestsUnansweredWhenTheLinkWentAreNotAwaitedAfterIt();
    void unstoredEditAppliedToTheStoresSet_data();
    void unstoredEditAppliedToTheStoresSet();
    void editMadeInAnOutageReachesTheStoreRestartedWithTheBroker_data();
    void editMadeInAnOutageReachesTheStoreRestartedWithTheBroker();
    void editReachesTheStoreRestartedAloneWhileTheBrokerStayedUp();
    void storeThatKeepsLackingTheEditIsAskedAFewTimesOnly();
    void editWaitsForTheStoresSetAfterTheLinkComesUp();
    void storeSetOfALinkThatHasGoneLetsNoEditGo();
    void storeSetOfALinkThatHasGoneAnswersNoRequestOfThisLink();
    void storeSetOfALinkThatHasGoneCountsForNothingWhileTheLinkIsDown_data();
    void storeSetOfALinkThatHasGoneCountsForNothingWhileTheLinkIsDown();
    void snapshotReadersShareWritersWait();
    void destructionMidBurst();
};

void ProxiesTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    QVERIFY(BrokerFixture::isListening(BrokerFixture::localPort));
}

void ProxiesTest::init()
{
    // Each test starts without retained obstacle set or work set.
    QVERIFY(publishOnBus(obstacleTopic, QByteArray(), 1, true));
    QVERIFY(publishOnBus(worksetTopic, QByteArray(), 1, true));
}

void ProxiesTest::cleanup()
{
    if (!BrokerFixture::isListening(BrokerFixture::localPort))
        QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
}

void ProxiesTest::setAgentTable_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("hasAgent");
    QTest::addColumn<bool>("connected");
    QTest::newRow("empty id drops the agent") << "127.0.0.1:1883"
                                              << "" << false << false << false;
    QTest::newRow("empty address drops the agent") << ""
                                                   << "probe" << false << false << false;
    QTest::newRow("same address and id keep the agent") << "127.0.0.1:1883"
                                                        << "probe" << true << true << true;
    QTest::newRow("new address replaces and connects") << "127.0.0.1"
                                                       << "probe" << true << true << true;
    QTest::newRow("new id replaces and connects") << "127.0.0.1:1883"
                                                  << "probe-2" << true << true << true;
}

void ProxiesTest::setAgentTable()
{
    QFETCH(QString, url);
    QFETCH(QString, id);
    QFETCH(bool, result);
    QFETCH(bool, hasAgent);
    QFETCH(bool, connected);

    ProbeProxy proxy;
    QVERIFY(proxy.setAgent(QStringLiteral("127.0.0.1:1883"), QStringLiteral("probe")));
    QVERIFY(!proxy.isConnected()); // prepared, not started
    QVERIFY(proxy.connect());
    QVERIFY(proxy.isConnected());
    QTRY_VERIFY(proxy.isLinkUp());
    const MqttAgent *before = proxy.agent();

    QCOMPARE(proxy.setAgent(url, id), result);
    QCOMPARE(proxy.agent() != nullptr, hasAgent);
    QCOMPARE(proxy.isConnected(), connected);
    QCOMPARE(proxy.getUrl(), url);
    QCOMPARE(proxy.getId(), id);
    if (hasAgent) {
        QCOMPARE(QString::fromStdString(proxy.agent()->url()), url);
        QCOMPARE(QString::fromStdString(proxy.agent()->clientId()), id);
        if (url == QLatin1String("127.0.0.1:1883") && id == QLatin1String("probe"))
            QCOMPARE(proxy.agent(), before);
        QTRY_VERIFY(proxy.isLinkUp());
    } else {
        QVERIFY(!proxy.isLinkUp());
    }
}

void ProxiesTest::sendingNeedsARunningLoop()
{
    BusObserver observer(BrokerFixture::localPort, {QStringLiteral("test/proxy/#")});
    QTRY_VERIFY(observer.isConnected());
    ProbeProxy proxy(QStringLiteral("127.0.0.1:1883"), QStringLiteral("sender"));
    QVERIFY(!proxy.easySubscribe(QStringLiteral("test/proxy/in"), TarnCommProxy::Qos1));
    QVERIFY(!proxy.sendDataAsync(QStringLiteral("test/proxy/never"), QStringLiteral("x"),
                                 TarnCommProxy::Qos1, false));
    QVERIFY(!proxy.sendData(QStringLiteral("test/proxy/never"), QStringLiteral("x"),
                            TarnCommProxy::Qos1, false));

    QVERIFY(proxy.connect());
    QVERIFY(proxy.sendDataAsync(QString(), QStringLiteral("dropped"), TarnCommProxy::Qos1, false));
    QVERIFY(proxy.sendData(QStringLiteral("test/proxy/sync"), QStringLiteral("同步"),
                           TarnCommProxy::Qos1, true));
    QVERIFY(proxy.sendDataAsync(QStringLiteral("test/proxy/queued"), std::string("queued"),
                                TarnCommProxy::Qos0, false));
    QVERIFY(observer.waitForTopic(QStringLiteral("test/proxy/queued")));
    QCOMPARE(
        QString::fromUtf8(observer.messagesOn(QStringLiteral("test/proxy/sync")).at(0).payload),
        QStringLiteral("同步"));
    QVERIFY(observer.messagesOn(QStringLiteral("test/proxy/never")).isEmpty());

    // Stopped but kept: a later connect starts the same agent again.
    const MqttAgent *agent = proxy.agent();
    proxy.disconnect(false);
    QVERIFY(!proxy.isConnected());
    QVERIFY(!proxy.isLinkUp());
    QVERIFY(!proxy.sendDataAsync(QStringLiteral("test/proxy/never"), QStringLiteral("x"),
                                 TarnCommProxy::Qos1, false));
    QVERIFY(proxy.connect());
    QCOMPARE(proxy.agent(), agent);
    proxy.disconnect(true);
    QVERIFY(!proxy.agent());
    QVERIFY(publishOnBus(QStringLiteral("test/proxy/sync"), QByteArray(), 1, true));
}

void ProxiesTest::workersBlockedLeaveTheLibraryThreadFree()
{
    Gate gate;
    ProbeProxy proxy(QStringLiteral("127.0.0.1:1883"), QStringLiteral("blocked"));
    proxy.onData = [&gate](const QString &topic, const QString &) {
        if (topic.startsWith(QLatin1String("test/block/")))
            gate.pass();
    };
    QVERIFY(connectProbe(proxy, QStringLiteral("test/block/#")));
    ThreadSafeSpy arrived(&proxy, &TarnCommProxy::subscribedDataArrived);
    const int emittedBefore = proxy.emitted;

    // Another client in the same process: the MQTT library serves both from one thread.
    QMQTT::Client other(QHostAddress::LocalHost, 1883);
    other.setClientId(QStringLiteral("same-process"));
    QSignalSpy otherSubscribed(&other, &QMQTT::Client::subscribed);
    QSignalSpy otherReceived(&other, &QMQTT::Client::received);
    QObject::connect(&other, &QMQTT::Client::connected, &other,
                     [&other] { other.subscribe(QStringLiteral("test/free"), 1); });
    other.connectToHost();
    QVERIFY(otherSubscribed.wait(10000));

    // Both workers block; four more messages wait behind them.
    for (int i = 1; i <= 6; ++i)
        QVERIFY(publishOnBus(QStringLiteral("test/block/%1").arg(i), QByteArray::number(i)));
    QTRY_COMPARE(gate.waiting(), 2);
    QVERIFY(publishOnBus(QStringLiteral("test/free"), "still flowing"));
    QVERIFY(otherReceived.wait(10000));

    gate.open();
    // Both workers emit at once, and the spy records none of it off the test's thread.
    QVERIFY(eventually([&] { return proxy.emitted == emittedBefore + 6; }));
    QCOMPARE(arrived.count(), 0);
    QTRY_COMPARE(arrived.count(), 6); // none lost
}

void ProxiesTest::throwingDecoderDoesNotStopLaterMessages()
{
    ProbeProxy proxy(QStringLiteral("127.0.0.1:1883"), QStringLiteral("thrower"));
    proxy.onData = [](const QString &, const QString &payload) {
        if (payload == QLatin1String("boom"))
            throw std::runtime_error("cannot decode");
    };
    QVERIFY(connectProbe(proxy, QStringLiteral("test/throw")));
    ThreadSafeSpy arrived(&proxy, &TarnCommProxy::subscribedDataArrived);
    for (const char *payload : {"boom", "boom", "ok"})
        QVERIFY(publishOnBus(QStringLiteral("test/throw"), payload));
    QTRY_COMPARE(arrived.count(), 1);
    QCOMPARE(arrived.at(0).at(1).toString(), QStringLiteral("ok"));
}

void ProxiesTest::connectAsyncReturnsAtOnceAndLinksUpWhenTheBrokerComes()
{
    QVERIFY(BrokerFixture::stop(BrokerFixture::localPort));
    ProbeProxy proxy(QStringLiteral("127.0.0.1:1883"), QStringLiteral("early"));
    QSignalSpy linked(&proxy, &TarnCommProxy::linkStateChanged);
    ThreadSafeSpy arrived(&proxy, &TarnCommProxy::subscribedDataArrived);
    QVERIFY(proxy.setAgent(proxy.getUrl(), proxy.getId()));
    QVERIFY(proxy.easySubscribe(QStringLiteral("test/early"), TarnCommProxy::Qos1));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(proxy.connectAsync());
    // Connecting waits for nothing; a blocking connect takes at least the first retry.
    QVERIFY2(timer.elapsed() < TarnCommProxy::reconnectIntervalMs,
             qPrintable(QString::number(timer.elapsed())));
    QVERIFY(proxy.isConnected()); // the publish loop runs
    QVERIFY(!proxy.isLinkUp());
    // Queued while the broker is away: the loop cannot send it and drops it.
    QVERIFY(proxy.sendDataAsync(QStringLiteral("test/early/lost"), QStringLiteral("x"),
                                TarnCommProxy::Qos1, false));

    QTest::qWait(2000);
    QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
    QTRY_VERIFY_WITH_TIMEOUT(proxy.isLinkUp(), 20000);
    QCOMPARE(linked.count(), 1);
    QCOMPARE(linked.at(0).at(0).toBool(), true);
    QVERIFY(waitUntilSubscribed(proxy, QStringLiteral("test/early")));
    QCOMPARE(arrived.at(0).at(1).toString(), QStringLiteral("probe"));
}

void ProxiesTest::fixtureSetAndWorksetReachTheGuiThread()
{
    FakeObstacleStore store;
    QVERIFY(store.start(fixture(QStringLiteral("obstacles_two_walls.json"))));
    QVERIFY(publishOnBus(worksetTopic, fixture(QStringLiteral("workset_general.json")), 1, true));

    TowerExternDataProxy tower;
    Screen screen(tower);
    QVERIFY(connectTower(tower));
    QTRY_COMPARE(screen.sets.size(), 1);
    QTRY_COMPARE(screen.attributes.size(), 1);
    QVERIFY(screen.onGuiThread);

    const PolarObstacleObjectSet set = screen.sets.at(0);
    QCOMPARE(namesOf(set), (QStringList{QStringLiteral("障碍物0"), QStringLiteral("配电房")}));
    QVERIFY(set.at(0).isMandatoryDebarment());
    QCOMPARE(set.at(0).countOfVertex(), 4);
    QCOMPARE(set.at(0).vertexAt(2).r(), 30.0);
    QCOMPARE(set.at(0).vertexAt(2).theta(), 10.0);
    QCOMPARE(set.at(1).height(), 12.5);
    QCOMPARE(set.at(1).countOfVertex(), 3);
    QCOMPARE(set.at(1).vertexAt(1).r(), 45.0);
    {
        TowerExternDataProxy::Snapshot snapshot = tower.getObstacleData();
        QVERIFY(snapshot.data == set);
    }

    const CraneGenericAttribute attribute = screen.attributes.at(0);
    QCOMPARE(attribute.hoistArmLenth(), 50.0);
    QCOMPARE(attribute.craneHeight(), 40.0);
    QCOMPARE(attribute.hoistRate(), 2u);
    QCOMPARE(attribute.hoistArmWidth(), 1.8);
    QCOMPARE(attribute.safeDistance(), 6.0);
    QCOMPARE(attribute.heightzero(), std::string("bottom"));
    QVERIFY(screen.sentReports.isEmpty()); // nothing was sent
}

void ProxiesTest::acceptedRefusedAndOtherMessages()
{
    CountingTower tower;
    Screen screen(tower);
    QVERIFY(connectTower(tower));
    QStringList other;
    QObject::connect(&tower, &TarnCommProxy::subscribedDataArrived, &screen,
                     [&other](const QString &topic, const QString &payload) {
                         if (payload != QLatin1String("probe"))
                             other << topic;
                     });
    int finished = tower.finished();
    const auto publishAndWait = [&](const QString &topic, const QByteArray &payload) {
        if (!publishOnBus(topic, payload))
            return false;
        ++finished;
        QElapsedTimer timer;
        timer.start();
        while (tower.finished() < finished && timer.elapsed() < 10000)
            QTest::qWait(5);
        QTest::qWait(20); // let the queued signal reach the screen
        return tower.finished() >= finished;
    };

    QVERIFY(publishAndWait(obstacleTopic, storeText(wallsNamed({QStringLiteral("A")}))));
    QCOMPARE(screen.sets.size(), 1);

    // Refused: the set stays, nothing is emitted.
    QVERIFY(publishAndWait(obstacleTopic, "{\"obstacles\": 3}"));
    QVERIFY(publishAndWait(obstacleTopic, "not json"));
    QCOMPARE(screen.sets.size(), 1);
    QCOMPARE(namesOf(tower.getObstacleData().data), QStringList{QStringLiteral("A")});

    // Not decoded: handed on as it is, the set stays.
    QVERIFY(publishAndWait(QStringLiteral("Local/Obstacle/Tx"), "{\"anything\":1}"));
    QCOMPARE(other, QStringList{QStringLiteral("Local/Obstacle/Tx")});
    QCOMPARE(screen.sets.size(), 1);

    // An accepted empty set empties it.
    QVERIFY(publishAndWait(obstacleTopic, storeText(PolarObstacleObjectSet())));
    QCOMPARE(screen.sets.size(), 2);
    QVERIFY(screen.sets.at(1).isEmpty());
    QVERIFY(tower.getObstacleData().data.isEmpty());

    // Every accepted work set is announced, also an unchanged one.
    const QByteArray workset = fixture(QStringLiteral("workset_general.json"));
    QVERIFY(publishAndWait(worksetTopic, workset));
    QVERIFY(publishAndWait(worksetTopic, workset));
    QVERIFY(publishAndWait(worksetTopic, "{\"workset\": []}"));
    QCOMPARE(screen.attributes.size(), 2);
}

void ProxiesTest::largeSetFollowedBySmallOneKeepsTheSmallOne()
{
    PolarObstacleObjectSet large;
    for (int i = 0; i < 6000; ++i)
        large.append(wall(QStringLiteral("大%1").arg(i), 8, 3.0));
    const QByteArray largeText = storeText(large);
    const QByteArray smallText = storeText(wallsNamed({QStringLiteral("小")}));

    CountingTower tower;
    Screen screen(tower);
    QVERIFY(connectTower(tower));
    const int before = tower.finished();
    QVERIFY(publishOnBus(obstacleTopic, largeText));
    QVERIFY(publishOnBus(obstacleTopic, smallText));
    QTRY_COMPARE_WITH_TIMEOUT(tower.finished(), before + 2, 30000);
    QTest::qWait(50);

    QCOMPARE(namesOf(tower.getObstacleData().data), QStringList{QStringLiteral("小")});
    QVERIFY(!screen.sets.isEmpty());
    QCOMPARE(namesOf(screen.sets.constLast()), QStringList{QStringLiteral("小")});
}

void ProxiesTest::largeWorksetFollowedBySmallOneKeepsTheSmallOne()
{
    // Many other entries before the general one make the first work set the slower to decode:
    // the second worker is done with the newer one first.
    QByteArray largeText = R"({"version":"0.1.0","upload":"Workset","workset":[)";
    for (int i = 0; i < 100000; ++i)
        largeText += R"({"object":"limiter","armlen":99},)";
    largeText += R"({"object":"general","armlen":50}]})";
    const QByteArray smallText =
        R"({"version":"0.1.0","upload":"Workset","workset":[{"object":"general","armlen":60}]})";

    CountingTower tower;
    Screen screen(tower);
    QVERIFY(connectTower(tower));
    const int before = tower.finished();
    QVERIFY(publishOnBus(worksetTopic, largeText));
    QVERIFY(publishOnBus(worksetTopic, smallText));
    QTRY_COMPARE_WITH_TIMEOUT(tower.finished(), before + 2, 30000);
    QTest::qWait(50);

    QVERIFY(!screen.attributes.isEmpty());
    QCOMPARE(screen.attributes.constLast().hoistArmLenth(), 60.0);
}

void ProxiesTest::setWithoutConnectionIsKeptAndReportedUnsent()
{
    BusObserver observer(BrokerFixture::localPort, {QStringLiteral("Local/Obstacle/Rx")});
    QTRY_VERIFY(observer.isConnected());
    TowerExternDataProxy tower;
    Screen screen(tower);
    tower.setObstacleData(wallsNamed({QStringLiteral("本地")}));
    QCOMPARE(namesOf(tower.getObstacleData().data), QStringList{QStringLiteral("本地")});
    QCOMPARE(screen.sentReports, QList<bool>{false});
    QVERIFY(screen.sets.isEmpty()); // only the store's sets are announced
    QTest::qWait(300);
    QVERIFY(observer.messages().isEmpty());
}

void ProxiesTest::editedSetReachesTheStoreAndComesBack()
{
    FakeObstacleStore store;
    QVERIFY(store.start(fixture(QStringLiteral("obstacles_two_walls.json"))));
    CountingTower tower;
    Screen screen(tower);
    QVERIFY(connectTower(tower));
    QTRY_COMPARE(screen.sets.size(), 1);
    QVERIFY(waitUntilStoreSetsTaken(tower, 1));
    QTRY_VERIFY(tower.isLinkUp());

    PolarObstacleObjectSet edited = screen.sets.at(0);
    edited.append(wall(QStringLiteral("新墙"), 5, 8.0));
    tower.setObstacleData(edited);
    QTRY_COMPARE(screen.sentReports, QList<bool>{true});
    // The broker acknowledges the send before it has delivered the request to the store.
    QTRY_COMPARE(store.requests().size(), 1);
    const QJsonObject request = QJsonDocument::fromJson(store.requests().at(0)).object();
    QCOMPARE(request.value(QStringLiteral("command")).toString(), QStringLiteral("ResetObstacle"));
    QCOMPARE(
        namesIn(store.requests().at(0)),
        (QStringList{QStringLiteral("障碍物0"), QStringLiteral("配电房"), QStringLiteral("新墙")}));

    // The store publishes what it now holds; the tower announces it, and only now is the edit
    // stored.
    QTRY_COMPARE(screen.sets.size(), 2);
    QVERIFY(screen.sets.at(1) == edited);
    QTRY_COMPARE(screen.storedReports, (QList<bool>{false, true}));
    QVERIFY(tower.isObstacleDataStored());
}

void ProxiesTest::setStoredWhileTheBrokerIsDownArrivesOnceAfterTheRestart()
{
    // A store without walls still publishes its (empty) set: edits wait for it.
    FakeObstacleStore store;
    QVERIFY(store.start(storeText(PolarObstacleObjectSet())));
    TowerExternDataProxy tower;
    Screen screen(tower);
    QSignalSpy linked(&tower, &TarnCommProxy::linkStateChanged);
    QVERIFY(connectTower(tower));
    QTRY_VERIFY(tower.isLinkUp());

    QVERIFY(BrokerFixture::stop(BrokerFixture::localPort));
    QTRY_VERIFY_WITH_TIMEOUT(!tower.isLinkUp(), 20000);
    tower.setObstacleData(wallsNamed({QStringLiteral("断网时")}));
    tower.setObstacleData(wallsNamed({QStringLiteral("断网时"), QStringLiteral("最新")}));
    QCOMPARE(screen.sentReports, (QList<bool>{false, false}));

    // The link returns only once the store listens again, so the store cannot miss the set.
    tower.disconnect(false);
    QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
    QVERIFY(store.waitUntilListening());
    QVERIFY(tower.connect());
    QTRY_COMPARE_WITH_TIMEOUT(screen.sentReports, (QList<bool>{false, false, true}), 20000);
    QTRY_COMPARE(store.requests().size(), 1);
    QCOMPARE(namesIn(store.requests().at(0)),
             (QStringList{QStringLiteral("断网时"), QStringLiteral("最新")}));
    QTest::qWait(1000);
    QCOMPARE(store.requests().size(), 1);
    QCOMPARE(screen.sentReports.size(), 3);
}

void ProxiesTest::unsentSetGoesByItselfWhenTheLinkReturns()
{
    FakeObstacleStore store;
    QVERIFY(store.start(storeText(PolarObstacleObjectSet())));
    TowerExternDataProxy tower;
    Screen screen(tower);
    QVERIFY(connectTower(tower));
    QTRY_COMPARE(screen.sets.size(), 1);

    QVERIFY(BrokerFixture::stop(BrokerFixture::localPort));
    QTRY_VERIFY_WITH_TIMEOUT(!tower.isLinkUp(), 20000);
    tower.setObstacleData(wallsNamed({QStringLiteral("自动")}));
    QCOMPARE(screen.sentReports, QList<bool>{false});
    QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
    // Both clients reconnect by themselves; once the store's set has come again, the set goes,
    // and the broker's acknowledgement makes it sent.
    QTRY_COMPARE_WITH_TIMEOUT(screen.sentReports, (QList<bool>{false, true}), 20000);
    QTRY_COMPARE(store.requests().size(), 1);
    QTest::qWait(500);
    QCOMPARE(screen.sentReports.size(), 2);
}

void ProxiesTest::editIsStoredOnlyOnceASetOfTheStoreHoldsIt()
{
    // A store that publishes its set but takes no request: the broker acknowledges the edit
    // all the same.
    BusObserver requests(BrokerFixture::localPort, {QStringLiteral("Local/Obstacle/Rx")});
    QVERIFY(requests.isConnected());
    QVERIFY(publishOnBus(obstacleTopic, storeText(wallsNamed({QStringLiteral("A")})), 1, true));
    CountingTower tower;
    // No second request while this test looks.
    tower.setResendInterval(60000);
    Screen screen(tower);
    QVERIFY(connectTower(tower));
    QTRY_COMPARE(screen.sets.size(), 1);
    QVERIFY(waitUntilStoreSetsTaken(tower, 1));

    tower.setObstacleData(wallsNamed({QStringLiteral("A"), QStringLiteral("W")}));
    QTRY_COMPARE(screen.sentReports, QList<bool>{true});
    QCOMPARE(screen.storedReports, QList<bool>{false});

    // A set of the store without the edit: the plan keeps it, and the same set does not go
    // again at once (a store that refuses it would be asked at the broker's pace).
    QVERIFY(publishOnBus(obstacleTopic, storeText(wallsNamed({QStringLiteral("A")}))));
    QTRY_COMPARE(screen.sets.size(), 2);
    QCOMPARE(namesOf(screen.sets.at(1)), (QStringList{QStringLiteral("A"), QStringLiteral("W")}));
    QTest::qWait(500);
    QCOMPARE(requests.messagesOn(QStringLiteral("Local/Obstacle/Rx")).size(), 1);
    QCOMPARE(screen.storedReports, QList<bool>{false});
    QVERIFY(!tower.isObstacleDataStored());

    QVERIFY(publishOnBus(obstacleTopic,
                         storeText(wallsNamed({QStringLiteral("A"), QStringLiteral("W")}))));
    QTRY_COMPARE(screen.storedReports, (QList<bool>{false, true}));

    // The store's own set again asks nothing of it: nothing goes, and it stays stored.
    tower.setObstacleData(wallsNamed({QStringLiteral("A"), QStringLiteral("W")}));
    QTest::qWait(300);
    QCOMPARE(screen.storedReports, (QList<bool>{false, true}));
    QCOMPARE(requests.messagesOn(QStringLiteral("Local/Obstacle/Rx")).size(), 1);
}

// One order of events around edits made one after another: "edit <walls>" (the page stores
// the set shown), "ack" (the broker's acknowledgement of the oldest set on its way), "answer"
// (the store's set after the oldest request it has not answered yet, decoded and taken at once)
// and "decode" (the same set decoded on the worker, but taken on the proxy's thread only at the
// next step that lets events run). The store starts with wall A. Whatever the order, the newest
// edit reaches the store, each set goes at most once, the plan never shows the store's set
// without the newest edit, and the edit counts as stored only at the end.
void ProxiesTest::everyEditGoesWhateverTheOrderOfAcknowledgementsAndAnswers_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<QStringList>>("sent");
    QTest::addColumn<QList<bool>>("storedReports");

    using Steps = QStringList;
    using Sets = QList<QStringList>;
    using Reports = QList<bool>;
    QTest::newRow("second edit after the first acknowledgement, answer to the first between")
        << Steps{"edit A T", "ack", "edit A T L", "answer", "ack", "answer"}
        << Sets{{"A", "T"}, {"A", "T", "L"}} << Reports{false, true};
    QTest::newRow("second edit after the first acknowledgement, answer to the first after")
        << Steps{"edit A T", "ack", "edit A T L", "ack", "answer", "answer"}
        << Sets{{"A", "T"}, {"A", "T", "L"}} << Reports{false, true};
    QTest::newRow("second edit before the first acknowledgement")
        << Steps{"edit A T", "edit A T L", "answer", "ack", "ack", "answer"}
        << Sets{{"A", "T"}, {"A", "T", "L"}} << Reports{false, true};
    QTest::newRow("second edit after the answer to the first")
        << Steps{"edit A T", "ack", "answer", "edit A T L", "ack", "answer"}
        << Sets{{"A", "T"}, {"A", "T", "L"}} << Reports{false, true, false, true};
    QTest::newRow("answer to the first decoded before the second edit, taken after it")
        << Steps{"edit A T", "ack", "decode", "edit A T L", "ack", "answer"}
        << Sets{{"A", "T"}, {"A", "T", "L"}} << Reports{false, true};
    QTest::newRow("third edit takes the second wall away while its set is on its way")
        << Steps{"edit A T", "ack",    "edit A T L", "edit A T", "answer",
                 "ack",      "answer", "ack",        "answer"}
        << Sets{{"A", "T"}, {"A", "T", "L"}, {"A", "T"}} << Reports{false, true};
    QTest::newRow("third edit takes the second wall away after both sets were acknowledged")
        << Steps{"edit A T", "ack",    "edit A T L", "ack",   "edit A T",
                 "ack",      "answer", "answer",     "answer"}
        << Sets{{"A", "T"}, {"A", "T", "L"}, {"A", "T"}} << Reports{false, true};
}

void ProxiesTest::everyEditGoesWhateverTheOrderOfAcknowledgementsAndAnswers()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<QStringList>, sent);
    QFETCH(QList<bool>, storedReports);

    QVERIFY(publishOnBus(obstacleTopic, storeText(wallsNamed({QStringLiteral("A")})), 1, true));
    HeldTower tower;
    Screen screen(tower);
    QVERIFY(connectTower(tower));
    // The store's set has been taken: edits may go.
    QVERIFY(eventually([&] { return tower.finished() == 1; }, 20000));
    QCoreApplication::processEvents();

    int answered = 0;
    int acknowledged = 0;
    QStringList lastEdit;
    int announcedBeforeLastEdit = 0;
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("edit")) {
            lastEdit = words.mid(1);
            announcedBeforeLastEdit = tower.announced().size();
            tower.setObstacleData(wallsNamed(lastEdit));
        } else if (words.first() == QLatin1String("ack")) {
            QVERIFY2(acknowledged < tower.handed.size(),
                     qPrintable(step + QStringLiteral(": nothing on its way")));
            ++acknowledged;
            QVERIFY2(QTest::qWaitFor([&] { return !tower.heldAcknowledgements.isEmpty(); }, 20000),
                     qPrintable(step + QStringLiteral(": no acknowledgement")));
            tower.heldAcknowledgements.takeFirst()();
        } else {
            QVERIFY2(answered < tower.handed.size(),
                     qPrintable(step + QStringLiteral(": no request to answer")));
            const int finished = tower.finished();
            QVERIFY(
                publishOnBus(obstacleTopic, storeText(wallsNamed(tower.handed.at(answered++)))));
            // Without letting events run: what the worker leaves for the proxy's thread waits.
            QVERIFY(eventually([&] { return tower.finished() > finished; }, 20000));
            if (words.first() == QLatin1String("answer"))
                QCoreApplication::processEvents();
        }
    }
    QCoreApplication::processEvents();

    QCOMPARE(tower.handed, sent);
    QVERIFY(tower.heldAcknowledgements.isEmpty());
    QCOMPARE(answered, sent.size());
    QCOMPARE(namesOf(tower.getObstacleData().data), lastEdit);
    const QList<QStringList> announced = tower.announced().mid(announcedBeforeLastEdit);
    QVERIFY(!announced.isEmpty());
    for (const QStringList &names : announced)
        QCOMPARE(names, lastEdit);
    QCOMPARE(screen.storedReports, storedReports);
    QVERIFY(tower.isObstacleDataStored());
}

// Requests the broker took while no store listened get no answer; once the link has gone and
// come back, they must not hold up the edit: the store's set and its answer to the edit sent
// again make it stored.
void ProxiesTest::requestsUnansweredWhenTheLinkWentAreNotAwaitedAfterIt()
{
    QVERIFY(publishOnBus(obstacleTopic, storeText(wallsNamed({QStringLiteral("A")})), 1, true));
    CountingTower tower;
    Screen screen(tower);
    QVERIFY(connectTower(tower));
    QVERIFY(eventually([&] { return tower.finished() == 1; }, 20000));
    QCoreApplication::processEvents();
    tower.setObstacleData(wallsNamed({QStringLiteral("A"), QStringLiteral("T")}));
    QTRY_COMPARE(screen.sentReports, QList<bool>{true});
    const QStringList edited{QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("L")};
    tower.setObstacleData(wallsNamed(edited));
    QTRY_COMPARE(screen.sentReports, (QList<bool>{true, true}));

    QVERIFY(BrokerFixture::stop(BrokerFixture::localPort));
    QTRY_VERIFY_WITH_TIMEOUT(!tower.isLinkUp(), 20000);
    QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
    FakeObstacleStore store;
    QVERIFY(store.start(storeText(wallsNamed({QStringLiteral("A")}))));
    QTRY_COMPARE_WITH_TIMEOUT(screen.storedReports, (QList<bool>{false, true}), 20000);
    QCOMPARE(store.requests().size(), 1);
    QCOMPARE(namesIn(store.requests().at(0)), edited);
    QCOMPARE(namesOf(tower.getObstacleData().data), edited);
}

// Walls by name: the shown sets one after another (the store's set the page had, then each
// edit), the store's set that comes next, and what the plan then shows.
void ProxiesTest::unstoredEditAppliedToTheStoresSet_data()
{
    QTest::addColumn<QList<QStringList>>("shown");
    QTest::addColumn<QStringList>("storeSet");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QStringList>("applied");

    using Names = QStringList;
    using Sets = QList<QStringList>;
    QTest::newRow("added, the store unchanged")
        << Sets{{"A"}, {"A", "W"}} << Names{"A"} << false << Names{"A", "W"};
    QTest::newRow("added, the store holds it")
        << Sets{{"A"}, {"A", "W"}} << Names{"A", "W"} << true << Names{"A", "W"};
    QTest::newRow("added, the store came back empty")
        << Sets{{"A"}, {"A", "W"}} << Names{} << false << Names{"W"};
    QTest::newRow("added, the store gained a wall")
        << Sets{{"A"}, {"A", "W"}} << Names{"A", "B"} << false << Names{"A", "W", "B"};
    QTest::newRow("deleted, the store still has it")
        << Sets{{"A", "B"}, {"A"}} << Names{"A", "B"} << false << Names{"A"};
    QTest::newRow("deleted, the store lost it too")
        << Sets{{"A", "B"}, {"A"}} << Names{"A"} << true << Names{"A"};
    QTest::newRow("renamed, the store gained a wall")
        << Sets{{"A", "B"}, {"A2", "B"}} << Names{"A", "B", "C"} << false << Names{"A2", "B", "C"};
    QTest::newRow("added and deleted again")
        << Sets{{"A"}, {"A", "W"}, {"A"}} << Names{"A"} << true << Names{"A"};
    QTest::newRow("added and deleted again, the store got it meanwhile")
        << Sets{{"A"}, {"A", "W"}, {"A"}} << Names{"A", "W"} << false << Names{"A"};
    QTest::newRow("deleted and added again")
        << Sets{{"A", "B"}, {"A"}, {"A", "B"}} << Names{"A", "B"} << true << Names{"A", "B"};
    QTest::newRow("two edits, the store came back empty")
        << Sets{{"A", "B"}, {"A", "B", "W"}, {"B", "W"}} << Names{} << false << Names{"W"};
}

void ProxiesTest::unstoredEditAppliedToTheStoresSet()
{
    QFETCH(QList<QStringList>, shown);
    QFETCH(QStringList, storeSet);
    QFETCH(bool, held);
    QFETCH(QStringList, applied);

    UnstoredEdit edit;
    for (int i = 1; i < shown.size(); ++i)
        edit.record(wallsNamed(shown.at(i - 1)), wallsNamed(shown.at(i)), quint64(i));
    QCOMPARE(edit.isHeldBy(wallsNamed(storeSet)), held);
    QCOMPARE(namesOf(edit.appliedTo(wallsNamed(storeSet), wallsNamed(shown.last()))), applied);
}

// The store is restarted together with the broker: it subscribes again only after the link is
// back, so a set sent at the link-up would be acknowledged and lost. The edit waits for the
// store's set, is applied to it and sent, and is stored once the store's next set holds it.
void ProxiesTest::editMadeInAnOutageReachesTheStoreRestartedWithTheBroker_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("edited");
    QTest::addColumn<QStringList>("storeAfter");
    QTest::addColumn<QStringList>("sent"); // empty: nothing to send

    QTest::newRow("a wall added, the store comes back with its set")
        << QStringList{"A"} << QStringList{"A", "W"} << QStringList{"A"} << QStringList{"A", "W"};
    QTest::newRow("a wall deleted and one added, the store gained one meanwhile")
        << QStringList{"A", "B"} << QStringList{"B", "W"} << QStringList{"A", "B", "C"}
        << QStringList{"B", "W", "C"};
    QTest::newRow("the store already holds the edit")
        << QStringList{"A", "B"} << QStringList{"A"} << QStringList{"A"} << QStringList{};
}

void ProxiesTest::editMadeInAnOutageReachesTheStoreRestartedWithTheBroker()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, edited);
    QFETCH(QStringList, storeAfter);
    QFETCH(QStringList, sent);

    auto store = std::make_unique<FakeObstacleStore>();
    QVERIFY(store->start(storeText(wallsNamed(before))));
    TowerExternDataProxy tower;
    Screen screen(tower);
    QVERIFY(connectTower(tower));
    QTRY_COMPARE(screen.sets.size(), 1);

    store.reset();
    QVERIFY(BrokerFixture::stop(BrokerFixture::localPort));
    QTRY_VERIFY_WITH_TIMEOUT(!tower.isLinkUp(), 20000);
    tower.setObstacleData(wallsNamed(edited));
    QCOMPARE(screen.sentReports, QList<bool>{false});
    QCOMPARE(screen.storedReports, QList<bool>{false});

    QVERIFY(BrokerFixture::start(BrokerFixture::localPort));
    BusObserver requests(BrokerFixture::localPort, {QStringLiteral("Local/Obstacle/Rx")});
    QVERIFY(requests.isConnected());
    QTRY_VERIFY_WITH_TIMEOUT(tower.isLinkUp(), 20000);
    QVERIFY(waitUntilSubscribed(tower, QStringLiteral("Local/Obstacle/Tx")));
    // Nothing goes before the store's set has come: no store would take it.
    QTest::qWait(1000);
    QVERIFY(requests.messages().isEmpty());
    QVERIFY(!tower.isObstacleDataStored());
    store = std::make_unique<FakeObstacleStore>();
    QVERIFY(store->start(storeText(wallsNamed(storeAfter))));

    QTRY_COMPARE_WITH_TIMEOUT(screen.storedReports, (QList<bool>{false, true}), 20000);
    QCOMPARE(store->requests().size(), sent.isEmpty() ? 0 : 1);
    if (!sent.isEmpty())
        QCOMPARE(namesIn(store->requests().at(0)), sent);
    // The plan never showed the store's set without the edit.
    for (int i = 1; i < screen.sets.size(); ++i)
        QCOMPARE(namesOf(screen.sets.at(i)), sent.isEmpty() ? storeAfter : sent);
    QTest::qWait(500);
    QCOMPARE(store->requests().size(), sent.isEmpty() ? 0 : 1);
}

// The store goes away and comes back while the broker stays up: the broker took the edit
// while nobody listened, and the store's set after its return lacks it. With every request
// answered, that set means the store does not hold it: it is asked again.
void ProxiesTest::editReachesTheStoreRestartedAloneWhileTheBrokerStayedUp()
{
    auto store = std::make_unique<FakeObstacleStore>();
    QVERIFY(store->start(storeText(wallsNamed({QStringLiteral("A")}))));
    CountingTower tower;
    Screen screen(tower);
    QVERIFY(connectTower(tower));
    QTRY_COMPARE(screen.sets.size(), 1);
    QVERIFY(waitUntilStoreSetsTaken(tower, 1));

    const QByteArray kept = store->storedSet();
    store.reset();
    const QStringList edited{QStringLiteral("A"), QStringLiteral("W")};
    tower.setObstacleData(wallsNamed(edited));
    QTRY_COMPARE(screen.sentReports, QList<bool>{true});
    QCOMPARE(screen.storedReports, QList<bool>{false});

    store = std::make_unique<FakeObstacleStore>();
    QVERIFY(store->start(kept));
    QTRY_COMPARE_WITH_TIMEOUT(screen.storedReports, (QList<bool>{false, true}), 20000);
    QCOMPARE(store->requests().size(), 1);
    QCOMPARE(namesIn(store->requests().at(0)), edited);
    QCOMPARE(namesIn(store->storedSet()), edited);
    QCOMPARE(namesOf(tower.getObstacleData().data), edited);
}

// A store that answers every request with its old set: asked again a few times, one pause
// apart, then no more until the next edit; the edit never counts as stored.
void ProxiesTest::storeThatKeepsLackingTheEditIsAskedAFewTimesOnly()
{
    constexpr int pauseMs = 200;
    const QString requestTopic = QStringLiteral("Local/Obstacle/Rx");
    QVERIFY(publishOnBus(obstacleTopic, storeText(wallsNamed({QStringLiteral("A")})), 1, true));
    BusObserver refusing(BrokerFixture::localPort, {requestTopic});
    QVERIFY(refusing.isConnected());
    refusing.setResponder([](const TestSupport::ObservedMessage &) {
        return QList<TestSupport::Publication>{
            {obstacleTopic, storeText(wallsNamed({QStringLiteral("A")})), true}};
    });
    TowerExternDataProxy tower;
    tower.setResendInterval(pauseMs);
    Screen screen(tower);
    QVERIFY(connectTower(tower));
    QTRY_COMPARE(screen.sets.size(), 1);

    const int tries = 1 + TowerExternDataProxy::maxAsksAgain;
    for (const QStringList &edited : {QStringList{"A", "W"}, QStringList{"A", "W", "X"}}) {
        const int before = refusing.messagesOn(requestTopic).size();
        QElapsedTimer timer;
        timer.start();
        tower.setObstacleData(wallsNamed(edited));
        QVERIFY(refusing.waitForCount(requestTopic, before + tries, 20000));
        // Not faster than the pause between them.
        QVERIFY2(timer.elapsed() >= TowerExternDataProxy::maxAsksAgain * pauseMs,
                 qPrintable(QString::number(timer.elapsed())));
        // A store that refuses for a minute of pauses is asked no more.
        QTest::qWait(15 * pauseMs);
        QCOMPARE(refusing.messagesOn(requestTopic).size(), before + tries);
        for (int i = before; i < before + tries; ++i)
            QCOMPARE(namesIn(refusing.messagesOn(requestTopic).at(i).payload), edited);
        QVERIFY(!tower.isObstacleDataStored());
        QCOMPARE(namesOf(tower.getObstacleData().data), edited);
    }
    QCOMPARE(screen.storedReports, QList<bool>{false});
}

// An edit made after the link came up but before the store's set has come on it would go to
// a store that may not listen yet (after a restart of the broker it subscribes later) and would
// replace a set the proxy has not seen: it waits for that set and is applied to it.
void ProxiesTest::editWaitsForTheStoresSetAfterTheLinkComesUp()
{
    BusObserver requests(BrokerFixture::localPort, {QStringLiteral("Local/Obstacle/Rx")});
    QVERIFY(requests.isConnected());
    TowerExternDataProxy tower;
    Screen screen(tower);
    QVERIFY(connectTower(tower));
    QVERIFY(tower.isLinkUp());

    tower.setObstacleData(wallsNamed({QStringLiteral("W")}));
    QCOMPARE(screen.sentReports, QList<bool>{false});
    QTest::qWait(500);
    QVERIFY(requests.messages().isEmpty());

    FakeObstacleStore store;
    QVERIFY(store.start(storeText(wallsNamed({QStringLiteral("A")}))));
    QTRY_COMPARE_WITH_TIMEOUT(screen.storedReports, (QList<bool>{false, true}), 20000);
    QCOMPARE(store.requests().size(), 1);
    // The walls shown first, then the store's.
    QCOMPARE(namesIn(store.requests().at(0)),
             (QStringList{QStringLiteral("W"), QStringLiteral("A")}));
    QCOMPARE(screen.sentReports, (QList<bool>{false, true}));
}

namespace {

// How the link goes down and comes back.
enum class Outage { BrokerRestarted, LinkClosedAndOpened };

// The store's set `taken` ({A}) has come; the next one, `held` ({A}), is still being decoded
// when the link goes down and comes back. `duringOutage` runs while the link is down. On return
// the link is up again and subscribed, and the set still waits at the gate unless `duringOutage`
// opened it.
bool holdAStoreSetOverAnOutage(LateTower &tower, const std::function<void()> &duringOutage = {},
                               const QStringList &taken = {QStringLiteral("A")},
                               const QStringList &held = {QStringLiteral("A")},
                               Outage outage = Outage::BrokerRestarted)
{
    const bool restart = outage == Outage::BrokerRestarted;
    if (!connectTower(tower) || !publishOnBus(obstacleTopic, storeText(wallsNamed(taken))) ||
        !waitUntilStoreSetsTaken(tower, 1))
        return false;
    tower.holdNextStoreSet();
    if (!publishOnBus(obstacleTopic, storeText(wallsNamed(held))) ||
        !QTest::qWaitFor([&] { return tower.gate.waiting() == 1; }, 10000))
        return false;
    if (restart && !BrokerFixture::stop(BrokerFixture::localPort))
        return false;
    if (!restart)
        tower.disconnect(false);
    if (!QTest::qWaitFor([&] { return !tower.isLinkUp(); }, 20000))
        return false;
    if (duringOutage)
        duringOutage();
    return (restart ? BrokerFixture::start(BrokerFixture::localPort) : tower.connect()) &&
           QTest::qWaitFor([&] { return tower.isLinkUp(); }, 20000) &&
           waitUntilSubscribed(tower, QStringLiteral("Local/Obstacle/Tx"));
}

} // namespace

Q_DECLARE_METATYPE(Outage)

// A store's set that came on the link before is handed over only after the link came up again.
// It says nothing of the store now, which may have gained a wall meanwhile: "ResetObstacle"
// built on it would drop that wall. The edit goes only once the store's set of this link has
// come, applied to it.
void ProxiesTest::storeSetOfALinkThatHasGoneLetsNoEditGo()
{
    LateTower tower;
    Screen screen(tower);
    QSignalSpy arrivedOnLink(&tower, &TowerExternDataProxy::storeSetArrivedOnThisLink);
    QVERIFY(holdAStoreSetOverAnOutage(tower, [&] {
        tower.setObstacleData(wallsNamed({QStringLiteral("A"), QStringLiteral("W")}));
    }));
    QCOMPARE(screen.sentReports, QList<bool>{false});
    const int linksBefore = arrivedOnLink.count();

    tower.gate.open();
    QVERIFY(waitUntilStoreSetsTaken(tower, 2));
    QVERIFY(tower.handed.isEmpty());
    QCOMPARE(arrivedOnLink.count(), linksBefore);
    QCOMPARE(namesOf(tower.getObstacleData().data),
             (QStringList{QStringLiteral("A"), QStringLiteral("W")}));

    QVERIFY(publishOnBus(obstacleTopic,
                         storeText(wallsNamed({QStringLiteral("A"), QStringLiteral("B")}))));
    const QStringList applied{QStringLiteral("A"), QStringLiteral("W"), QStringLiteral("B")};
    QTRY_COMPARE(tower.handed, QList<QStringList>{applied});
    QCOMPARE(arrivedOnLink.count(), linksBefore + 1);
    QVERIFY(publishOnBus(obstacleTopic, storeText(wallsNamed(applied))));
    QTRY_COMPARE(screen.storedReports, (QList<bool>{false, true}));
    QCOMPARE(tower.handed.size(), 1);
}

// Two requests of this link wait for the store's answers when a set of the link before is handed
// over: it answers neither. The answer to the first lacks the second edit, which is on its way:
// it is not asked for again.
void ProxiesTest::storeSetOfALinkThatHasGoneAnswersNoRequestOfThisLink()
{
    LateTower tower;
    tower.setResendInterval(0); // a store found lacking the edit is asked again at once
    Screen screen(tower);
    QVERIFY(holdAStoreSetOverAnOutage(tower));
    QVERIFY(publishOnBus(obstacleTopic, storeText(wallsNamed({QStringLiteral("A")}))));
    QVERIFY(waitUntilStoreSetsTaken(tower, 2));

    const QStringList first{QStringLiteral("A"), QStringLiteral("T")};
    const QStringList second{QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("L")};
    tower.setObstacleData(wallsNamed(first));
    QTRY_COMPARE(screen.sentReports, QList<bool>{true});
    tower.setObstacleData(wallsNamed(second));
    QTRY_COMPARE(screen.sentReports, (QList<bool>{true, true}));

    tower.gate.open();
    QVERIFY(waitUntilStoreSetsTaken(tower, 3));
    QVERIFY(publishOnBus(obstacleTopic, storeText(wallsNamed(first))));
    QVERIFY(waitUntilStoreSetsTaken(tower, 4));
    QCoreApplication::processEvents();
    QCOMPARE(tower.handed, (QList<QStringList>{first, second}));
    QCOMPARE(screen.storedReports, QList<bool>{false});

    QVERIFY(publishOnBus(obstacleTopic, storeText(wallsNamed(second))));
    QTRY_COMPARE(screen.storedReports, (QList<bool>{false, true}));
    QCOMPARE(tower.handed.size(), 2);
}

// Handed over while the link is still down, a store's set of the link that went counts for
// nothing but the drawing either. Here it lacks X, which the installer deleted in the outage
// while the store still had it: taken as the store's word, the deletion would be "stored", and
// lost with the store's set of the next link.
void ProxiesTest::storeSetOfALinkThatHasGoneCountsForNothingWhileTheLinkIsDown_data()
{
    QTest::addColumn<Outage>("outage");
    QTest::newRow("broker restarted") << Outage::BrokerRestarted;
    QTest::newRow("link closed and opened again") << Outage::LinkClosedAndOpened;
}

void ProxiesTest::storeSetOfALinkThatHasGoneCountsForNothingWhileTheLinkIsDown()
{
    QFETCH(Outage, outage);
    LateTower tower;
    Screen screen(tower);
    QSignalSpy arrivedOnLink(&tower, &TowerExternDataProxy::storeSetArrivedOnThisLink);
    const QString a = QStringLiteral("A"), x = QStringLiteral("X"), b = QStringLiteral("B");
    QList<bool> storedInOutage{true};
    QStringList shownInOutage;
    int arrivedBeforeOutageEnd = -1;
    QVERIFY(holdAStoreSetOverAnOutage(
        tower,
        [&] {
            tower.setObstacleData(wallsNamed({a}));
            tower.gate.open();
            if (!waitUntilStoreSetsTaken(tower, 2))
                return;
            storedInOutage = screen.storedReports;
            shownInOutage = namesOf(tower.getObstacleData().data);
            arrivedBeforeOutageEnd = arrivedOnLink.count();
        },
        {a, x}, {a}, outage));
    QCOMPARE(storedInOutage, QList<bool>{false});
    QCOMPARE(shownInOutage, QStringList{a});
    QCOMPARE(arrivedBeforeOutageEnd, 1);
    QVERIFY(tower.handed.isEmpty());

    // The store's set of this link still has X, and a wall gained meanwhile: the deletion goes,
    // applied to it.
    QVERIFY(publishOnBus(obstacleTopic, storeText(wallsNamed({a, x, b}))));
    QTRY_COMPARE(tower.handed, QList<QStringList>{(QStringList{a, b})});
    QVERIFY(publishOnBus(obstacleTopic, storeText(wallsNamed({a, b}))));
    QTRY_COMPARE(screen.storedReports, (QList<bool>{false, true}));
    QCOMPARE(tower.handed.size(), 1);
}

void ProxiesTest::snapshotReadersShareWritersWait()
{
    CountingTower tower;
    tower.setObstacleData(wallsNamed({QStringLiteral("一")}));
    TowerExternDataProxy::Snapshot first = tower.getObstacleData();

    // Another reader is not held up.
    std::atomic<bool> read{false};
    std::thread reader([&] {
        TowerExternDataProxy::Snapshot second = tower.getObstacleData();
        read = second.data.size() == 1;
    });
    reader.join();
    QVERIFY(read);

    // A writer (as a worker storing a decoded set) waits until the snapshot is freed.
    std::atomic<bool> written{false};
    std::thread writer([&] {
        QWriteLocker locker(&tower.lock());
        written = true;
    });
    QTest::qWait(200);
    QVERIFY(!written);
    QCOMPARE(first.data.size(), 1);
    first.free();
    first.free(); // a second free does nothing
    writer.join();
    QVERIFY(written);
    QCOMPARE(tower.getObstacleData().data.size(), 1);
}

void ProxiesTest::destructionMidBurst()
{
    // Sets that take the workers a while, so that decoding is under way at destruction.
    QByteArrayList texts;
    for (int i = 0; i < 4; ++i) {
        PolarObstacleObjectSet set;
        for (int j = 0; j < 1500 + 100 * i; ++j)
            set.append(wall(QStringLiteral("墙%1").arg(j), 6, 4.0));
        texts << storeText(set);
    }
    for (int round = 0; round < 3; ++round) {
        auto tower = std::make_unique<TowerExternDataProxy>();
        Screen screen(*tower);
        QVERIFY(connectTower(*tower));
        for (int i = 0; i < 30; ++i)
            QVERIFY(publishOnBus(obstacleTopic, texts.at(i % texts.size()), 0));
        QTRY_VERIFY_WITH_TIMEOUT(!screen.sets.isEmpty(), 30000);
        tower.reset(); // while sets are still arriving and being decoded
    }
    // The process is fine: a new link works.
    TowerExternDataProxy tower;
    Screen screen(tower);
    QVERIFY(connectTower(tower));
    QVERIFY(publishOnBus(obstacleTopic, storeText(wallsNamed({QStringLiteral("后")}))));
    QTRY_VERIFY(!screen.sets.isEmpty());
}

CRANE_TEST_GUILESS_MAIN(ProxiesTest)
#include "tst_proxies.moc"
