// The bridge's camera workers and history decoder: each wire between them and the bridge
// carries its message, and the camera workers run in threads of their own and end with the
// bridge. The dome camera here hears the scan's probes but does not answer them, so nothing
// else reaches it.
#include "busobserver.h"
#include "coretestsupport.h"
#include "fakeonvifcamera.h"
#include "history/queryapi.h"
#include "logcapture.h"
#include "networkisolation.h"
#include "onvif_discover.h"
#include "qmlapi.h"
#include "rtsp.h"
#include "video.h"

#include <testmain.h>
#include <threadsafespy.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

class WorkerWiringTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void historyDecoderIsWiredBothWays();
    void autoFollowWorkerTakesTheBridgeSignalsInItsOwnThread();
    void autoFollowKeepsOnlyTheNewestAimWhileAMoveBlocks();
    void scanWorkerIsAskedAndItsAnswerReachesTheBridge();
    void workersEndWithTheBridgeAndOnlyProbesReachedTheCamera();

private:
    LogCapture *log = nullptr;
    FakeOnvifCamera *camera = nullptr;
    QString cameraAddress;
    QmlApi *api = nullptr;
};

void WorkerWiringTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    log = new LogCapture;

    // A dome camera on loopback that records every probe and request but answers no probe:
    // the bridge is pointed at it, so anything sent to the camera would show here.
    Onvif::Timing timing;
    timing.discoveryReceiveTimeoutMs = 300;
    Onvif::setTiming(timing);
    FakeOnvifCamera::Settings cameraSettings;
    cameraSettings.answerProbes = false;
    camera = new FakeOnvifCamera(cameraSettings);
    QString error;
    QVERIFY2(camera->start(&error), qPrintable(error));
    cameraAddress = QStringLiteral("127.0.0.1:%1").arg(camera->httpPort());

    QFile settings(QStringLiteral("user_config.ini"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("[videoIp]\nballip=%1\ngunip=%1\n"
                                  "[autoFallowCalibration]\nH50=0.31\nH300=0.36\nX=0.25\n")
                       .arg(cameraAddress)
                       .toUtf8());
    settings.close();

    TestSupport::BusObserver observer;
    api = new QmlApi;
    // The bridge is on the bus once its online report has come by.
    QVERIFY(observer.waitForTopic(QStringLiteral("Local/KOSA/Tx"), 10000));
    QVERIFY(api->historyDecoder());
    QVERIFY(api->autoFollowWorker());
    QVERIFY(api->scanWorker());
}

void WorkerWiringTest::cleanupTestCase()
{
    delete api;
    delete camera;
    delete log;
}

void WorkerWiringTest::historyDecoderIsWiredBothWays()
{
    QueryAPI *history = api->historyDecoder();
    // It lives with the bridge in the GUI thread: its wires are direct.
    QCOMPARE(history->thread(), api->thread());

    // The screen's command becomes the store's request on the bridge's one road to the bus.
    QSignalSpy requests(api, &QmlApi::mqttCalibraionSignal);
    api->uiQueryCmd(QStringLiteral("alarm|1000|9000|25"));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toString(), QStringLiteral("QueryHistory"));
    const QJsonObject request =
        QJsonDocument::fromJson(requests.at(0).at(1).toString().toUtf8()).object();
    QCOMPARE(request.value(QStringLiteral("command")).toString(), QStringLiteral("GetHistory"));
    QCOMPARE(
        request.value(QStringLiteral("params")).toObject(),
        QJsonDocument::fromJson(R"({"type":"alarm","begin":1000,"end":9000,"max":25})").object());

    // The row language, then the store's answer off the bus (retained, so it waits for the
    // bridge's subscription): its rows reach the screen.
    emit api->historyLanguageSignal(QStringLiteral("en"));
    QVector<QString> shown;
    QObject context;
    connect(api, &QmlApi::dbRecvQueryDataToUIChanged, &context,
            [&](const QVector<QString> &rows) { shown = rows; });
    const QByteArray answer =
        QStringLiteral(
            R"({"history":"alarm","result":{"summary":{"begin":5000,"end":5000},"data":[)"
            R"({"timestamp":5000,"alarm":[{"detail":"力矩预警","source":"tower","kind":"limiter",)"
            R"("level":90,"triggered":true}]}]}})")
            .toUtf8();
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/History/Result"), answer, 1, true));
    QTRY_COMPARE_WITH_TIMEOUT(
        shown,
        QVector<QString>{QStringLiteral("timestamp:5000|detail:Moment early warning|source:Slewing|"
                                        "kind:limiter|level:stop operation|triggered:start")},
        10000);
}

