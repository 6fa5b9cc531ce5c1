/*
 * Runs the collisiond program as a child QProcess and lets a test steer it: start it with an
 * environment built in the constructor, pause the whole process with SIGSTOP and SIGCONT or a
 * single thread through ptrace, and end it with SIGKILL or with a terminate that falls back to a
 * kill. Everything the program writes is appended to one buffer by the readyRead handler, and
 * countInOutput and waitForOutput search that buffer. stop() and kill() detach a held thread
 * before ending the process, and the destructor calls stop().
 */
#include "daemonprocess.h"

#include <QtTest>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/ptrace.h>
#include <sys/wait.h>

DaemonProcess::DaemonProcess(const QString &workingDirectory, int ageingTickMs)
{
    m_process.setProgram(QStringLiteral(COLLISIOND_PROGRAM));
    m_process.setWorkingDirectory(workingDirectory);
    // Merging puts stderr into the same stream, so the readyRead handler sees both outputs in one
    // buffer.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CRANE_PLATFORM_HOST"), QStringLiteral("127.0.0.1"));
    environment.insert(QStringLiteral("CRANE_COLLISION_TICK_MS"), QString::number(ageingTickMs));
    m_process.setProcessEnvironment(environment);
    // Output only arrives while an event loop runs; waitForOutput spins one through
    // QTest::qWaitFor.
    QObject::connect(&m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
}

DaemonProcess::~DaemonProcess()
{
    stop();
}

void DaemonProcess::setEnvironmentValue(const QString &name, const QString &value)
{
    QProcessEnvironment environment = m_process.processEnvironment();
    environment.insert(name, value);
    m_process.setProcessEnvironment(environment);
}

bool DaemonProcess::start()
{
    m_process.start();
    // Returns false if the program could not be launched within 5 s.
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

bool DaemonProcess::holdThread(const QByteArray &name)
{
    // Only one thread can be held at a time; a second call fails until releaseThread clears
    // m_heldThread.
    if (m_heldThread != 0 || m_process.state() != QProcess::Running)
        return false;
    const QString tasks = QStringLiteral("/proc/%1/task/").arg(m_process.processId());
    // Each entry under /proc/<pid>/task is a thread id, and its comm file holds the thread name
    // plus a newline, which trimmed() drops; the kernel keeps at most 15 bytes of a thread name,
    // so name must match that stored form.
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + task + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        const pid_t thread = pid_t(task.toLongLong());
        // PTRACE_SEIZE attaches without stopping the thread; PTRACE_INTERRUPT then stops it, and
        // waitpid needs __WALL because the thread is not a child process of the test.
        if (::ptrace(PTRACE_SEIZE, thread, nullptr, nullptr) != 0) {
            qWarning("cannot trace thread %s: %s", name.constData(), strerror(errno));
            return false;
        }
        int status = 0;
        // If the stop cannot be confirmed, the thread is detached again so it is not left traced.
        if (::ptrace(PTRACE_INTERRUPT, thread, nullptr, nullptr) != 0 ||
            ::waitpid(thread, &status, __WALL) != thread || !WIFSTOPPED(status)) {
            ::ptrace(PTRACE_DETACH, thread, nullptr, nullptr);
            return false;
        }
        m_heldThread = thread;
        return true;
    }
    qWarning("no thread named %s", name.constData());
    return false;
}

bool DaemonProcess::releaseThread()
{
    if (m_heldThread == 0)
        return false;
    // m_heldThread is cleared even when the detach fails, so a later holdThread is not refused.
    const bool released = ::ptrace(PTRACE_DETACH, pid_t(m_heldThread), nullptr, nullptr) == 0;
    m_heldThread = 0;
    return released;
}

bool DaemonProcess::kill()
{
    if (m_process.state() != QProcess::Running)
        return false;
    releaseThread(); // a traced thread would wait for this process to collect it
    m_process.kill();
    // Returns whether the process exited within 3 s of SIGKILL.
    return m_process.waitForFinished(3000);
}

void DaemonProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    releaseThread();
    thaw(); // a stopped process does not see SIGTERM
    m_process.terminate();
    // terminate() sends SIGTERM; a program still running after 3 s is killed.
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
    // Callers that expect a repeated line pass a count taken beforehand, such as before + 1, so
    // earlier occurrences do not end the wait.
    return QTest::qWaitFor([&] { return countInOutput(text) >= count; }, timeoutMs);
}
