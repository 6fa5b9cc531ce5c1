// WS-Discovery of the dome camera against fake cameras answering on the multicast group of
// the test's own network namespace.

#include "fakecameras.h"
#include "networkisolation.h"
#include "onvif_discover.h"

#include <testmain.h>

#include <QElapsedTimer>
#include <QtTest>

namespace {

QStringList discovered()
{
    QStringList addresses;
    for (const std::string &address : Onvif::discoveredDevices())
        addresses << QString::fromStdString(address);
    return addresses;
}

} // namespace

class OnvifDiscoveryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void findsTheConfiguredCamera();
    void probesForNetworkVideoTransmitters();
    void failsAfterTheTimeOutWhenNoCameraAnswers();
    void doesNotTakeACameraWhoseAddressStartsWithTheConfiguredOne();
    void keepsCamerasWhoseAddressesShareTheirFirstTwentyCharacters();
    void countsRepeatedAnswersOnce();
    void picksOurAddressFromAListOfAddresses();
    void replacesTheTableOnEveryDiscovery();
    void endsAtItsTimeOutWhileOtherCamerasKeepAnswering();
    void endsAtItsTimeOutWhileAnswersKeepTrickling();

private:
    FakeCameras m_cameras;
};

void OnvifDiscoveryTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    Onvif::Timing timing;
    timing.discoveryReceiveTimeoutMs = 700;
    timing.answerPauseMs = 20;
    Onvif::setTiming(timing);
}

void OnvifDiscoveryTest::init()
{
    ONVIF_DelateSoap();
}

void OnvifDiscoveryTest::cleanup()
{
    m_cameras.clear();
}

void OnvifDiscoveryTest::findsTheConfiguredCamera()
{
    FakeOnvifCamera *camera = m_cameras.start(FakeOnvifCamera::Settings());

    QCOMPARE(ONVIF_ClientDiscovery("http://127.0.0.1"), 0);
    QCOMPARE(discovered(), QStringList{camera->deviceServiceAddress()});
    QVERIFY(camera->requests().isEmpty());
}

