/*
 * Wraps one serial device descriptor in raw 115200-baud, 8-bit, no-parity mode. Each exchange
 * flushes the port, writes the command, sleeps 100 ms and reads once without blocking.
 * openForExchange opens and configures the port lazily and keeps it open until the destructor.
 * findAT builds candidate paths from a pattern and probes each existing one with a temporary TTY.
 */
#include "tty.h"

#include "atreplies.h"

#include <QFile>
#include <QThread>

#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// The modem answers within this time; a slower answer counts as none.
constexpr unsigned long answerWaitMs = 100;
// A reply longer than this is cut to what one read returns.
constexpr int readLimit = 4090;
constexpr int firstPortNumber = 1;
constexpr int lastPortNumber = 11;
} // namespace

TTY::TTY(QString name)
    : name(std::move(name))
{}

TTY::~TTY()
{
    close();
}

bool TTY::open()
{
    // O_NOCTTY keeps the port from becoming the controlling terminal. O_NONBLOCK keeps open from
    // waiting for modem lines.
    fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0)
        return true;
    fd = -1;
    return false;
}

bool TTY::isopen() const
{
    return fd >= 0;
}

bool TTY::setting()
{
    termios options;
    if (tcgetattr(fd, &options) != 0)
        return false;
    options.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHOE | ISIG);
    options.c_oflag &= ~tcflag_t(OPOST);
    cfmakeraw(&options);
    options.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB);
    options.c_cflag |= CS8 | CLOCAL | CREAD;
    options.c_iflag &= ~tcflag_t(INPCK);
    cfsetispeed(&options, B115200);
    cfsetospeed(&options, B115200);
    options.c_cc[VMIN] = 0;
    options.c_cc[VTIME] = 5;
    if (tcsetattr(fd, TCSANOW, &options) != 0)
        return false;
    // This discards bytes that arrived before the port was configured.
    tcflush(fd, TCIOFLUSH);
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return true;
}

int TTY::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    return -1;
}

int TTY::clean()
{
    return tcflush(fd, TCIOFLUSH);
}

int TTY::write(const QString &text)
{
    if (fd < 0)
        return -1;
    // Flushing first drops any late answer to an earlier command, so it cannot be read as the
    // reply to this one.
    clean();
    const QByteArray bytes = text.toLatin1();
    return int(::write(fd, bytes.constData(), size_t(bytes.size())));
}

int TTY::read(QString &text)
{
    text.clear();
    if (fd < 0)
        return -1;
    char buffer[readLimit];
    // The descriptor is non-blocking, so this returns only what arrived during the wait. With
    // nothing there, it returns -1.
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0)
        return -1;
    // The text stops at the first zero byte, while the return value still counts every byte read.
    const size_t length = strnlen(buffer, size_t(count));
    text = QString::fromUtf8(buffer, int(length));
    return int(count);
}

bool TTY::openForExchange()
{
    if (isopen())
        return true;
    if (!open())
        return false;
    if (!setting()) {
        // A port that cannot be configured is closed, so the next call retries from open.
        close();
        return false;
    }
    return true;
}

bool TTY::isAt()
{
    if (!openForExchange())
        return false;
    // "AT\r\n" is four bytes; a partial write counts as no modem.
    if (write(QStringLiteral("AT\r\n")) != 4)
        return false;
    QThread::msleep(answerWaitMs);
    QString reply;
    read(reply);
    // Any "ok", in any case, anywhere in the reply counts as an answer.
    return !reply.isEmpty() && reply.toLower().contains(QLatin1String("ok"));
}

bool TTY::cmd(const QString &command, QString &reply)
{
    reply.clear();
    if (!openForExchange())
        return false;
    // The byte count is compared with the character count, which match for Latin-1 text.
    if (write(command) < command.size())
        return false;
    QThread::msleep(answerWaitMs);
    return read(reply) >= 0;
}

bool TTY::getValue(const QString &command, const QString &key, QString &value)
{
    value.clear();
    QString reply;
    const bool answered = cmd(command, reply);
    // value is filled only when the exchange succeeded; otherwise it stays empty.
    if (answered)
        value = AtReply::keyValue(reply, key);
    return answered;
}

QString TTY::findAT()
{
    return findAT(portPattern());
}

QString TTY::findAT(const QString &pattern)
{
    for (int number = firstPortNumber; number <= lastPortNumber; ++number) {
        QString path = pattern;
        // For example, "/dev/ttyUSB%0" with number 3 becomes "/dev/ttyUSB3". Missing paths are
        // skipped without opening them, and each probe's port closes at the end of its pass.
        path.replace(QLatin1String("%0"), QString::number(number));
        if (!QFile::exists(path))
            continue;
        TTY port(path);
        if (port.isAt())
            return path;
    }
    return QString();
}

QString TTY::portPattern()
{
    const QString configured = qEnvironmentVariable("CRANE_MODEM_PORT_PATTERN");
    return configured.isEmpty() ? QStringLiteral("/dev/ttyUSB%0") : configured;
}
