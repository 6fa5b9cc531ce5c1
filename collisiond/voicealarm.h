#pragma once

#include <QString>
#include <QThread>
#include <QVector2D>
#include <QVector3D>

// Voice prompts of the daemon: picks one of four recorded MP3 prompts for a collision warning
// and plays it to its end. Nothing in the daemon feeds it yet; its thread idles.
class VoiceAlarm : public QThread
{
    Q_OBJECT
public:
    // A prompt that never reports its end (broken file, no audio output) stops waiting here.
    static constexpr int longestPromptMs = 15000;

    explicit VoiceAlarm(QObject *parent = nullptr);

    // The prompt file for an alarm kind and the ends of the two segments (own, other).
    static QString promptFile(const QString &alarm, const QVector3D &mEnd, const QVector3D &hEnd);
    // The folder of the prompts: "voice" beside the program.
    static QString promptDirectory();
    // Plays one local file; returns true when it played to its end.
    static bool playAudioAndWait(const QString &path, int limitMs = longestPromptMs);

public slots:
    void VoiceMessageSlots(QString alarm, QVector3D mBegin, QVector3D mEnd, QVector3D hBegin,
                           QVector3D hEnd, bool triggered);

protected:
    void run() override;
};

float crossProduct(const QVector2D &a, const QVector2D &b);

// Where d lies seen from a looking towards b: "Left", "Right" or "On the line". c is unused.
QString getRelativePosition(const QVector2D &a, const QVector2D &b, const QVector2D &c,
                            const QVector2D &d);
