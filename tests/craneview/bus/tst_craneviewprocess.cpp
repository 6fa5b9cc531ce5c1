#include "busobserver.h"
#include "loopbackcameras.h"
#include "networkisolation.h"

#include <testmain.h>

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <csignal>

using TestSupport::BusObserver;
using TestSupport::ObservedMessage;

namespace {

// The worker is the supervisor's only child.
qint64 workerOf(qint64 supervisor)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(supervisor));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    return children.readAll().trimmed().split(' ').value(0).toLongLong();
}

} // namespace

// The real program under its supervisor, against the test's broker.
class TestCraneviewProcess : public QObject
{
    Q_OBJECT
private slots:
    void init() { REQUIRE_ISOLATED_NETWORK(); }

    void killedWorkerLeavesRetainedWillAndComesBack()
    {
        BusObserver observer;
        QVERIFY(observer.isConnected());
        TestSupport::keepCamerasOnLoopback();
        QProcess craneview;
        craneview.setProgram(QString::fromLocal8Bit(qgetenv("CRANEVIEW_BINARY")));
        craneview.setProcessChannelMode(QProcess::MergedChannels);
        craneview.start();
        QVERIFY(craneview.waitForStarted());

        QVERIFY(observer.waitForTopic(QStringLiteral("Local/KOSA/Tx"), 10000));
        QVERIFY(QFile::exists(QStringLiteral("tower_log.txt")));
        qint64 worker = 0;
        QTRY_VERIFY_WITH_TIMEOUT((worker = workerOf(craneview.processId())) > 0, 5000);

        // The worker's camera report goes to the same topic, from another thread than its
        // announcement: it may still be on its way. What the broker sends for the killed
        // worker is its will.
        observer.clear();
        QCOMPARE(::kill(pid_t(worker), SIGKILL), 0);
        QVERIFY(observer.waitFor(
            [](const ObservedMessage &message) {
                return message.topic == QLatin1String("Local/KOSA/Status") &&
                       message.payload ==
                           "{\"version\":\"0.1.0\",\"timestamp\":\"0\",\"upload\":\"status\","
                           "\"status\":[{\"object\":\"KOSA\", \"status\":\"offline\"}]}";
            },
            5000));
        // Forked again at once: a new worker announces itself.
        QVERIFY(observer.waitForTopic(QStringLiteral("Local/KOSA/Tx"), 10000));
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += craneview.readAll())
                                     .contains("tarn_main terminated abnormally , reboot now..."),
                                 5000);

        // A subscriber that comes later still reads the will: it is retained.
        qint64 second = 0;
        QTRY_VERIFY_WITH_TIMEOUT((second = workerOf(craneview.processId())) > 0, 5000);
        QVERIFY(second != worker);
        // Supervisor first, so that nobody forks the worker again, then the worker.
        craneview.kill();
        craneview.waitForFinished();
        ::kill(pid_t(second), SIGKILL);
        QTest::qWait(300);
        BusObserver late(1883, {QStringLiteral("Local/KOSA/Status")});
        QVERIFY(late.waitForTopic(QStringLiteral("Local/KOSA/Status"), 3000));
        QVERIFY(late.messagesOn(QStringLiteral("Local/KOSA/Status")).first().retained);
        QVERIFY(late.messagesOn(QStringLiteral("Local/KOSA/Status"))
                    .first()
                    .payload.contains("offline"));
    }
};

CRANE_TEST_GUILESS_MAIN(TestCraneviewProcess)
#include "tst_craneviewprocess.moc"
