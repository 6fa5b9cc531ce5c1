// The test brokers' fixture, against a broker that ends but is not collected at once.
#include "brokerfixture.h"
#include "networkisolation.h"
#include "processstate.h"
#include "testmain.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

using TestSupport::BrokerFixture;

class BrokerFixtureTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { REQUIRE_ISOLATED_NETWORK(); }
    void brokerEndedButNotYetCollectedCountsAsStopped();
};

// A broker started as a daemon ends as a zombie of process 1, which collects it when it gets
// to it: seconds later when many end at once. Here its parent never does while the test runs.
void BrokerFixtureTest::brokerEndedButNotYetCollectedCountsAsStopped()
{
    const quint16 port = BrokerFixture::localPort;
    QVERIFY(BrokerFixture::stop(port));
    const QString pidFile = qEnvironmentVariable("CRANE_TEST_BROKER_PIDFILE");
    QFile::remove(pidFile);
    // The shell becomes `sleep` and so the broker's parent, which collects no child.
    QProcess parent;
    parent.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("mosquitto -c \"$0\" & exec sleep 60"),
                  qEnvironmentVariable("CRANE_TEST_BROKER_CONF")});
    QVERIFY(parent.waitForStarted());
    qint64 broker = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile file(pidFile);
            broker = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
            return broker > 0 && BrokerFixture::isListening(port);
        }(),
        10000);

    const bool stopped = BrokerFixture::stop(port);
    const bool zombie = QFile::exists(QStringLiteral("/proc/%1").arg(broker));
    parent.kill();
    parent.waitForFinished(3000);
    QVERIFY(BrokerFixture::start(port));
    QVERIFY(zombie);
    QVERIFY(stopped);
}

CRANE_TEST_GUILESS_MAIN(BrokerFixtureTest)
#include "tst_brokerfixture.moc"
