#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace TestPeers {

// The "general" element of a neighbour's work set.
struct NeighbourWorkset
{
    QString fieldnumber;
    double armlen = 60;
    double craneheight = 50;
    double reararm = 14;
    double armwidth = 1.5;
    std::optional<double> safelen = 6.0;
    QString type = QStringLiteral("cusp");
    QString heightzero = QStringLiteral("top");
};

// One neighbouring crane on the platform broker. It publishes under
// <data prefix><device id>/Workset and <data prefix><device id>/Data, where the data prefix
// is F/type/0/company/department/project/vendor/owner/0/.
class PlatformPeer
{
public:
    PlatformPeer(const QString &dataPrefix, const QString &deviceId, quint16 port = 22222);

    QString topic(const QString &channel) const;

    static QByteArray worksetPayload(const NeighbourWorkset &workset);
    static QByteArray dataPayload(double rotation, double travel, double height);

    bool publishWorkset(const NeighbourWorkset &workset) const;
    bool publishData(double rotation, double travel, double height) const;
    bool publishRaw(const QString &channel, const QByteArray &payload) const;

private:
    QString m_dataPrefix;
    QString m_deviceId;
    quint16 m_port;
};

} // namespace TestPeers
