#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// The real collisiond program, started in a working directory of its own with the test's
// environment plus what the tests rely on (the platform broker on loopback, an ageing tick of
// 100 ms unless told otherwise); its standard output and error are collected for the test to
// wait on.
class DaemonProcess
{
public:
    explicit DaemonProcess(const QString &workingDirectory, int ageingTickMs = 100);
    ~DaemonProcess();

    // Adds to the environment of the next start.
    void setEnvironmentValue(const QString &name, const QString &value);
    bool start();
    void stop();
    // Ends the process at once (SIGKILL), as a crash would.
    bool kill();
    // Stops the process where it is (SIGSTOP) and lets it go on (SIGCONT).
    bool freeze();
    bool thaw();
    // Stops one thread of the process, found by its name (a QThread subclass's thread is named
    // after its class), while the others go on; by ptrace, as a debugger stops a thread.
    bool holdThread(const QByteArray &name);
    bool releaseThread();

    // Waits until `text` has appeared at least `count` times in the output.
    bool waitForOutput(const QString &text, int count = 1, int timeoutMs = 10000);
    int countInOutput(const QString &text) const;
    QString output() const { return QString::fromUtf8(m_output); }

private:
    QProcess m_process;
    QByteArray m_output;
    qint64 m_heldThread = 0;
};
