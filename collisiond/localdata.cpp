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
// Where the screen's will says it left; the screen's camera report says there that it is on.
const QString screenStatusTopic = QStringLiteral("Local/KOSA/Status");

enum class LocalTopic {
    LiveData,
    Workset,
    Identity,
    AlarmSlots,
    Collide,
    DeviceId,
    AlarmReport,
    ScreenAnnouncement,
    ScreenStatus,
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
    if (topic == alarmTopic)
        return LocalTopic::AlarmReport;
    if (topic == screenTopic)
        return LocalTopic::ScreenAnnouncement;
    if (topic == screenStatusTopic)
        return LocalTopic::ScreenStatus;
    return LocalTopic::Other;
}

// Radio texts carry hundredths as a whole number: 12.5 -> "1250".
QString radioValue(float value)
{
    return QString::number(double(value * 100.0f), 'f', 0);
}

QString alarmReport(const CollisionAlarm &alarm, bool triggered)
{
    return collisionAlarmReport(alarm.alarm, alarm.level, triggered,
                                QDateTime::currentMSecsSinceEpoch());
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

LocalData::LocalData(qint64 screenWindowMs, QObject *parent)
    : MqttThreadBase(parent)
    , m_untakenEnds(heldWithdrawalLimit)
    , m_screenEnds(screenWindowMs, heldWithdrawalLimit)
{
    m_clock.start();
    m_screenSettle.setSingleShot(true);
    m_screenSettle.setInterval(int(screenWindowMs));
    connect(&m_screenSettle, &QTimer::timeout, this, &LocalData::onScreenSettled);
}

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

void LocalData::readStandingAlarms()
{
    const std::optional<QByteArray> text = StateFiles::read(StateFiles::standingAlarmsFile);
    if (!text)
        return;
    const std::optional<QJsonArray> array =
        StateFiles::parseArray(StateFiles::standingAlarmsFile, *text);
    if (!array)
        return;
    const QList<CollisionAlarm> alarms = StateFiles::alarmsFromJson(*array, storedAlarmLimit);
    m_untakenEnds.restore(alarms);
    if (!alarms.isEmpty())
        qInfo() << alarms.size() << "alarms of the previous run are ended on the first connection";
    m_storedAlarms = QJsonDocument(StateFiles::alarmsToJson(alarms)).toJson(QJsonDocument::Compact);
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
    // Told by its bytes: only one of our own reports counts.
    if (kind == LocalTopic::AlarmReport) {
        onAlarmHeard(message.payload());
        return;
    }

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
    case LocalTopic::ScreenStatus:
        onScreenStatus(message, object);
        break;
    case LocalTopic::Collide:
    case LocalTopic::AlarmReport:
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
    const CollisionAlarm collision{alarm, level};
    if (!triggered)
        m_raised.removeAll(collision);
    else if (!m_raised.contains(collision))
        m_raised.append(collision);
    if (triggered) {
        m_untakenEnds.remove(collision);
        // Stored before it goes out: a raise that a daemon killed in between has sent but not
        // stored would never be ended by the next run. An end goes first: at worst the next
        // run ends it once more.
        m_screenEnds.sent(collision, true, now());
        storeAlarms();
        onRegDevice(alarmTopic, alarmReport(collision, true));
        return;
    }
    publishEnd(collision);
    storeAlarms();
}

void LocalData::onScreenStatus(const QMQTT::Message &message, const QJsonObject &object)
{
    const std::optional<bool> online = screenStatus(object);
    if (!online)
        return;
    if (!*online) {
        m_screenEnds.screenLeft(now());
        storeAlarms();
    } else if (message.retain()) {
        // On the bus some time ago, and no will since: maybe still there, maybe not yet back.
        if (m_screenEnds.screenSeen())
            m_screenSettle.start();
    } else if (message.topic() == screenTopic || !m_screenEnds.hears()) {
        // Its announcement. Or its status report, which it sends after the announcement on
        // every connection: heard live, the screen is on the bus and subscribed now. When the
        // link subscribed between the two, that report is the only sign of it.
        onScreenOnline();
    }
    // A live status report after its announcement adds nothing.
}

void LocalData::onScreenOnline()
{
    publishEnds(m_screenEnds.screenOnline());
    storeAlarms();
    republishLastAttitude();
    emit ScreenOnlineSignal();
}

void LocalData::onScreenSettled()
{
    const QList<CollisionAlarm> ends = m_screenEnds.settle();
    if (ends.isEmpty())
        return;
    qInfo() << "the screen has been on the bus since the local bus connected:" << ends.size()
            << "alarm ends go to it again and are let go";
    publishEnds(ends);
    storeAlarms();
}

void LocalData::publishEnds(const QList<CollisionAlarm> &ends)
{
    for (const CollisionAlarm &end : ends)
        publishEnd(end);
}

void LocalData::publishEnd(const CollisionAlarm &alarm)
{
    // An end made while the bus is down goes on the reconnection, with the others the broker
    // has not taken.
    if (m_linkUp)
        m_screenEnds.sent(alarm, false, now());
    const QString report = alarmReport(alarm, false);
    m_untakenEnds.add(alarm, report.toUtf8());
    onRegDevice(alarmTopic, report);
}

void LocalData::onAlarmHeard(const QByteArray &report)
{
    if (m_untakenEnds.heard(report))
        storeAlarms();
}

void LocalData::storeAlarms()
{
    QList<CollisionAlarm> alarms = m_raised;
    const auto add = [&alarms](const QList<CollisionAlarm> &ends) {
        for (const CollisionAlarm &end : ends) {
            if (!alarms.contains(end))
                alarms.append(end);
        }
    };
    add(m_untakenEnds.alarms());
    add(m_screenEnds.kept());
    const QByteArray text =
        QJsonDocument(StateFiles::alarmsToJson(alarms)).toJson(QJsonDocument::Compact);
    if (text != m_storedAlarms && StateFiles::write(StateFiles::standingAlarmsFile, text))
        m_storedAlarms = text;
}

void LocalData::onLinkConnected()
{
    m_linkUp = true;
    // A broker that restarted holds no subscription of the screen's until it announces itself.
    m_screenEnds.linkUp();
    // What the broker was not heard to take: ends made while the bus was down, and ends sent
    // into a connection that had broken or to a broker that hung and was restarted.
    publishEnds(m_untakenEnds.takeAll());
    storeAlarms();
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
