// The bridge's camera members against a fake dome camera on loopback, the real broker and the
// real QR-code service: scan and retry, live and playback streams, hand-made and remote moves,
// remote calibration, the camera status report, screenshots and QR pictures.
#include "../core/coretestsupport.h"
#include "brokerfixture.h"
#include "busobserver.h"
#include "fakeonvifcamera.h"
#include "logcapture.h"
#include "networkisolation.h"
#include "onvif_discover.h"
#include "picturetext.h"
#include "ptzmanualcontrol.h"
#include "qmlapi.h"
#include "video.h"

#include <testmain.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The password holds '@' and ':', so every stream address has to percent-encode the login;
// noLogLineHoldsThePassword searches the whole log for its first part.
const QString cameraPassword = QStringLiteral("s3cret@:x");
// Retry back-off handed to the bridge in initTestCase; the retry test waits twice this, 3000 ms,
// to show that no further scan follows.
constexpr int scanRetryMs = 1500;

// Whether a thread of this process carries the name of the bridge's scan thread.
bool scanThreadRunning()
{
    // Each entry under /proc/self/task is the id of one thread of this process, and its comm file
    // holds that thread's name, which is compared below with the scan thread's name.
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "ONVIF scan")
            return true;
    }
    return false;
}

// The camera value is pasted in as raw JSON text, so a test can send an array of elements as well
// as something that is not an array.
QByteArray cameraCommand(const QByteArray &command, const QByteArray &elements)
{
    return "{\"version\":\"0.1.0\",\"timestamp\":1765700000000,\"command\":\"" + command +
           "\",\"camera\":" + elements + "}";
}

// A work set that sets nothing but the camera type; configure sends it to the bridge and checks
// that the type was taken.
QString worksetWithCamera(const QString &type)
{
    return QStringLiteral("{\"upload\":\"Workset\",\"workset\":[{\"object\":\"general\","
                          "\"cameratype\":\"%1\"}]}")
        .arg(type);
}

} // namespace

// The slots run in the order declared and share one bridge, camera and observer, so several of
// them rely on what earlier ones left behind: the camera found, auto-follow on, resume interval
// restored.
class CameraBridgeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void scanFindsTheCameraAndSetsBothStreams();
    void manualMovesOnlyWhileAutoFollowIsOff();
    void movesLeaveTheGuiThreadFree();
    void absoluteMovesOnlyWithThreeNumbers();
    void remoteControlMovesAndStopsTheCamera();
    void resumeTimerSendsOneStop();
    void remoteCalibrationWithoutXSendsEightValues();
    void failedScanRetriesAfterTheBackOffOnlyForTheHookCamera();
    void playbackStreamOfTheHookCamera();
    void screenGrabWithoutPictureIsNotUploaded();
    void qrPictureComesFromTheQrService();
    void statusReportOncePerChangeAndAfterBrokerRestart();
    void noLogLineHoldsThePassword();
    void endingTheBridgeEndsItsRunningScan();

private:
    // Recorded camera requests of one operation, kept in the order the camera received them.
    QVector<FakeOnvifCamera::Request> requestsOf(const QString &operation) const;
    // Returns once the manual-move worker has run an empty task; the tests use that as the point
    // after which the moves queued earlier have reached the camera.
    void drainMoves();
    void configure(const QString &type);

    // Captures log messages for the whole case; it is deleted last, after the bridge and camera
    // that write to it.
    LogCapture *log = nullptr;
    FakeOnvifCamera *camera = nullptr;
    QString cameraAddress;
    // Subscriber on the test broker; statusReportOncePerChangeAndAfterBrokerRestart drops it and
    // makes a new one around the broker restart.
    std::unique_ptr<TestSupport::BusObserver> observer;
    QmlApi *api = nullptr;
    // Started only by qrPictureComesFromTheQrService; cleanupTestCase kills it if it is still
    // running then.
    QProcess qrService;
};

void CameraBridgeTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    log = new LogCapture;
    // A 500 ms discovery listen and a short answer pause keep each scan quick; they are set before
    // the bridge exists, so its first scan already uses them.
    Onvif::Timing timing;
    timing.discoveryReceiveTimeoutMs = 500;
    timing.answerPauseMs = 50;
    Onvif::setTiming(timing);

    FakeOnvifCamera::Settings settings;
    settings.password = cameraPassword;
    camera = new FakeOnvifCamera(settings);
    QString error;
    QVERIFY2(camera->start(&error), qPrintable(error));
    // The address keeps the fake camera's HTTP port; the retry test expects the scan to be asked
    // for exactly this text.
    cameraAddress = QStringLiteral("127.0.0.1:%1").arg(camera->httpPort());

    // Written to the working directory before the bridge is made: the hook camera ("ballip") is
    // the fake camera with its port, and the winch camera ("gunip") is a bare loopback host.
    QFile file(QStringLiteral("user_config.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[videoIp]\nballip=%1\ngunip=127.0.0.1\nuser=admin\npassword=%2\n")
                   .arg(cameraAddress, cameraPassword)
                   .toUtf8());
    file.close();

    observer = std::make_unique<TestSupport::BusObserver>();
    QVERIFY(observer->isConnected());
    // Nothing here starts a scan, yet the first test waits for the camera to be found: the new
    // bridge starts scanning by itself.
    api = new QmlApi;
    api->setScanRetryInterval(scanRetryMs);
}

void CameraBridgeTest::cleanupTestCase()
{
    // api is already null after the last test, which deletes the bridge itself; deleting a null
    // pointer does nothing.
    delete api;
    delete camera;
    if (qrService.state() != QProcess::NotRunning) {
        qrService.kill();
        qrService.waitForFinished(5000);
    }
    delete log;
}

QVector<FakeOnvifCamera::Request> CameraBridgeTest::requestsOf(const QString &operation) const
{
    QVector<FakeOnvifCamera::Request> found;
    for (const FakeOnvifCamera::Request &request : camera->requests())
        if (request.operation == operation)
            found << request;
    return found;
}

void CameraBridgeTest::drainMoves()
{
    // The task only has to return something; its value is dropped.
    CoreTest::inWorkerThread(api->manualPtzWorker(), [] { return true; });
}

void CameraBridgeTest::configure(const QString &type)
{
    // Called by name through the meta-object, so the bridge takes the work set the same way it
    // would take one from the bus.
    CoreTest::call(api, "getTowerConfigWorkset", worksetWithCamera(type));
    QCOMPARE(api->getConfigType(), type);
}

void CameraBridgeTest::scanFindsTheCameraAndSetsBothStreams()
{
    // 15 s leaves room for discovery, the answer pause and any retries before the bridge logs
    // success.
    QTRY_VERIFY_WITH_TIMEOUT(
        LogCapture::contains(QStringLiteral("----------init camera is ok--------------")), 15000);
    QVERIFY(!camera->probes().isEmpty());
    // One address per camera, with the hook camera first; both go to port 554 and not to the
    // camera's HTTP port.
    QCOMPARE(api->getvideoRtsp().size(), 2);
    // The '@' of the password is sent as %40 while its ':' stays as it is.
    const QString login = QStringLiteral("rtsp://admin:s3cret%40:x@");
    QCOMPARE(api->getvideoRtsp().at(0),
             login + QStringLiteral("127.0.0.1:554/Streaming/Channels/101?transportmode=unicast&"
                                    "profile=Profile_1"));
    QVERIFY(api->getvideoRtsp().at(1).startsWith(login + QStringLiteral("127.0.0.1:554/")));
}

