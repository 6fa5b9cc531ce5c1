#include "localdata.h"

#include "alarmreport.h"
#include "alivereport.h"
#include "cranemessages.h"
#include "statefiles.h"

#include <bustext.h>
#include <topiclevel.h>

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

namespace {

const QString localHost = QStringLiteral("127.0.0.1");
constexpr int localPort = 1883;
const QString localFilter = QStringLiteral("Local/#");
const QString alarmTopic = QStringLiteral("Local/Alarm");
const QString attributeTopic = QStringLiteral("Local/Vicinity/Attribute/TEXT");
const QString attitudeTopic = QStringLiteral("Local/Vicinity/Attitude/TEXT");
const QString statusTopic = QStringLiteral("Local/Vicinity/Status/TEXT");
// Where the screen announces itself online (and sends its calibration requests).
const QString screenTopic = QStringLiteral("Local/KOSA/Tx");

enum class LocalTopic {
    LiveData,
    Workset,
    Identity,
    AlarmSlots,
    Collide,
    DeviceId,
    ScreenAnnouncement,
    Other
};

// The first word found decides, in this order.
LocalTopic classify(const QString &topic)
{
    if (topic.contains(QLatin1String("Data")))
        return LocalTopic::LiveData;
    if (topic.contains(QLatin1String("Workset")))
        return LocalTopic::Workset;
    if (topic.contains(QLatin1String("IdentityInfo")))
        return LocalTopic::Identity;
    if (topic.contains(QLatin1String("Alarmlots")))
        return LocalTopic::AlarmSlots;
    if (topic.contains(QLatin1String("collide")))
        return LocalTopic::Collide;
    if (topic.contains(QLatin1String("Local/DUID")))
        return LocalTopic::DeviceId;
    if (topic == screenTopic)
        return LocalTopic::ScreenAnnouncement;
    return LocalTopic::Other;
}

// Radio texts carry hundredths as a whole number: 12.5 -> "1250".
QString radioValue(float value)
{
    return QString::number(double(value * 100.0f), 'f', 0);
}

void logTopic(const QMQTT::Message &message)
{
    qDebug() << "主题" << message.qos() << message.topic();
    StateFiles::echo(QString(), message.payload());
}

} // namespace

void LocalClient::mqttThreadSub()
{
    if (isConnectedToHost())
        subscribe(localFilter, 1);
}

void LocalClient::mqttThreadPub(const QString &type, const QString &pubMsg)
{
    const bool retain = type == statusTopic || type == attributeTopic;
    if (retain)
        qDebug() << "持久消息" << type;
    publish(QMQTT::Message(1883, type, pubMsg.toUtf8(), 0, retain, false));
}

LocalData::LocalData(QObject *parent)
    : MqttThreadBase(parent)
{}

void LocalData::run()
{
    ConfigureStaticRead();
    qDebug() << "MqttTop" << founData.MqttTop << founData.top;
    mqttMode();
    exec();
}

void LocalData::mqttMode()
{
    registerBusMetaTypes();
    currentMqttPara.hostAddr = localHost;
    currentMqttPara.port = localPort;
    currentMqttPara.topic = localFilter;
    auto *client = new LocalClient(currentMqttPara.topic);
    m_client = client;
    configureClient(client);
    // The screen learns at once that the anti-collision function is gone when the daemon dies.
    client->setWillTopic(AliveReport::topic());
    client->setWillQos(1);
    client->setWillRetain(false);
    client->setWillMessage(AliveReport::willText());
    wireClient(client, true);
    connect(client, &QMQTT::Client::connected, client, &LocalClient::mqttThreadSub);
    connect(client, &QMQTT::Client::received, this, &LocalData::onReceived);
    connect(client, &QMQTT::Client::connected, this, &LocalData::onLinkConnected);
    connect(client, &QMQTT::Client::disconnected, this, &LocalData::onLinkDisconnected);
    client->connectToHost();
}

bool LocalData::ConfigureStaticRead()
{
    const std::optional<QByteArray> text = StateFiles::read(StateFiles::localDataFile);
    if (!text)
        return false;
    StateFiles::echo(QStringLiteral("localdata.txt配置文件"), *text);
    const std::optional<QJsonObject> object =
        StateFiles::parseObject(StateFiles::localDataFile, *text);
    if (!object)
        return false;
    StateFiles::localDataFromJson(*object, founData);
    return true;
}

bool LocalData::ConfigureStaticWrit()
{
    const QByteArray text =
        QJsonDocument(StateFiles::localDataToJson(founData)).toJson(QJsonDocument::Compact);
    if (!StateFiles::write(StateFiles::localDataFile, text))
        return false;
    StateFiles::echo(QStringLiteral("localdata.txt配置文件写入"), text);
    return true;
}

