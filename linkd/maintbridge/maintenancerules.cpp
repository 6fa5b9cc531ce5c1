/*
 * Implements the bridge's rules as plain functions over text and JSON, with no bus connection.
 * They build the device's maintenance topics from its id, name the class of a received topic, and
 * read device ids, screen status and platform commands out of JSON text. They also build the
 * compact JSON reports the bridge publishes. Every incoming text is parsed through one helper, so
 * refused texts are logged in one place and read as an empty object. Camera values move between
 * the struct, the INI keys and the reply through two parallel lists that must stay in the same
 * order.
 */
#include "maintenancerules.h"

#include <bustext.h>
#include <topiclevel.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace Maintenance {

namespace {

// Every text from the local bus and the platform passes here; a refused one is logged.
QJsonObject parseObject(const QString &topic, const QString &text, bool *ok = nullptr)
{
    const std::optional<QJsonObject> object = BusText::parseObject(topic, text.toUtf8());
    if (ok)
        *ok = object.has_value();
    // A refused text reads as an empty object, so callers that pass no ok flag see every member as
    // undefined.
    return object.value_or(QJsonObject());
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject envelope(const QString &upload, const QString &key, const QJsonArray &items,
                     qint64 timestamp)
{
    // Every report has this shape: the items array under `key`, the time in milliseconds as a JSON
    // number, the upload name and a fixed version. A millisecond timestamp stays below 2^53, so
    // the double holds it exactly.
    return QJsonObject{{key, items},
                       {QStringLiteral("timestamp"), double(timestamp)},
                       {QStringLiteral("upload"), upload},
                       {QStringLiteral("version"), QStringLiteral("0.1.0")}};
}

} // namespace

QString topicPrefix()
{
    return QStringLiteral("F/0/VornDebugAPP/0/0/0/0/0/0/");
}

Topics Topics::forDevice(const QString &deviceId)
{
    // An id that is not usable as a topic level gives four empty topics, which Topics::isEmpty
    // reports. For "ABC" the reply topic is the prefix followed by "ABC/Reply".
    if (!TopicLevel::isUsable(deviceId))
        return {};
    const QString base = topicPrefix() + deviceId;
    return {base + QStringLiteral("/Request"), base + QStringLiteral("/Response"),
            base + QStringLiteral("/Reply"), base + QStringLiteral("/Demand")};
}

QString classifyMessage(const QString &topic)
{
    // Matching is by substring: "F/0/VornDebugAPP/0/0/0/0/0/0/ABC/Response" gives "Response",
    // while "Local/Data" lacks the marker and comes back unchanged. A topic holding both words
    // counts as a response.
    const bool maintenance = topic.contains(QLatin1String("/VornDebugAPP"));
    if (maintenance && topic.contains(QLatin1String("/Response")))
        return QStringLiteral("Response");
    if (maintenance && topic.contains(QLatin1String("/Demand")))
        return QStringLiteral("Demand");
    return topic;
}

QString payloadText(const QByteArray &payload)
{
    // Bytes from the first NUL on are dropped: "ab\0cd" gives "ab". With no NUL the whole payload
    // is decoded.
    const int end = payload.indexOf('\0');
    return QString::fromUtf8(end < 0 ? payload : payload.left(end));
}

std::optional<QString> deviceIdFromReport(const QString &payload)
{
    bool parsed = false;
    const QJsonValue duid =
        parseObject(QStringLiteral("Local/DUID"), payload, &parsed).value(QLatin1String("duid"));
    // There are three outcomes: nothing when the text is refused, an empty id when "duid" is not
    // an object, and otherwise "value" as text. That text is also empty when the member is missing
    // or not a string.
    if (!parsed)
        return std::nullopt;
    if (!duid.isObject())
        return QString();
    return duid.toObject().value(QLatin1String("value")).toString();
}

QString localTopicForCommand(const QString &command)
{
    if (command == QLatin1String("WriteThreshold"))
        return QStringLiteral("Local/Threshold/Rx");
    if (command == QLatin1String("WriteCalibration") ||
        command == QLatin1String("DeleteCalibration"))
        return QStringLiteral("Local/Calibration/Rx");
    if (command == QLatin1String("CfgGeneric") || command == QLatin1String("CfgMoment") ||
        command == QLatin1String("CfgWorkset"))
        return QStringLiteral("Local/Config/Rx");
    if (command == QLatin1String("Screenshot"))
        return QStringLiteral("Local/Screenshot/Rx");
    if (command == QLatin1String("CfgCamera"))
        return QStringLiteral("Local/Camera");
    if (command == QLatin1String("CtlCamera"))
        return QStringLiteral("Local/Camera/Contrl");
    // The debug, version and hisversion commands are not in this table, so they get an empty topic
    // here.
    return {};
}

RemoteCommand parseRemoteCommand(const QString &topic, const QString &payload)
{
    RemoteCommand result;
    bool ok = false;
    result.object = parseObject(topic, payload, &ok);
    // A refused text keeps kind Ignored and an empty command.
    if (!ok)
        return result;
    result.command = result.object.value(QLatin1String("command")).toString();
    result.localTopic = localTopicForCommand(result.command);

    // The named commands are checked before the table, so CfgCamera and CtlCamera get their own
    // kinds even though they also carry a local topic. Any other command outside the table stays
    // Ignored.
    if (result.command == QLatin1String("debug"))
        result.kind = CommandKind::Debug;
    else if (result.command == QLatin1String("version"))
        result.kind = CommandKind::Version;
    else if (result.command == QLatin1String("hisversion"))
        result.kind = CommandKind::HistoryVersion;
    else if (result.command == QLatin1String("CfgCamera"))
        result.kind = CommandKind::CameraSettings;
    else if (result.command == QLatin1String("CtlCamera"))
        result.kind = CommandKind::CameraControl;
    else if (!result.localTopic.isEmpty())
        result.kind = CommandKind::Relay;
    return result;
}

DebugStep applyDebugCommand(const QJsonValue &value, DebugFlags &flags)
{
    DebugStep step;
    if (!value.isArray())
        return step;
    step.handled = true;
    // Only elements naming "KOSA" count, and each one overwrites both flags, so the last one
    // decides. "start" sets start, "continue" sets resume, and any other mode clears both. For
    // [start, finish] the result is replays 1, finishSeen true and both flags false.
    for (const QJsonValue &element : value.toArray()) {
        const QJsonObject item = element.toObject();
        if (item.value(QLatin1String("object")).toString() != QLatin1String("KOSA"))
            continue;
        const QString mode = item.value(QLatin1String("debug")).toString();
        flags.start = mode == QLatin1String("start");
        flags.resume = mode == QLatin1String("continue");
        if (flags.start)
            ++step.replays;
        if (mode == QLatin1String("finish")) {
            step.finishSeen = true;
            flags = DebugFlags();
        }
    }
    return step;
}

QVector<QString> cameraValueKeys()
{
    // Same order and length as cameraValueList, since callers pair the two by index.
    return {QStringLiteral("H50"),  QStringLiteral("H100"), QStringLiteral("H150"),
            QStringLiteral("H200"), QStringLiteral("H250"), QStringLiteral("H300"),
            QStringLiteral("X"),    QStringLiteral("topH")};
}

QVector<double> cameraValueList(const CameraValues &values)
{
    return {values.h50,  values.h100, values.h150, values.h200,
            values.h250, values.h300, values.x,    values.topH};
}

bool applyCameraSettings(const QJsonValue &value, CameraValues &values)
{
    if (!value.isArray())
        return false;
    bool matched = false;
    // Each matching element overwrites all eight values, so with several the last one wins.
    // Elements naming another object leave the values untouched.
    for (const QJsonValue &element : value.toArray()) {
        const QJsonObject item = element.toObject();
        if (item.value(QLatin1String("object")).toString() != QLatin1String("camerahoist"))
            continue;
        // A missing or non-numeric member reads as 0, as the platform expects.
        const auto number = [&item](const char *key) {
            return item.value(QLatin1String(key)).toDouble(0);
        };
        values.h50 = number("H50");
        values.h100 = number("H100");
        values.h150 = number("H150");
        values.h200 = number("H200");
        values.h250 = number("H250");
        values.h300 = number("H300");
        values.x = number("X");
        values.topH = number("topH");
        matched = true;
    }
    return matched;
}

QVector<bool> cameraControlRequests(const QJsonValue &value)
{
    QVector<bool> requests;
    if (!value.isArray())
        return requests;
    // Statuses other than "start" and "stop" add nothing: [start, pause, stop] gives {true,
    // false}.
    for (const QJsonValue &element : value.toArray()) {
        const QJsonObject item = element.toObject();
        if (item.value(QLatin1String("object")).toString() != QLatin1String("camerahoist"))
            continue;
        const QString status = item.value(QLatin1String("status")).toString();
        if (status == QLatin1String("start"))
            requests.append(true);
        else if (status == QLatin1String("stop"))
            requests.append(false);
    }
    return requests;
}

QByteArray cameraReply(const CameraValues &values, qint64 timestamp)
{
    QJsonObject camera{{QStringLiteral("object"), QStringLiteral("camerahoist")}};
    const QVector<QString> keys = cameraValueKeys();
    const QVector<double> numbers = cameraValueList(values);
    // Keys and numbers come from the parallel lists, so the reply carries the eight values under
    // the same keys as the INI group.
    for (int i = 0; i < keys.size(); ++i)
        camera.insert(keys.at(i), numbers.at(i));
    return compact(envelope(QStringLiteral("Camera"), QStringLiteral("camera"), QJsonArray{camera},
                            timestamp));
}

QByteArray maintenanceAlarm(bool triggered, qint64 timestamp)
{
    // The texts and level 14 are fixed; only the triggered state and the time change between a
    // raise and a clear.
    const QJsonObject alarm{{QStringLiteral("detail"), QStringLiteral("吊点摄像头远程中！")},
                            {QStringLiteral("kind"), QStringLiteral("运维检查")},
                            {QStringLiteral("level"), 14},
                            {QStringLiteral("source"), QStringLiteral("远程控制")},
                            {QStringLiteral("triggered"), triggered}};
    return compact(
        envelope(QStringLiteral("alarm"), QStringLiteral("alarm"), QJsonArray{alarm}, timestamp));
}

QByteArray heartbeat(const QString &screenStatus, qint64 timestamp)
{
    // The status text is passed on as given.
    const QJsonObject status{{QStringLiteral("object"), QStringLiteral("KOSA")},
                             {QStringLiteral("status"), screenStatus}};
    return compact(envelope(QStringLiteral("Status"), QStringLiteral("status"), QJsonArray{status},
                            timestamp));
}

std::optional<QString> screenStatusFromReport(const QString &topic, const QString &payload)
{
    // A refused text or a missing "status" array gives nothing. Among the KOSA elements the last
    // "online" or "offline" wins, and any other status is skipped.
    const QJsonValue items = parseObject(topic, payload).value(QLatin1String("status"));
    if (!items.isArray())
        return std::nullopt;
    std::optional<QString> result;
    for (const QJsonValue &element : items.toArray()) {
        const QJsonObject item = element.toObject();
        if (item.value(QLatin1String("object")).toString() != QLatin1String("KOSA"))
            continue;
        const QString status = item.value(QLatin1String("status")).toString();
        if (status == QLatin1String("online") || status == QLatin1String("offline"))
            result = status;
    }
    return result;
}

} // namespace Maintenance
