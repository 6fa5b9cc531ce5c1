// The camera screens of the real craneview under Xvfb against a fake RTSP camera on
// 127.0.0.1:554: the hook view plays the live channel, "确认回放" plays the recorder's track
// from UTC times, and a remote Screenshot command uploads what the screen shows.
#include "busobserver.h"
#include "networkisolation.h"
#include "screenlayouts.h"
#include "screenmessages.h"
#include "screentools.h"

#include <testmain.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using ScreenTools::countNear;
using ScreenTools::isNear;

namespace {

const QColor liveColour(0xC8, 0x32, 0x96);
const QColor trackColour(0x2F, 0xB4, 0xC8);
// The same password goes to the fake camera's `--password` and into user_config.ini, so a stream
// plays only if craneview uses the password as it was configured.
const QString cameraPassword = QStringLiteral("pl@y:back");
// The area holds 300 x 100 = 30000 pixels. The threshold of 20000 used below therefore asks for
// two thirds of them to show the expected colour.
const QRect hookViewArea(40, 240, 300, 100);
// Points are given in the coordinates of the 800 x 1280 virtual screen and are clicked through
// VirtualScreen::click.
const QPoint playbackButton(54, 431);
const QPoint confirmPlayback(635, 408);

} // namespace

// The slots run in order against one craneview and one fake camera. The playback test starts from
// the screen the live test left, and the screenshot test starts from the screen the playback test
// left.
class CameraScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hookViewPlaysTheLiveChannel();
    void playbackAsksTheRecorderForUtcTimes();
    void remoteScreenshotShowsTheScreen();
    void cleanupTestCase();

private:
    // The operating screen at rest, as every camera screen here is.
    QImage grabUntil(const QString &name, const std::function<bool(const QImage &)> &done,
                     int timeoutMs);
    QStringList cameraRequests();

    ScreenTools::VirtualScreen screen;
    QProcess camera;
    QProcess craneview;
    // Accumulates every line the camera has printed, across calls to cameraRequests().
    QStringList requests;
    std::unique_ptr<TestSupport::BusObserver> observer;
};

void CameraScreensTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    camera.start(QStringLiteral(FAKE_RTSP_CAMERA),
                 {QStringLiteral("--password"), cameraPassword, QStringLiteral("--live-colour"),
                  QStringLiteral("C83296"), QStringLiteral("--track-colour"),
                  QStringLiteral("2FB4C8")});
    // The camera prints "listening" as its first line once it is ready; waiting for that line
    // means craneview never starts before the camera can answer.
    QVERIFY(camera.waitForStarted(5000));
    QVERIFY(camera.waitForReadyRead(10000));
    QVERIFY(camera.readLine().startsWith("listening"));

    QFile settings(QStringLiteral("user_config.ini"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // Both camera addresses point at the fake camera. The file is written in the working directory
    // before craneview starts.
    settings.write(QStringLiteral("[videoIp]\nballip=127.0.0.1\ngunip=127.0.0.1\nuser=admin\n"
                                  "password=%1\n")
                       .arg(cameraPassword)
                       .toUtf8());
    settings.close();

    observer = std::make_unique<TestSupport::BusObserver>();
    QVERIFY(observer->isConnected());
    QVERIFY2(screen.start(), "Xvfb did not come up");

    QProcessEnvironment environment;
    // The players' pictures need the OpenGL scene graph: the software one draws no video.
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QString());
    // Caches of the media and web engines in the test's own folder, never a stale shared one.
    for (const char *name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        environment.insert(QString::fromLatin1(name),
                           QDir::current().absoluteFilePath(QString::fromLatin1(name)));
    QVERIFY(ScreenTools::startCraneview(craneview, screen, environment));
    QVERIFY2(observer->waitFor(ScreenMessages::isOnlineAnnouncement, 60000),
             "craneview did not announce itself online");
}

QImage CameraScreensTest::grabUntil(const QString &name,
                                    const std::function<bool(const QImage &)> &done, int timeoutMs)
{
    // Every grab uses the operating screen's resting layout and SCREENSHOT_DIR. No beforeEachGrab
    // is passed, because craneview draws in its own process.
    return ScreenTools::grabUntil(screen, QStringLiteral(SCREENSHOT_DIR), name,
                                  ScreenLayouts::operatingScreen(), done, timeoutMs);
}

QStringList CameraScreensTest::cameraRequests()
{
    // Drains the lines already buffered, waits up to 100 ms for more, then drains again. A partial
    // line stays in the buffer for the next call. The whole history is returned, not only the new
    // lines.
    while (camera.canReadLine())
        requests << QString::fromUtf8(camera.readLine()).trimmed();
    camera.waitForReadyRead(100);
    while (camera.canReadLine())
        requests << QString::fromUtf8(camera.readLine()).trimmed();
    return requests;
}

void CameraScreensTest::hookViewPlaysTheLiveChannel()
{
    // The scan finds no ONVIF camera here; the streams start when it gives up.
    const QImage image = grabUntil(
        QStringLiteral("06-camera-live"),
        [](const QImage &shot) { return countNear(shot, hookViewArea, liveColour, 40) > 20000; },
        60000);
    VERIFY_AT_REST(ScreenLayouts::operatingScreen(), image);
    QVERIFY2(countNear(image, hookViewArea, liveColour, 40) > 20000,
             "the hook view does not show the live channel");
    // The request is matched in full, query string included.
    QVERIFY(cameraRequests().contains(QStringLiteral(
        "DESCRIBE /Streaming/Channels/101?transportmode=unicast&profile=Profile_1")));
}

void CameraScreensTest::playbackAsksTheRecorderForUtcTimes()
{
    QVERIFY(screen.click(playbackButton.x(), playbackButton.y()));
    // Gives the screen opened by the first click time to appear before the confirm point is
    // clicked.
    QTest::qWait(800);
    // Taken just before confirming. The end time the recorder is asked for must lie within 120 s
    // of this moment.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    QVERIFY(screen.click(confirmPlayback.x(), confirmPlayback.y()));
    const QImage image = grabUntil(
        QStringLiteral("07-camera-playback"),
        [](const QImage &shot) { return countNear(shot, hookViewArea, trackColour, 40) > 20000; },
        30000);
    VERIFY_AT_REST(ScreenLayouts::operatingScreen(), image);
    QVERIFY2(countNear(image, hookViewArea, trackColour, 40) > 20000,
             "the hook view does not show the recorder's track");

    // The slider was not moved: no start; the end is now, in UTC.
    const QRegularExpression playback(
        QStringLiteral("^DESCRIBE /Streaming/tracks/101\\?starttime=&end-time=(\\d{8}t\\d{6}z)$"));
    QString end;
    // If several playback requests match, the last one decides `end`.
    for (const QString &request : cameraRequests()) {
        const QRegularExpressionMatch match = playback.match(request);
        if (match.hasMatch())
            end = match.captured(1);
    }
    QVERIFY2(!end.isEmpty(), qPrintable(requests.join(QLatin1Char('\n'))));
    QDateTime sent = QDateTime::fromString(end, QStringLiteral("yyyyMMdd't'HHmmss'z'"));
    // fromString reads the fields as local time; setTimeSpec relabels the same fields as UTC
    // without shifting them, which is what the trailing 'z' in the request means.
    sent.setTimeSpec(Qt::UTC);
    QVERIFY2(qAbs(sent.secsTo(before)) < 120, qPrintable(end));
}

void CameraScreensTest::remoteScreenshotShowsTheScreen()
{
    // Clearing first makes the first message on Local/Screenshot the reply to this command.
    observer->clear();
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Screenshot/Rx"),
                                      QByteArrayLiteral("{\"command\":\"Screenshot\"}")));
    QVERIFY(observer->waitForTopic(QStringLiteral("Local/Screenshot"), 20000));
    // The condition always holds: this grab only needs the screen at rest, for comparison with the
    // upload.
    const QImage shown = grabUntil(
        QStringLiteral("08-screen-at-remote-screenshot"), [](const QImage &) { return true; },
        10000);
    VERIFY_AT_REST(ScreenLayouts::operatingScreen(), shown);
    const QJsonObject message =
        QJsonDocument::fromJson(
            observer->messagesOn(QStringLiteral("Local/Screenshot")).first().payload)
            .object();
    QCOMPARE(message.value("upload").toString(), QStringLiteral("Screenshot"));
    const QString photo = message.value("screenshot").toObject().value("photo").toString();
    QVERIFY(photo.startsWith(QStringLiteral("data:image/png;base64,")));
    QImage uploaded;
    // mid() strips the 22-character data-URL prefix before base64 decoding.
    QVERIFY(uploaded.loadFromData(
        QByteArray::fromBase64(photo.mid(int(qstrlen("data:image/png;base64,"))).toLatin1()),
        "PNG"));
    uploaded.save(QStringLiteral(SCREENSHOT_DIR "/08-remote-screenshot.png"));
    QCOMPARE(uploaded.size(), QSize(800, 1280));
    QVERIFY(QFile::exists(QStringLiteral("fullScreen.jpg")));

    // The same screen, but for the clock and what moved between the two grabs.
    uploaded = uploaded.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    // Samples every fourth pixel in both directions, 200 x 320 = 64000 samples. The limit of 64000
    // / 50 = 1280 lets under 2% of samples differ.
    for (int y = 0; y < 1280; y += 4)
        for (int x = 0; x < 800; x += 4)
            if (!isNear(QColor(uploaded.pixel(x, y)), QColor(shown.pixel(x, y)), 40))
                ++differing;
    QVERIFY2(differing < 200 * 320 / 50, qPrintable(QString::number(differing)));
}

void CameraScreensTest::cleanupTestCase()
{
    // Stops craneview first, then the camera it streams from, then the X server it draws on.
    ScreenTools::stopCraneview(craneview);
    if (camera.state() != QProcess::NotRunning) {
        camera.kill();
        camera.waitForFinished(5000);
    }
    screen.stop();
}

CRANE_TEST_GUILESS_MAIN(CameraScreensTest)

#include "tst_camerascreens.moc"
