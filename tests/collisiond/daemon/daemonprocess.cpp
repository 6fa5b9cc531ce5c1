#include "daemonprocess.h"

#include <QtTest>

DaemonProcess::DaemonProcess(const QString &workingDirectory)
{
    m_process.setProgram(QStringLiteral(COLLISIOND_PROGRAM));
    m_process.setWorkingDirectory(workingDirectory);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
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

void DaemonProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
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
