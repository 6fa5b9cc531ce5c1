// PTZ moves of the dome camera against the fake camera: the SOAP exchanges, their addresses,
// the profile token, the WS-Security digest and the settings that hold the credentials.

#include "fakecameras.h"
#include "networkisolation.h"
#include "onvif_discover.h"

#include <config.h>

#include <QFile>
#include <QtTest>

#include <cstdio>
#include <testmain.h>
#include <thread>
#include <unistd.h>

namespace {

// Reduces the recorded requests to their operation names in arrival order, so a test can check a
// whole exchange sequence with one comparison.
QStringList operations(const QVector<FakeOnvifCamera::Request> &requests)
{
    QStringList names;
    for (const FakeOnvifCamera::Request &request : requests)
        names << request.operation;
    return names;
}

// Runs `work` with the process's standard output going to a file, and returns what it wrote.
template <typename Work> QByteArray capturedStandardOutput(Work work)
{
    // Flushes stdio first so text printed earlier is not written into the capture; the flush after
    // work() pushes everything the work printed into the file before standard output is restored.
    std::fflush(stdout);
    QTemporaryFile file;
    if (!file.open())
        qFatal("no temporary file");
    // Keeps a duplicate of the real standard output descriptor, then points descriptor 1 at the
    // temporary file, so output the library writes with printf is caught as well as Qt's.
    // Restoring with dup2 and closing the saved copy leaves the descriptor table as it was.
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    work();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // The redirected descriptor shares the file's offset, which sits at the end after writing;
    // without rewinding, readAll would return nothing.
    file.seek(0);
    return file.readAll();
}

} // namespace

// Each test starts fake cameras through m_cameras and drives them only through the library's C
// entry points; cleanup clears them so no camera from one test answers the probes of the next.
class OnvifMoveTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void moveBeforeAnyDiscoveryFailsWithoutTraffic();
    void moveAfterAnEmptyDiscoveryFailsWithoutTraffic();
    void continuousMoveExchangesInOrder();
    void continuousMoveSendsTheCommandVelocity_data();
    void continuousMoveSendsTheCommandVelocity();
    void absoluteMoveCarriesPositionFullSpeedAndAnAnonymousToken();
    void relativeMoveLimitsTheStep();
    void moveGoesOnlyToTheCameraWithTheExactAddress();
    void cameraRefusingTheDigestFailsTheMove();
    void credentialsComeFromTheSettingsAndAreNeverPrinted();
    void cameraWithoutPtzServiceFailsTheMove();
    void readsTheStreamAddressesOfTheProfiles();
    void moveDuringADiscoveryWaitsForItsEnd();

private:
    // Runs a discovery that must succeed for the prefix, then clears the fakes' records so later
    // checks see only the move's own traffic; the default prefix matches a loopback camera with no
    // port.
    void discover(const QString &prefix = QStringLiteral("http://127.0.0.1"));

    FakeCameras m_cameras;
};

void OnvifMoveTest::initTestCase()
{
    // The discovery multicasts its probes and the fakes open local ports, so the suite runs behind
    // the isolated-network guard.
    REQUIRE_ISOLATED_NETWORK();
    // Timing is process-wide and set once: a discovery listens for half a second, answers are
    // spaced 10 ms apart, and the 5 s request time-out bounds any SOAP call left without a reply.
    Onvif::Timing timing;
    timing.discoveryReceiveTimeoutMs = 500;
    timing.answerPauseMs = 10;
    timing.requestTimeoutSeconds = 5;
    Onvif::setTiming(timing);
}

void OnvifMoveTest::init()
{
    // Resets the library's discovery state so each test starts as if no discovery had run;
    // moveBeforeAnyDiscoveryFailsWithoutTraffic depends on it.
    ONVIF_DelateSoap();
    // The client reads its user and password from the videoIp settings group, so every test starts
    // from the same defaults, which the default fake camera accepts.
    Config *config = Config::get_instance();
    config->writeValue(QStringLiteral("videoIp"), QStringLiteral("user"), QStringLiteral("admin"));
    config->writeValue(QStringLiteral("videoIp"), QStringLiteral("password"),
                       QStringLiteral("zq52741963"));
}

void OnvifMoveTest::cleanup()
{
    m_cameras.clear();
}

void OnvifMoveTest::discover(const QString &prefix)
{
    // The temporary QByteArray lives until the end of the full expression, so constData stays
    // valid for the whole call.
    QCOMPARE(ONVIF_ClientDiscovery(prefix.toUtf8().constData()), 0);
    // The discovery's probe is recorded too; clearing it makes the request lists checked
    // afterwards start with GetCapabilities.
    m_cameras.clearRecords();
}