void CameraBridgeTest::manualMovesOnlyWhileAutoFollowIsOff()
{
    camera->clearRecords();
    // Still on as the bridge started, since no earlier test turned it off.
    QVERIFY(api->getAutoFallow());
    api->contrlPTZUp(0);
    api->contrlPTZStop(0);
    drainMoves();
    // Neither the move nor the stop reached the camera while auto-follow was on.
    QVERIFY2(camera->requests().isEmpty(), "a move went out while auto-follow was on");

    api->setAutoFallow(false);
    api->contrlPTZUp(0);
    drainMoves();
    QVector<FakeOnvifCamera::Request> moves = requestsOf(QStringLiteral("ContinuousMove"));
    QCOMPARE(moves.size(), 1);
    // Up moves on tilt only: pan 0, tilt 0.5; digestValid shows the fake camera accepted the
    // digest login made with the password.
    QCOMPARE(moves.at(0).fields.value("Velocity/PanTilt@x").toDouble(), 0.0);
    QCOMPARE(moves.at(0).fields.value("Velocity/PanTilt@y").toDouble(), 0.5);
    QVERIFY(moves.at(0).digestValid);

    // Auto-follow back on: one stop first.
    api->setAutoFallow(true);
    drainMoves();
    moves = requestsOf(QStringLiteral("ContinuousMove"));
    // Turning auto-follow back on sends exactly one more ContinuousMove, with pan, tilt and zoom
    // all at 0.
    QCOMPARE(moves.size(), 2);
    QCOMPARE(moves.at(1).fields.value("Velocity/PanTilt@x").toDouble(), 0.0);
    QCOMPARE(moves.at(1).fields.value("Velocity/PanTilt@y").toDouble(), 0.0);
    QCOMPARE(moves.at(1).fields.value("Velocity/Zoom@x").toDouble(), 0.0);
}

void CameraBridgeTest::movesLeaveTheGuiThreadFree()
{
    // The camera answers only once this (the GUI) thread lets it: a move made on this thread
    // would wait for an answer that cannot come before it gives up.
    camera->clearRecords();
    api->setAutoFallow(false);
    // The fake camera records each request at once but holds back the answer until
    // holdAnswers(false).
    camera->holdAnswers(true);
    api->contrlPTZRight(0);
    api->contrlAbsoluteZoomAdd(1);
    // The requests arrive while this thread is still spinning the event loop inside QTRY, so they
    // must have been sent from another thread.
    QTRY_VERIFY_WITH_TIMEOUT(!camera->requests().isEmpty(), 10000);
    camera->holdAnswers(false);
    drainMoves();
    const QVector<FakeOnvifCamera::Request> continuous =
        requestsOf(QStringLiteral("ContinuousMove"));
    // Each call went out once: right is pan +0.5, and the zoom step goes as an AbsoluteMove.
    QCOMPARE(continuous.size(), 1);
    QCOMPARE(continuous.at(0).fields.value("Velocity/PanTilt@x").toDouble(), 0.5);
    QCOMPARE(requestsOf(QStringLiteral("AbsoluteMove")).size(), 1);
    // Left on for the following tests, which expect auto-follow to be on; the drain lets its stop
    // go out here.
    api->setAutoFallow(true);
    drainMoves();
}

void CameraBridgeTest::absoluteMovesOnlyWithThreeNumbers()
{
    // A position that is not a number never reaches the camera, by hand or by auto-follow
    // (the camera was found and auto-follow is on).
    camera->clearRecords();
    QVERIFY(api->getAutoFallow());
    // NaN is tried in each of the three places, both by hand and through auto-follow.
    const double unknown = qQNaN();
    api->contrlAbsoluteCheckDev(0, unknown, 0.2, 0.3);
    api->contrlAbsoluteCheckDev(0, 0.1, unknown, 0.3);
    api->contrlAbsoluteCheckDev(0, 0.1, 0.2, unknown);
    api->autoContrlAbsoluteCheckDev(1, unknown, 0.2, 0.3);
    api->autoContrlAbsoluteCheckDev(1, 0.1, 0.2, unknown);
    drainMoves();
    // None of the five calls with a NaN reached the camera.
    QVERIFY2(requestsOf(QStringLiteral("AbsoluteMove")).isEmpty(),
             "a position that is not a number went out");

    api->contrlAbsoluteCheckDev(0, 0.25, -0.125, 0.5);
    api->autoContrlAbsoluteCheckDev(1, 0.5, 0.25, 0.75);
    drainMoves();
    const QVector<FakeOnvifCamera::Request> moves = requestsOf(QStringLiteral("AbsoluteMove"));
    // The two valid positions arrive in the order they were given; only pan and tilt are checked.
    QCOMPARE(moves.size(), 2);
    QCOMPARE(moves.at(0).fields.value("Position/PanTilt@x").toDouble(), 0.25);
    QCOMPARE(moves.at(0).fields.value("Position/PanTilt@y").toDouble(), -0.125);
    QCOMPARE(moves.at(1).fields.value("Position/PanTilt@x").toDouble(), 0.5);
    QCOMPARE(moves.at(1).fields.value("Position/PanTilt@y").toDouble(), 0.25);
}

