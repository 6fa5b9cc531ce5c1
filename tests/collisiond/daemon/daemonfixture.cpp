/*
 * Helpers and per-case set-up for end-to-end tests that run the collisiond daemon as a child
 * process. init gives each case a fresh numbered working directory and default settings.
 * startDaemon launches the process with the chosen environment and returns once it logs its local
 * subscription. The publish helpers send on the local bus or through a platform peer, then wait
 * for a daemon log line counted past its earlier occurrences, so each call returns only after the
 * daemon has handled its message. cleanup stops the daemon and clears retained topics so cases do
 * not leak into each other.
 */
#include "daemonfixture.h"

#include <busobserver.h>
#include <networkisolation.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/collisiond/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QJsonObject alarmElement(const TestSupport::ObservedMessage &message)
{
    return QJsonDocument::fromJson(message.payload)
        .object()
        .value("alarm")
        .toArray()
        .first()
        .toObject();
}

NeighbourWorkset neighbourWorkset(const QString &label)
{
    NeighbourWorkset workset;
    workset.fieldnumber = label;
    return workset;
}

bool copyFixture(const QString &name, const QString &target)
{
    return QFile::copy(QStringLiteral(CRANE_FIXTURES_DIR "/collisiond/") + name, target);
}

void DaemonFixture::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
}

void DaemonFixture::init()
{
    // m_caseNumber lives on across cases, so directories go case-1, case-2 and so on within one
    // run and never share files.
    m_caseDirectory = QDir::current().filePath(QStringLiteral("case-%1").arg(++m_caseNumber));
    QVERIFY(QDir().mkpath(m_caseDirectory));
    m_ageingTickMs = 100;
    m_screenKeepAliveS = 0;
    m_daemonEnvironment.clear();
}

void DaemonFixture::cleanup()
{
    // On failure only the last 4000 characters of the daemon's output are logged.
    if (QTest::currentTestFailed() && m_daemon)
        qInfo().noquote() << "daemon output:\n" << m_daemon->output().right(4000);
    // The daemon is stopped before the retained topics are cleared below.
    m_daemon.reset();
    // The next case starts without the retained messages of this one.
    for (const QString &topic : {QStringLiteral("Local/Config/Workset"),
                                 QStringLiteral("Local/IdentityInfo"), QStringLiteral("Local/DUID"),
                                 QStringLiteral("Local/KOSA/Status"), attributeTopic, statusTopic})
        QVERIFY(TestSupport::publishOnBus(topic, QByteArray(), 1, true));
}

void DaemonFixture::startDaemon()
{
    m_daemon = std::make_unique<DaemonProcess>(m_caseDirectory, m_ageingTickMs);
    // A keep-alive of 0 sets no variable, leaving the daemon's default.
    if (m_screenKeepAliveS > 0)
        m_daemon->setEnvironmentValue(QStringLiteral("CRANE_SCREEN_KEEPALIVE_S"),
                                      QString::number(m_screenKeepAliveS));
    // Extra entries are set after the keep-alive, so an entry with the same name is applied last.
    for (const auto &[name, value] : qAsConst(m_daemonEnvironment))
        m_daemon->setEnvironmentValue(name, value);
    QVERIFY(m_daemon->start());
    QVERIFY(m_daemon->waitForOutput(QStringLiteral("subscribed is sucessed topic: \"Local/#\"")));
}

void DaemonFixture::publishLocal(const QString &topic, const QByteArray &payload, bool retained)
{
    QVERIFY(TestSupport::publishOnBus(topic, payload, 1, retained));
}

// Local messages are handled in order; once the daemon has logged this marker, everything
// published before it has been handled.

void DaemonFixture::syncLocal()
{
    // The counter makes each marker distinct, so a marker left in the output by an earlier sync
    // cannot end the wait.
    const QByteArray marker = QStringLiteral("{\"sync\":%1}").arg(++m_syncNumber).toUtf8();
    publishLocal(QStringLiteral("Local/Alarmlots/Sync"), marker);
    QVERIFY(m_daemon->waitForOutput(QString::fromUtf8(marker)));
}

void DaemonFixture::setUpOwnCrane(double rotation, double travel, double height,
                                  const QByteArray &workset)
{
    // Configuration is published retained before the start so the daemon receives it when it
    // subscribes.
    publishLocal(QStringLiteral("Local/Config/Workset"), workset, true);
    publishLocal(QStringLiteral("Local/IdentityInfo"), fixture("local-identity.json"), true);
    publishLocal(QStringLiteral("Local/DUID"), fixture("local-duid.json"), true);
    startDaemon();
    // The own pose is sent only once the platform subscription has been logged.
    QVERIFY(m_daemon->waitForOutput(platformSubscribed));
    publishLocal(QStringLiteral("Local/Data"), PlatformPeer::dataPayload(rotation, travel, height));
    syncLocal();
}

void DaemonFixture::sendNeighbourWorkset(const PlatformPeer &peer, const NeighbourWorkset &workset)
{
    // Counting first means an earlier log of the same text cannot satisfy the wait.
    const int before = m_daemon->countInOutput(QStringLiteral("mymqtt配置文件写入"));
    QVERIFY(peer.publishWorkset(workset));
    QVERIFY(m_daemon->waitForOutput(QStringLiteral("mymqtt配置文件写入"), before + 1));
}

void DaemonFixture::sendNeighbourData(const PlatformPeer &peer, double rotation, double travel,
                                      double height)
{
    const int before = m_daemon->countInOutput(checkLine);
    QVERIFY(peer.publishData(rotation, travel, height));
    QVERIFY(m_daemon->waitForOutput(checkLine, before + 1));
}

void DaemonFixture::startBesideNeighbourFarApart(const PlatformPeer &neighbour)
{
    // The neighbour file must be in the case directory before setUpOwnCrane starts the daemon.
    QVERIFY(copyFixture(QStringLiteral("jcjj-one-neighbour.json"),
                        m_caseDirectory + QStringLiteral("/jcjj.txt")));
    setUpOwnCrane(0, 10, 5);
    sendNeighbourWorkset(neighbour, neighbourWorkset(QStringLiteral("T2")));
    sendNeighbourData(neighbour, 90, 40, 2);
}

void DaemonFixture::announceScreenOnline()
{
    // The timestamp is the current time in milliseconds, written as a JSON string.
    QVERIFY(TestSupport::publishOnBus(
        QStringLiteral("Local/KOSA/Tx"),
        QStringLiteral(R"({"version":"0.1.0","timestamp":"%1","upload":"status",)"
                       R"("status":[{"object":"KOSA", "status":"online"}]})")
            .arg(QDateTime::currentMSecsSinceEpoch())
            .toUtf8()));
}
