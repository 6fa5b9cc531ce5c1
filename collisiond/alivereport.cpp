#include "alivereport.h"

#include "localdata.h"

#include <QDateTime>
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
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        emit publishSignal(topic(), statusText(true, QDateTime::currentMSecsSinceEpoch()));
    });
    m_repeat.start();
}

void AliveReport::reportThrough(LocalData *link)
{
    connect(link, &LocalData::LocalLinkConnectedSignal, this, &AliveReport::announce);
    connect(this, &AliveReport::publishSignal, link, &LocalData::onRegDevice);
}

void AliveReport::announce()
{
    m_repeat.start();
    emit publishSignal(topic(), statusText(true, QDateTime::currentMSecsSinceEpoch()));
}
