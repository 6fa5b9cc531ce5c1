#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

class Config;
class QTimer;

// Timers of the dialer; tests shorten them.
struct DialTimings
{
    int dialIntervalMs = 2000;
    int resetIntervalMs = 300000;
    int uploadIntervalMs = 3000;
    int managerStartTimeoutMs = 1000;
};

// The EC20 dial state machine. Until the link is up it tries every dial interval: find the
// AT port, read the module, and start `quectel-CM` with the operator's access point. While
// the link is up it resets the module after total packet loss. It sends the status
// datagram every upload interval. Lives in the modem thread.
class EC20 : public QObject
{
    Q_OBJECT
public:
    explicit EC20(Config &record, const DialTimings &timings = DialTimings(),
                  const QString &portPattern = QString(), QObject *parent = nullptr);
    ~EC20() override;

    // Sends the program's record to 127.0.0.1:45454.
    static void sendEC20Msg();
    static void sendEC20Msg(const Config &record);

public slots:
    void startEC20();
    void resetEC20();
    void uploadEC20();

private:
    void DoTask();
    void readEMSI(const QString &port);
    void readQCCID(const QString &port);
    QString getCGMI(const QString &port);
    QString getCGMM(const QString &port);
    bool getSignal(const QString &port);
    bool getSysInfo(const QString &port);
    bool getCops(const QString &port);
    bool getGps(const QString &port);
    void startpppd();
    void onConnectionManagerFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void enterDialing();

    Config &record;
    const DialTimings timings;
    const QString portPattern;

    bool dialed = false;
    int signalLevel = 0;
    int service = 0;
    int sysMode = 0;
    int simValid = 0;
    double longitude = 0;
    double latitude = 0;
    int operatorClass = 0;
    QProcess *connectionManager = nullptr;
    int failCount = 0;
    QString portName;
    QTimer *dialTimer = nullptr;
    QTimer *resetTimer = nullptr;
    QTimer *uploadTimer = nullptr;

    // Read once from the module; the SIM and the module do not change while we run.
    QString gEC20_EMSI;
    QString gEC20_QCCID;
    QString gEC20_CGMI;
    QString gEC20_CGMM;
};
