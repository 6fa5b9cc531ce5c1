/*
 * The platform-broker link. TopSlots fixes the own device and topic filter once; mqttMode then
 * loads the stored neighbours, builds the client and connects. onReceived splits each topic into
 * sender and channel and drops its own and anonymous senders. "Data" goes to onNeighbourData,
 * which updates known neighbours and emits CollideSignal. "Workset" goes to onNeighbourWorkset,
 * which updates or adds a neighbour and rewrites the state file. The Vicinity and Alarm slots only
 * build a topic under the given prefix and publish through onRegDevice.
 */
#include "mymqtt.h"

#include "alarmreport.h"
#include "cranemessages.h"
#include "statefiles.h"

#include <bustext.h>

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int platformPort = 22222;
const char defaultPlatformHost[] = "127.0.0.1";

} // namespace

void MqttClient::mqttThreadSub()
{
    // Tied to the client's connected signal, so the filter is subscribed again at QoS 1 after
    // every reconnection.
    if (isConnectedToHost())
        subscribe(_topic, 1);
}

MqttThread::MqttThread(QObject *parent)
    : MqttThreadBase(parent)
{}

QString MqttThread::platformHost()
{
    const QString configured = qEnvironmentVariable("CRANE_PLATFORM_HOST");
    // An empty variable counts as unset.
    return configured.isEmpty() ? QString::fromLatin1(defaultPlatformHost) : configured;
}

void MqttThread::run()
{
    // The client lives in the main thread (see TopSlots); this thread only idles.
    exec();
}

void MqttThread::TopSlots(QString top, QString name)
{
    // Without this guard, a repeated identity signal would run mqttMode again and build a second
    // client.
    if (m_started)
        return;
    m_started = true;
    LOCAL_QRCODE_TX = top + QLatin1Char('#');
    mytop = name;
    mqttMode();
    qDebug() << "mymqtt开始订阅外部数据" << LOCAL_QRCODE_TX;
    qDebug() << "mymqtt开始订阅外部数据" << LOCAL_QRCODE_TX;
}

void MqttThread::mqttMode()
{
    registerBusMetaTypes();
    currentMqttPara.hostAddr = platformHost();
    currentMqttPara.port = platformPort;
    currentMqttPara.topic = LOCAL_QRCODE_TX;
    currentMqttPara.userClientid.clear();
    auto *client = new MqttClient(currentMqttPara.topic);
    m_client = client;
    configureClient(client);
    ConfigureStaticRead(); // before the client can deliver anything
    wireClient(client, true);
    connect(client, &QMQTT::Client::connected, client, &MqttClient::mqttThreadSub);
    connect(client, &QMQTT::Client::received, this, &MqttThread::onReceived);
    client->connectToHost();
}

void MqttThread::onReceived(const QMQTT::Message &message)
{
    const QString topic = message.topic();
    const std::optional<QJsonObject> object = BusText::parseObject(topic, message.payload());
    if (!object)
        return;

    // .../<device id>/<channel>: cranes are told apart by the exact device-id level.
    const QStringList levels = topic.split(QLatin1Char('/'));
    if (levels.size() < 2)
        return;
    // The second-to-last level is the device id: "proj/A/Data" gives sender "A" and channel
    // "Data". A topic without '/' has one level and is dropped.
    const QString sender = levels.at(levels.size() - 2);
    const QString channel = levels.last();
    if (sender == mytop) // our own publications, brought back by the filter
        return;
    // For example, "proj//Data", whose device-id level is empty.
    if (sender.isEmpty()) {
        qWarning() << "platform message without a device id ignored:" << topic;
        return;
    }

    if (channel == QLatin1String("Data")) {
        onNeighbourData(sender, *object);
    } else if (channel == QLatin1String("Workset")) {
        onNeighbourWorkset(sender, *object);
        qDebug() << "主题" << message.qos() << topic;
        StateFiles::echo(QString(), message.payload());
    }
}

void MqttThread::onNeighbourData(const QString &sender, const QJsonObject &object)
{
    // Live data never adds a neighbour: its dimensions come with its work set.
    for (FoundationData &record : foundata) {
        if (record.top != sender)
            continue;
        backdata(object, &record.rotation, &record.travel, &record.height);
        emit CollideSignal(record);
    }
}

void MqttThread::onNeighbourWorkset(const QString &sender, const QJsonObject &object)
{
    bool known = false;
    // Only the first matching record takes the work set.
    for (FoundationData &record : foundata) {
        if (record.top == sender) {
            Worksetdata(object, &record);
            known = true;
            break;
        }
    }
    if (!known) {
        if (foundata.size() < neighbourLimit) {
            FoundationData record;
            Worksetdata(object, &record);
            // Set after Worksetdata, so the stored id always comes from the topic.
            record.top = sender;
            foundata.append(record);
        } else {
            qWarning() << "platform neighbour list full, work set of" << sender << "ignored";
        }
    }
    // Written on every work set, including one dropped at the limit.
    ConfigureStaticWrit();
}

bool MqttThread::ConfigureStaticRead()
{
    const std::optional<QByteArray> text = StateFiles::read(StateFiles::platformNeighboursFile);
    if (!text)
        return false;
    StateFiles::echo(QStringLiteral("mymqtt配置文件"), *text);
    const std::optional<QJsonArray> array =
        StateFiles::parseArray(StateFiles::platformNeighboursFile, *text);
    if (!array)
        return false;
    // Appended, not replaced, so a second call would add the stored neighbours again.
    foundata.append(StateFiles::platformNeighboursFromJson(*array));
    return true;
}

bool MqttThread::ConfigureStaticWrit()
{
    const QByteArray text = QJsonDocument(StateFiles::platformNeighboursToJson(foundata))
                                .toJson(QJsonDocument::Compact);
    // On a failed write nothing is echoed, and the new list exists in memory only.
    if (!StateFiles::write(StateFiles::platformNeighboursFile, text))
        return false;
    StateFiles::echo(QStringLiteral("mymqtt配置文件写入"), text);
    return true;
}

void MqttThread::VicinityAttributeSlots(QString top, QString string)
{
    onRegDevice(top + QStringLiteral("/Vicinity/Attribute"), string);
}

void MqttThread::VicinityAttitudeSlots(QString top, QString string)
{
    onRegDevice(top + QStringLiteral("/Vicinity/Attitude"), string);
}

void MqttThread::VicinityStatusSlots(QString top, QString string)
{
    onRegDevice(top + QStringLiteral("/Vicinity/Status"), string);
}

void MqttThread::AlarmSlots(QString alarm, int level, QString top, bool triggered)
{
    const QString topic = top + QStringLiteral("/Alarm");
    qDebug() << topic;
    onRegDevice(topic,
                collisionAlarmReport(alarm, level, triggered, QDateTime::currentMSecsSinceEpoch()));
}
