// The ONVIF client's pure rules: which discovered address belongs to the configured camera,
// and what each PTZ command code moves.

#include "onvifaddress.h"
#include "ptzcommand.h"

#include <testmain.h>

#include <QtTest>

class OnvifRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void matchesOnlyTheConfiguredHost_data();
    void matchesOnlyTheConfiguredHost();
    void picksTheMatchingAddressOfAnXAddrsList_data();
    void picksTheMatchingAddressOfAnXAddrsList();
    void commandCodesGiveVelocities_data();
    void commandCodesGiveVelocities();
};

void OnvifRulesTest::matchesOnlyTheConfiguredHost_data()
{
    QTest::addColumn<QString>("serviceAddress");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("matches");

    // A host must equal the configured one, not merely start with it (".200" or ".2" against
    // ".20"); a configured port must equal the whole port, so 1808 misses 18080; with no port
    // configured, any port matches; ":80" matches an address without a port, and a trailing slash
    // is ignored.
    const QString service = QStringLiteral("http://192.168.1.20/onvif/device_service");
    QTest::newRow("same host") << service << "http://192.168.1.20" << true;
    QTest::newRow("longer address of another camera") << "http://192.168.1.200/onvif/device_service"
                                                      << "http://192.168.1.20" << false;
    QTest::newRow("shorter address of another camera") << service << "http://192.168.1.2" << false;
    QTest::newRow("host with port, none configured")
        << "http://192.168.1.20:8000/onvif/device_service"
        << "http://192.168.1.20" << true;
    QTest::newRow("configured port equal") << "http://127.0.0.1:1808/onvif/device_service"
                                           << "http://127.0.0.1:1808" << true;
    QTest::newRow("configured port is a prefix of the port")
        << "http://127.0.0.1:18080/onvif/device_service"
        << "http://127.0.0.1:1808" << false;
    QTest::newRow("configured port 80 and no port") << service << "http://192.168.1.20:80" << true;
    QTest::newRow("trailing slash configured") << service << "http://192.168.1.20/" << true;
    // The configured host must be the address's host: a host only in the path, user information
    // before "@", an IPv6 host, a missing scheme or an empty configured host all fail.
    QTest::newRow("host in the path only") << "http://10.0.0.9/192.168.1.20"
                                           << "http://192.168.1.20" << false;
    QTest::newRow("user information") << "http://192.168.1.20@10.0.0.9/onvif/device_service"
                                      << "http://192.168.1.20" << false;
    QTest::newRow("IPv6 host") << "http://[fe80::1]:80/onvif/device_service"
                               << "http://192.168.1.20" << false;
    QTest::newRow("no scheme") << "192.168.1.20/onvif/device_service"
                               << "http://192.168.1.20" << false;
    QTest::newRow("empty configuration") << service << "http://" << false;
    // Host names compare without regard to case.
    QTest::newRow("host names ignore case") << "http://Dome-Camera/onvif/device_service"
                                            << "http://dome-camera" << true;
}

void OnvifRulesTest::matchesOnlyTheConfiguredHost()
{
    QFETCH(QString, serviceAddress);
    QFETCH(QString, prefix);
    QFETCH(bool, matches);
    // Both sides go in as std::string, the form the client uses.
    QCOMPARE(Onvif::serviceAddressMatches(serviceAddress.toStdString(), prefix.toStdString()),
             matches);
}

void OnvifRulesTest::picksTheMatchingAddressOfAnXAddrsList_data()
{
    QTest::addColumn<QString>("xaddrs");
    QTest::addColumn<QString>("expected");

    QTest::newRow("single") << "http://192.168.1.20/onvif/device_service"
                            << "http://192.168.1.20/onvif/device_service";
    QTest::newRow("IPv6 first, then ours")
        << "http://[fe80::4a:1]/onvif/device_service  http://192.168.1.20/onvif/device_service"
        << "http://192.168.1.20/onvif/device_service";
    QTest::newRow("only other cameras") << "http://192.168.1.200/onvif/device_service\n"
                                           "http://192.168.1.21/onvif/device_service"
                                        << "";
    QTest::newRow("blank") << "   "
                           << "";
}

void OnvifRulesTest::picksTheMatchingAddressOfAnXAddrsList()
{
    QFETCH(QString, xaddrs);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(
                 Onvif::matchingServiceAddress(xaddrs.toStdString(), "http://192.168.1.20")),
             expected);
}

void OnvifRulesTest::commandCodesGiveVelocities_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<float>("pan");
    QTest::addColumn<float>("tilt");
    QTest::addColumn<float>("zoom");

    // Codes 161 to 170 give plus or minus the speed on one or two axes; 171, 174, 175 and 160 give
    // the zero vector.
    const float s = 0.5f;
    QTest::newRow("161 left") << 161 << -s << 0.0f << 0.0f;
    QTest::newRow("162 right") << 162 << s << 0.0f << 0.0f;
    QTest::newRow("163 up") << 163 << 0.0f << s << 0.0f;
    QTest::newRow("164 down") << 164 << 0.0f << -s << 0.0f;
    QTest::newRow("165 left and up") << 165 << -s << s << 0.0f;
    QTest::newRow("166 left and down") << 166 << -s << -s << 0.0f;
    QTest::newRow("167 right and up") << 167 << s << s << 0.0f;
    QTest::newRow("168 right and down") << 168 << s << -s << 0.0f;
    QTest::newRow("169 zoom in") << 169 << 0.0f << 0.0f << s;
    QTest::newRow("170 zoom out") << 170 << 0.0f << 0.0f << -s;
    QTest::newRow("171 stops") << 171 << 0.0f << 0.0f << 0.0f;
    QTest::newRow("174 stops") << 174 << 0.0f << 0.0f << 0.0f;
    QTest::newRow("175 stop") << 175 << 0.0f << 0.0f << 0.0f;
    QTest::newRow("160 stops") << 160 << 0.0f << 0.0f << 0.0f;
}

void OnvifRulesTest::commandCodesGiveVelocities()
{
    QFETCH(int, command);
    QFETCH(float, pan);
    QFETCH(float, tilt);
    QFETCH(float, zoom);
    // Components are exactly ±0.5 or 0, so the float comparisons need no tolerance.
    const Onvif::PtzVector vector = Onvif::ptzCommandVector(command, 0.5f);
    QCOMPARE(vector.pan, pan);
    QCOMPARE(vector.tilt, tilt);
    QCOMPARE(vector.zoom, zoom);
}

CRANE_TEST_GUILESS_MAIN(OnvifRulesTest)
#include "tst_onvifrules.moc"