void OnvifMoveTest::moveBeforeAnyDiscoveryFailsWithoutTraffic()
{
    FakeOnvifCamera *camera = m_cameras.start(FakeOnvifCamera::Settings());

    // With an empty device table, all three kinds of move return -1.
    QCOMPARE(ONVIF_ClientContinuousMovePTZStart("http://127.0.0.1", PtzLeft, 0.5f), -1);
    QCOMPARE(ONVIF_ClientAbsoluteMovePTZ("http://127.0.0.1", 0.1f, 0.2f, 0.3f), -1);
    QCOMPARE(ONVIF_ClientRelativeMovePTZ("http://127.0.0.1", PtzUp, 0.1f), -1);
    // Gives anything sent asynchronously time to arrive, so that the empty records below really
    // mean nothing was sent.
    QTest::qWait(100);
    QVERIFY(camera->probes().isEmpty());
    QVERIFY(camera->requests().isEmpty());
}

void OnvifMoveTest::moveAfterAnEmptyDiscoveryFailsWithoutTraffic()
{
    FakeOnvifCamera::Settings silent;
    silent.answerProbes = false;
    FakeOnvifCamera *camera = m_cameras.start(silent);
    // The silent camera gets the probe but never answers, so the discovery fails and leaves the
    // table empty; clearRecords drops that probe.
    QVERIFY(ONVIF_ClientDiscovery("http://127.0.0.1") != 0);
    camera->clearRecords();

    QCOMPARE(ONVIF_ClientAbsoluteMovePTZ("http://127.0.0.1", 0.1f, 0.2f, 0.3f), -1);
    QTest::qWait(100);
    QVERIFY(camera->probes().isEmpty());
    QVERIFY(camera->requests().isEmpty());
}

void OnvifMoveTest::continuousMoveExchangesInOrder()
{
    FakeOnvifCamera::Settings settings;
    // A token other than the default shows that the move uses the token read from GetProfiles.
    settings.profileToken = QStringLiteral("DomeProfile_7");
    FakeOnvifCamera *camera = m_cameras.start(settings);
    discover();

    QCOMPARE(ONVIF_ClientContinuousMovePTZStart("http://127.0.0.1", PtzRight, 0.5f), 0);

    const QVector<FakeOnvifCamera::Request> requests = camera->requests();
    // A move runs three exchanges in this order: capabilities from the device service, profiles
    // from the media service, and then the move at the PTZ service.
    QCOMPARE(operations(requests),
             (QStringList{"GetCapabilities", "GetProfiles", "ContinuousMove"}));
    QCOMPARE(requests.at(0).path, QStringLiteral("/onvif/device_service"));
    QCOMPARE(requests.at(0).fields.value("Category"), QStringLiteral("All"));
    // The media and PTZ services are reached where the capabilities say.
    QCOMPARE(requests.at(1).path, QStringLiteral("/onvif/Media"));
    QCOMPARE(requests.at(2).path, QStringLiteral("/onvif/PTZ"));
    QCOMPARE(requests.at(2).fields.value("ProfileToken"), QStringLiteral("DomeProfile_7"));
    // Every request, GetCapabilities included, uses SOAP 1.2 and carries a UsernameToken whose Id
    // is "user", with a PasswordDigest that the camera accepts.
    for (const FakeOnvifCamera::Request &request : requests) {
        QCOMPARE(request.soapVersion, QStringLiteral("1.2"));
        QVERIFY2(request.hasToken, qPrintable(request.operation));
        QVERIFY2(request.digestValid, qPrintable(request.operation));
        QCOMPARE(request.user, QStringLiteral("admin"));
        QCOMPARE(request.tokenId, QStringLiteral("user"));
        QVERIFY(request.passwordType.endsWith(QLatin1String("#PasswordDigest")));
        // The digest travels, never the password.
        QVERIFY(!request.body.contains("zq52741963"));
    }
}

