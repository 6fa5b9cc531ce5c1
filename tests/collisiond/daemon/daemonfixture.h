#pragma once

// Shared set-up of the end-to-end tests: the real collisiond program between the local bus
// (1883) and the platform broker (22222), with fake neighbouring cranes on the platform.
#include "daemonprocess.h"

#include <platformpeer.h>

#include <busobserver.h>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <memory>

using TestPeers::NeighbourWorkset;
using TestPeers::PlatformPeer;

inline const QString neighbourPrefix = QStringLiteral("F/7/0/CO1/DE1/PR1/VE2/OW2/0/");
inline const QString ownPlatformTopic = QStringLiteral("F/7/0/CO1/DE1/PR1/VE1/OW1/0/DEV-OWN");
inline const QString platformSubscribed =
    QStringLiteral("subscribed is sucessed topic: \"F/7/0/CO1/DE1/PR1/+/+/+/#\"");
inline const QString checkLine = QStringLiteral("回转到回转");
inline const QString attributeTopic = QStringLiteral("Local/Vicinity/Attribute/TEXT");
inline const QString attitudeTopic = QStringLiteral("Local/Vicinity/Attitude/TEXT");
inline const QString statusTopic = QStringLiteral("Local/Vicinity/Status/TEXT");

QByteArray fixture(const QString &name);
// The one element of an alarm report.
QJsonObject alarmElement(const TestSupport::ObservedMessage &message);
NeighbourWorkset neighbourWorkset(const QString &label);
bool copyFixture(const QString &name, const QString &target);

class DaemonFixture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    void startDaemon();
    void publishLocal(const QString &topic, const QByteArray &payload, bool retained = false);
    // Local messages are handled in order; once the daemon has logged the marker this
    // publishes, everything published before it has been handled.
    void syncLocal();
    // Work set, identity and device id retained before the start, then the own pose.
    void setUpOwnCrane(double rotation, double travel, double height,
                       const QByteArray &workset = fixture("local-workset.json"));
    // Each returns once the daemon has handled the message.
    void sendNeighbourWorkset(const PlatformPeer &peer, const NeighbourWorkset &workset);
    void sendNeighbourData(const PlatformPeer &peer, double rotation, double travel, double height);
    // The own crane with one neighbour, T2, whose jib points away from the own one.
    void startBesideNeighbourFarApart(const PlatformPeer &neighbour);
    // As craneview does on every connection of its bus client.
    void announceScreenOnline();

    QString m_caseDirectory;
    std::unique_ptr<DaemonProcess> m_daemon;
    // The engine's ageing tick for the next start; reset for every case.
    int m_ageingTickMs = 100;
    // The screen's keep-alive (seconds) the next start assumes; 0: the daemon's default.
    int m_screenKeepAliveS = 0;
    // More environment for the next start; reset for every case.
    QList<QPair<QString, QString>> m_daemonEnvironment;
    int m_caseNumber = 0;
    int m_syncNumber = 0;
};
