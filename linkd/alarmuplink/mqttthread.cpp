/*
 * Runs the local-bus side of the alarm uplink on its own thread. run reads the static
 * configuration and the rule file before connecting, so the rules exist before the first tick.
 * onReceived sends Local/Data into jsondata, identity and device-id reports into the two halves of
 * the platform address, and threshold messages into the rules, which are then written back to the
 * file. A timer drives alarmTick, which evaluates the rules against the latest data and passes
 * every raise or clear to sendReport. sendReport emits a report to the platform thread once both
 * address halves are known, and otherwise holds it until they are.
 */
#include "mqttthread.h"

#include "alarmengine.h"
#include "consoleecho.h"

#include <bustext.h>

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>

namespace {
const QString ruleFileName = QStringLiteral("AlarmInsstruction.txt");
const QString staticConfigFileName = QStringLiteral("ConfigureStatic.txt");
} // namespace

void MqttClient::mqttThreadSub()
{
    if (!isConnectedToHost())
        return;
    // All four local topics use QoS 1.
    subscribe(QStringLiteral("Local/Data"), 1);
    subscribe(QStringLiteral("Local/IdentityInfo"), 1);
    subscribe(QStringLiteral("Local/DUID"), 1);
    subscribe(QStringLiteral("Local/Threshold"), 1);
}

MqttThread::MqttThread(QObject *parent)
    : MqttThreadBase(parent)
{}

// The snapshot copies the data, the address parts and the rules, but gives only the number of held
// reports, not the reports.
LocalBusState MqttThread::state() const
{
    LocalBusState current;
    current.jsondata = jsondata;
    current.ProjectTOP = ProjectTOP;
    current.NameTOP = NameTOP;
    current.AlarmConfig = AlarmConfig;
    current.liveDataSeen = m_liveDataSeen;
    current.heldReports = m_heldReports.size();
    return current;
}

void MqttThread::run()
{
    // Both files are read before the client connects and before the timer starts.
    ConfigureStaticRead();
    AlarmStaticRead();
    qDebug() << "开始";
    mqttMode();
    exec();

    // Only reached when the thread is stopped (tests): the client and the tick belong to this
    // thread and go with it.
    delete m_tick;
    m_tick = nullptr;
    delete m_client;
    m_client = nullptr;
}

void MqttThread::mqttMode()
{
    registerBusMetaTypes();
    currentMqttPara.hostAddr = QStringLiteral("127.0.0.1");
    currentMqttPara.port = 1883;
    currentMqttPara.topic = QStringLiteral("Local/#");

    auto *client = new MqttClient(currentMqttPara.topic);
    m_client = client;
    wireClient(client, true);
    connect(client, &QMQTT::Client::connected, client, &MqttClient::mqttThreadSub);
    connect(client, &QMQTT::Client::received, this, &MqttThread::onReceived);
    configureClient(client);
    client->connectToHost();

    // Created inside run, so its timeouts run alarmTick on this thread, the same one that handles
    // onReceived.
    m_tick = new QTimer(this);
    connect(m_tick, &QTimer::timeout, this, &MqttThread::alarmTick);
    m_tick->start(m_tickInterval);
}

void MqttThread::onReceived(const QMQTT::Message &message)
{
    const QString topic = message.topic();
    const QByteArray payload = message.payload();

    // A payload that BusText refuses is ignored, whatever its topic.
    const std::optional<QJsonObject> parsed = BusText::parseObject(topic, payload);
    if (!parsed)
        return;
    const QJsonObject &object = *parsed;

    // The topics are matched with contains, not equality: any topic holding "Local/Data" takes
    // this branch, and the first branch that matches wins.
    if (topic.contains(QLatin1String("Local/Data"))) {
        decodeLiveData(object, jsondata);
        // From now on alarmTick evaluates the rules.
        m_liveDataSeen = true;
    } else if (topic.contains(QLatin1String("Local/IdentityInfo"))) {
        qDebug() << "主题" << message.qos() << topic;
        echoOnStandardOutput(QString::fromUtf8(payload));
        // A refused identity keeps the previous prefix. Held reports go out only once the device
        // id is known as well.
        if (const std::optional<QString> prefix = platformTopicPrefix(object)) {
            ProjectTOP = *prefix;
            releaseHeldReports();
        }
    } else if (topic.contains(QLatin1String("Local/DUID"))) {
        qDebug() << "主题" << message.qos() << topic;
        echoOnStandardOutput(QString::fromUtf8(payload));
        if (const std::optional<QString> id = deviceIdOf(object)) {
            NameTOP = *id;
            releaseHeldReports();
        }
    } else if (topic.contains(QLatin1String("Local/Threshold"))) {
        decodeThreshold(object);
    }
}

void MqttThread::alarmTick()
{
    // Before the first live-data report every quantity reads 0, and a "below" rule would
    // raise a false alarm at every start.
    if (!m_liveDataSeen)
        return;
    WorkAlarm(jsondata);
}