void WorkerWiringTest::autoFollowWorkerTakesTheBridgeSignalsInItsOwnThread()
{
    PTZContrlPos3D *worker = api->autoFollowWorker();
    QVERIFY(worker->thread() != api->thread());
    QVERIFY(worker->thread()->isRunning());

    // The settings file's calibration reached it at start-up, in its own thread.
    const AutoFallowCalibration atStart =
        CoreTest::inWorkerThread(worker, [worker] { return worker->calibration(); });
    QCOMPARE(atStart.height50, 0.31);
    QCOMPARE(atStart.height300, 0.36);
    QCOMPARE(atStart.X, 0.25);
    QCOMPARE(atStart.height100, 0.1); // absent key: the default

    emit api->autoFallowChangedCalibrationSignal(QStringLiteral("H100|0.42"));
    QTRY_COMPARE(
        CoreTest::inWorkerThread(worker, [worker] { return worker->calibration().height100; }),
        0.42);

    // A hook 20 m below the jib, the trolley 15 m out, the camera mounted 2 m off the jib.
    emit api->autoFallowSignal(cameraAddress, 2.0, 0.0, 0.0, 20.0, 15.0, 1.0);
    QTRY_VERIFY(CoreTest::inWorkerThread(worker, [worker] { return worker->lastSentTilt(); }) !=
                0.0);
    QCOMPARE(CoreTest::inWorkerThread(worker, [worker] { return worker->cameraPosition(); }),
             QVector3D(2.0f, 15.0f, 0.0f));
    // No camera has been found, so the move goes nowhere.
    QTRY_VERIFY(LogCapture::countContaining(QStringLiteral("-----auto follow error!!!")) > 0);

    emit api->returnAutoFallowPointSignal(cameraAddress);
    QTRY_VERIFY(LogCapture::countContaining(QStringLiteral("----- return auto follow error!!!")) >
                0);
}

void WorkerWiringTest::autoFollowKeepsOnlyTheNewestAimWhileAMoveBlocks()
{
    // The camera takes its time over the first move, as an unreachable one does.
    PTZContrlPos3D *worker = api->autoFollowWorker();
    auto gate = std::make_shared<QSemaphore>();
    auto moves = std::make_shared<QAtomicInt>(0);
    CoreTest::inWorkerThread(worker, [worker, gate, moves] {
        worker->setAbsoluteMove([gate, moves](const std::string &, float, float, float) {
            if (moves->fetchAndAddOrdered(1) == 0)
                gate->acquire();
            return 0;
        });
        return true;
    });

    emit api->autoFallowSignal(cameraAddress, 2.0, 0.0, 0.0, 20.0, 5.0, 1.0);
    QTRY_COMPARE(moves->loadAcquire(), 1);
    // Live data goes on at ten messages a second while the move hangs.
    for (int i = 1; i <= 100; ++i)
        emit api->autoFallowSignal(cameraAddress, 2.0, 0.0, 0.0, 20.0, 5.0 + i * 0.5, 1.0);
    gate->release();

    // Once free, the worker follows the newest aim only.
    QTRY_COMPARE(CoreTest::inWorkerThread(worker, [worker] { return worker->cameraPosition(); }),
                 QVector3D(2.0f, 55.0f, 0.0f));
    CoreTest::inWorkerThread(worker, [] { return true; }); // whatever was queued has run
    QCOMPARE(moves->loadAcquire(), 2);
}

void WorkerWiringTest::scanWorkerIsAskedAndItsAnswerReachesTheBridge()
{
    Rtsp *worker = api->scanWorker();
    QVERIFY(worker->thread() != api->thread());
    QVERIFY(worker->thread()->isRunning());
    QVERIFY(worker->thread() != api->autoFollowWorker()->thread());

    // The bridge asked for the dome camera of the settings file as it started: the scan
    // probed, heard no answer and said so; a second request scans again.
    QTRY_VERIFY_WITH_TIMEOUT(!camera->probes().isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(LogCapture::countContaining(QStringLiteral("scan all device ng")) > 0,
                             10000);
    // The scan emits on its own thread.
    TestSupport::ThreadSafeSpy answers(worker, &Rtsp::rtspSignal);
    QVERIFY(api->getPTZUri(QStringLiteral("127.0.0.2")));
    QVERIFY(answers.wait(10000));
    QCOMPARE(answers.at(0).at(0).toBool(), false);

    // A positive answer marks the camera ready, in the GUI thread.
    emit worker->rtspSignal(true);
    QVERIFY(LogCapture::countContaining(
                QStringLiteral("----------init camera is ok--------------")) > 0);
}

void WorkerWiringTest::workersEndWithTheBridgeAndOnlyProbesReachedTheCamera()
{
    // Let anything queued in the workers run before looking at the camera.
    CoreTest::inWorkerThread(api->autoFollowWorker(), [] { return true; });
    CoreTest::inWorkerThread(api->scanWorker(), [] { return true; });
    QTest::qWait(200);
    QVERIFY2(camera->requests().isEmpty(), "the camera saw a SOAP request");

    QPointer<QObject> autoFollow = api->autoFollowWorker();
    QPointer<QObject> scan = api->scanWorker();
    QPointer<QThread> autoFollowThread = autoFollow->thread();
    QPointer<QThread> scanThread = scan->thread();
    delete api;
    api = nullptr;
    QVERIFY(autoFollowThread.isNull());
    QVERIFY(scanThread.isNull());
    QVERIFY(autoFollow.isNull());
    QVERIFY(scan.isNull());
}

CRANE_TEST_MAIN(WorkerWiringTest)
#include "tst_workerwiring.moc"
