/*
 * Drives an EC20 modem on three timers: the dial timer repeats DoTask until a data link is up, the
 * reset timer then watches packet loss and restarts the module, and the upload timer sends the
 * status record to a local UDP port. DoTask reads identity, signal, system info, maker, model and
 * position through short-lived TTY sessions, keeps them in `record`, and starts the connection
 * manager once the module is ready. When the connection manager ends after dialling, or the module
 * is reset, the link is marked down and dialling starts over.
 */
#include "ec20.h"

#include "atreplies.h"
#include "modemstatus.h"
#include "tty.h"

#include <QDebug>
#include <QHostAddress>
#include <QSignalBlocker>
#include <QTimer>
#include <QUdpSocket>

#include <childprocess.h>

namespace {
// Failed dial attempts between reset-timer checks; see startEC20.
constexpr int failuresBeforeReset = 100;
// A cached identity shorter than this was never read properly and is asked for again.
constexpr int identityMinimumLength = 10;

QString command(const char *text)
{
    // Every AT command is sent with a CR LF ending.
    return QString::fromLatin1(text) + QStringLiteral("\r\n");
}
} // namespace

// An empty port pattern falls back to the TTY class's own default.
EC20::EC20(Config &record, const DialTimings &timings, const QString &portPattern, QObject *parent)
    : QObject(parent)
    , record(record)
    , timings(timings)
    , portPattern(portPattern.isEmpty() ? TTY::portPattern() : portPattern)
    , connectionManager(new ChildProcess(this))
    , dialTimer(new QTimer(this))
    , resetTimer(new QTimer(this))
    , uploadTimer(new QTimer(this))
{
    // Its output goes to our console; left in the pipe it would pile up in memory.
    connectionManager->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(connectionManager, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &EC20::onConnectionManagerFinished);

    connect(dialTimer, &QTimer::timeout, this, &EC20::startEC20);
    connect(resetTimer, &QTimer::timeout, this, &EC20::resetEC20);
    connect(uploadTimer, &QTimer::timeout, this, &EC20::uploadEC20);
    // Dialling and status uploads begin as soon as the object exists; the reset timer starts only
    // once a link is up or dialling keeps failing.
    dialTimer->start(timings.dialIntervalMs);
    uploadTimer->start(timings.uploadIntervalMs);
}

EC20::~EC20()
{
    // Ending the connection manager here is not a link loss to act on.
    QSignalBlocker blocker(connectionManager);
    connectionManager->close();
}

void EC20::sendEC20Msg()
{
    // Uses the process-wide Config instance rather than this modem's record.
    sendEC20Msg(Config::instance());
}

void EC20::sendEC20Msg(const Config &record)
{
    // One datagram per call to the local status port; a send failure is not reported.
    QUdpSocket socket;
    socket.writeDatagram(record.getData(), QHostAddress(QHostAddress::LocalHost),
                         ModemStatusDatagram::port);
}

void EC20::startEC20()
{
    // DoTask sets dialed when it manages to start the connection manager.
    DoTask();
    if (dialed) {
        dialTimer->stop();
        // Once dialled, the dial loop stops and the packet-loss watchdog takes over.
        resetTimer->start(timings.resetIntervalMs);
        return;
    }
    // When the count reaches 100 it goes back to 1, so after the first time the check recurs every
    // 99 failed attempts.
    if (failCount == failuresBeforeReset) {
        // A module that never gets a working link is reset too, once the watchdog sees no
        // packet get through.
        if (!resetTimer->isActive())
            resetTimer->start(timings.resetIntervalMs);
        failCount = 1;
    } else {
        ++failCount;
    }
    qDebug().noquote() << "frist connect  continue.";
}

