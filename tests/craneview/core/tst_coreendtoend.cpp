// The bridge from the bus up, against the test's own broker: live data, load chart, alarms
// and the voice queue, the cellular report, and what the bridge publishes itself.
#include "busobserver.h"
#include "coretestsupport.h"
#include "loopbackcameras.h"
#include "networkisolation.h"
#include "qmlapi.h"

#include <testmain.h>

#include <QJsonArray>
#include <QSignalSpy>
#include <QThread>

using TestSupport::publishOnBus;

class CoreEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void liveDataReachesTheScreenWithRatedLoadOnTheGuiThread();
    void alarmRaiseAndClearReachBandAndVoiceQueue();
    void cellularReportReachesTheCard();
    void cameraStatusIsPublishedRetainedOnlyOnChange();
    void retainedReportAtStartIsNotLost();

private:
    QVector<bool> firstSensorList;
    CoreTest::StubPlayer *stub = nullptr;
    TestSupport::BusObserver *observer = nullptr;
    QmlApi *api = nullptr;
};

void CoreEndToEndTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    stub = new CoreTest::StubPlayer;
    observer = new TestSupport::BusObserver;

    // The voice gain comes from the settings file, which the bridge reads as it starts.
    QFile settings(QStringLiteral("user_config.ini"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[voice]\nenlarge=0.5\n");
    settings.close();

    // A retained report waits on the broker; it is dispatched only once the bridge is wired.
    QVERIFY(publishOnBus(QStringLiteral("Local/NOVU/1/Status"),
                         CoreTest::fixture(QStringLiteral("status-acquisition.json")), 1, true));
    TestSupport::keepCamerasOnLoopback();
    api = new QmlApi;
    connect(api, &QmlApi::towerSensorStatusChanged, this, [this](const QVector<bool> &status) {
        if (firstSensorList.isEmpty())
            firstSensorList = status;
    });
    // The bridge is on the bus once its online report has come by.
    QVERIFY(observer->waitForTopic(QStringLiteral("Local/KOSA/Tx"), 10000));
}

void CoreEndToEndTest::cleanupTestCase()
{
    delete api;
    delete observer;
    delete stub;
}

void CoreEndToEndTest::liveDataReachesTheScreenWithRatedLoadOnTheGuiThread()
{
    // No signal spy on list signals here: a spy would register the list type itself and hide
    // a decoder whose lists cannot cross into the GUI thread.
    bool chartStored = false;
    QVector<QString> shown;
    QThread *deliveredOn = nullptr;
    QObject context;
    connect(api, &QmlApi::configMomentChanged, &context,
            [&](const QVector<QString> &config) { chartStored = !config.isEmpty(); });
    connect(api, &QmlApi::towerDataChanged, &context, [&](const QVector<QString> &currentData) {
        shown = currentData;
        deliveredOn = QThread::currentThread();
    });

    QVERIFY(publishOnBus(QStringLiteral("Local/Config/Moment"),
                         CoreTest::fixture(QStringLiteral("moment.json"))));
    QTRY_VERIFY_WITH_TIMEOUT(chartStored, 10000);
    QVERIFY(publishOnBus(QStringLiteral("Local/Data"),
                         CoreTest::fixture(QStringLiteral("local-data.json"))));
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);

    QCOMPARE(deliveredOn, QThread::currentThread());
    QCOMPARE(shown.size(), 20);
    QCOMPARE(shown.at(0), QStringLiteral("4.00")); // travel 15 m lies between 10 and 20 m
    QCOMPARE(shown.at(5), QStringLiteral("12.50"));
    QCOMPARE(shown.at(6), QStringLiteral("15.00"));
    QCOMPARE(shown.at(10), QStringLiteral("起升向下 2 档 回转向左 1 档 变幅向内 1 档"));
}

void CoreEndToEndTest::alarmRaiseAndClearReachBandAndVoiceQueue()
{
    const QString text = QStringLiteral("起升\n高减速\n限制器告警");
    QSignalSpy band(api, &QmlApi::towerAlarmChanged);
    QSignalSpy voice(api, &QmlApi::playAlarmSignal);

    stub->clear();
    QVERIFY(publishOnBus(QStringLiteral("Local/Alarm"),
                         CoreTest::fixture(QStringLiteral("alarm-raise.json"))));
    QVERIFY(band.wait(10000));
    QCOMPARE(band.constLast().at(0).toString(), text + QStringLiteral("|1"));
    QCOMPARE(voice.constLast().at(0).toString(), text + QStringLiteral("|1"));
    QCOMPARE(voice.constLast().at(1).toBool(), true);

    // The repeating prompt is spoken on the player's next pass (every 3 s).
    const QString prompt =
        QStringLiteral("[-v][0.5][%1deviceHighP.wav]").arg(stub->clipDirectory());
    QTRY_VERIFY_WITH_TIMEOUT(stub->calls().contains(prompt), 12000);

    QVERIFY(publishOnBus(QStringLiteral("Local/Alarm"),
                         CoreTest::fixture(QStringLiteral("alarm-clear.json"))));
    QVERIFY(band.wait(10000));
    QCOMPARE(band.constLast().at(0).toString(), text + QStringLiteral("|0"));
    QCOMPARE(voice.constLast().at(1).toBool(), false);

    // Once withdrawn, a full pass later nothing more is spoken.
    QTest::qWait(3500);
    stub->clear();
    QTest::qWait(3500);
    QVERIFY(stub->calls().isEmpty());
}

void CoreEndToEndTest::cellularReportReachesTheCard()
{
    QSignalSpy spy(api, &QmlApi::gsmDataChanged);
    QVERIFY(
        publishOnBus(QStringLiteral("Local/GSM"), CoreTest::fixture(QStringLiteral("gsm.json"))));
    QVERIFY(spy.wait(10000));
    const auto card = spy.constLast().at(0).value<QVector<QString>>();
    QCOMPARE(card.size(), 9);
    QCOMPARE(card.at(8), QStringLiteral("89860012345678901234"));
}

void CoreEndToEndTest::cameraStatusIsPublishedRetainedOnlyOnChange()
{
    // The first report goes out within the 5 s period; it is retained.
    const QString topic = QStringLiteral("Local/KOSA/Status");
    QVERIFY(observer->waitFor(
        [&](const TestSupport::ObservedMessage &m) {
            return m.topic == topic && m.payload.contains("video@camera.hoist");
        },
        8000));
    const int before = observer->messagesOn(topic).size();
    QTest::qWait(5500);
    QCOMPARE(observer->messagesOn(topic).size(), before);

    api->setHoistVideoStatus(QStringLiteral("autoFallow"), true);
    QVERIFY(observer->waitForCount(topic, before + 1, 8000));
    const QByteArray latest = observer->messagesOn(topic).constLast().payload;
    const QJsonObject report = QJsonDocument::fromJson(latest).object();
    QCOMPARE(report.value("upload").toString(), QStringLiteral("status"));
    QCOMPARE(report.value("status").toArray().at(1).toObject().value("status").toString(),
             QStringLiteral("online"));

    TestSupport::BusObserver late(1883, {topic});
    QVERIFY(late.waitForTopic(topic, 5000));
    QVERIFY(late.messagesOn(topic).constLast().retained);
}

void CoreEndToEndTest::retainedReportAtStartIsNotLost()
{
    QTRY_VERIFY_WITH_TIMEOUT(!firstSensorList.isEmpty(), 5000);
    QCOMPARE(firstSensorList, (QVector<bool>{true, true, true, true, false, false, false}));
}

CRANE_TEST_MAIN(CoreEndToEndTest)
#include "tst_coreendtoend.moc"
