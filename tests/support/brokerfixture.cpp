#include "brokerfixture.h"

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
} // namespace

bool BrokerFixture::isListening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    const bool up = socket.waitForConnected(200);
    socket.abort();
    return up;
}

bool BrokerFixture::stop()
{
    QFile pidFile(env("CRANE_TEST_BROKER_PIDFILE"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
    pidFile.close();
    if (pid <= 0 || ::kill(pid, SIGTERM) != 0)
        return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        if (::kill(pid, 0) != 0 && !isListening(localPort))
            return true;
        QThread::msleep(20);
    }
    ::kill(pid, SIGKILL);
    return false;
}

bool BrokerFixture::start()
{
    const QString script = QStringLiteral(CRANE_SOURCE_DIR "/tests/support/start-broker");
    return QProcess::execute(script, {env("CRANE_TEST_BROKER_CONF"),
                                      env("CRANE_TEST_BROKER_PIDFILE")})
        == 0;
}

} // namespace TestSupport
