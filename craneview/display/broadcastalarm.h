#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// Speaks alarm prompts in the cab: every pass (3 s) plays one recorded prompt for each
// active alarm, plays single prompts at once, can be muted, and plays at a volume factor.
// Lives on a thread of its own; every prompt blocks that thread until the player ends or its
// time-out kills it.
class BroadcastAlarm : public QObject
{
    Q_OBJECT
public:
    enum PLAY_TYPE {
        PLAY_GENERIC_CH = 1,
        PLAY_GENERIC_EN = 2,
        PLAY_SPEECH_CH = 3,
        PLAY_SPEECH_EN = 4
    };

    static constexpr int defaultPassInterval = 3000;
    static constexpr int defaultPlayTimeout = 10000;
    static constexpr double defaultGain = 3.0;

    explicit BroadcastAlarm(QObject *parent = nullptr);

    // Test seams (call before the player is moved to its thread).
    void setPassInterval(int milliseconds);
    void setPlayTimeout(int milliseconds);

    QList<QString> activeKeys() const;
    bool voiceOn() const;
    double gain() const;

public slots:
    void playVoiceAlarm(QString limitermsg, bool status);
    void playVoiceSingle(QString limitermsg);
    void standAlarm(bool status);
    void onPlaying();
    void setVoiceEnlarge(double enlarge);

private:
    void playVoiceType(const QString &limitermsg, PLAY_TYPE type);
    void chineseGenericVoice(const QString &msg);

    bool voicesStatus = true;
    QList<QString> playVoicesList;
    QTimer *playTimer = nullptr;
    double voiceEnlarge = defaultGain;
    int playTimeout = defaultPlayTimeout;
};

// Guards playVoicesList against edits while a pass reads it.
extern QMutex voicesMsgLock;

namespace VoicePrompt {
// The key of an alarm text: the part before its first "|".
QString keyOf(const QString &alarmText);
// The clip file for a key, by the first row of the prompt table whose key word it contains.
QString clipFor(const QString &key);
// The gain as the player's "-v" argument: shortest general form, six significant digits;
// a gain that is not a finite positive number falls back to 3.
QString gainArgument(double gain);
// The clip directory: CRANE_VOICE_DIR, default "/root/oxu_bin/crane/voices/".
QString clipDirectory();
// The player's arguments for a key.
QStringList playArguments(const QString &key, double gain);
} // namespace VoicePrompt