void CameraBridgeTest::remoteControlMovesAndStopsTheCamera()
{
    camera->clearRecords();
    // Movement commands come on this topic, while calibration comes on Local/Camera.
    const QString topic = QStringLiteral("Local/Camera/Contrl");
    QVERIFY(TestSupport::publishOnBus(
        topic, cameraCommand("CtlCamera", "[{\"object\":\"camerahoist\",\"status\":\"start\","
                                          "\"contrl\":\"left\"}]")));
    // Start-left sends one move and turns auto-follow off; left is pan -0.5 with no tilt.
    QTRY_COMPARE_WITH_TIMEOUT(requestsOf(QStringLiteral("ContinuousMove")).size(), 1, 10000);
    QVERIFY(!api->getAutoFallow());
    const FakeOnvifCamera::Request left = requestsOf(QStringLiteral("ContinuousMove")).at(0);
    QCOMPARE(left.fields.value("Velocity/PanTilt@x").toDouble(), -0.5);
    QCOMPARE(left.fields.value("Velocity/PanTilt@y").toDouble(), 0.0);

    // Stop: auto-follow resumes with one stop.
    QVERIFY(TestSupport::publishOnBus(
        topic, cameraCommand("CtlCamera", "[{\"object\":\"camerahoist\",\"status\":\"stop\"}]")));
    // The stop turns auto-follow back on, and its one stop move brings the count to 2.
    QTRY_VERIFY_WITH_TIMEOUT(api->getAutoFallow(), 10000);
    drainMoves();
    QCOMPARE(requestsOf(QStringLiteral("ContinuousMove")).size(), 2);

    // Elements for other cameras, a direction that names none and a camera list that is not a
    // list: auto-follow goes off for the unknown direction, nothing moves.
    QVERIFY(TestSupport::publishOnBus(topic,
                                      cameraCommand("CtlCamera", "{\"object\":\"camerahoist\"}")));
    QVERIFY(TestSupport::publishOnBus(
        topic, cameraCommand("CtlCamera", "[{\"object\":\"cameraface\",\"status\":\"start\","
                                          "\"contrl\":\"up\"},{\"object\":\"camerahoist\","
                                          "\"status\":\"start\",\"contrl\":\"spin\"}]")));
    QTRY_VERIFY_WITH_TIMEOUT(!api->getAutoFallow(), 10000);
    drainMoves();
    // Still 2: the command whose camera value is not an array, the face camera's element and the
    // unknown "spin" moved nothing.
    QCOMPARE(requestsOf(QStringLiteral("ContinuousMove")).size(), 2);
    // Restored, since the following tests expect auto-follow on.
    api->setAutoFallow(true);
    drainMoves();
}

void CameraBridgeTest::resumeTimerSendsOneStop()
{
    // An 800 ms resume interval lets the timer end manual control inside the test; it is set back
    // to 30000 at the end.
    api->setAutoFollowResumeInterval(800);
    camera->clearRecords();
    // Zoom-in is a manual move: auto-follow goes off at once, and the camera gets zoom +0.5.
    api->contrlPTZZoomAdd(0);
    QVERIFY(!api->getAutoFallow());
    drainMoves();
    QVector<FakeOnvifCamera::Request> moves = requestsOf(QStringLiteral("ContinuousMove"));
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves.at(0).fields.value("Velocity/Zoom@x").toDouble(), 0.5);

    QTRY_VERIFY_WITH_TIMEOUT(api->getAutoFallow(), 10000);
    QTest::qWait(2000); // the timer fires once
    drainMoves();
    moves = requestsOf(QStringLiteral("ContinuousMove"));
    // Waiting more than twice the interval still adds one move only: the resume stop, with zoom 0.
    QCOMPARE(moves.size(), 2);
    QCOMPARE(moves.at(1).fields.value("Velocity/Zoom@x").toDouble(), 0.0);
    // Back to 30 s, so that no resume fires in the middle of later tests.
    api->setAutoFollowResumeInterval(30000);
}

