/*
 * Runs the maintenance bridge: one bus client on the local bus, one on the platform once the
 * device id is known, and an updater object in its own thread, all wired by signals. Local reports
 * are stored for replay and, while debug mode is open, relayed to the platform's reply topic.
 * Platform commands are parsed by the rules and then relayed to local topics, handed to the
 * updater or acted on here. Debug mode, the paced configuration replay and the screen heartbeat
 * share the debug flags and three timers owned by the manager.
 */
#include "manager.h"

#include "mqttthread.h"
#include "updater/updatever.h"

#include <config.h>
#include <topiclevel.h>

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

namespace {

// Placeholder in the documentation address range: installers set "server"/"ip".
const char *const defaultPlatformHost = "192.0.2.1";

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

BridgeSettings BridgeSettings::load(Config *config)
{
    BridgeSettings settings;
    const QString group = QStringLiteral("server");
    settings.remoteHost =
        config->readValue(group, QStringLiteral("ip"), QString::fromLatin1(defaultPlatformHost))
            .toString();
    // A port above 65535 wraps when narrowed, so 70000 becomes 4464; a non-numeric value gives 0.
    settings.remotePort = quint16(config->readValue(group, QStringLiteral("port"), 22222).toUInt());
    settings.remoteUserName =
        config->readValue(group, QStringLiteral("username"), QString()).toString();
    settings.remotePassword =
        config->readValue(group, QStringLiteral("password"), QString()).toString();
    return settings;
}

Manager::Manager(QObject *parent)
    : QObject(parent)
    , m_settings(Config::get_instance())
{
    // Bridge settings are read from the configuration first, so setup below builds the clients
    // with them.
    m_bridge = BridgeSettings::load(m_settings);
    setup(UpdaterSettings::load());
}

Manager::Manager(const ManagerTimings &timings, const BridgeSettings &bridge,
                 const UpdaterSettings &updater, QObject *parent)
    : QObject(parent)
    , m_timings(timings)
    , m_bridge(bridge)
    , m_settings(Config::get_instance())
{
    setup(updater);
}

void Manager::setup(const UpdaterSettings &updater)
{
    m_updater = new Updatever(updater);
    m_updaterThread = new QThread(this);

    initMqtt();
    // Whichever comes last, this delay or the first accepted device id, starts the platform
    // client. An empty id here leaves m_remoteDue set so that getDuid starts it.
    QTimer::singleShot(m_timings.remoteStartDelay, this, [this] {
        // Devices must not share a bare client id, so the platform link waits for the id.
        if (m_duid.isEmpty())
            m_remoteDue = true;
        else
            remoteInit();
    });

    m_heartbeatTimer = new QTimer(this);
    connect(m_heartbeatTimer, &QTimer::timeout, this, &Manager::heartbeatKOSA);
    m_debugTimer = new QTimer(this);
    connect(m_debugTimer, &QTimer::timeout, this, &Manager::heartbeatDebugapp);
    m_replayTimer = new QTimer(this);
    m_replayTimer->setSingleShot(true);
    connect(m_replayTimer, &QTimer::timeout, this, &Manager::replayNext);

    // The updater lives in its own thread from here on. It starts when the thread starts and is
    // deleted when the thread finishes, which the destructor waits for.
    m_updater->moveToThread(m_updaterThread);
    connect(m_updaterThread, &QThread::started, m_updater, &Updatever::start);
    connect(m_updaterThread, &QThread::finished, m_updater, &QObject::deleteLater);
    connect(this, &Manager::mqttUpdateSignal, m_updater, &Updatever::recvMqttVerisonSlots);
    connect(this, &Manager::mqttLocalToUpdateSignal, m_updater, &Updatever::localMqttMsgSlots);
    connect(this, &Manager::busDeviceIdSignal, m_updater, &Updatever::setBusDeviceId);
    connect(m_updater, &Updatever::versionToMqttSignal, this, &Manager::mqttLocalPubSignal);
    m_updaterThread->start();
}

Manager::~Manager()
{
    // The platform client exists only once remoteInit has run, hence the check.
    if (m_remoteThread)
        m_remoteThread->stop();
    m_localThread->stop();
    m_updaterThread->quit();
    m_updaterThread->wait();
}

void Manager::start()
{
    qDebug() << "-------debug app start----------------";
}

void Manager::initMqtt()
{
    localInit();
}

void Manager::localInit()
{
    m_localThread = new MqttThread(m_bridge.localHost, m_bridge.localPort,
                                   QStringLiteral("debugapp_local"), QString(), QString(), this);
    // Each connect signal of the local client triggers localSub.
    connect(m_localThread, &MqttThread::MqttConnectSignal, this, &Manager::localSub);
    connect(m_localThread, &MqttThread::MqttToMainMsgSignal, this, &Manager::localRecived);
    connect(this, &Manager::mqttLocalSubSignal, m_localThread,
            &MqttThread::MainThreadToMattSubSignal);
    connect(this, &Manager::mqttLocalUnSubSignal, m_localThread,
            &MqttThread::MainThreadToMattUnSubSignal);
    connect(this, &Manager::mqttLocalPubSignal, m_localThread,
            &MqttThreadBase::MainTheadToMqttTHreadSignal);
    m_localThread->start(QThread::InheritPriority);
}

void Manager::remoteInit()
{
    if (m_remoteThread)
        return;
    m_remoteDue = false;
    // The client id puts the device id first, so each device connects under its own id.
    m_remoteThread = new MqttThread(m_bridge.remoteHost, m_bridge.remotePort,
                                    m_duid + QStringLiteral("/debugapp_remote"),
                                    m_bridge.remotePassword, m_bridge.remoteUserName, this);
    connect(m_remoteThread, &MqttThread::MqttConnectSignal, this, &Manager::remoteSub);
    connect(m_remoteThread, &MqttThread::MqttToMainMsgSignal, this, &Manager::remoteRecvied);
    connect(this, &Manager::mqttRemoteSubSignal, m_remoteThread,
            &MqttThread::MainThreadToMattSubSignal);
    connect(this, &Manager::mqttRemoteUnSubSignal, m_remoteThread,
            &MqttThread::MainThreadToMattUnSubSignal);
    connect(this, &Manager::mqttRemotePubSignal, m_remoteThread,
            &MqttThreadBase::MainTheadToMqttTHreadSignal);
    m_remoteThread->start(QThread::InheritPriority);
}

void Manager::localSub()
{
    // "Local/+" matches one level only, so the configuration reports need the second filter.
    emit mqttLocalSubSignal(QStringLiteral("Local/+"));
    emit mqttLocalSubSignal(QStringLiteral("Local/Config/+"));
    // The screen program announces itself here; the heartbeat passes that status on.
    emit mqttLocalSubSignal(QStringLiteral("Local/KOSA/Tx"));
    emit mqttLocalSubSignal(QStringLiteral("Local/KOSA/Status"));
}

void Manager::remoteSub()
{
    // Before a usable device id is known both topics are empty and nothing is subscribed.
    if (!m_topics.response.isEmpty())
        emit mqttRemoteSubSignal(m_topics.response);
    if (!m_topics.demand.isEmpty())
        emit mqttRemoteSubSignal(m_topics.demand);
}

void Manager::localRecived(const QString &type, const QString &msg)
{
    const QString &topic = type;
    // Both config topics return here, so commands relayed to "Local/Config/Rx" are neither stored
    // nor sent back to the platform.
    if (topic == QLatin1String("Local/Config/Rx") || topic == QLatin1String("Local/Config/Tx"))
        return;
    if (topic == QLatin1String("Local/KOSA/Tx") || topic == QLatin1String("Local/KOSA/Status")) {
        if (const auto status = Maintenance::screenStatusFromReport(topic, msg))
            m_screenStatus = *status;
        return;
    }
    if (topic == QLatin1String("Local/Data")) {
        // One live-data message in ten is enough for remote debugging.
        m_dataCounter = (m_dataCounter + 1) % 10;
        if (m_dataCounter != 0)
            return;
    } else if (topic == QLatin1String("Local/IdentityInfo")) {
        m_identityInfo = msg;
        return;
    } else if (topic == QLatin1String("Local/DUID")) {
        getDuid(msg);
        return;
    }

    // Anything reaching here, including GSM reports and sampled live data, is relayed while debug
    // mode is open. The configuration texts are also kept for the next replay.
    if (topic == QLatin1String("Local/GSM"))
        emit mqttLocalToUpdateSignal(topic, msg);
    if (!m_topics.isEmpty() && m_debug.open())
        emit mqttRemotePubSignal(m_topics.reply, msg);

    if (topic == QLatin1String("Local/Config/Workset"))
        m_workset = msg;
    else if (topic == QLatin1String("Local/Config/Moment"))
        m_moment = msg;
    else if (topic == QLatin1String("Local/Config/Generic"))
        m_generic = msg;
    else if (topic == QLatin1String("Local/Calibration"))
        m_calibration = msg;
    else if (topic == QLatin1String("Local/Threshold"))
        m_threshold = msg;
}

void Manager::getDuid(const QString &payload)
{
    // A text refused as JSON is logged by the reader already.
    const std::optional<QString> report = Maintenance::deviceIdFromReport(payload);
    if (!report)
        return;
    const QString &deviceId = *report;
    // The id becomes a level of the topics the bridge subscribes: "+" would hear every
    // device's commands. A refused id leaves the bridge as it was.
    if (!TopicLevel::accept(QStringLiteral("device id"), {deviceId})) {
        if (deviceId.isEmpty())
            qDebug() << "-------------can not get duid------------------";
        return;
    }
    m_duid = deviceId;
    // The updater gets the id before the topics change. The id is announced again even when it
    // equals the current one.
    emit busDeviceIdSignal(deviceId);
    const Maintenance::Topics topics = Maintenance::Topics::forDevice(deviceId);
    const Maintenance::Topics previous = m_topics;
    m_topics = topics;
    qDebug().noquote() << "---------------init topic:" << m_topics.reply;

    // A start that waited for the id happens now. The new client subscribes on its own connection,
    // so nothing else is needed.
    if (m_remoteDue) {
        remoteInit();
        return;
    }
    // With no running client, or with the same id, the subscriptions already match.
    if (!m_remoteThread || previous.response == topics.response)
        return;
    // Commands addressed to another id are no longer ours; the new ones count at once.
    if (!previous.isEmpty()) {
        emit mqttRemoteUnSubSignal(previous.response);
        emit mqttRemoteUnSubSignal(previous.demand);
    }
    remoteSub();
}

void Manager::remoteRecvied(const QString &type, const QString &msg)
{
    // Commands are taken alike from both topics; the class only names the topic in a log line.
    const QString topic = type == QLatin1String("Response") ? m_topics.response
                          : type == QLatin1String("Demand") ? m_topics.demand
                                                            : type;
    const Maintenance::RemoteCommand command = Maintenance::parseRemoteCommand(topic, msg);
    const auto logRelay = [&command, &msg](const QString &target) {
        qDebug().noquote() << "platform command" << command.command << "to" << target << ","
                           << msg.toUtf8().size() << "bytes";
    };

    switch (command.kind) {
    case Maintenance::CommandKind::Ignored:
        return;
    case Maintenance::CommandKind::Debug:
        logRelay(QStringLiteral("debug mode"));
        getDebugStatus(command.object.value(QLatin1String("debug")));
        // Later commands do not restart the debug timer. Each timeout clears both flags through
        // heartbeatDebugapp, and the timer repeats until a "finish" stops it.
        if (!m_debugTimer->isActive())
            m_debugTimer->start(m_timings.debugTimeout);
        return;
    case Maintenance::CommandKind::Version:
    case Maintenance::CommandKind::HistoryVersion:
        logRelay(QStringLiteral("updater"));
        emit mqttUpdateSignal(command.command, msg);
        return;
    case Maintenance::CommandKind::CameraSettings:
        // After the values are stored, the command falls through to the shared relay to
        // "Local/Camera".
        writeCameraIni(command.object.value(QLatin1String("camera")));
        break;
    case Maintenance::CommandKind::CameraControl:
        logRelay(command.localTopic);
        emit mqttLocalPubSignal(command.localTopic, msg);
        // The relay goes first; one maintenance alarm then follows for each start or stop element.
        analyzeCameraContrl(command.object.value(QLatin1String("camera")));
        return;
    case Maintenance::CommandKind::Relay:
        break;
    }
    logRelay(command.localTopic);
    emit mqttLocalPubSignal(command.localTopic, msg);
}

void Manager::getDebugStatus(const QJsonValue &value)
{
    const Maintenance::DebugStep step = Maintenance::applyDebugCommand(value, m_debug);
    if (!step.handled)
        return;
    // One replay per command, however many of its elements ask for one.
    if (step.replays > 0)
        replyLocalCfg();
    if (step.finishSeen)
        m_debugTimer->stop();

    // The first heartbeat follows the replay.
    if (!m_replayTimer->isActive())
        startHeartbeat();
    // A mode that opens neither flag stops the heartbeat at once. "continue" keeps a running
    // heartbeat without starting a new one, since startHeartbeat needs start.
    if (!m_debug.open())
        m_heartbeatTimer->stop();
}

void Manager::startHeartbeat()
{
    // The first heartbeat goes out at once, then every heartbeatInterval. An active timer is left
    // alone, so repeated starts do not reset its phase.
    if (m_debug.start && !m_heartbeatTimer->isActive()) {
        heartbeatKOSA();
        m_heartbeatTimer->start(m_timings.heartbeatInterval);
    }
}

void Manager::heartbeatDebugapp()
{
    // Debug mode closes on the debug timer's timeout; the heartbeat timer is not touched here.
    m_debug = Maintenance::DebugFlags();
}

void Manager::heartbeatKOSA()
{
    publishReply(QString::fromUtf8(Maintenance::heartbeat(m_screenStatus, now())));
}

void Manager::publishReply(const QString &payload)
{
    // Nothing is published before the device's topics are known.
    if (!m_topics.isEmpty())
        emit mqttRemotePubSignal(m_topics.reply, payload);
}

void Manager::replyLocalCfg()
{
    // The platform reads the reports one by one; the pauses keep them apart on its side. A
    // timer paces them, so relaying goes on meanwhile; a new request starts the replay afresh.
    m_replay =
        QStringList{m_workset, m_moment, m_threshold, m_generic, m_calibration, m_identityInfo};
    // While a replay is running, the list is only replaced, and the running timer continues from
    // the new first entry.
    if (!m_replayTimer->isActive())
        replayNext();
}

void Manager::replayNext()
{
    // Six texts give six publishes, one replayPause apart. The seventh call, one pause after the
    // last text, sends the camera values and may then start the heartbeat.
    if (!m_replay.isEmpty()) {
        publishReply(m_replay.takeFirst());
        m_replayTimer->start(m_timings.replayPause);
        return;
    }
    replyCameraIni();
    startHeartbeat();
}

void Manager::replyCameraIni()
{
    publishReply(QString::fromUtf8(Maintenance::cameraReply(m_camera, now())));
}

void Manager::writeCameraIni(const QJsonValue &value)
{
    // A non-array camera member sends no reply. An array with no camerahoist element still replies
    // with the held values, unchanged and unsaved.
    if (!value.isArray())
        return;
    if (Maintenance::applyCameraSettings(value, m_camera)) {
        const QVector<QString> keys = Maintenance::cameraValueKeys();
        const QVector<double> values = Maintenance::cameraValueList(m_camera);
        for (int i = 0; i < keys.size(); ++i)
            m_settings->writeValue(QStringLiteral("autoFallowCalibration"), keys.at(i),
                                   values.at(i));
    }
    replyCameraIni();
}

void Manager::analyzeCameraContrl(const QJsonValue &value)
{
    // For example, [start, stop] publishes a raised alarm and then a cleared one on "Local/Alarm".
    for (const bool triggered : Maintenance::cameraControlRequests(value))
        writeLocalAlarm(triggered);
}

void Manager::writeLocalAlarm(bool triggered)
{
    emit mqttLocalPubSignal(QStringLiteral("Local/Alarm"),
                            QString::fromUtf8(Maintenance::maintenanceAlarm(triggered, now())));
}
