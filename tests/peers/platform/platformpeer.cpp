/*
 * Builds the JSON reports a neighbouring crane sends and publishes them through
 * TestSupport::publishOnBus at QoS 1, not retained, on the peer's port. The two payload builders
 * are static, so a test can also inspect or alter a payload and send it with publishRaw.
 */
#include "platformpeer.h"

#include <busobserver.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace TestPeers {

PlatformPeer::PlatformPeer(const QString &dataPrefix, const QString &deviceId, quint16 port)
    : m_dataPrefix(dataPrefix)
    , m_deviceId(deviceId)
    , m_port(port)
{}

// Plain concatenation with no separator after the prefix: prefix P/ and device d1 give
// P/d1/Workset, so the prefix must end with a slash.
QString PlatformPeer::topic(const QString &channel) const
{
    return m_dataPrefix + m_deviceId + QLatin1Char('/') + channel;
}

// Wraps the general object in a one-element workset array inside a report tagged upload Workset;
// safelen is left out entirely when the optional is empty.
QByteArray PlatformPeer::worksetPayload(const NeighbourWorkset &workset)
{
    QJsonObject general{{QStringLiteral("object"), QStringLiteral("general")},
                        {QStringLiteral("fieldnumber"), workset.fieldnumber},
                        {QStringLiteral("armlen"), workset.armlen},
                        {QStringLiteral("craneheight"), workset.craneheight},
                        {QStringLiteral("reararm"), workset.reararm},
                        {QStringLiteral("armwidth"), workset.armwidth},
                        {QStringLiteral("type"), workset.type},
                        {QStringLiteral("heightzero"), workset.heightzero}};
    if (workset.safelen)
        general.insert(QStringLiteral("safelen"), *workset.safelen);
    // The timestamp is the current time in milliseconds since the epoch, stored as a JSON number.
    const QJsonObject report{
        {QStringLiteral("version"), QStringLiteral("0.1.0")},
        {QStringLiteral("timestamp"), double(QDateTime::currentMSecsSinceEpoch())},
        {QStringLiteral("upload"), QStringLiteral("Workset")},
        {QStringLiteral("workset"), QJsonArray{general}}};
    return QJsonDocument(report).toJson(QJsonDocument::Compact);
}

// Nests one value per level: tower[0].rotation, tower[0].gantry[0].travel and
// tower[0].gantry[0].hoist[0].height, in a report tagged upload data.
QByteArray PlatformPeer::dataPayload(double rotation, double travel, double height)
{
    const QJsonObject hoist{{QStringLiteral("height"), height}};
    const QJsonObject gantry{{QStringLiteral("travel"), travel},
                             {QStringLiteral("hoist"), QJsonArray{hoist}}};
    const QJsonObject tower{{QStringLiteral("rotation"), rotation},
                            {QStringLiteral("gantry"), QJsonArray{gantry}}};
    const QJsonObject report{
        {QStringLiteral("version"), QStringLiteral("0.1.0")},
        {QStringLiteral("timestamp"), double(QDateTime::currentMSecsSinceEpoch())},
        {QStringLiteral("upload"), QStringLiteral("data")},
        {QStringLiteral("tower"), QJsonArray{tower}}};
    return QJsonDocument(report).toJson(QJsonDocument::Compact);
}

bool PlatformPeer::publishWorkset(const NeighbourWorkset &workset) const
{
    return publishRaw(QStringLiteral("Workset"), worksetPayload(workset));
}

bool PlatformPeer::publishData(double rotation, double travel, double height) const
{
    return publishRaw(QStringLiteral("Data"), dataPayload(rotation, travel, height));
}

bool PlatformPeer::publishRaw(const QString &channel, const QByteArray &payload) const
{
    return TestSupport::publishOnBus(topic(channel), payload, 1, false, m_port);
}

} // namespace TestPeers