void MqttThread::WorkAlarm(JsonData data)
{
    const QList<AlarmData_S> quantities = ruleQuantities(data);
    for (const AlarmData_S &quantity : quantities)
        AlarmCalculate(quantity);
}

void MqttThread::AlarmCalculate(AlarmData_S data)
{
    // The debounce state lives in AlarmConfig, so each tick builds on the counters left by the one
    // before.
    const QList<Alarm_S> events = evaluateQuantity(AlarmConfig, data);
    for (const Alarm_S &rule : events) {
        qDebug() << "alarm counter" << rule.counter << rule.detail
                 << (rule.triggered ? "raised" : "cleared");
        sendReport(AlarmtoDetail(rule));
    }
}

QString MqttThread::AlarmtoDetail(Alarm_S alarm)
{
    // The timestamp is the wall-clock time when the rule was evaluated, in milliseconds since the
    // epoch.
    return alarmReport(alarm, QDateTime::currentMSecsSinceEpoch());
}

void MqttThread::decodeThreshold(const QJsonObject &message)
{
    QStringList refusals;
    // Accepted elements are applied even when others are refused. The whole list is written to the
    // file after every threshold message, even when nothing changed.
    applyThresholdUpdate(AlarmConfig, message, &refusals);
    for (const QString &refusal : refusals)
        qWarning() << "threshold refused, the rule keeps its condition:" << refusal;
    AlarmStaticWrit();
}

bool MqttThread::platformAddressKnown() const
{
    return !ProjectTOP.isEmpty() && !NameTOP.isEmpty();
}

void MqttThread::sendReport(const QString &report)
{
    if (platformAddressKnown()) {
        // The topic is a plain concatenation; the prefix's trailing slash separates it from the
        // device id.
        emit AlarmMessageSignals(report, ProjectTOP + NameTOP);
        return;
    }
    // Without the identity and the device id the report has no address on the platform;
    // keep it until both are known.
    if (m_heldReports.size() >= heldReportLimit) {
        qWarning() << "alarm report held too long, dropped:" << m_heldReports.head();
        m_heldReports.dequeue();
    }
    m_heldReports.enqueue(report);
    qDebug() << "alarm report held until the identity and the device id are known";
}

void MqttThread::releaseHeldReports()
{
    if (!platformAddressKnown())
        return;
    // Emitted oldest first on the same queued connection as live reports, so they reach the
    // platform thread ahead of any report raised later.
    while (!m_heldReports.isEmpty())
        emit AlarmMessageSignals(m_heldReports.dequeue(), ProjectTOP + NameTOP);
}

void MqttThread::ConfigureStaticRead()
{
    QFile file(staticConfigFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "Failed to open existing file." << staticConfigFileName;
        return;
    }
    const QByteArray text = file.readAll();
    echoOnStandardOutput(QStringLiteral("配置文件") + QString::fromUtf8(text));
    QString error;
    // staticConfig takes whatever parseStaticConfig returned; a non-empty error is only logged.
    staticConfig = parseStaticConfig(text, &error);
    if (!error.isEmpty())
        qDebug() << "JSON parse error: 读取配置文件错误" << error;
}

void MqttThread::AlarmStaticRead()
{
    // Cleared first, so a missing or unreadable file leaves no rules at all rather than stale
    // ones.
    AlarmConfig.clear();
    QFile file(ruleFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "Failed to open existing file." << ruleFileName;
        return;
    }
    const QByteArray text = file.readAll();
    RuleFileProblem problem = RuleFileProblem::None;
    QString parserError;
    const auto rules = parseAlarmRules(text, &problem, &parserError);
    if (!rules) {
        if (problem == RuleFileProblem::NotJson)
            qDebug() << "JSON is null. Parsing error: " << parserError;
        else
            qDebug() << "JSON is not an array";
        return;
    }
    // The rules are replaced as a whole, with counters at 0 and triggered false.
    AlarmConfig = *rules;
    echoOnStandardOutput(QStringLiteral("AlarmInsstruction.txt配置文件") + QString::fromUtf8(text));
}

void MqttThread::AlarmStaticWrit()
{
    const QByteArray text = serializeAlarmRules(AlarmConfig);
    // QSaveFile writes to a temporary file and replaces the rule file only on commit, so a failed
    // write leaves the previous file as it was.
    QSaveFile file(ruleFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qCritical() << "Failed to open existing file." << ruleFileName << file.errorString();
        return;
    }
    // A short write or a failed commit discards the temporary file, while AlarmConfig still holds
    // the new values.
    if (file.write(text) != text.size() || !file.commit()) {
        qCritical() << "Failed to write" << ruleFileName << file.errorString()
                    << "- the changed rules are kept in memory only";
        return;
    }
    echoOnStandardOutput(QStringLiteral("AlarmInsstruction.txt配置文件写入") +
                         QString::fromUtf8(text));
}