// Each row gives a command code and the velocity expected at speed 0.5 as text, compared as
// numbers; code 172 lies outside the directions and sends a zero velocity, like stop.
void OnvifMoveTest::continuousMoveSendsTheCommandVelocity_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("pan");
    QTest::addColumn<QString>("tilt");
    QTest::addColumn<QString>("zoom");

    QTest::newRow("left") << int(PtzLeft) << "-0.5"
                          << "0"
                          << "0";
    QTest::newRow("right and down") << int(PtzRightDown) << "0.5"
                                    << "-0.5"
                                    << "0";
    QTest::newRow("zoom in") << int(PtzZoomIn) << "0"
                             << "0"
                             << "0.5";
    QTest::newRow("stop") << int(PtzStop) << "0"
                          << "0"
                          << "0";
    QTest::newRow("172 stops too") << 172 << "0"
                                   << "0"
                                   << "0";
}

void OnvifMoveTest::continuousMoveSendsTheCommandVelocity()
{
    QFETCH(int, command);
    QFETCH(QString, pan);
    QFETCH(QString, tilt);
    QFETCH(QString, zoom);
    FakeOnvifCamera *camera = m_cameras.start(FakeOnvifCamera::Settings());
    discover();

    QCOMPARE(ONVIF_ClientContinuousMovePTZStart("http://127.0.0.1", command, 0.5f), 0);
    // Only the last request is the move; the earlier ones are the capability and profile lookups.
    const FakeOnvifCamera::Request move = camera->requests().last();
    QCOMPARE(move.operation, QStringLiteral("ContinuousMove"));
    QCOMPARE(move.fields.value("Velocity/PanTilt@x").toDouble(), pan.toDouble());
    QCOMPARE(move.fields.value("Velocity/PanTilt@y").toDouble(), tilt.toDouble());
    // Pan and tilt name the generic velocity space, while zoom names no space and the move carries
    // no Timeout element.
    QCOMPARE(move.fields.value("Velocity/PanTilt@space"),
             QStringLiteral("http://www.onvif.org/ver10/tptz/PanTiltSpaces/VelocityGenericSpace"));
    QCOMPARE(move.fields.value("Velocity/Zoom@x").toDouble(), zoom.toDouble());
    QVERIFY(!move.fields.contains("Velocity/Zoom@space"));
    QVERIFY(!move.fields.contains("Timeout"));
}

void OnvifMoveTest::absoluteMoveCarriesPositionFullSpeedAndAnAnonymousToken()
{
    FakeOnvifCamera *camera = m_cameras.start(FakeOnvifCamera::Settings());
    discover();

    // 0.25, -0.125 and 0.5 are exact in binary, so after float, text and double they still compare
    // exactly.
    QCOMPARE(ONVIF_ClientAbsoluteMovePTZ("http://127.0.0.1", 0.25f, -0.125f, 0.5f), 0);

    const QVector<FakeOnvifCamera::Request> requests = camera->requests();
    QCOMPARE(operations(requests), (QStringList{"GetCapabilities", "GetProfiles", "AbsoluteMove"}));
    const FakeOnvifCamera::Request move = requests.last();
    QCOMPARE(move.path, QStringLiteral("/onvif/PTZ"));
    QCOMPARE(move.fields.value("ProfileToken"), QStringLiteral("Profile_1"));
    QCOMPARE(move.fields.value("Position/PanTilt@x").toDouble(), 0.25);
    QCOMPARE(move.fields.value("Position/PanTilt@y").toDouble(), -0.125);
    QCOMPARE(move.fields.value("Position/Zoom@x").toDouble(), 0.5);
    // The call takes no speed, and every axis is sent at 1.0.
    QCOMPARE(move.fields.value("Speed/PanTilt@x").toDouble(), 1.0);
    QCOMPARE(move.fields.value("Speed/PanTilt@y").toDouble(), 1.0);
    QCOMPARE(move.fields.value("Speed/Zoom@x").toDouble(), 1.0);
    QVERIFY(!move.fields.contains("Position/PanTilt@space"));
    QVERIFY(move.digestValid);
    // The move's token has no Id while the first request's has "user", and both digests are valid.
    QVERIFY(move.tokenId.isEmpty());
    QCOMPARE(requests.first().tokenId, QStringLiteral("user"));
}