void CameraBridgeTest::remoteCalibrationWithoutXSendsEightValues()
{
    // The signal carries the calibration values as they are shown, as a QVector<double>.
    QSignalSpy shown(api, &QmlApi::autoFalowCalibrationChanged);
    QVERIFY(TestSupport::publishOnBus(
        QStringLiteral("Local/Camera"),
        cameraCommand("CfgCamera", "[{\"object\":\"cameraface\",\"H50\":0.9},"
                                   "{\"object\":\"camerahoist\",\"H50\":0.2,\"H100\":0.3,"
                                   "\"H150\":0.4,\"H200\":0.5,\"H250\":\"high\",\"H300\":0.7,"
                                   "\"topH\":12}]")));
    QVERIFY(shown.wait(10000));
    QCOMPARE(shown.count(), 1);
    const QVector<double> values = shown.at(0).at(0).value<QVector<double>>();
    // The order is H50 to H300, then X, then topH: "high" is not a number and counts as 0, the
    // missing X counts as 0, and the face camera's 0.9 is not used.
    QCOMPARE(values, (QVector<double>{0.2, 0.3, 0.4, 0.5, 0.0, 0.7, 0.0, 12.0}));
    PTZContrlPos3D *worker = api->autoFollowWorker();
    const AutoFallowCalibration calibration =
        CoreTest::inWorkerThread(worker, [worker] { return worker->calibration(); });
    QCOMPARE(calibration.height50, 0.2);
    QCOMPARE(calibration.height250, 0.0);
    QCOMPARE(calibration.X, 0.0);
    QCOMPARE(calibration.topH, 12.0);
}

void CameraBridgeTest::failedScanRetriesAfterTheBackOffOnlyForTheHookCamera()
{
    // A found camera ends any retry an earlier slow scan may have left pending.
    QVERIFY(QMetaObject::invokeMethod(api, "getPTZip", Q_ARG(bool, true)));
    // scans counts retries, each carrying the address to scan, and streams counts changes to the
    // list of stream addresses.
    QSignalSpy scans(api, &QmlApi::getRtspSignals);
    QSignalSpy streams(api, &QmlApi::videoRtspChanged);

    // Winch camera only: a failed scan is not repeated; the list changes once.
    configure(QStringLiteral("wingear"));
    // Two failures with only the winch camera set up.
    for (int failure = 0; failure < 2; ++failure)
        QVERIFY(QMetaObject::invokeMethod(api, "getPTZip", Q_ARG(bool, false)));
    QTest::qWait(scanRetryMs * 2);
    QCOMPARE(scans.count(), 0);
    QCOMPARE(streams.count(), 1);
    // One address: the winch camera's, set by the work set.
    QCOMPARE(api->getvideoRtsp().size(), 1);
    // With no camera the list is emptied, and a failure is still not retried.
    configure(QStringLiteral("nouse"));
    QVERIFY(QMetaObject::invokeMethod(api, "getPTZip", Q_ARG(bool, false)));
    QTest::qWait(scanRetryMs * 2);
    QCOMPARE(scans.count(), 0);
    QCOMPARE(api->getvideoRtsp().size(), 0);

    // Hook camera: repeated after the back-off, once however often it failed meanwhile.
    configure(QStringLiteral("loadhook&wingear"));
    // Cleared because configure has just changed the list.
    streams.clear();
    QElapsedTimer elapsed;
    elapsed.start();
    // Three failures in a row must come back as a single retry.
    for (int failure = 0; failure < 3; ++failure)
        QVERIFY(QMetaObject::invokeMethod(api, "getPTZip", Q_ARG(bool, false)));
    QCOMPARE(streams.count(), 0); // the work set already set this list
    QTRY_COMPARE_WITH_TIMEOUT(scans.count(), 1, 20000);
    // A coarse timer may fire up to 5 % early.
    QVERIFY2(elapsed.elapsed() >= scanRetryMs * 9 / 10, "the retry came before the back-off");
    // The retry asks for the configured hook camera address, port included.
    QCOMPARE(scans.at(0).at(0).toString(), cameraAddress);
    // The camera answers that scan.
    QTRY_COMPARE_WITH_TIMEOUT(streams.count(), 1, 15000);
    QTest::qWait(scanRetryMs * 2);
    // Two back-offs after the success there is still just that one retry.
    QCOMPARE(scans.count(), 1);
}

