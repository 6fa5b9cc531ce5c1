/*
 * Runs a broker connection to one calibration device's topic tree. The client subscribes on each
 * connection, and each message is logged when its topic is not a recognised data, vicinity or GSM
 * one and its payload parses as a JSON object. Calculation, called directly, turns a calibration
 * upload into a travel conversion table kept in memory. The two configuration calls read and write
 * the local data state file.
 */
#include "dataconversion.h"

#include "mymqtt.h"
#include "statefiles.h"

#include <bustext.h>

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

const QString DataConversion::subscriptionFilter =
    QStringLiteral("F/7/0/CAL/CAL/CAL/0/0/0/CALIBRATION/#");

// Connected to the client's connected signal, so each reconnection subscribes again at QoS 1.
void DataMqttClient::mqttThreadSub()
{
    if (isConnectedToHost())
        subscribe(DataConversion::subscriptionFilter, 1);
}

DataConversion::DataConversion(QObject *parent)
    : MqttThreadBase(parent)
{}

void DataConversion::mqttMode()
{
    registerBusMetaTypes();
    // The host follows the platform link's host; the port is fixed.
    currentMqttPara.hostAddr = MqttThread::platformHost();
    currentMqttPara.port = 22222;
    currentMqttPara.topic = subscriptionFilter;
    auto *client = new DataMqttClient(currentMqttPara.topic);
    m_client = client;
    configureClient(client);
    wireClient(client, true);
    connect(client, &QMQTT::Client::connected, client, &DataMqttClient::mqttThreadSub);
    connect(client, &QMQTT::Client::received, this, &DataConversion::onReceived);
    client->connectToHost();
}

bool DataConversion::isUnrecognisedTopic(const QString &topic)
{
    return !topic.contains(QLatin1String("Data")) && !topic.contains(QLatin1String("Vicinity")) &&
           !topic.contains(QLatin1String("GSM"));
}

void DataConversion::onReceived(const QMQTT::Message &message)
{
    // Recognised topics and payloads that are not a JSON object end here; only the rest are
    // logged.
    if (!isUnrecognisedTopic(message.topic()) ||
        !BusText::parseObject(message.topic(), message.payload()))
        return;
    qDebug() << "主题A" << QString(QChar(message.qos())) << message.topic();
    StateFiles::echo(QString(), message.payload());
}

void DataConversion::Calculation(QString json, QString unused)
{
    Q_UNUSED(unused)
    // Calibration uploads come under the converter's platform filter.
    const std::optional<QJsonObject> parsed =
        BusText::parseObject(subscriptionFilter, json.toUtf8());
    if (!parsed)
        return;
    const QJsonObject &upload = *parsed;
    const QJsonValue idcard = upload.value(QLatin1String("idcard"));
    // An upload is rejected when idcard is the number 0 or upLoad is not the string "calibration".
    // A missing or non-numeric idcard passes.
    if ((idcard.isDouble() && idcard.toDouble() == 0) ||
        upload.value(QLatin1String("upLoad")).toString() != QLatin1String("calibration") ||
        !upload.value(QLatin1String("upLoad")).isString())
        return;

    // Only travel becomes a table, and a missing AD or value gives 0: [{"AD":100,"value":2.5}]
    // yields one point (100, 2.5). Each accepted upload appends a new table, even for a quantity
    // already held.
    const QJsonArray travel = upload.value(QLatin1String("travel")).toArray();
    if (!travel.isEmpty()) {
        Conversion conversion;
        conversion.quantity = QStringLiteral("travel");
        for (const QJsonValue &element : travel) {
            const QJsonObject point = element.toObject();
            conversion.points.append({point.value(QLatin1String("AD")).toDouble(0),
                                      point.value(QLatin1String("value")).toDouble(0)});
        }
        m_conversions.append(conversion);
    }
    // Rotation and height points are only logged, never stored.
    for (const char *quantity : {"rotation", "height"}) {
        for (const QJsonValue &element : upload.value(QLatin1String(quantity)).toArray()) {
            const QJsonObject point = element.toObject();
            qDebug() << "AD:" << point.value(QLatin1String("AD")).toString();
            qDebug() << "Value:" << point.value(QLatin1String("value")).toString();
        }
    }
}

bool DataConversion::ConfigureStaticWrit(QString text)
{
    const QByteArray content = text.toUtf8();
    if (!StateFiles::write(StateFiles::localDataFile, content))
        return false;
    StateFiles::echo(QStringLiteral("localdata.txt配置文件写入"), content);
    return true;
}

bool DataConversion::ConfigureStaticRead(QString unused)
{
    Q_UNUSED(unused)
    const std::optional<QByteArray> text = StateFiles::read(StateFiles::localDataFile);
    if (!text)
        return false;
    StateFiles::echo(QStringLiteral("localdata.txt配置文件"), *text);
    // True only when the file reads and parses as a JSON object; the parsed object itself is not
    // kept.
    return StateFiles::parseObject(StateFiles::localDataFile, *text).has_value();
}
