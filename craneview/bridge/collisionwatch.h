#pragma once

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

// Watches the anti-collision function for the operator. The anti-collision daemon ("TARN")
// reports itself online every two seconds and leaves "offline" as its last will; when it says
// offline, or has said nothing for six seconds, the function is lost: every neighbour is shown
// offline and the gravest alarm is raised until the daemon reports again. A neighbour that the
// daemon reports offline raises a lesser alarm naming it. A crane with no neighbours has no
// function to lose and raises nothing.
//
// The alarms leave as alarm elements of the bus's alarm report, so they take the road of every
// other alarm (bands, pop-ups, bottom line, records, voice). GUI thread.
class CollisionWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultSilenceTimeout = 6000;
    // Fault band: the whole function is gone, spoken until it is back.
    static constexpr int lostLevel = 100;
    // Reminder band: one crane is not checked; spoken once, shown until it is back, so a crane
    // shut down for the night does not keep the cab's voice busy.
    static constexpr int neighbourOfflineLevel = 20;

    // The process name the daemon reports under.
    static QString processName();
    static QString lostText();
    static QString neighbourOfflineText(const QString &name);

    explicit CollisionWatch(int silenceTimeoutMs = defaultSilenceTimeout,
                            QObject *parent = nullptr);

    void setSilenceTimeout(int milliseconds);
    bool functionLost() const { return m_lost; }

    // One status element of the daemon: online or anything else.
    void processReported(bool online);
    // The crane list of the screen ("self|..." and "other|towerNumber@id|label@name|...").
    void setCraneList(const QVector<QString> &cranes);
    // The neighbours' states as the daemon reported them ("id|status").
    void setNeighbourStatus(const QVector<QString> &statuses);

signals:
    // The status list the drawings are to show.
    void shownStatusChanged(const QVector<QString> &statuses);
    // One alarm to raise or end, as an element of the alarm report.
    void alarmElement(const QJsonObject &element);

private:
    void setLost(bool lost);
    void updateLostAlarm();
    void updateNeighbourAlarms();
    QVector<QString> shownStatus() const;
    bool hasNeighbours() const { return !m_neighbourNames.isEmpty(); }

    QTimer m_silence;
    bool m_lost = false;
    bool m_lostAlarmRaised = false;
    // Neighbour id -> the name the operator knows it by, in the crane list's order.
    QMap<QString, QString> m_neighbourNames;
    QVector<QString> m_neighbourIds;
    QVector<QString> m_reportedStatus;
    bool m_statusReported = false;
    // Neighbour id -> the text its offline alarm was raised with (the end must match it).
    QMap<QString, QString> m_offlineAlarms;
};
