/*
 * A single-shot silence timer, restarted by each online report of the daemon, drives the lost
 * state. The crane list and the daemon's neighbour states drive the neighbour alarms. setLost,
 * updateLostAlarm and updateNeighbourAlarms emit an alarm element only when an alarm starts or
 * ends. shownStatusChanged then carries either the daemon's list or an all-offline list. Raised
 * offline texts are kept, so each end repeats the text its raise used.
 */
#include "collisionwatch.h"

#include <QStringList>

namespace {

// Kind "threshold" makes AlarmText::compose show the detail as written; the same text and level
// with false end the alarm that true raised.
QJsonObject alarm(const QString &text, int level, bool triggered)
{
    // A ready display text, as the daemon's own collision alarms carry theirs.
    return {{QStringLiteral("kind"), QStringLiteral("threshold")},
            {QStringLiteral("detail"), text},
            {QStringLiteral("level"), level},
            {QStringLiteral("triggered"), triggered}};
}

// The value of "key@value" among the fields of a crane text.
QString field(const QStringList &fields, const QString &key)
{
    // The first field beginning with "key@" wins; a key without such a field gives an empty text.
    const QString prefix = key + QLatin1Char('@');
    for (const QString &f : fields) {
        if (f.startsWith(prefix))
            return f.mid(prefix.size());
    }
    return QString();
}

} // namespace

QString CollisionWatch::processName()
{
    return QStringLiteral("TARN");
}

QString CollisionWatch::lostText()
{
    return QStringLiteral("防碰撞系统失效");
}

QString CollisionWatch::neighbourOfflineText(const QString &name)
{
    return QStringLiteral("周边塔机") + name + QStringLiteral("离线");
}

CollisionWatch::CollisionWatch(int silenceTimeoutMs, QObject *parent)
    : QObject(parent)
{
    // Counting starts now: a daemon that never comes up is as lost as one that stops.
    m_silence.setSingleShot(true);
    m_silence.setInterval(silenceTimeoutMs);
    connect(&m_silence, &QTimer::timeout, this, [this] { setLost(true); });
    m_silence.start();
}

void CollisionWatch::setSilenceTimeout(int milliseconds)
{
    m_silence.setInterval(milliseconds);
    // Only a running timer is restarted with the new interval, so after an offline report the
    // timer stays stopped until the daemon reports online.
    if (m_silence.isActive())
        m_silence.start();
}

void CollisionWatch::processReported(bool online)
{
    // An offline report marks the function lost at once instead of waiting out the silence; an
    // online report restarts the countdown and clears the lost state.
    if (online)
        m_silence.start();
    else
        m_silence.stop();
    setLost(!online);
}

void CollisionWatch::setCraneList(const QVector<QString> &cranes)
{
    m_neighbourIds.clear();
    m_neighbourNames.clear();
    for (const QString &crane : cranes) {
        const QStringList fields = crane.split(QLatin1Char('|'));
        // Only entries whose first field is "other" are neighbours. Entries without a towerNumber,
        // or repeating an id already seen, are skipped too.
        if (fields.first() != QLatin1String("other"))
            continue;
        const QString id = field(fields, QStringLiteral("towerNumber"));
        if (id.isEmpty() || m_neighbourNames.contains(id))
            continue;
        const QString label = field(fields, QStringLiteral("label"));
        m_neighbourIds.append(id);
        m_neighbourNames.insert(id, label.isEmpty() ? id : label);
    }
    updateLostAlarm();
    updateNeighbourAlarms();
    // While lost, the all-offline list is built from the crane list, so it is sent again;
    // otherwise the daemon's list is still current.
    if (m_lost)
        emit shownStatusChanged(shownStatus());
}

void CollisionWatch::setNeighbourStatus(const QVector<QString> &statuses)
{
    m_reportedStatus = statuses;
    m_statusReported = true;
    updateNeighbourAlarms();
    emit shownStatusChanged(m_lost ? shownStatus() : m_reportedStatus);
}

void CollisionWatch::setLost(bool lost)
{
    if (lost == m_lost)
        return;
    m_lost = lost;
    updateLostAlarm();
    if (m_lost)
        emit shownStatusChanged(shownStatus());
    else if (m_statusReported)
        emit shownStatusChanged(m_reportedStatus);
    // Before the daemon's first status report the neighbours stay drawn offline.
}

void CollisionWatch::updateLostAlarm()
{
    // With no neighbours a lost function raises nothing, and emptying the crane list while lost
    // ends the alarm already raised.
    const bool raise = m_lost && hasNeighbours();
    if (raise == m_lostAlarmRaised)
        return;
    m_lostAlarmRaised = raise;
    emit alarmElement(alarm(lostText(), lostLevel, raise));
}

void CollisionWatch::updateNeighbourAlarms()
{
    QVector<QString> offline;
    if (hasNeighbours()) {
        for (const QString &entry : qAsConst(m_reportedStatus)) {
            // Only "id|offline" with a non-empty id counts, and an id missing from the crane list
            // is named by its id. Example: with A and B raised and B and C now offline, A ends, B
            // stays and C is raised.
            const int bar = entry.indexOf(QLatin1Char('|'));
            if (bar > 0 && entry.mid(bar + 1) == QLatin1String("offline") &&
                !offline.contains(entry.left(bar)))
                offline.append(entry.left(bar));
        }
    }

    const QStringList raised = m_offlineAlarms.keys();
    for (const QString &id : raised) {
        if (!offline.contains(id))
            emit alarmElement(alarm(m_offlineAlarms.take(id), neighbourOfflineLevel, false));
    }
    for (const QString &id : qAsConst(offline)) {
        if (m_offlineAlarms.contains(id))
            continue;
        const QString text = neighbourOfflineText(m_neighbourNames.value(id, id));
        m_offlineAlarms.insert(id, text);
        emit alarmElement(alarm(text, neighbourOfflineLevel, true));
    }
}

QVector<QString> CollisionWatch::shownStatus() const
{
    QVector<QString> ids = m_neighbourIds;
    // Crane-list ids come first, in order, then ids only the daemon reported. An entry without "|"
    // is skipped because indexOf gives -1.
    for (const QString &entry : m_reportedStatus) {
        const int bar = entry.indexOf(QLatin1Char('|'));
        const QString id = entry.left(bar);
        if (bar > 0 && !ids.contains(id))
            ids.append(id);
    }
    QVector<QString> shown;
    for (const QString &id : qAsConst(ids))
        shown.append(id + QStringLiteral("|offline"));
    return shown;
}