void OnvifMoveTest::relativeMoveLimitsTheStep()
{
    FakeOnvifCamera *camera = m_cameras.start(FakeOnvifCamera::Settings());
    discover();

    // A step of 1.5 is clamped: left-up gives pan -0.99999 and tilt 0.99999, just inside the range
    // of ±1, and no Speed element is sent.
    QCOMPARE(ONVIF_ClientRelativeMovePTZ("http://127.0.0.1", PtzLeftUp, 1.5f), 0);
    FakeOnvifCamera::Request move = camera->requests().last();
    QCOMPARE(move.operation, QStringLiteral("RelativeMove"));
    QCOMPARE(move.fields.value("Translation/PanTilt@x").toFloat(), -0.99999f);
    QCOMPARE(move.fields.value("Translation/PanTilt@y").toFloat(), 0.99999f);
    QCOMPARE(move.fields.value("Translation/Zoom@x").toFloat(), 0.0f);
    QVERIFY(!move.fields.contains("Speed/PanTilt@x"));

    // Stop as a relative move sends a zero translation.
    QCOMPARE(ONVIF_ClientRelativeMovePTZ("http://127.0.0.1", PtzStop, 0.5f), 0);
    move = camera->requests().last();
    QCOMPARE(move.fields.value("Translation/PanTilt@x").toFloat(), 0.0f);
    QCOMPARE(move.fields.value("Translation/Zoom@x").toFloat(), 0.0f);
}

void OnvifMoveTest::moveGoesOnlyToTheCameraWithTheExactAddress()
{
    FakeOnvifCamera::Settings first;
    first.httpPort = 18081;
    FakeOnvifCamera::Settings second;
    second.httpPort = 18082;
    FakeOnvifCamera *cameraOne = m_cameras.start(first);
    FakeOnvifCamera *cameraTwo = m_cameras.start(second);
    discover(QStringLiteral("http://127.0.0.1:18082"));
    QCOMPARE(Onvif::discoveredDevices().size(), std::size_t(1));

    QCOMPARE(ONVIF_ClientAbsoluteMovePTZ("http://127.0.0.1:18082", 0.1f, 0.1f, 0.1f), 0);
    // Three requests go to the stored camera and none to the other.
    QCOMPARE(cameraTwo->requests().size(), 3);
    QVERIFY(cameraOne->requests().isEmpty());

    // No fall-back to another stored camera when none matches.
    cameraTwo->clearRecords();
    QCOMPARE(ONVIF_ClientAbsoluteMovePTZ("http://127.0.0.1:18081", 0.1f, 0.1f, 0.1f), -1);
    // ":1808" starts both port numbers as text but matches neither, because ports compare whole.
    QCOMPARE(ONVIF_ClientAbsoluteMovePTZ("http://127.0.0.1:1808", 0.1f, 0.1f, 0.1f), -1);
    QVERIFY(cameraOne->requests().isEmpty());
    QVERIFY(cameraTwo->requests().isEmpty());
}

void OnvifMoveTest::cameraRefusingTheDigestFailsTheMove()
{
    FakeOnvifCamera::Settings settings;
    // The fake expects another password, so the digest fails and the client stops after
    // GetCapabilities, without asking for profiles.
    settings.password = QStringLiteral("another-password");
    FakeOnvifCamera *camera = m_cameras.start(settings);
    discover();

    QCOMPARE(ONVIF_ClientContinuousMovePTZStart("http://127.0.0.1", PtzUp, 0.5f), -1);
    const QVector<FakeOnvifCamera::Request> requests = camera->requests();
    QCOMPARE(operations(requests), QStringList{"GetCapabilities"});
    QVERIFY(requests.at(0).hasToken);
    QVERIFY(!requests.at(0).digestValid);
}

void OnvifMoveTest::credentialsComeFromTheSettingsAndAreNeverPrinted()
{
    const QString user = QStringLiteral("operator7");
    const QString password = QStringLiteral("Cr4ne-Secret!");
    FakeOnvifCamera::Settings settings;
    settings.user = user;
    settings.password = password;
    FakeOnvifCamera *camera = m_cameras.start(settings);
    discover();

    // The defaults do not open this camera.
    QCOMPARE(ONVIF_ClientAbsoluteMovePTZ("http://127.0.0.1", 0.1f, 0.1f, 0.1f), -1);

    Config *config = Config::get_instance();
    QVERIFY(config->writeValue(QStringLiteral("videoIp"), QStringLiteral("user"), user));
    QVERIFY(config->writeValue(QStringLiteral("videoIp"), QStringLiteral("password"), password));
    camera->clearRecords();
    int result = -1;
    // The result is written through the reference capture; the stop runs only so that its printing
    // is checked as well.
    const QByteArray printed = capturedStandardOutput([&] {
        result = ONVIF_ClientAbsoluteMovePTZ("http://127.0.0.1", 0.1f, 0.1f, 0.1f);
        ONVIF_ClientContinuousMovePTZStart("http://127.0.0.1", PtzStop, 0.5f);
    });
    QCOMPARE(result, 0);
    // Each request of both calls carries the configured user and a valid digest.
    for (const FakeOnvifCamera::Request &request : camera->requests()) {
        QVERIFY(request.digestValid);
        QCOMPARE(request.user, user);
        QVERIFY(!request.body.contains(password.toUtf8()));
    }

    // A refused request prints its fault, never the password.
    camera->clearRecords();
    QVERIFY(config->writeValue(QStringLiteral("videoIp"), QStringLiteral("password"),
                               QStringLiteral("wrong-Secret!")));
    // A refused request must print something, and neither capture may contain either password.
    const QByteArray printedOnFailure = capturedStandardOutput(
        [] { ONVIF_ClientAbsoluteMovePTZ("http://127.0.0.1", 0.1f, 0.1f, 0.1f); });
    QVERIFY(!printedOnFailure.isEmpty());
    for (const QByteArray &output : {printed, printedOnFailure}) {
        QVERIFY(!output.contains(password.toUtf8()));
        QVERIFY(!output.contains("wrong-Secret!"));
    }
}

