/*
 * Plays a spoken warning for a collision alarm. VoiceMessageSlots picks a prompt file from the
 * alarm name and the two end points, and playAudioAndWait plays it from the voice directory beside
 * the executable. It blocks until the prompt stops, fails or times out. getRelativePosition tells
 * on which side of a heading a point lies.
 */
#include "voicealarm.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

VoiceAlarm::VoiceAlarm(QObject *parent)
    : QThread(parent)
{}

void VoiceAlarm::run()
{
    exec();
}

QString VoiceAlarm::promptDirectory()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/voice/");
}

QString VoiceAlarm::promptFile(const QString &alarm, const QVector3D &mEnd, const QVector3D &hEnd)
{
    // Comparisons with NaN are false and fall through to the last choice of their alarm.
    const QString left = QStringLiteral("警告回转左侧障碍物.mp3");
    const QString right = QStringLiteral("警告回转右侧障碍物.mp3");
    // Only the y values decide: mEnd y 2 against hEnd y 5 picks the left prompt.
    if (alarm == QLatin1String("rotationTorotation"))
        return mEnd.y() < hEnd.y() ? left : right;
    if (alarm == QLatin1String("HeightTRotationAlarm")) {
        // Height comes first: mEnd z 10 over hEnd z 8 picks the prompt for below, whatever the y
        // values.
        if (mEnd.z() > hEnd.z())
            return QStringLiteral("警告下方障碍物.mp3");
        return mEnd.y() < hEnd.y() ? left : right;
    }
    return QStringLiteral("警告警告.mp3");
}

void VoiceAlarm::VoiceMessageSlots(QString alarm, QVector3D mBegin, QVector3D mEnd,
                                   QVector3D hBegin, QVector3D hEnd, bool triggered)
{
    Q_UNUSED(mBegin)
    Q_UNUSED(hBegin)
    Q_UNUSED(triggered)
    playAudioAndWait(promptDirectory() + promptFile(alarm, mEnd, hEnd));
}

bool VoiceAlarm::playAudioAndWait(const QString &path, int limitMs)
{
    if (!QFileInfo::exists(path)) {
        qWarning() << "voice prompt missing:" << path;
        return false;
    }
    // The lambdas capture these locals by reference with loop as context, so a single-shot timer
    // still pending at return is discarded with the loop.
    QMediaPlayer player;
    QEventLoop loop;
    bool finished = false;
    bool failed = false;
    QObject::connect(&player, &QMediaPlayer::stateChanged, &loop, [&](QMediaPlayer::State state) {
        if (state == QMediaPlayer::StoppedState) {
            finished = true;
            loop.quit();
        }
    });
    QObject::connect(&player, qOverload<QMediaPlayer::Error>(&QMediaPlayer::error), &loop,
                     [&](QMediaPlayer::Error) {
                         qWarning()
                             << "voice prompt cannot be played:" << path << player.errorString();
                         failed = true;
                         loop.quit();
                     });
    QTimer::singleShot(limitMs, &loop, [&] {
        qWarning() << "voice prompt did not end in time:" << path;
        loop.quit();
    });
    player.setMedia(QUrl::fromLocalFile(path));
    player.play();
    // The player may have given up before the loop runs (no media service, for one).
    if (!finished && !failed && player.error() == QMediaPlayer::NoError)
        loop.exec();
    // A timeout leaves finished false, so only a stop without any error counts as played.
    return finished && !failed && player.error() == QMediaPlayer::NoError;
}

float crossProduct(const QVector2D &a, const QVector2D &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

QString getRelativePosition(const QVector2D &a, const QVector2D &b, const QVector2D &c,
                            const QVector2D &d)
{
    Q_UNUSED(c)
    // The sign of the cross product of the heading a->b and the direction a->d tells the
    // side for every heading; no turning of the frame is needed.
    const float side = crossProduct(b - a, d - a);
    // With a = (0, 0), b = (0, 1) and d = (-1, 0) the cross product is 1, so d is Left; a point on
    // the heading line gives 0.
    if (side > 0)
        return QStringLiteral("Left");
    if (side < 0)
        return QStringLiteral("Right");
    return QStringLiteral("On the line");
}