void EC20::DoTask()
{
    qDebug().noquote() << "start find ttyUSB ";
    // The AT port is searched for anew on each attempt; with none found, the attempt does nothing
    // and counts as failed.
    portName = TTY::findAT(portPattern);
    if (portName.isEmpty()) {
        qDebug().noquote() << "find path is error";
        return;
    }
    qDebug().noquote() << "path:" << portName;

    readEMSI(portName);
    readQCCID(portName);

    // The record is changed only when the modem answered; otherwise it keeps its last signal
    // level.
    if (getSignal(portName)) {
        record.setSignalLevel(signalLevel);
        qDebug().noquote() << "signal:" << signalLevel;
    } else {
        qDebug().noquote() << "get idcard signal is error";
    }

    if (getSysInfo(portName)) {
        record.setSysInfo(service, sysMode, simValid);
        qDebug().noquote() << "_service:" << service << " _mode:" << sysMode
                           << " _card:" << simValid;
    } else {
        qDebug().noquote() << "get idcard sysinfo is error";
    }

    const QString maker = getCGMI(portName);
    qDebug().noquote() << "manufacturer:" << maker;
    // An empty maker or model leaves the recorded one in place.
    if (!maker.isEmpty())
        record.setMaker(maker);

    const QString model = getCGMM(portName);
    qDebug().noquote() << "model:" << model;
    if (!model.isEmpty())
        record.setModel(model);

    if (getGps(portName)) {
        record.setPosition(longitude, latitude);
        qDebug().noquote() << QStringLiteral("gps(%1,%2)").arg(longitude).arg(latitude);
    } else {
        qDebug().noquote() << "get gps is error";
    }

    if (dialed) {
        qDebug().noquote() << "already finish pppd,and connect network is ok.";
        return;
    }

    // Dialling needs a service status of 1 to 3, a signal level above 0 and a valid SIM; only then
    // is the operator asked, and an unusable operator also stops the dial.
    const bool ready = service >= 1 && service <= 3 && signalLevel > 0 && simValid;
    if (ready && getCops(portName)) {
        qDebug().noquote() << " _cops:" << operatorClass;
        startpppd();
    } else {
        qDebug().noquote() << "ec20 msg error,not to pppd and not to connect network";
    }
}

void EC20::readEMSI(const QString &port)
{
    // An identity longer than 10 characters is taken as read, and the modem is not asked again.
    if (gEC20_EMSI.size() > identityMinimumLength) {
        qDebug().noquote() << "gEC20_EMSI:" << gEC20_EMSI;
        return;
    }
    TTY tty(port);
    QString reply;
    tty.cmd(command("AT+CIMI"), reply);
    const QString value = AtReply::imsiFromReply(reply);
    // A shorter answer is neither cached nor recorded, so the next attempt asks again.
    if (value.size() > identityMinimumLength) {
        gEC20_EMSI = value;
        record.setImsi(value);
    }
    qDebug().noquote() << "valueEMSI:" << value;
}

void EC20::readQCCID(const QString &port)
{
    if (gEC20_QCCID.size() > identityMinimumLength) {
        qDebug().noquote() << "gEC20_QCCID:" << gEC20_QCCID;
        return;
    }
    TTY tty(port);
    QString reply;
    tty.cmd(command("AT+QCCID"), reply);
    const QString value = AtReply::iccidFromReply(reply);
    if (value.size() > identityMinimumLength) {
        gEC20_QCCID = value;
        record.setIccid(value);
    }
    qDebug().noquote() << "valueQCCID:" << value;
}

QString EC20::getCGMI(const QString &port)
{
    // Cached once non-empty; a failed command or an error answer leaves the cache empty, so the
    // next call asks again.
    if (!gEC20_CGMI.isEmpty())
        return gEC20_CGMI;
    TTY tty(port);
    QString reply;
    if (!tty.cmd(command("AT+CGMI"), reply))
        return QString();
    gEC20_CGMI = AtReply::firstInfoLine(reply);
    return gEC20_CGMI;
}

QString EC20::getCGMM(const QString &port)
{
    if (!gEC20_CGMM.isEmpty())
        return gEC20_CGMM;
    TTY tty(port);
    QString reply;
    if (!tty.cmd(command("AT+CGMM"), reply))
        return QString();
    gEC20_CGMM = AtReply::firstInfoLine(reply);
    return gEC20_CGMM;
}

bool EC20::getSignal(const QString &port)
{
    // Reset first, so a failed query leaves level 0.
    signalLevel = 0;
    TTY tty(port);
    QString value;
    bool answered = tty.getValue(command("AT+CCSQ"), QStringLiteral("+CCSQ:"), value);
    // Falls back to AT+CSQ only when AT+CCSQ answered without a value; a command that failed
    // outright is not retried.
    if (answered && value.isEmpty())
        answered = tty.getValue(command("AT+CSQ"), QStringLiteral("+CSQ:"), value);
    signalLevel = AtReply::signalLevelFromValue(value);
    return answered;
}

bool EC20::getSysInfo(const QString &port)
{
    // Reset first; an empty value parses to all zeros too, so a failed query leaves the module not
    // ready.
    service = 0;
    sysMode = 0;
    simValid = 0;
    TTY tty(port);
    QString value;
    const bool answered = tty.getValue(command("AT^SYSINFO"), QStringLiteral("^SYSINFO:"), value);
    const AtReply::SysInfo info = AtReply::parseSysInfo(value);
    service = info.service;
    sysMode = info.sysMode;
    simValid = info.simValid;
    return answered;
}

