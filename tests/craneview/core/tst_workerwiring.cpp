// The bridge's camera workers and history decoder: each wire between them and the bridge
// carries its message, the camera workers run in threads of their own and end with the
// bridge, and none of it sends anything to a camera.
#include "busobserver.h"
#include "fakeonvifcamera.h"
#include "history/queryapi.h"
#include "networkisolation.h"
#include "qmlapi.h"
#include "rtsp.h"
#include "video.h"

#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Keeps every log line (any thread) and passes it on to the test's own handler.
class LogCapture
{
public:
    LogCapture() { previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous); }

    static bool seen(const QString &part)
    {
        QMutexLocker lock(&mutex);
        for (const QString &line : lines)
            if (line.contains(part))
                return true;
        return false;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        {
            QMutexLocker lock(&mutex);
            lines << text;
        }
        previous(type, context, text);
    }

    static inline QtMessageHandler previous = nullptr;
    static inline QMutex mutex;
    static inline QStringList lines;
};

// Runs `read` in the worker's own thread and returns its result.
template <typename Read> auto inWorkerThread(QObject *worker, Read read)
{
    decltype(read()) result{};
    QMetaObject::invokeMethod(
        worker, [&] { result = read(); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace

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
    void workersEndWithTheBridgeAndNoCameraWasContacted();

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

    // A dome camera on loopback that answers discovery and records every request: the bridge
    // is pointed at it, so anything sent to the camera would show here.
    camera = new FakeOnvifCamera(FakeOnvifCamera::Settings{});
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

    // The history store's answer comes off the bus (retained, so it waits for the bridge's
    // subscription).
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/History/Result"),
                                      QByteArrayLiteral("{\"upload\":\"History\"}"), 1, true));
    QTRY_VERIFY_WITH_TIMEOUT(LogCapture::seen(QStringLiteral("answer dropped: 20 bytes")), 10000);

    // The screen's commands and the row language.
    api->uiQueryCmd(QStringLiteral("next"));
    QVERIFY(LogCapture::seen(QStringLiteral("command dropped: \"next\"")));
    emit api->historyLanguageSignal(QStringLiteral("en"));
    QVERIFY(LogCapture::seen(QStringLiteral("language ignored: \"en\"")));

    // Its requests take the bridge's one road to the bus, and its rows reach the screen.
    QSignalSpy requests(api, &QmlApi::mqttCalibraionSignal);
    emit history->sendQueryCommandSignal(QStringLiteral("QueryHistory"), QStringLiteral("next"));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toString(), QStringLiteral("QueryHistory"));
    QCOMPARE(requests.at(0).at(1).toString(), QStringLiteral("next"));

    QVector<QString> shown;
    QObject context;
    connect(api, &QmlApi::dbRecvQueryDataToUIChanged, &context,
            [&](const QVector<QString> &rows) { shown = rows; });
    const QVector<QString> rows{QStringLiteral("2026-12-14 08:00:00|12.5"),
                                QStringLiteral("2026-12-14 08:00:01|12.6")};
    emit history->recvQueryDataSignal(rows);
    QCOMPARE(shown, rows);
}

void WorkerWiringTest::autoFollowWorkerTakesTheBridgeSignalsInItsOwnThread()
{
    PTZContrlPos3D *worker = api->autoFollowWorker();
    QVERIFY(worker->thread() != api->thread());
    QVERIFY(worker->thread()->isRunning());

    // The settings file's calibration reached it at start-up, in its own thread.
    const AutoFallowCalibration atStart =
        inWorkerThread(worker, [worker] { return worker->calibration(); });
    QCOMPARE(atStart.height50, 0.31);
    QCOMPARE(atStart.height300, 0.36);
    QCOMPARE(atStart.X, 0.25);
    QCOMPARE(atStart.height100, 0.1); // absent key: the default

    emit api->autoFallowChangedCalibrationSignal(QStringLiteral("H100|0.42"));
    QTRY_COMPARE(inWorkerThread(worker, [worker] { return worker->calibration().height100; }),
                 0.42);

    // A hook 20 m below the jib, the trolley 15 m out, the camera mounted 2 m off the jib.
    emit api->autoFallowSignal(cameraAddress, 2.0, 0.0, 0.0, 20.0, 15.0, 1.0);
    QTRY_VERIFY(inWorkerThread(worker, [worker] { return worker->lastSentTilt(); }) != 0.0);
    QCOMPARE(inWorkerThread(worker, [worker] { return worker->cameraPosition(); }),
             QVector3D(2.0f, 15.0f, 0.0f));
    // No camera has been found, so the move goes nowhere.
    QTRY_VERIFY(LogCapture::seen(QStringLiteral("-----auto follow error!!!")));

    emit api->returnAutoFallowPointSignal(cameraAddress);
    QTRY_VERIFY(LogCapture::seen(QStringLiteral("----- return auto follow error!!!")));
}

void WorkerWiringTest::autoFollowKeepsOnlyTheNewestAimWhileAMoveBlocks()
{
    // The camera takes its time over the first move, as an unreachable one does.
    PTZContrlPos3D *worker = api->autoFollowWorker();
    auto gate = std::make_shared<QSemaphore>();
    auto moves = std::make_shared<QAtomicInt>(0);
    inWorkerThread(worker, [worker, gate, moves] {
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
    QTRY_COMPARE(inWorkerThread(worker, [worker] { return worker->cameraPosition(); }),
                 QVector3D(2.0f, 55.0f, 0.0f));
    inWorkerThread(worker, [] { return true; }); // whatever was queued has run
    QCOMPARE(moves->loadAcquire(), 2);
}

void WorkerWiringTest::scanWorkerIsAskedAndItsAnswerReachesTheBridge()
{
    Rtsp *worker = api->scanWorker();
    QVERIFY(worker->thread() != api->thread());
    QVERIFY(worker->thread()->isRunning());
    QVERIFY(worker->thread() != api->autoFollowWorker()->thread());

    // The bridge asked for the dome camera of the settings file as it started, and asks again.
    const QString asked = QStringLiteral("camera not searched: \"%1\"").arg(cameraAddress);
    QTRY_VERIFY(LogCapture::seen(asked));
    QVERIFY(api->getPTZUri(QStringLiteral("127.0.0.2")));
    QTRY_VERIFY(LogCapture::seen(QStringLiteral("camera not searched: \"127.0.0.2\"")));

    // A positive answer marks the camera ready, in the GUI thread.
    emit worker->rtspSignal(true);
    QVERIFY(LogCapture::seen(QStringLiteral("----------init camera is ok--------------")));
}

void WorkerWiringTest::workersEndWithTheBridgeAndNoCameraWasContacted()
{
    // Let anything queued in the workers run before looking at the camera.
    inWorkerThread(api->autoFollowWorker(), [] { return true; });
    inWorkerThread(api->scanWorker(), [] { return true; });
    QTest::qWait(200);
    QVERIFY2(camera->probes().isEmpty(), "the camera saw a discovery probe");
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

QTEST_MAIN(WorkerWiringTest)
#include "tst_workerwiring.moc"
