/*
 * Emulates the modem's AT port on a pseudo-terminal. The constructor opens and unlocks the master
 * side, opens the slave side in raw mode and starts the thread. run polls the master, splits the
 * input at CR, and handle records each command and writes back the echo and the scripted reply.
 * The script, the received list, silent and echo are shared under the mutex between this thread
 * and the test's calls. The atomic stopping flag lets the destructor end the loop within one 10 ms
 * poll before the descriptors are closed.
 */
#include "scriptedmodem.h"

#include <QFile>
#include <QMutexLocker>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ModemPeer {

// handle looks up the trimmed command byte for byte, so keys must match exactly; "at+csq" would
// get ERROR.
QHash<QString, QString> ScriptedModem::healthyScript()
{
    return {
        {QStringLiteral("AT"), QStringLiteral("\r\nOK\r\n")},
        {QStringLiteral("AT+CIMI"), answer(QStringLiteral("460011234567890"))},
        {QStringLiteral("AT+QCCID"), answer(QStringLiteral("+QCCID: 89860112345678901234"))},
        {QStringLiteral("AT+CCSQ"), QStringLiteral("\r\nERROR\r\n")},
        {QStringLiteral("AT+CSQ"), answer(QStringLiteral("+CSQ: 18,99"))},
        {QStringLiteral("AT^SYSINFO"), answer(QStringLiteral("^SYSINFO: 2,3,0,17,1"))},
        {QStringLiteral("AT+CGMI"), answer(QStringLiteral("Quectel"))},
        {QStringLiteral("AT+CGMM"), answer(QStringLiteral("EC20F"))},
        {QStringLiteral("AT+QGPS?"), answer(QStringLiteral("+QGPS: 1"))},
        {QStringLiteral("AT+QGPS=1"), QStringLiteral("\r\nOK\r\n")},
        {QStringLiteral("AT+QGPSLOC=2"),
         answer(QStringLiteral(
             "+QGPSLOC: 022727.0,31.23000,121.47000,1.0,50.0,2,0.00,0.0,0.0,140821,05"))},
        {QStringLiteral("AT+COPS=3,2"), QStringLiteral("\r\nOK\r\n")},
        {QStringLiteral("AT+COPS?"), answer(QStringLiteral("+COPS: 0,2,\"46001\",7"))},
        {QStringLiteral("AT+CFUN=1,1"), QStringLiteral("\r\nOK\r\n")},
    };
}

// For example, answer("+CSQ: 18,99") gives "\r\n+CSQ: 18,99\r\n\r\nOK\r\n".
QString ScriptedModem::answer(const QString &body)
{
    return QStringLiteral("\r\n") + body + QStringLiteral("\r\n\r\nOK\r\n");
}

ScriptedModem::ScriptedModem(const QHash<QString, QString> &script, QObject *parent)
    : QThread(parent)
    , script(script)
{
    // The master is non-blocking, so the thread waits only in poll. On any failure masterFd stays
    // -1 and isValid is false.
    masterFd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (masterFd < 0)
        return;
    if (grantpt(masterFd) != 0 || unlockpt(masterFd) != 0) {
        ::close(masterFd);
        masterFd = -1;
        return;
    }
    slavePath = QString::fromLocal8Bit(ptsname(masterFd));
    slaveFd = ::open(ptsname(masterFd), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slaveFd >= 0) {
        // Raw from the start: an echoing line would hand our answers back to us.
        termios options;
        if (tcgetattr(slaveFd, &options) == 0) {
            cfmakeraw(&options);
            tcsetattr(slaveFd, TCSANOW, &options);
        }
    }
    // The thread starts even when the terminal failed; in that case run returns at once.
    start();
}

// The flag is set before wait, and the descriptors are closed only after the thread has ended, so
// run never reads a closed descriptor.
ScriptedModem::~ScriptedModem()
{
    stopping = true;
    wait();
    if (slaveFd >= 0)
        ::close(slaveFd);
    if (masterFd >= 0)
        ::close(masterFd);
}

void ScriptedModem::setReply(const QString &command, const QString &reply)
{
    QMutexLocker locker(&mutex);
    script.insert(command, reply);
}

void ScriptedModem::setSilent(bool value)
{
    QMutexLocker locker(&mutex);
    silent = value;
}

void ScriptedModem::setEcho(bool value)
{
    QMutexLocker locker(&mutex);
    echo = value;
}

QStringList ScriptedModem::commands() const
{
    QMutexLocker locker(&mutex);
    return received;
}

int ScriptedModem::count(const QString &command) const
{
    QMutexLocker locker(&mutex);
    return received.count(command);
}

void ScriptedModem::clearCommands()
{
    QMutexLocker locker(&mutex);
    received.clear();
}

void ScriptedModem::run()
{
    if (masterFd < 0)
        return;
    QByteArray pending;
    while (!stopping) {
        pollfd watched{masterFd, POLLIN, 0};
        // Timeouts, errors and wake-ups with nothing to read loop back to check stopping again.
        if (poll(&watched, 1, 10) <= 0 || !(watched.revents & POLLIN))
            continue;
        char buffer[512];
        const ssize_t count = ::read(masterFd, buffer, sizeof buffer);
        if (count <= 0)
            continue;
        // Bytes pile up across reads, so a command split over two reads is joined again. Only CR
        // ends a command, and trimmed drops the LF left from CRLF, so "\nAT+CSQ" becomes "AT+CSQ".
        // Bare CRs give empty commands, which are skipped.
        pending.append(buffer, int(count));
        int end;
        while ((end = pending.indexOf('\r')) >= 0) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (!command.isEmpty())
                handle(command);
        }
    }
}

// A silent modem still records the command. The reply is built under the lock but written after it
// is released, so the setters never wait on a slow write.
void ScriptedModem::handle(const QByteArray &commandBytes)
{
    const QString command = QString::fromLatin1(commandBytes);
    QByteArray out;
    {
        QMutexLocker locker(&mutex);
        received.append(command);
        if (silent)
            return;
        if (echo)
            out = commandBytes + '\r';
        out += script.value(command, QStringLiteral("\r\nERROR\r\n")).toLatin1();
    }
    const char *data = out.constData();
    qint64 left = out.size();
    // A full non-blocking master gives EAGAIN, and that case retries at once. Any other error
    // drops the rest of the reply.
    while (left > 0) {
        const ssize_t written = ::write(masterFd, data, size_t(left));
        if (written < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return;
        }
        data += written;
        left -= written;
    }
}

// Any old link is removed first, because QFile::link does not replace an existing name.
bool linkPort(const QString &directory, const QString &prefix, int number, const QString &target)
{
    const QString link = directory + QLatin1Char('/') + prefix + QString::number(number);
    QFile::remove(link);
    return QFile::link(target, link);
}

} // namespace ModemPeer
