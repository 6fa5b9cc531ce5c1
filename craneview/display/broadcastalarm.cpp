#include "broadcastalarm.h"

#include <QDebug>
#include <QDir>
#include <QMutexLocker>
#include <QTimer>

#include <childprocess.h>

#include <cmath>

QMutex voicesMsgLock;

namespace VoicePrompt {

QString keyOf(const QString &alarmText)
{
    return alarmText.section(QLatin1Char('|'), 0, 0);
}

QString clipFor(const QString &key)
{
    struct Row
    {
        std::initializer_list<const char *> words;
        const char *file;
    };
    // Order matters: longer phrases and pre-alarms come before the single characters they
    // contain ("高减速" before "高", "左减速" before "左"). The loss of the anti-collision
    // function comes first: nothing else may be spoken in its place. A neighbour that is not
    // heard ("周边塔机<name>离线") is announced before the single characters too: its name comes
    // from the neighbour and may hold one ("高", "左"), which would speak a movement's stop. So
    // are the anti-collision daemon's own alarms, which name the neighbour as well
    // ("回转距离进人<name>塔机...", "...到<name>塔吊...").
    static const Row rows[] = {
        {{"防碰撞系统失效"}, "deviceCollisionLostA.wav"},
        {{"离线"}, "warningwav.wav"},
        {{"回转距离进人", "塔吊"}, "warningwav.wav"},
        {{"向内减速告警", "向内减速"}, "deviceNearP.wav"},
        {{"向内停止告警", "向内"}, "deviceNearA.wav"},
        {{"向外减速告警", "向外减速"}, "deviceFarP.wav"},
        {{"向外停止告警", "向外"}, "deviceFarA.wav"},
        {{"起升向上预警", "高减速"}, "deviceHighP.wav"},
        {{"起升向上告警", "高"}, "deviceHighA.wav"},
        {{"起升向下预警", "低减速"}, "deviceLowP.wav"},
        {{"起升向下告警", "低"}, "deviceLowA.wav"},
        {{"水平度告警", "水平"}, "devicePitchA.wav"},
        {{"垂直度告警", "垂直"}, "deviceRollA.wav"},
        {{"力矩预警"}, "deviceTorqueP.wav"},
        {{"力矩告警"}, "deviceTorqueA.wav"},
        {{"力矩超载告警"}, "deviceTorqueA.wav"},
        {{"力矩严重超载告警"}, "deviceTorqueA.wav"},
        {{"重量预警", "90%力矩"}, "deviceTorqueP.wav"},
        {{"重量告警", "力矩"}, "deviceTorqueA.wav"},
        {{"重量超重告警"}, "deviceTorqueA.wav"},
        {{"重量严重超重告警"}, "deviceTorqueA.wav"},
        {{"回转左告警", "左减速"}, "deviceTurnLeftP.wav"},
        {{"左"}, "deviceTurnLeftA.wav"},
        {{"回转右告警", "右减速"}, "deviceTurnRightP.wav"},
        {{"右"}, "deviceTurnRightA.wav"},
        {{"风速预警"}, "deviceWindSpeedP.wav"},
        {{"风速告警", "风"}, "deviceWindSpeedA.wav"},
    };
    for (const Row &row : rows) {
        for (const char *word : row.words) {
            if (key.contains(QString::fromUtf8(word)))
                return QString::fromLatin1(row.file);
        }
    }
    return QStringLiteral("warningwav.wav");
}

QString gainArgument(double gain)
{
    if (!std::isfinite(gain) || gain <= 0)
        gain = BroadcastAlarm::defaultGain;
    return QString::number(gain, 'g', 6);
}

QString clipDirectory()
{
    const QByteArray configured = qgetenv("CRANE_VOICE_DIR");
    QString directory = configured.isEmpty() ? QStringLiteral("/root/oxu_bin/crane/voices/")
                                             : QString::fromLocal8Bit(configured);
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return directory;
}

QStringList playArguments(const QString &key, double gain)
{
    return {QStringLiteral("-v"), gainArgument(gain), clipDirectory() + clipFor(key)};
}

} // namespace VoicePrompt