void OnvifMoveTest::cameraWithoutPtzServiceFailsTheMove()
{
    FakeOnvifCamera::Settings settings;
    // With no PTZ service in the capabilities, the client still fetches profiles, then fails
    // before sending any move.
    settings.withPtz = false;
    FakeOnvifCamera *camera = m_cameras.start(settings);
    discover();

    QCOMPARE(ONVIF_ClientAbsoluteMovePTZ("http://127.0.0.1", 0.1f, 0.1f, 0.1f), -1);
    QCOMPARE(operations(camera->requests()), (QStringList{"GetCapabilities", "GetProfiles"}));
}

void OnvifMoveTest::readsTheStreamAddressesOfTheProfiles()
{
    CurrentUri uris;
    // Before any discovery the call still succeeds, reporting no devices and an empty main stream
    // address.
    QCOMPARE(ONVIF_ClientGetUri(&uris), 0);
    QCOMPARE(uris.devNum, 0);
    QCOMPARE(uris.PTZ0.uri_host_code[0], '\0');

    FakeOnvifCamera *camera = m_cameras.start(FakeOnvifCamera::Settings());
    discover();
    QCOMPARE(ONVIF_ClientGetUri(&uris), 0);
    // One discovered camera gives Profile_1 as the main stream and Profile_2 as the second, leaves
    // the third empty, and asks for RTP unicast over UDP.
    QCOMPARE(uris.devNum, 1);
    QCOMPARE(uris.PTZ0.type, 1);
    QCOMPARE(
        QString::fromLatin1(uris.PTZ0.uri_host_code),
        QStringLiteral(
            "rtsp://127.0.0.1:554/Streaming/Channels/101?transportmode=unicast&profile=Profile_1"));
    QCOMPARE(
        QString::fromLatin1(uris.PTZ0.uri_character_code),
        QStringLiteral(
            "rtsp://127.0.0.1:554/Streaming/Channels/102?transportmode=unicast&profile=Profile_2"));
    QCOMPARE(uris.PTZ0.uri_third_code[0], '\0');
    const FakeOnvifCamera::Request streamRequest = camera->requests().last();
    QCOMPARE(streamRequest.operation, QStringLiteral("GetStreamUri"));
    QCOMPARE(streamRequest.fields.value("StreamSetup/Stream"), QStringLiteral("RTP-Unicast"));
    QCOMPARE(streamRequest.fields.value("StreamSetup/Transport/Protocol"), QStringLiteral("UDP"));
}

void OnvifMoveTest::moveDuringADiscoveryWaitsForItsEnd()
{
    FakeOnvifCamera *camera = m_cameras.start(FakeOnvifCamera::Settings());

    // The discovery empties the table first and holds it until its time-out: a move that
    // did not wait would find no camera.
    std::thread discovery([] { ONVIF_ClientDiscovery("http://127.0.0.1"); });
    QTRY_COMPARE(camera->probes().size(), 1);
    const int result = ONVIF_ClientAbsoluteMovePTZ("http://127.0.0.1", 0.1f, 0.1f, 0.1f);
    // Joined before asserting, so the thread never outlives the test.
    discovery.join();

    // The three exchanges show that the move ran after the discovery had filled the table again.
    QCOMPARE(result, 0);
    QCOMPARE(operations(camera->requests()),
             (QStringList{"GetCapabilities", "GetProfiles", "AbsoluteMove"}));
}

CRANE_TEST_GUILESS_MAIN(OnvifMoveTest)
#include "tst_onvifmove.moc"
