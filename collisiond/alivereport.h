#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class LocalData;

// Tells the screen that the anti-collision function is alive. A status report with the
// object "TARN" online goes out on every (re)connection of the local bus and then every two
// seconds; the local-bus client leaves the offline text as its last will, which the broker
// sends when the daemon's connection drops. A daemon that hangs keeps its socket open until
// the broker's keep-alive runs out, so the screen also takes silence as a loss.
//
// Lives in the main thread, where the engine's slots run: while that thread is stuck, no
// report goes out. The ageing that turns silent neighbours offline runs on a thread of its own;
// while it is followed, a repeat goes out only if its tick count has advanced since the one
// before, and no report at all while it stands, so a stuck ageing silences the report too.
class AliveReport : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultRepeatInterval = 2000;

    // "Local/TARN/Status": the topic the screen follows for this daemon.
    static QString topic();
    // The status report of this daemon, compact JSON.
    static QString statusText(bool online, qint64 timestamp);
    // The last will: offline, timestamp 0 (it is registered long before it is sent).
    static QByteArray willText();

    explicit AliveReport(int repeatIntervalMs = defaultRepeatInterval, QObject *parent = nullptr);

    // Sends the reports through the local-bus link, and announces online on each of its
    // (re)connections and on each online report of the screen.
    void reportThrough(LocalData *link);
    // Reports only while this count (the engine's ageing ticks, read from any thread) advances.
    // The ageing must tick more often than the report repeats.
    void followAgeing(std::function<quint64()> ageingTicks);

public slots:
    // Reports online now, unless the ageing was found standing, and restarts the repeat.
    void announce();

signals:
    // A publish request for the local-bus link: topic, payload text.
    void publishSignal(QString topic, QString text);

private:
    void repeat();
    void publishOnline();

    QTimer m_repeat;
    std::function<quint64()> m_ageingTicks;
    quint64 m_ticksAtLastRepeat = 0;
    bool m_ageingStands = false;
};
