/*
 * Tests how VoiceAlarm picks a prompt file from the alarm name and the two end points, the
 * left/right test of getRelativePosition, the prompt files in COLLISIOND_VOICE_DIR, and that a
 * missing prompt does not block. promptFile matches alarm names exactly and case-sensitively; any
 * other name, including an empty one, gets the general prompt.
 */
#include "voicealarm.h"

#include <testmain.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <limits>

class VoicePromptsTest : public QObject
{
    Q_OBJECT
private slots:
    void choosesPrompt_data();
    void choosesPrompt();
    void tellsLeftFromRightForEveryHeading_data();
    void tellsLeftFromRightForEveryHeading();
    void promptsAreBuiltAsMp3Files();
    void missingPromptDoesNotBlock();
};

void VoicePromptsTest::choosesPrompt_data()
{
    // NaN makes every comparison false, so with NaN coordinates the choice falls through to the
    // right-side prompt.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<QVector3D>("mEnd");
    QTest::addColumn<QVector3D>("hEnd");
    QTest::addColumn<QString>("file");
    // For slewing, a larger y on hEnd than on mEnd picks the left prompt, and equal y picks the
    // right one.
    QTest::newRow("slewing, other on the left")
        << "rotationTorotation" << QVector3D(0, 1, 0) << QVector3D(0, 2, 0)
        << QStringLiteral("警告回转左侧障碍物.mp3");
    QTest::newRow("slewing, equal y")
        << "rotationTorotation" << QVector3D(0, 2, 0) << QVector3D(5, 2, 0)
        << QStringLiteral("警告回转右侧障碍物.mp3");
    // For structure alarms, an own end (mEnd) that is higher in z picks the below-obstacle prompt.
    // At equal heights the choice falls to the side test.
    QTest::newRow("structure, own end above")
        << "HeightTRotationAlarm" << QVector3D(0, 9, 50) << QVector3D(0, 1, 40)
        << QStringLiteral("警告下方障碍物.mp3");
    QTest::newRow("structure, left")
        << "HeightTRotationAlarm" << QVector3D(0, 1, 40) << QVector3D(0, 2, 40)
        << QStringLiteral("警告回转左侧障碍物.mp3");
    QTest::newRow("structure, not a number")
        << "HeightTRotationAlarm" << QVector3D(0, nan, nan) << QVector3D(0, 2, 40)
        << QStringLiteral("警告回转右侧障碍物.mp3");
    QTest::newRow("empty alarm") << "" << QVector3D() << QVector3D()
                                 << QStringLiteral("警告警告.mp3");
    QTest::newRow("other case") << "rotationtorotation" << QVector3D() << QVector3D()
                                << QStringLiteral("警告警告.mp3");
}

void VoicePromptsTest::choosesPrompt()
{
    QFETCH(QString, alarm);
    QFETCH(QVector3D, mEnd);
    QFETCH(QVector3D, hEnd);
    QFETCH(QString, file);
    QCOMPARE(VoiceAlarm::promptFile(alarm, mEnd, hEnd), file);
}

void VoicePromptsTest::tellsLeftFromRightForEveryHeading_data()
{
    // a to b gives the heading and d the point tested. A point ahead on the line, or a zero
    // heading, gives "On the line". The expected side in these rows does not depend on the third
    // argument.
    QTest::addColumn<QVector2D>("a");
    QTest::addColumn<QVector2D>("b");
    QTest::addColumn<QVector2D>("d");
    QTest::addColumn<QString>("side");
    QTest::newRow("east, north is left")
        << QVector2D(0, 0) << QVector2D(1, 0) << QVector2D(0, 1) << "Left";
    QTest::newRow("east, south is right")
        << QVector2D(0, 0) << QVector2D(1, 0) << QVector2D(0, -1) << "Right";
    QTest::newRow("east, ahead") << QVector2D(0, 0) << QVector2D(1, 0) << QVector2D(2, 0)
                                 << "On the line";
    QTest::newRow("no heading") << QVector2D(0, 0) << QVector2D(0, 0) << QVector2D(1, 1)
                                << "On the line";
    QTest::newRow("north, west is left")
        << QVector2D(0, 0) << QVector2D(0, 1) << QVector2D(-1, 0) << "Left";
    QTest::newRow("north, east is right")
        << QVector2D(0, 0) << QVector2D(0, 1) << QVector2D(1, 0) << "Right";
    // b-a=(-1,-1) and d-a=(0,-1), so the cross product is (-1)(-1)-(-1)(0)=1, which is positive:
    // Left.
    QTest::newRow("south-west, from elsewhere")
        << QVector2D(10, 10) << QVector2D(9, 9) << QVector2D(10, 9) << "Left";
    // b-a=(-5,0) and d-a=(0,3), so the cross product is (-5)(3)-0=-15, which is negative: Right.
    QTest::newRow("west, north is right")
        << QVector2D(5, 5) << QVector2D(0, 5) << QVector2D(5, 8) << "Right";
}

void VoicePromptsTest::tellsLeftFromRightForEveryHeading()
{
    QFETCH(QVector2D, a);
    QFETCH(QVector2D, b);
    QFETCH(QVector2D, d);
    QFETCH(QString, side);
    QCOMPARE(getRelativePosition(a, b, QVector2D(123, 456), d), side);
}

void VoicePromptsTest::promptsAreBuiltAsMp3Files()
{
    // Each prompt must start with an ID3 tag or an MPEG frame sync, 0xFF followed by a byte with
    // its top three bits set, and be larger than 1000 bytes.
    for (const QString &name :
         {QStringLiteral("警告回转左侧障碍物.mp3"), QStringLiteral("警告回转右侧障碍物.mp3"),
          QStringLiteral("警告下方障碍物.mp3"), QStringLiteral("警告警告.mp3")}) {
        QFile file(QStringLiteral(COLLISIOND_VOICE_DIR "/") + name);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        const QByteArray head = file.read(3);
        const bool id3 = head == "ID3";
        const bool frameSync =
            head.size() == 3 && quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0;
        QVERIFY2(id3 || frameSync, qPrintable(name));
        QVERIFY(file.size() > 1000); // a second of speech, not an empty shell
    }
}

void VoicePromptsTest::missingPromptDoesNotBlock()
{
    QElapsedTimer timer;
    timer.start();
    // Given a 60 s limit, playAudioAndWait on a file that does not exist must return false in
    // under 30 s.
    QVERIFY(!VoiceAlarm::playAudioAndWait(QStringLiteral("no-such-prompt.mp3"), 60000));
    QVERIFY(timer.elapsed() < 30000);
}

CRANE_TEST_GUILESS_MAIN(VoicePromptsTest)
#include "tst_voiceprompts.moc"
