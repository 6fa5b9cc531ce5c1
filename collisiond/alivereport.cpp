/*
 * Builds this daemon's status reports and repeats the online one on a timer. The constructor
 * starts the repeat timer. reportThrough connects the link's connection and screen-online signals
 * to announce, and publishSignal to the link's onRegDevice slot. followAgeing installs the tick
 * counter that repeat reads before each report. announce and repeat share m_ageingStands, so once
 * a repeat has found the ageing standing, announcements stay silent too until a later repeat sees
 * the count move.
 */
#include "alivereport.h"

#include "localdata.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString AliveReport::topic()
{
    return QStringLiteral("Local/TARN/Status");
}

QString AliveReport::statusText(bool online, qint64 timestamp)
{
    const QJsonObject element{
        {QStringLiteral("object"), QStringLiteral("TARN")},
        {QStringLiteral("status"), online ? QStringLiteral("online") : QStringLiteral("offline")}};
    const QJsonObject report{{QStringLiteral("version"), QStringLiteral("0.1.0")},
                             {QStringLiteral("timestamp"), double(timestamp)},
                             {QStringLiteral("upload"), QStringLiteral("status")},
                             {QStringLiteral("status"), QJsonArray{element}}};
    // Compact JSON keeps each report on one line. willText reuses this builder with online false
    // and timestamp 0.
    return QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact));
}

QByteArray AliveReport::willText()
{
    return statusText(false, 0).toUtf8();
}

AliveReport::AliveReport(int repeatIntervalMs, QObject *parent)
    : QObject(parent)
{
    m_repeat.setInterval(repeatIntervalMs);
    connect(&m_repeat, &QTimer::timeout, this, &AliveReport::repeat);
    m_repeat.start();
}

void AliveReport::reportThrough(LocalData *link)
{
    connect(link, &LocalData::LocalLinkConnectedSignal, this, &AliveReport::announce);
    // A screen that subscribed after the announcement on the connection would otherwise wait
    // for the next repeat, and one back within its silence limit might not hear one in time.
    connect(link, &LocalData::ScreenOnlineSignal, this, &AliveReport::announce);
    connect(this, &AliveReport::publishSignal, link, &LocalData::onRegDevice);
}

void AliveReport::followAgeing(std::function<quint64()> ageingTicks)
{
    m_ageingTicks = std::move(ageingTicks);
    // The baseline is read here, so the first repeat compares against a real count. Clearing
    // m_ageingStands lets announce publish at once. An empty function turns the check off and
    // repeat then always reports.
    m_ticksAtLastRepeat = m_ageingTicks ? m_ageingTicks() : 0;
    m_ageingStands = false;
}

void AliveReport::announce()
{
    // Restarting the timer puts the next repeat a full interval after this report, rather than
    // possibly just after it.
    m_repeat.start();
    if (!m_ageingStands)
        publishOnline();
}

void AliveReport::repeat()
{
    if (m_ageingTicks) {
        const quint64 ticks = m_ageingTicks();
        // If two repeats both read 41, the ageing stands. Only the change of state is logged, so a
        // long stall warns once and its end is reported once.
        const bool stands = ticks == m_ticksAtLastRepeat;
        m_ticksAtLastRepeat = ticks;
        if (stands && !m_ageingStands)
            qWarning() << "collision ageing has not ticked for" << m_repeat.interval()
                       << "ms: no alive report until it does";
        else if (!stands && m_ageingStands)
            qInfo() << "collision ageing ticks again: alive report resumed";
        m_ageingStands = stands;
    }
    if (!m_ageingStands)
        publishOnline();
}

void AliveReport::publishOnline()
{
    // The timestamp is the current time in milliseconds since the epoch; only the will carries 0.
    emit publishSignal(topic(), statusText(true, QDateTime::currentMSecsSinceEpoch()));
}
