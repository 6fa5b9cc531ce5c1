#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

namespace ModemPeer {

// A Quectel EC20 AT port on a pseudo-terminal. The dialer opens `path()` (or a link to it)
// like the module's USB serial port; the modem answers each command ending in CR from its
// script, echoing the command first as the module does by default. Unknown commands get
// "ERROR". Runs its own thread, so a caller blocked in its 100 ms wait still gets the answer.
class ScriptedModem : public QThread
{
    Q_OBJECT
public:
    // A healthy EC20 on China Unicom, registered on LTE, with a GPS fix.
    static QHash<QString, QString> healthyScript();

    explicit ScriptedModem(const QHash<QString, QString> &script = healthyScript(),
                           QObject *parent = nullptr);
    ~ScriptedModem() override;

    bool isValid() const { return masterFd >= 0; }
    QString path() const { return slavePath; }

    // Replaces the answer (without echo) to one command, e.g. "AT+CSQ".
    void setReply(const QString &command, const QString &reply);
    // A silent modem reads and never answers.
    void setSilent(bool silent);
    void setEcho(bool echo);

    QStringList commands() const;
    int count(const QString &command) const;
    void clearCommands();

    // Wraps a body the way the module frames an answer: CR LF body CR LF CR LF OK CR LF.
    static QString answer(const QString &body);

protected:
    void run() override;

private:
    void handle(const QByteArray &command);

    int masterFd = -1;
    int slaveFd = -1; // kept open so the line stays up between the dialer's opens
    QString slavePath;
    std::atomic_bool stopping{false};

    mutable QMutex mutex;
    QHash<QString, QString> script;
    QStringList received;
    bool silent = false;
    bool echo = true;
};

// Links `<directory>/<prefix><n>` to the modem's terminal, as udev names the module's ports.
bool linkPort(const QString &directory, const QString &prefix, int number, const QString &target);

} // namespace ModemPeer