void CameraBridgeTest::playbackStreamOfTheHookCamera()
{
    QSignalSpy playback(api, &QmlApi::videoBackPlayerChanged);
    api->videoBackPlayer(QStringLiteral("20210906t054153z"), QStringLiteral("20210913t054153z"));
    // The signal comes at once, within the call.
    QCOMPARE(playback.count(), 1);
    QCOMPARE(api->getvideoBackPlayer(),
             QStringLiteral("rtsp://admin:s3cret%40:x@127.0.0.1:554/Streaming/tracks/101"
                            "?starttime=20210906t054153z&end-time=20210913t054153z"));
    // The log shows the same address with the user only.
    QVERIFY(LogCapture::contains(
        QStringLiteral("backRtsp: \"rtsp://admin@127.0.0.1:554/Streaming/tracks/101"
                       "?starttime=20210906t054153z&end-time=20210913t054153z\"")));
}

void CameraBridgeTest::screenGrabWithoutPictureIsNotUploaded()
{
    // The offscreen platform has no window to grab: nothing to upload.
    QSignalSpy published(api, &QmlApi::mqttCalibraionSignal);
    // The grab finishes within the call, so the spy count and the missing file can be checked
    // right away.
    api->getGrabFullScreen();
    QCOMPARE(published.count(), 0);
    QVERIFY(LogCapture::contains(
        QStringLiteral("screen grab gave no picture: screenshot not uploaded")));
    QVERIFY(!QFile::exists(QStringLiteral("fullScreen.jpg")));
}