bool EC20::getCops(const QString &port)
{
    operatorClass = AtReply::NoOperator;
    TTY tty(port);
    QString reply;
    // AT+COPS=3,2 selects the numeric operator format, so the following AT+COPS? names the
    // operator by the code parseCops reads.
    if (!tty.cmd(command("AT+COPS=3,2"), reply))
        return false;
    QString value;
    if (!tty.getValue(command("AT+COPS?"), QStringLiteral("+COPS:"), value))
        return false;
    const AtReply::CopsResult cops = AtReply::parseCops(value);
    operatorClass = cops.operatorClass;
    return cops.usable;
}

bool EC20::getGps(const QString &port)
{
    TTY tty(port);
    QString value;
    if (!tty.getValue(command("AT+QGPS?"), QStringLiteral("+QGPS:"), value))
        return false;
    bool isNumber = false;
    const QString state = value.trimmed();
    // Only a state that reads exactly as the number 0 means GNSS is off; any other answer goes
    // straight to the position query.
    if (!state.isEmpty() && state.toInt(&isNumber) == 0 && isNumber) {
        // GNSS is off: switch it on; the first fix follows in a later attempt.
        QString reply;
        if (!tty.cmd(command("AT+QGPS=1"), reply))
            return false;
        // A switch-on that is not confirmed with OK still returns true, leaving the last position
        // in place.
        if (!reply.contains(QLatin1String("OK")))
            return true;
    }
    QString reply;
    if (!tty.cmd(command("AT+QGPSLOC=2"), reply))
        return false;
    const AtReply::GpsFix fix = AtReply::parseGpsLocation(reply);
    if (!fix.answered)
        return false;
    // An unusable fix keeps the previous coordinates, and DoTask records those again.
    if (fix.usable) {
        longitude = fix.longitude;
        latitude = fix.latitude;
    }
    return true;
}

void EC20::startpppd()
{
    const QString apn = AtReply::accessPointName(operatorClass);
    // A connection manager still running is replaced rather than left alongside the new one.
    const bool running = connectionManager->state() != QProcess::NotRunning;
    qDebug().noquote() << "quectel-CM open status:" << (running ? "true" : "false");
    if (running)
        qDebug().noquote() << "current process is runing,and will kill it,and restart.";
    {
        // Replacing the connection manager is no link loss: keep its end from redialling.
        QSignalBlocker blocker(connectionManager);
        connectionManager->close();
    }

    connectionManager->start(QStringLiteral("quectel-CM"), {QStringLiteral("-s"), apn});
    // If it does not start in time, dialed stays false and the dial timer tries again.
    if (!connectionManager->waitForStarted(timings.managerStartTimeoutMs)) {
        qDebug().noquote() << "quectel-CM did not start:" << connectionManager->errorString();
        dialed = false;
        return;
    }
    dialed = true;
    qDebug().noquote() << "pppd is ok," << apn;
    record.setOperatorClass(operatorClass);
    record.setLinkState(ModemStatusDatagram::linkUp);
    // Reports the new link state at once instead of waiting for the next upload tick.
    sendEC20Msg(record);
}

void EC20::onConnectionManagerFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // Without the connection manager there is no data link, whatever the module says.
    qDebug().noquote() << "quectel-CM ended, exit code:" << exitCode
                       << (exitStatus == QProcess::CrashExit ? "(crashed)" : "");
    record.setLinkState(ModemStatusDatagram::linkDown);
    // A connection manager that ends while still dialling does not restart the dial cycle, which
    // is already running.
    if (dialed)
        enterDialing();
}

void EC20::enterDialing()
{
    // Back to the dial loop: the watchdog stops and DoTask runs on each dial tick until a link is
    // up.
    dialed = false;
    resetTimer->stop();
    dialTimer->start(timings.dialIntervalMs);
}

void EC20::resetEC20()
{
    const int loss = record.packetLoss();
    // Only a loss of exactly 100 (nothing got through) resets the module; any other reading keeps
    // the current link.
    if (loss != 100) {
        qDebug().noquote() << "restart ec20 lost:" << loss;
        return;
    }
    TTY tty(portName);
    QString reply;
    if (!tty.cmd(command("AT+CFUN=1,1"), reply))
        return;
    // Without an OK the module is taken as not restarted, and the next reset tick tries again.
    if (!AtReply::isOkReply(reply))
        return;
    // The module restarts and drops the data link with it.
    record.setLinkState(ModemStatusDatagram::linkDown);
    enterDialing();
    qDebug().noquote() << "------------restart pppd---------------------";
}

void EC20::uploadEC20()
{
    // Sends the record on each upload tick, whether or not anything in it changed.
    sendEC20Msg(record);
}