BroadcastAlarm::BroadcastAlarm(QObject *parent)
    : QObject(parent)
    , playTimer(new QTimer(this))
{
    connect(playTimer, &QTimer::timeout, this, &BroadcastAlarm::onPlaying);
    playTimer->start(defaultPassInterval);
}

void BroadcastAlarm::setPassInterval(int milliseconds)
{
    playTimer->start(milliseconds);
}

void BroadcastAlarm::setPlayTimeout(int milliseconds)
{
    playTimeout = milliseconds;
}

QList<QString> BroadcastAlarm::activeKeys() const
{
    QMutexLocker locker(&voicesMsgLock);
    return playVoicesList;
}

bool BroadcastAlarm::voiceOn() const
{
    return voicesStatus;
}

double BroadcastAlarm::gain() const
{
    return voiceEnlarge;
}

void BroadcastAlarm::playVoiceAlarm(QString limitermsg, bool status)
{
    if (!limitermsg.contains(QLatin1Char('|')))
        return;
    const QString key = VoicePrompt::keyOf(limitermsg);
    {
        QMutexLocker locker(&voicesMsgLock);
        // An alarm raised again while it is listed (the anti-collision daemon does so whenever
        // the screen reconnects) is still spoken once a pass.
        if (!status)
            playVoicesList.removeAll(key);
        else if (!playVoicesList.contains(key))
            playVoicesList.append(key);
    }
    qDebug() << "----------------playVoicesList----------------";
    for (const QString &entry : activeKeys())
        qDebug() << entry;
}

void BroadcastAlarm::playVoiceSingle(QString limitermsg)
{
    if (!limitermsg.contains(QLatin1Char('|')))
        return;
    playVoiceType(VoicePrompt::keyOf(limitermsg), PLAY_GENERIC_CH);
}

void BroadcastAlarm::standAlarm(bool status)
{
    voicesStatus = status;
    if (!status) {
        QMutexLocker locker(&voicesMsgLock);
        playVoicesList.clear();
    }
    qDebug() << "changed voices status ,current statnd alarm voices is :" << status;
}

void BroadcastAlarm::onPlaying()
{
    // Each entry is read under the lock and played without it; slots that would edit the
    // list run in this same thread, so the list cannot change during the pass.
    for (int i = 0;; ++i) {
        QString key;
        {
            QMutexLocker locker(&voicesMsgLock);
            if (i >= playVoicesList.size() || !voicesStatus)
                return;
            key = playVoicesList.at(i);
        }
        playVoiceType(key, PLAY_GENERIC_CH);
    }
}

void BroadcastAlarm::setVoiceEnlarge(double enlarge)
{
    voiceEnlarge = enlarge;
}

void BroadcastAlarm::playVoiceType(const QString &limitermsg, PLAY_TYPE type)
{
    switch (type) {
    case PLAY_GENERIC_CH:
        chineseGenericVoice(limitermsg);
        break;
    case PLAY_GENERIC_EN:
    case PLAY_SPEECH_CH:
    case PLAY_SPEECH_EN:
        break;
    }
}

void BroadcastAlarm::chineseGenericVoice(const QString &msg)
{
    // The player runs with an argument list, never through a shell, and is killed when it
    // hangs, so one stuck prompt cannot silence every later alarm.
    ChildProcess player;
    player.setStandardOutputFile(QProcess::nullDevice());
    player.setStandardErrorFile(QProcess::nullDevice());
    player.start(QStringLiteral("play"), VoicePrompt::playArguments(msg, voiceEnlarge),
                 QIODevice::ReadOnly);
    if (!player.waitForStarted(playTimeout)) {
        qDebug() << "voice player could not start:" << player.errorString();
        return;
    }
    if (!player.waitForFinished(playTimeout)) {
        qWarning() << "voice player did not end in time, stopped:" << msg;
        player.kill();
        player.waitForFinished(1000);
    }
}
