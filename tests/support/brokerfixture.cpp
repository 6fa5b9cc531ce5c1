/*
 * Controls the test brokers through pid-file, config and log paths taken from environment
 * variables, with the variable set chosen by port. Freezing and thawing send one signal to the pid
 * read from the pid file. Stopping and killing signal that pid, then poll until the process has
 * ended and the port refuses connections. Starting runs the source tree's start-broker script with
 * the config, pid file and port.
 */
#include "brokerfixture.h"

#include "processstate.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace TestSupport {

namespace {
QString env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

QString brokerFile(quint16 port, const char *what)
{
    // Only the platform port picks the platform variables: 22222 with "PIDFILE" reads
    // CRANE_TEST_PLATFORM_BROKER_PIDFILE, while 1883 or any other port reads
    // CRANE_TEST_BROKER_PIDFILE.
    const QByteArray prefix = port == BrokerFixture::platformPort
                                  ? QByteArray("CRANE_TEST_PLATFORM_BROKER_")
                                  : QByteArray("CRANE_TEST_BROKER_");
    return env((prefix + what).constData());
}

pid_t brokerPid(quint16 port)
{
    QFile pidFile(brokerFile(port, "PIDFILE"));
    // A missing or unreadable pid file gives 0, and so does text that is not a number; every
    // caller treats a pid of 0 or less as failure.
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(pidFile.readAll().trimmed().toInt());
}

// Sends the signal and waits until the broker has ended and its port is closed. The broker runs
// as a daemon, collected by process 1 whenever that gets to it: a zombie counts as ended.
bool endBroker(quint16 port, int signal)
{
    const pid_t pid = brokerPid(port);
    if (pid <= 0 || ::kill(pid, signal) != 0)
        return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        if (processEnded(pid) && !BrokerFixture::isListening(port))
            return true;
        QThread::msleep(20);
    }
    ::kill(pid, SIGKILL);
    return false;
}
} // namespace

QString BrokerFixture::logFile(quint16 port)
{
    return brokerFile(port, "LOG");
}

bool BrokerFixture::isListening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    // The 200 ms connect wait bounds each probe, and abort() drops the socket without a graceful
    // close.
    const bool up = socket.waitForConnected(200);
    socket.abort();
    return up;
}

bool BrokerFixture::freeze(quint16 port)
{
    const pid_t pid = brokerPid(port);
    return pid > 0 && ::kill(pid, SIGSTOP) == 0;
}

bool BrokerFixture::thaw(quint16 port)
{
    const pid_t pid = brokerPid(port);
    return pid > 0 && ::kill(pid, SIGCONT) == 0;
}

bool BrokerFixture::kill(quint16 port)
{
    return endBroker(port, SIGKILL);
}

bool BrokerFixture::stop(quint16 port)
{
    return endBroker(port, SIGTERM);
}

bool BrokerFixture::start(quint16 port)
{
    const QString script = QStringLiteral(CRANE_SOURCE_DIR "/tests/support/start-broker");
    // Success means the script exited with status 0; QProcess::execute returns -2 when it cannot
    // start the script and -1 when the script crashes.
    return QProcess::execute(script, {brokerFile(port, "CONF"), brokerFile(port, "PIDFILE"),
                                      QString::number(port)}) == 0;
}

} // namespace TestSupport
