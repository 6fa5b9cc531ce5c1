#include "datagramfields.h"
#include "networkisolation.h"
#include "scriptedmodem.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <testmain.h>

using DatagramFields::intAt;

namespace {
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The worker the supervisor forked, from the kernel's list of its children.
qint64 workerOf(qint64 supervisor)
{
    const QByteArray children =
        readFile(QStringLiteral("/proc/%1/task/%1/children").arg(supervisor)).trimmed();
    return children.isEmpty() ? -1 : children.split(' ').first().toLongLong();
}
} // namespace

// The built program under its supervisor: scripted modem on a pseudo-terminal, fake
// quectel-CM and ping first on PATH, the status datagram received on 127.0.0.1:45454.
class ProgramTest : public QObject
{
    Q_OBJECT

private slots:
    // Orphans of the program (its worker once the supervisor is gone, the connection
    // manager after it) become ours to reap, so nothing is left behind.
    void initTestCase() { QCOMPARE(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    void dialsLogsAndReportsTheLink();
};

void ProgramTest::dialsLogsAndReportsTheLink()
{
    REQUIRE_ISOLATED_NETWORK();
    QTemporaryDir work;
    QVERIFY(work.isValid());
    ModemPeer::ScriptedModem modem;
    QVERIFY(modem.isValid());
    QVERIFY(ModemPeer::linkPort(work.path(), QStringLiteral("ttyUSB"), 3, modem.path()));

    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress(QHostAddress::LocalHost), 45454));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"),
                       QStringLiteral(CRANE_SOURCE_DIR "/tests/peers/modem:") +
                           environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("CRANE_MODEM_PORT_PATTERN"),
                       work.path() + QStringLiteral("/ttyUSB%0"));
    environment.insert(QStringLiteral("CRANE_PING_HOST"), QStringLiteral("127.0.0.1"));
    environment.insert(
        QStringLiteral("CRANE_FAKE_PING_OUTPUT"),
        QStringLiteral(CRANE_FIXTURES_DIR "/modemdial/ping/iputils-two-of-three.txt"));
    environment.insert(QStringLiteral("CRANE_FAKE_PING_LOG"),
                       work.path() + QStringLiteral("/ping.log"));
    environment.insert(QStringLiteral("CRANE_FAKE_CM_LOG"),
                       work.path() + QStringLiteral("/quectel-CM.log"));
    environment.insert(QStringLiteral("CRANE_FAKE_CM_DESCRIPTORS"),
                       work.path() + QStringLiteral("/quectel-CM.descriptors"));
    environment.insert(QStringLiteral("CRANE_FAKE_PING_DESCRIPTORS"),
                       work.path() + QStringLiteral("/ping.descriptors"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(work.path());
    program.start(QStringLiteral(MODEMDIAL_PROGRAM), QStringList());
    QVERIFY(program.waitForStarted());
    struct Stop
    {
        QProcess &program;
        QString managerLog;
        ~Stop()
        {
            // Supervisor first, or it would fork a new worker; the fake connection manager
            // ends by itself once its worker is gone.
            const qint64 supervisor = program.processId();
            const qint64 worker = workerOf(supervisor);
            ::kill(pid_t(supervisor), SIGKILL);
            program.waitForFinished(5000);
            if (worker > 0) {
                ::kill(pid_t(worker), SIGKILL);
                ::waitpid(pid_t(worker), nullptr, 0);
            }
            for (const QByteArray &line : readFile(managerLog).split('\n')) {
                if (!line.isEmpty())
                    ::waitpid(pid_t(line.split(' ').first().toLongLong()), nullptr, 0);
            }
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {
            }
        }
    } stop{program, work.path() + QStringLiteral("/quectel-CM.log")};

    // Datagrams every 3 s; the one sent when the link comes up carries link state 2.
    QByteArray up;
    QDeadlineTimer deadline(30000);
    while (up.isEmpty() && !deadline.hasExpired()) {
        receiver.waitForReadyRead(200);
        while (receiver.hasPendingDatagrams()) {
            QByteArray data(int(receiver.pendingDatagramSize()), '\0');
            receiver.readDatagram(data.data(), data.size());
            QCOMPARE(data.size(), 120);
            if (intAt(data, 60) == 2)
                up = data;
        }
    }
    QVERIFY2(!up.isEmpty(), program.readAllStandardOutput().constData());
    QCOMPARE(up.mid(1, 7), QByteArray("Quectel"));
    QCOMPARE(intAt(up, 36), 2);
    QCOMPARE(intAt(up, 40), 5);
    QTRY_COMPARE(readFile(work.path() + QStringLiteral("/ping.log")).left(15),
                 QByteArray("127.0.0.1 -w 5\n"));
    QTRY_VERIFY(
        readFile(work.path() + QStringLiteral("/quectel-CM.log")).endsWith("2 -s uinnet\n"));

    const QByteArray log = readFile(work.path() + QStringLiteral("/dialoxu_log.txt"));
    QVERIFY(log.contains("]: Debug: ------ manager start -------- (file:"));
    QVERIFY(log.contains("]: Debug: path: " + QFile::encodeName(work.path()) + "/ttyUSB3 (file:"));
    QVERIFY(log.contains("]: Debug: pppd is ok, uinnet (file:"));
    QByteArray console;
    QTRY_VERIFY((console += program.readAllStandardOutput())
                    .contains("]: Debug: pppd is ok, uinnet (file:"));

    // Neither holds the modem's AT port or a socket of the dialer: the connection manager
    // would keep the port open after the dialer is gone.
    for (const char *child : {"/quectel-CM.descriptors", "/ping.descriptors"}) {
        const QString listing = work.path() + QLatin1String(child);
        QTRY_VERIFY2(QFile::exists(listing), child);
        const QByteArray held = readFile(listing);
        for (const QByteArray &line : held.split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 2 || fields.first().toInt() <= 2)
                continue;
            QVERIFY2(!fields.at(1).startsWith("/dev/pts/") && !fields.at(1).startsWith("socket:"),
                     (child + QByteArray(": ") + held).constData());
        }
    }
}

CRANE_TEST_GUILESS_MAIN(ProgramTest)
#include "tst_program.moc"