void CameraBridgeTest::qrPictureComesFromTheQrService()
{
    qrService.setProcessChannelMode(QProcess::ForwardedChannels);
    // QRSERVICE_PROGRAM is a compile-time definition naming the service program to start.
    qrService.start(QStringLiteral(QRSERVICE_PROGRAM), QStringList());
    QVERIFY(qrService.waitForStarted(5000));

    QSignalSpy duid(api, &QmlApi::regDuidChanged);
    // A DUID comes first; the QR request checked below carries the code taken from this fixture.
    QVERIFY(
        TestSupport::publishOnBus(QStringLiteral("Local/DUID"), CoreTest::fixture("duid.json")));
    QVERIFY(duid.wait(10000));

    // The service announces nothing: ask until it answers.
    QSignalSpy icons(api, &QmlApi::qrcodeIconChanged);
    // Up to 30 tries of 500 ms, about 15 s; the observer is cleared each time, so only the latest
    // request is left on Local/Qrcode/Tx.
    for (int attempt = 0; attempt < 30 && icons.isEmpty(); ++attempt) {
        observer->clear();
        api->createQrcode(QStringLiteral("1"));
        icons.wait(500);
    }
    QVERIFY(!icons.isEmpty());
    QTest::qWait(500); // answers to the earlier attempts may still come
    // Changes left over from earlier tries are dropped, so the count below is about the second
    // request only.
    icons.clear();
    QVERIFY(observer->waitForTopic(QStringLiteral("Local/Qrcode/Tx")));
    const QJsonObject request =
        QJsonDocument::fromJson(
            observer->messagesOn(QStringLiteral("Local/Qrcode/Tx")).first().payload)
            .object();
    QCOMPARE(request.value("command").toString(), QStringLiteral("Qrcode"));
    QCOMPARE(request.value("qrcode").toObject().value("code").toString(),
             QStringLiteral("TC5613-0042"));
    // The timestamp goes out as a number, not as text.
    QVERIFY(request.value("timestamp").isDouble());
    QCOMPARE(api->getqrcodeIcon().size(), QSize(100, 100));
    const QImage first = api->getqrcodeIcon();

    // Replies without a usable picture keep the one shown.
    const QString replyTopic = QStringLiteral("Local/Qrcode/Rx");
    // An empty Base64 text, no Base64 field, Base64 that is not a picture, and a qrcode that is
    // not an object: none of these may replace the icon.
    for (const QByteArray &qrcode :
         {QByteArray("{\"base64\":\"\"}"), QByteArray("{}"),
          QByteArray("{\"base64\":\"data:image/png;base64,aGVsbG8=\"}"), QByteArray("\"x\"")})
        QVERIFY(TestSupport::publishOnBus(replyTopic,
                                          "{\"upload\":\"Qrcode\",\"qrcode\":" + qrcode + "}"));
    // A request of another text comes back after them, in order.
    observer->clear();
    // Another text gives another picture, so a change of the icon can be told apart from the first
    // answer.
    api->createQrcode(QStringLiteral("abc"));
    QVERIFY(observer->waitForTopic(QStringLiteral("Local/Qrcode/Tx"), 10000));
    QVERIFY(observer->messagesOn(QStringLiteral("Local/Qrcode/Tx"))
                .first()
                .payload.contains("\"code\": \"abc\""));
    QVERIFY(icons.wait(15000));
    // Exactly one change, and a different picture: the four bad replies before it changed nothing.
    QCOMPARE(icons.count(), 1);
    QVERIFY(api->getqrcodeIcon() != first);
}