void OnvifDiscoveryTest::probesForNetworkVideoTransmitters()
{
    FakeOnvifCamera *camera = m_cameras.start(FakeOnvifCamera::Settings());

    QCOMPARE(ONVIF_ClientDiscovery("http://127.0.0.1"), 0);
    const QVector<FakeOnvifCamera::Probe> probes = camera->probes();
    QCOMPARE(probes.size(), 1);
    QCOMPARE(probes.at(0).to, QStringLiteral("urn:schemas-xmlsoap-org:ws:2005:04:discovery"));
    QCOMPARE(probes.at(0).action,
             QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe"));
    QCOMPARE(probes.at(0).types, QStringLiteral("tdn:NetworkVideoTransmitter"));
    QVERIFY(probes.at(0).hasScopes);
    QVERIFY(QRegularExpression(QStringLiteral("^urn:uuid:\\d{4}d68a-1dd2-11b2-a105-010203040506$"))
                .match(probes.at(0).messageId)
                .hasMatch());
}

void OnvifDiscoveryTest::failsAfterTheTimeOutWhenNoCameraAnswers()
{
    FakeOnvifCamera::Settings silent;
    silent.answerProbes = false;
    FakeOnvifCamera *camera = m_cameras.start(silent);

    QElapsedTimer clock;
    clock.start();
    const int result = ONVIF_ClientDiscovery("http://127.0.0.1");
    QVERIFY2(result != 0, "a discovery without answers must fail");
    QVERIFY(clock.elapsed() >= 600);
    QVERIFY(discovered().isEmpty());
    QCOMPARE(camera->probes().size(), 1);
}

void OnvifDiscoveryTest::doesNotTakeACameraWhoseAddressStartsWithTheConfiguredOne()
{
    FakeOnvifCamera::Settings other;
    other.discoveryAnswers =
        QStringList{QStringLiteral("http://192.168.1.200/onvif/device_service")};
    m_cameras.start(other);

    QVERIFY(ONVIF_ClientDiscovery("http://192.168.1.20") != 0);
    QVERIFY(discovered().isEmpty());

    // With both on the LAN, only ".20" is taken, whichever answers first.
    FakeOnvifCamera::Settings ours;
    ours.discoveryAnswers = QStringList{QStringLiteral("http://192.168.1.20/onvif/device_service")};
    m_cameras.start(ours);
    QCOMPARE(ONVIF_ClientDiscovery("http://192.168.1.20"), 0);
    QCOMPARE(discovered(), QStringList{QStringLiteral("http://192.168.1.20/onvif/device_service")});
}

void OnvifDiscoveryTest::keepsCamerasWhoseAddressesShareTheirFirstTwentyCharacters()
{
    FakeOnvifCamera::Settings first;
    first.httpPort = 18081;
    FakeOnvifCamera::Settings second;
    second.httpPort = 18082;
    FakeOnvifCamera *cameraOne = m_cameras.start(first);
    FakeOnvifCamera *cameraTwo = m_cameras.start(second);
    QCOMPARE(cameraOne->deviceServiceAddress().left(20),
             cameraTwo->deviceServiceAddress().left(20));

    QCOMPARE(ONVIF_ClientDiscovery("http://127.0.0.1"), 0);
    QStringList found = discovered();
    found.sort();
    QCOMPARE(found,
             (QStringList{cameraOne->deviceServiceAddress(), cameraTwo->deviceServiceAddress()}));

    // A configured port picks one of them, even when a longer port starts with it.
    ONVIF_DelateSoap();
    FakeOnvifCamera::Settings shortPort;
    shortPort.httpPort = 1808;
    FakeOnvifCamera *cameraShort = m_cameras.start(shortPort);
    FakeOnvifCamera::Settings longPort;
    longPort.httpPort = 18080;
    m_cameras.start(longPort);
    QCOMPARE(ONVIF_ClientDiscovery("http://127.0.0.1:1808"), 0);
    QCOMPARE(discovered(), QStringList{cameraShort->deviceServiceAddress()});
}

void OnvifDiscoveryTest::countsRepeatedAnswersOnce()
{
    FakeOnvifCamera::Settings settings;
    const QString address = QStringLiteral("http://192.168.1.64/onvif/device_service");
    settings.discoveryAnswers = QStringList{address, address};
    m_cameras.start(settings);
    m_cameras.start(settings);

    QCOMPARE(ONVIF_ClientDiscovery("http://192.168.1.64"), 0);
    QCOMPARE(discovered(), QStringList{address});
}

void OnvifDiscoveryTest::picksOurAddressFromAListOfAddresses()
{
    FakeOnvifCamera::Settings settings;
    settings.discoveryAnswers = QStringList{QStringLiteral(
        "http://[fe80::4a:1]/onvif/device_service http://192.168.1.64/onvif/device_service")};
    m_cameras.start(settings);

    QCOMPARE(ONVIF_ClientDiscovery("http://192.168.1.64"), 0);
    QCOMPARE(discovered(), QStringList{QStringLiteral("http://192.168.1.64/onvif/device_service")});
}

void OnvifDiscoveryTest::replacesTheTableOnEveryDiscovery()
{
    FakeOnvifCamera *camera = m_cameras.start(FakeOnvifCamera::Settings());
    QCOMPARE(ONVIF_ClientDiscovery("http://127.0.0.1"), 0);
    QCOMPARE(discovered().size(), 1);

    m_cameras.clear();
    Q_UNUSED(camera);
    QVERIFY(ONVIF_ClientDiscovery("http://127.0.0.1") != 0);
    QVERIFY(discovered().isEmpty());
}

// Moves wait for the discovery: a stream of answers from other cameras must not keep it going.
void OnvifDiscoveryTest::endsAtItsTimeOutWhileOtherCamerasKeepAnswering()
{
    const Onvif::Timing saved = Onvif::timing();
    auto restore = qScopeGuard([saved] { Onvif::setTiming(saved); });
    Onvif::Timing timing = saved;
    timing.answerPauseMs = 200;
    // Room for our camera's answer on a loaded machine; still below what the pauses would take.
    timing.discoveryReceiveTimeoutMs = 2500;
    Onvif::setTiming(timing);

    // A burst the discovery's socket holds whole while a loaded machine reads it slowly (sixty
    // overflowed it there, and our camera's answer was lost).
    FakeOnvifCamera::Settings others;
    for (int i = 0; i < 30; ++i)
        others.discoveryAnswers
            << QStringLiteral("http://192.168.1.%1/onvif/device_service").arg(100 + i);
    m_cameras.start(others);
    FakeOnvifCamera *ours = m_cameras.start(FakeOnvifCamera::Settings());

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(ONVIF_ClientDiscovery("http://127.0.0.1"), 0);
    // 30 answers with a pause each would take six seconds.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(discovered(), QStringList{ours->deviceServiceAddress()});
}

// The time-out counts from the probe, not from the last answer: a camera that keeps answering
// now and then (a noisy network, a device that repeats itself) cannot stretch a discovery.
void OnvifDiscoveryTest::endsAtItsTimeOutWhileAnswersKeepTrickling()
{
    FakeOnvifCamera::Settings others;
    for (int i = 0; i < 40; ++i)
        others.discoveryAnswers
            << QStringLiteral("http://192.168.1.%1/onvif/device_service").arg(100 + i);
    others.discoveryAnswerSpacingMs = 100;
    m_cameras.start(others);
    FakeOnvifCamera *ours = m_cameras.start(FakeOnvifCamera::Settings());

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(ONVIF_ClientDiscovery("http://127.0.0.1"), 0);
    // The answers go on for four seconds; the time-out is 0.7 s. Counted from the last answer
    // it would end only after all of them; below that is room for a loaded machine.
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(discovered(), QStringList{ours->deviceServiceAddress()});
}

CRANE_TEST_GUILESS_MAIN(OnvifDiscoveryTest)
#include "tst_onvifdiscovery.moc"
