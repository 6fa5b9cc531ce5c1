/*
 * Holds the bus contract as data: the ordered subscription list with its QoS, the table from
 * publish keys to topic and retain flag, and the two status payloads. Both tables are
 * function-local statics built on first use and only read afterwards, so the order of the topic
 * array is the order in which subscriptions go out.
 */
#include "buscontract.h"

#include <QHash>

namespace BusContract {

const QVector<Subscription> &subscriptions()
{
    // Built once by the lambda; each caller gets a reference to the same vector.
    static const QVector<Subscription> list = [] {
        const char *const topics[] = {
            "Local/Data",
            "Local/TARN/Status",
            "Local/Alarm",
            "Local/Data",
            "Local/Violation",
            "Local/TARN/Tx",
            "Local/TARN/Log",
            "Local/KOSA/Log",
            "Local/KOSA/Tx",
            "Local/KOSA/Status",
            "Remote/Demand",
            "Remote/Reply",
            "Remote/Request",
            "Remote/Response",
            "Local/PELD/Log",
            "Local/PELD/Tx",
            "Local/PELD/Status",
            "Local/GSM",
            "Local/DeviceInfo",
            "Local/DUID",
            "Local/IdentityInfo",
            "Local/NOVU/+/Status",
            "Local/VESK/Status",
            "Local/ECU/Status",
            "Local/Config/Screen",
            "Local/Config/Limiter",
            "Local/Config/Collide",
            "Local/Config/Workset",
            "Local/Config/Moment",
            "Local/Config/Generic",
            "Local/TimeDelay",
            "Local/Calibration",
            "Local/Threshold",
            "Local/Vicinity/Attribute/TEXT",
            "Local/Vicinity/Attitude/TEXT",
            "Local/Vicinity/Status/TEXT",
            "Local/Video/Camera",
            "Local/Video/Camera/Format",
            "Local/Video/Camera/Status",
            "Local/Video/Camera/FaceRect",
            "Local/Authentication",
            "Local/Authentication/Tx",
            "Local/Authentication/Status",
            "Local/History/Result",
            "Local/History/Rx",
            "Local/History/Tx",
            "Local/Qrcode/Tx",
            "Local/Qrcode/Rx",
            "Local/Camera",
            "Local/Camera/Contrl",
            "Local/Screenshot/Rx",
        };
        QVector<Subscription> result;
        for (const char *topic : topics) {
            const QString name = QString::fromLatin1(topic);
            // Face rectangles come many times a second and a lost one does no harm.
            const quint8 qos = name == QLatin1String("Local/Video/Camera/FaceRect") ? 0 : 1;
            result.append({name, qos});
        }
        return result;
    }();
    // Returned by reference to the one static list.
    return list;
}

std::optional<PublishRoute> publishRoute(const QString &key)
{
    // Keys match case-sensitively and exactly, e.g. "Timedelay" but not "TimeDelay"; only Status,
    // Rate and Operation are published retained.
    static const QHash<QString, PublishRoute> routes = {
        {QStringLiteral("Cal"), {QStringLiteral("Local/KOSA/Tx"), false}},
        {QStringLiteral("Reg"), {QStringLiteral("Remote/Request"), false}},
        {QStringLiteral("Status"), {QStringLiteral("Local/KOSA/Status"), true}},
        {QStringLiteral("Rate"), {QStringLiteral("Local/KOSA/CraneInfo"), true}},
        {QStringLiteral("WriteCalibration"), {QStringLiteral("Local/Calibration/Rx"), false}},
        {QStringLiteral("Timedelay"), {QStringLiteral("Local/TimeDelay/Rx"), false}},
        {QStringLiteral("WriteConfig"), {QStringLiteral("Local/Config/Rx"), false}},
        {QStringLiteral("Authentication"), {QStringLiteral("Local/Authentication/Rx"), false}},
        {QStringLiteral("Threshold"), {QStringLiteral("Local/Threshold/Rx"), false}},
        {QStringLiteral("Collide"), {QStringLiteral("Local/Vicinity/Attribute/Rx"), false}},
        {QStringLiteral("QueryHistory"), {QStringLiteral("Local/History/Rx"), false}},
        {QStringLiteral("Operation"), {QStringLiteral("Local/Operation/KOSA"), true}},
        {QStringLiteral("Qrcode"), {QStringLiteral("Local/Qrcode/Tx"), false}},
        {QStringLiteral("Screenshot"), {QStringLiteral("Local/Screenshot"), false}},
    };
    const auto found = routes.constFind(key);
    // An unknown key yields nullopt, which callers use to drop the message.
    if (found == routes.constEnd())
        return std::nullopt;
    // The route is returned by value out of the table.
    return *found;
}

QByteArray lastWill()
{
    // Same shape as the online report but with the fixed timestamp "0" and status offline, since
    // it is set as the will before any connection and carries no real time.
    return QByteArrayLiteral("{\"version\":\"0.1.0\",\"timestamp\":\"0\",\"upload\":\"status\","
                             "\"status\":[{\"object\":\"KOSA\", \"status\":\"offline\"}]}");
}

QByteArray onlineReport(qint64 timestampMs)
{
    // The time goes in as decimal text inside quotes, so 1234 gives "timestamp":"1234"; the rest
    // matches lastWill except status online.
    return QByteArrayLiteral("{\"version\":\"0.1.0\",\"timestamp\":\"") +
           QByteArray::number(timestampMs) +
           QByteArrayLiteral("\",\"upload\":\"status\","
                             "\"status\":[{\"object\":\"KOSA\", \"status\":\"online\"}]}");
}

} // namespace BusContract
