#pragma once

#include <busobserver.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace TestPeers {

// The outside keeper of settings on the local bus, as craneview meets it: it listens on the
// topics the settings commands go to and records every message it gets there, and it publishes
// recorded reports on the topic their "upload" names (retained by default, so a program that
// starts later still gets them).
class SettingsKeeper
{
public:
    // "Local/Config/Rx", "Local/Calibration/Rx", "Local/TimeDelay/Rx", "Local/Threshold/Rx",
    // "Local/Vicinity/Attribute/Rx", "Local/KOSA/CraneInfo", "Local/KOSA/Tx",
    // "Local/Operation/KOSA".
    static QStringList commandTopics();
    // The topic of a report by its "upload" value ("Workset" -> "Local/Config/Workset", ...);
    // empty for a kind the keeper does not publish.
    static QString reportTopic(const QString &upload);
    // A recorded report: a file name of tests/fixtures/settings/ or a path relative to
    // tests/fixtures/ ("craneview/moment.json"). Empty when it does not exist.
    static QByteArray fixture(const QString &name);
    // The file names of tests/fixtures/settings/.
    static QStringList fixtureNames();

    explicit SettingsKeeper(quint16 port = 1883, const QStringList &topics = commandTopics());

    bool isConnected() const;

    // Publishes a recorded report on its topic; false when it has no known "upload".
    bool publishFixture(const QString &name, bool retained = true) const;
    bool publishReport(const QByteArray &payload, bool retained = true) const;
    // Every report of tests/fixtures/settings/.
    bool publishAllFixtures(bool retained = true) const;

    // Everything received on the command topics, in order of arrival.
    QList<TestSupport::ObservedMessage> commands() const;
    QList<TestSupport::ObservedMessage> commandsOn(const QString &topic) const;
    // The JSON commands whose "command" (or "upload") value is `name`, in order.
    QList<QJsonObject> commandsNamed(const QString &name) const;
    void clear();

    // Spin the event loop until a command satisfies the predicate or the time runs out.
    bool waitFor(const std::function<bool(const TestSupport::ObservedMessage &)> &predicate,
                 int timeoutMs = 10000);

private:
    quint16 m_port;
    TestSupport::BusObserver m_observer;
};

} // namespace TestPeers