void CameraBridgeTest::statusReportOncePerChangeAndAfterBrokerRestart()
{
    const QString topic = QStringLiteral("Local/KOSA/Status");
    // Only the reports that include the hoist camera entry, parsed as JSON objects.
    auto reports = [&] {
        QList<QJsonObject> found;
        for (const TestSupport::ObservedMessage &message : observer->messagesOn(topic))
            if (message.payload.contains("video@camera.hoist"))
                found << QJsonDocument::fromJson(message.payload).object();
        return found;
    };
    // Entries 1 and 2 are the hoist and face cameras, joined as for example "online/offline";
    // entry 0 is not looked at.
    auto states = [](const QJsonObject &report) {
        const QJsonArray status = report.value("status").toArray();
        return status.at(1).toObject().value("status").toString() + '/' +
               status.at(2).toObject().value("status").toString();
    };
    // One second without a face frame makes the face camera count as offline within the test.
    api->setFaceStatusTimeout(1000);
    observer->clear();
    // A connection to the bus sends one report on its own.
    QVERIFY(QMetaObject::invokeMethod(api, "cameraBusConnected"));
    QTRY_COMPARE_WITH_TIMEOUT(reports().size(), 1, 10000);
    const int first = reports().size();

    QVERIFY(QMetaObject::invokeMethod(api, "cameraStatusChanged"));
    QVERIFY(QMetaObject::invokeMethod(api, "cameraStatusChanged"));
    api->setHoistVideoStatus(QStringLiteral("autoFallow"), true);
    QVERIFY(QMetaObject::invokeMethod(api, "cameraStatusChanged"));
    // Two notifications with nothing changed, then one real change: the test expects a single new
    // report, from that change.
    QTRY_COMPARE_WITH_TIMEOUT(reports().size(), first + 1, 10000);
    QCOMPARE(states(reports().last()), QStringLiteral("online/offline"));
    QCOMPARE(reports().last().value("status").toArray().at(1).toObject().value("object").toString(),
             QStringLiteral("video@camera.hoist"));
    QCOMPARE(reports().last().value("status").toArray().at(2).toObject().value("object").toString(),
             QStringLiteral("video@camera.face"));

    QImage frame(8, 8, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    // Any valid frame marks the face camera online.
    QVERIFY(QMetaObject::invokeMethod(api, "drewFaceImage", Q_ARG(QImage, frame)));
    QVERIFY(QMetaObject::invokeMethod(api, "cameraStatusChanged"));
    QTRY_COMPARE_WITH_TIMEOUT(reports().size(), first + 2, 10000);
    QCOMPARE(states(reports().last()), QStringLiteral("online/online"));
    QVERIFY(api->getFaceVideoStatus());
    // No face frame for the time-out: the face camera counts as offline again.
    QTRY_VERIFY_WITH_TIMEOUT(!api->getFaceVideoStatus(), 10000);
    QVERIFY(QMetaObject::invokeMethod(api, "cameraStatusChanged"));
    QTRY_COMPARE_WITH_TIMEOUT(reports().size(), first + 3, 10000);
    QCOMPARE(states(reports().last()), QStringLiteral("online/offline"));

    // A restarted broker has lost the retained report: the bridge sends it again.
    observer.reset();
    QVERIFY(TestSupport::BrokerFixture::restart(TestSupport::BrokerFixture::localPort));
    QTest::qWait(500);
    observer = std::make_unique<TestSupport::BusObserver>();
    QVERIFY(observer->isConnected());
    // No call to the bridge here: it sends the report by itself once it is back on the new broker.
    QTRY_VERIFY_WITH_TIMEOUT(!reports().isEmpty(), 20000);
    QCOMPARE(states(reports().last()), QStringLiteral("online/offline"));
}

void CameraBridgeTest::noLogLineHoldsThePassword()
{
    // Every message captured since initTestCase; asking for more than 10 keeps an empty capture
    // from passing.
    const QStringList lines = LogCapture::messages();
    QVERIFY(lines.size() > 10);
    // "s3cret" is the first part of the password, so its plain and its encoded form are both
    // caught.
    for (const QString &line : lines)
        QVERIFY2(!line.contains(QStringLiteral("s3cret")), qPrintable(line));
    // The logged list shows both addresses with the user but no password.
    QVERIFY(LogCapture::contains(QStringLiteral("+++++++++video rtsp++++++++++++++ "
                                                "(\"rtsp://admin@127.0.0.1:554/Streaming/Channels/"
                                                "101?transportmode=unicast&profile=Profile_1\", "
                                                "\"rtsp://admin@127.0.0.1:554/Streaming/Channels/"
                                                "101?transportmode=unicast&profile=Profile_1\")")));
}

void CameraBridgeTest::endingTheBridgeEndsItsRunningScan()
{
    // A bridge whose discovery listens for two minutes: it ends at once, without leaving its
    // scan thread behind.
    delete api;
    api = nullptr;
    // A joined thread leaves the process a moment after the wait for it returned.
    QTRY_VERIFY_WITH_TIMEOUT(!scanThreadRunning(), 10000);
    qunsetenv("CRANE_ONVIF_DISCOVERY_MS");
    Onvif::Timing timing = Onvif::timing();
    // A two-minute listen keeps the scan running while the bridge is deleted.
    timing.discoveryReceiveTimeoutMs = 120000;
    Onvif::setTiming(timing);
    camera->clearRecords();
    auto *bridge = new QmlApi;
    // The first probe shows that the new bridge's scan has started.
    QTRY_VERIFY_WITH_TIMEOUT(!camera->probes().isEmpty(), 15000);
    QVERIFY(scanThreadRunning());
    QElapsedTimer elapsed;
    elapsed.start();
    delete bridge;
    // Deleting the bridge has to take well under half of the listen time.
    QVERIFY2(elapsed.elapsed() < 60000, qPrintable(QString::number(elapsed.elapsed())));
    QTRY_VERIFY2_WITH_TIMEOUT(!scanThreadRunning(), "the scan thread outlived its bridge", 10000);
}

CRANE_TEST_MAIN(CameraBridgeTest)
#include "tst_camerabridge.moc"
