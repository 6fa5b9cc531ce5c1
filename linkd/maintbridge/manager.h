#pragma once

#include "maintenancerules.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Config;
class MqttThread;
class QThread;
class QTimer;
class Updatever;
struct UpdaterSettings;

// Intervals of the bridge; tests shorten them.
struct ManagerTimings
{
    int remoteStartDelay = 3000;   // from start to the platform connection
    int heartbeatInterval = 10000; // screen status while debug mode is open
    int debugTimeout = 60000;      // debug mode ends unless the platform continues it
    int replayPause = 100;         // after each replayed configuration report
};

// Where the bridge connects. The platform login comes from the INI group "server".
struct BridgeSettings
{
    QString localHost = QStringLiteral("127.0.0.1");
    quint16 localPort = 1883;
    QString remoteHost;
    quint16 remotePort = 22222;
    QString remoteUserName;
    QString remotePassword;

    static BridgeSettings load(Config *config);
};

// Carries maintenance commands from the platform to the local services, copies local
// traffic to the platform while remote debugging is open and hands version orders to the
// updater. Everything here runs in the main thread.
class Manager : public QObject
{
    Q_OBJECT
public:
    explicit Manager(QObject *parent = nullptr);
    Manager(const ManagerTimings &timings, const BridgeSettings &bridge,
            const UpdaterSettings &updater, QObject *parent = nullptr);
    ~Manager() override;

    void start();

    // For inspection.
    QString duid() const { return m_duid; }
    Maintenance::Topics topics() const { return m_topics; }
    Maintenance::DebugFlags debugFlags() const { return m_debug; }
    Maintenance::CameraValues cameraValues() const { return m_camera; }
    MqttThread *remoteThread() const { return m_remoteThread; }
    Updatever *updater() const { return m_updater; }

public slots:
    void remoteInit();
    void localInit();
    void localSub();
    void localRecived(const QString &type, const QString &msg);
    void remoteSub();
    void remoteRecvied(const QString &type, const QString &msg);
    void heartbeatKOSA();
    void heartbeatDebugapp();

signals:
    void mqttRemoteSubSignal(const QString &topic);
    void mqttRemoteUnSubSignal(const QString &topic);
    void mqttRemotePubSignal(const QString &type, const QString &msg);
    void mqttLocalSubSignal(const QString &topic);
    void mqttLocalUnSubSignal(const QString &topic);
    void mqttLocalPubSignal(const QString &type, const QString &msg);
    void mqttUpdateSignal(const QString &type, const QString &msg);
    void mqttLocalToUpdateSignal(const QString &type, const QString &msg);
    void busDeviceIdSignal(const QString &deviceId);

private:
    void setup(const UpdaterSettings &updater);
    void initMqtt();
    void getDuid(const QString &payload);
    void getDebugStatus(const QJsonValue &value);
    void replyLocalCfg();
    void replayNext();
    void startHeartbeat();
    void replyCameraIni();
    void writeCameraIni(const QJsonValue &value);
    void analyzeCameraContrl(const QJsonValue &value);
    void writeLocalAlarm(bool triggered);
    void publishReply(const QString &payload);

    ManagerTimings m_timings;
    BridgeSettings m_bridge;
    Config *m_settings = nullptr;

    QString m_duid;
    Maintenance::Topics m_topics;
    Maintenance::DebugFlags m_debug;
    Maintenance::CameraValues m_camera;
    QString m_screenStatus = QStringLiteral("offline");
    int m_dataCounter = 0;
    bool m_remoteDue = false;

    QString m_workset;
    QString m_moment;
    QString m_generic;
    QString m_calibration;
    QString m_threshold;
    QString m_identityInfo;

    MqttThread *m_localThread = nullptr;
    MqttThread *m_remoteThread = nullptr;
    QTimer *m_heartbeatTimer = nullptr;
    QTimer *m_debugTimer = nullptr;
    QTimer *m_replayTimer = nullptr;
    QStringList m_replay; // configuration reports still to replay
    Updatever *m_updater = nullptr;
    QThread *m_updaterThread = nullptr;
};
