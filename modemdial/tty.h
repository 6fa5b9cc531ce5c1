#pragma once

#include <QString>

// One USB serial port of the modem. Every exchange is: flush, write, wait 100 ms, read once;
// the port is opened on first use and closed when the object goes.
class TTY
{
public:
    explicit TTY(QString name);
    ~TTY();
    TTY(const TTY &) = delete;
    TTY &operator=(const TTY &) = delete;

    bool open();
    bool isopen() const;
    bool setting();
    int close();
    int clean();
    int write(const QString &text);
    int read(QString &text);

    bool isAt();
    bool cmd(const QString &command, QString &reply);
    bool getValue(const QString &command, const QString &key, QString &value);

    // Probes the ports named by the pattern ("%0" stands for 1 to 11) and returns the first
    // that answers "AT" with "OK"; empty when none does.
    static QString findAT();
    static QString findAT(const QString &pattern);
    // "/dev/ttyUSB%0", or CRANE_MODEM_PORT_PATTERN when set.
    static QString portPattern();

private:
    bool openForExchange();

    QString name;
    int fd = -1;
};
