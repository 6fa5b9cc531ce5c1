#include "daemonprocess.h"

#include <QtTest>

#include <csignal>

DaemonProcess::DaemonProcess(const QString &workingDirectory, int ageingTickMs)
{
    m_process.setProgram(QStringLiteral(COLLISIOND_PROGRAM));
    m_process.setWorkingDirectory(workingDirectory);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CRANE_PLATFORM_HOST"), QStringLiteral("127.0.0.1"));
    environment.insert(QStringLiteral("CRANE_COLLISION_TICK_MS"), QString::number(ageingTickMs));
    m_process.setProcessEnvironment(environment);
    QObject::connect(&m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
}

DaemonProcess::~DaemonProcess()
{
    stop();
}

bool DaemonProcess::start()
{
    m_process.start();
    return m_process.waitForStarted(5000);
}

bool DaemonProcess::freeze()
{
    return m_process.state() == QProcess::Running &&
           ::kill(pid_t(m_process.processId()), SIGSTOP) == 0;
}

bool DaemonProcess::thaw()
{
    return m_process.state() == QProcess::Running &&
           ::kill(pid_t(m_process.processId()), SIGCONT) == 0;
}

bool DaemonProcess::kill()
{
    if (m_process.state() != QProcess::Running)
        return false;
    m_process.kill();
    return m_process.waitForFinished(3000);
}

void DaemonProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    thaw(); // a stopped process does not see SIGTERM
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

int DaemonProcess::countInOutput(const QString &text) const
{
    return QString::fromUtf8(m_output).count(text);
}

bool DaemonProcess::waitForOutput(const QString &text, int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return countInOutput(text) >= count; }, timeoutMs);
}