void LocalData::onReceived(const QMQTT::Message &message)
{
    const LocalTopic kind = classify(message.topic());
    // Everything else on "Local/#" (camera frames among it) is not ours to parse.
    if (kind == LocalTopic::Other || kind == LocalTopic::Collide)
        return;

    const std::optional<QJsonObject> parsed =
        BusText::parseObject(message.topic(), message.payload());
    if (!parsed)
        return;
    const QJsonObject &object = *parsed;

    switch (kind) {
    case LocalTopic::LiveData:
        onLiveData(object);
        break;
    case LocalTopic::Workset:
        onWorkset(message, object);
        break;
    case LocalTopic::Identity:
        onIdentity(message, object);
        break;
    case LocalTopic::AlarmSlots:
        logTopic(message);
        break;
    case LocalTopic::DeviceId:
        onDeviceId(object);
        break;
    case LocalTopic::ScreenAnnouncement:
        if (isScreenOnlineReport(object))
            onScreenOnline();
        break;
    case LocalTopic::Collide:
    case LocalTopic::Other:
        break;
    }
}

void LocalData::onLiveData(const QJsonObject &message)
{
    backdata(message, &founData.rotation, &founData.travel, &founData.height);
    emit Localdatasignals(founData);
    emit Radiosignals(QStringLiteral("rotation") + radioValue(founData.rotation));
    emit Radiosignals(QStringLiteral("travel") + radioValue(founData.travel));
    emit Radiosignals(QStringLiteral("height") + radioValue(founData.height));
}

void LocalData::onWorkset(const QMQTT::Message &message, const QJsonObject &object)
{
    logTopic(message);
    if (Worksetdata(object, &founData))
        emit Radiosignals(QStringLiteral("name") + founData.name);
    ConfigureStaticWrit();
}

void LocalData::onIdentity(const QMQTT::Message &message, const QJsonObject &object)
{
    logTopic(message);
    if (!parseJsonObject(object, founData))
        return;
    ConfigureStaticWrit();
    announcePlatformIdentity();
}

void LocalData::onDeviceId(const QJsonObject &object)
{
    const QJsonValue value =
        object.value(QLatin1String("duid")).toObject().value(QLatin1String("value"));
    if (!value.isString())
        return;
    const QString device = value.toString();
    if (!TopicLevel::accept(QStringLiteral("device id"), {device}))
        return;
    founData.top = device;
    ConfigureStaticWrit();
    announcePlatformIdentity();
}

void LocalData::announcePlatformIdentity()
{
    // Retained identity and device-id messages arrive in no fixed order: join as soon as
    // both are known.
    if (!founData.top.isEmpty() && !founData.MqttTop.isEmpty())
        emit TopSignals(founData.MqttTop, founData.top);
}

void LocalData::AlarmSlots(QString alarm, int level, QString top, bool triggered)
{
    Q_UNUSED(top) // the alarm always goes to the own crane's screen
    if (!m_linkUp)
        keepEnd(m_heldWithdrawals, "held too long", alarm, level, triggered);
    keepEnd(m_endsSinceScreenOnline, "kept for the screen too long", alarm, level, triggered);
    publishAlarm(alarm, level, triggered);
}

void LocalData::keepEnd(QList<Withdrawal> &ends, const char *kept, const QString &alarm, int level,
                        bool triggered)
{
    const auto sameAlarm = [&alarm, level](const Withdrawal &end) {
        return end.alarm == alarm && end.level == level;
    };
    ends.erase(std::remove_if(ends.begin(), ends.end(), sameAlarm), ends.end());
    if (triggered)
        return;
    if (ends.size() >= heldWithdrawalLimit) {
        qWarning().nospace() << "alarm withdrawal " << kept << ", dropped: " << ends.first().alarm;
        ends.removeFirst();
    }
    ends.append({alarm, level});
}

void LocalData::onScreenOnline()
{
    const QList<Withdrawal> ends = std::exchange(m_endsSinceScreenOnline, {});
    for (const Withdrawal &end : ends)
        publishAlarm(end.alarm, end.level, false);
    republishLastAttitude();
    emit ScreenOnlineSignal();
}

void LocalData::publishAlarm(const QString &alarm, int level, bool triggered)
{
    onRegDevice(alarmTopic,
                collisionAlarmReport(alarm, level, triggered, QDateTime::currentMSecsSinceEpoch()));
}

void LocalData::onLinkConnected()
{
    m_linkUp = true;
    const QList<Withdrawal> held = m_heldWithdrawals;
    m_heldWithdrawals.clear();
    for (const Withdrawal &withdrawal : held)
        publishAlarm(withdrawal.alarm, withdrawal.level, false);
    republishRetainedReports();
    republishLastAttitude();
    emit LocalLinkConnectedSignal();
}

void LocalData::republishRetainedReports()
{
    // The bus keeps no retained message across its own restart, and a report sent while it
    // was down was dropped: a screen subscribing now would get no neighbour list.
    for (auto report = m_retainedReports.cbegin(); report != m_retainedReports.cend(); ++report)
        onRegDevice(report.key(), report.value());
}

void LocalData::republishLastAttitude()
{
    if (!m_lastAttitude.isEmpty())
        onRegDevice(attitudeTopic, m_lastAttitude);
}

void LocalData::onLinkDisconnected()
{
    m_linkUp = false;
}

void LocalData::VicinityAttributeSlots(QString string)
{
    m_retainedReports.insert(attributeTopic, string);
    onRegDevice(attributeTopic, string);
}

void LocalData::VicinityAttitudeSlots(QString string)
{
    m_lastAttitude = string;
    onRegDevice(attitudeTopic, string);
}

void LocalData::VicinityStatusSlots(QString string)
{
    m_retainedReports.insert(statusTopic, string);
    onRegDevice(statusTopic, string);
}
