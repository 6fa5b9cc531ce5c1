/*
 * Stands in for the settings keeper. A BusObserver subscribed to the command topics records what
 * craneview sends, and recorded JSON reports are read from the fixtures tree and published on the
 * topic their "upload" member selects. The steps are chained: publishFixture reads the file,
 * publishReport maps its upload to a topic and publishes it, and publishAllFixtures repeats this
 * over the sorted settings directory. The observer's recording is what commands(), commandsOn(),
 * commandsNamed() and waitFor() read, and clear() empties it.
 */
#include "settingskeeper.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>

namespace TestPeers {

namespace {

const QString fixturesRoot = QStringLiteral(SETTINGS_FIXTURES_ROOT);

QJsonObject objectOf(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

} // namespace

QStringList SettingsKeeper::commandTopics()
{
    return {QStringLiteral("Local/Config/Rx"),
            QStringLiteral("Local/Calibration/Rx"),
            QStringLiteral("Local/TimeDelay/Rx"),
            QStringLiteral("Local/Threshold/Rx"),
            QStringLiteral("Local/Vicinity/Attribute/Rx"),
            QStringLiteral("Local/KOSA/CraneInfo"),
            QStringLiteral("Local/KOSA/Tx"),
            QStringLiteral("Local/Operation/KOSA")};
}

QString SettingsKeeper::reportTopic(const QString &upload)
{
    static const QHash<QString, QString> topics = {
        {QStringLiteral("Workset"), QStringLiteral("Local/Config/Workset")},
        {QStringLiteral("Moment"), QStringLiteral("Local/Config/Moment")},
        {QStringLiteral("Screen"), QStringLiteral("Local/Config/Screen")},
        {QStringLiteral("Generic"), QStringLiteral("Local/Config/Generic")},
        {QStringLiteral("Calibration"), QStringLiteral("Local/Calibration")},
        {QStringLiteral("TimeDelay"), QStringLiteral("Local/TimeDelay")},
        {QStringLiteral("Threshold"), QStringLiteral("Local/Threshold")},
    };
    // An unknown or absent upload value yields an empty QString, which publishReport treats as a
    // kind the keeper does not publish.
    return topics.value(upload);
}

QByteArray SettingsKeeper::fixture(const QString &name)
{
    // A name with a slash is taken relative to the fixtures root; any other name lives in
    // settings/. So "craneview/moment.json" opens ROOT/craneview/moment.json and "workset.json"
    // opens ROOT/settings/workset.json.
    const QString path = name.contains(QLatin1Char('/'))
                             ? fixturesRoot + QLatin1Char('/') + name
                             : fixturesRoot + QStringLiteral("/settings/") + name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("settings keeper: no fixture %s", qPrintable(path));
        return QByteArray();
    }
    return file.readAll();
}

QStringList SettingsKeeper::fixtureNames()
{
    // Only files matching *.json, sorted by name, so the publishing order is the same on every
    // run.
    return QDir(fixturesRoot + QStringLiteral("/settings"))
        .entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

SettingsKeeper::SettingsKeeper(quint16 port, const QStringList &topics)
    : m_port(port)
    , m_observer(port, topics)
{}

bool SettingsKeeper::isConnected() const
{
    return m_observer.isConnected();
}

bool SettingsKeeper::publishFixture(const QString &name, bool retained) const
{
    const QByteArray payload = fixture(name);
    // An empty payload, from a missing or empty file, fails before any topic lookup or publish.
    return !payload.isEmpty() && publishReport(payload, retained);
}

bool SettingsKeeper::publishReport(const QByteArray &payload, bool retained) const
{
    // A payload that is not a JSON object gives an empty upload and so no topic.
    const QString topic = reportTopic(objectOf(payload).value(QLatin1String("upload")).toString());
    if (topic.isEmpty()) {
        qWarning("settings keeper: a report of no kind it keeps");
        return false;
    }
    return TestSupport::publishOnBus(topic, payload, 1, retained, m_port);
}

bool SettingsKeeper::publishAllFixtures(bool retained) const
{
    bool all = true;
    for (const QString &name : fixtureNames())
        all = publishFixture(name, retained) && all;
    return all;
}

QList<TestSupport::ObservedMessage> SettingsKeeper::commands() const
{
    return m_observer.messages();
}

QList<TestSupport::ObservedMessage> SettingsKeeper::commandsOn(const QString &topic) const
{
    return m_observer.messagesOn(topic);
}

QList<QJsonObject> SettingsKeeper::commandsNamed(const QString &name) const
{
    QList<QJsonObject> named;
    for (const TestSupport::ObservedMessage &message : commands()) {
        const QJsonObject object = objectOf(message.payload);
        // A message matches on either member, so a message that names the kind in "upload" counts
        // as well as one that names it in "command".
        if (object.value(QLatin1String("command")).toString() == name ||
            object.value(QLatin1String("upload")).toString() == name)
            named.append(object);
    }
    return named;
}

void SettingsKeeper::clear()
{
    m_observer.clear();
}

bool SettingsKeeper::waitFor(
    const std::function<bool(const TestSupport::ObservedMessage &)> &predicate, int timeoutMs)
{
    return m_observer.waitFor(predicate, timeoutMs);
}

} // namespace TestPeers
