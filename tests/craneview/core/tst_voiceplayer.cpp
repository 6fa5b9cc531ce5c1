// The voice alarm player with a recording `play` stand-in first on PATH: which clip a key
// plays, the list rules, muting, the gain argument and the time-out of a hung player.
#include "broadcastalarm.h"
#include "coretestsupport.h"
#include "networkisolation.h"

#include <qmqtt.h>
#include <testmain.h>

#include <QElapsedTimer>

#include <limits>

class VoicePlayerTest : public QObject
{
    Q_OBJECT

private slots:
    void keysPickClipsInTableOrder_data();
    void keysPickClipsInTableOrder();
    void gainIsWrittenShortAndFallsBackToThree_data();
    void gainIsWrittenShortAndFallsBackToThree();

    void init();
    void playsWithArgumentListAndGain();
    void repeatedRaiseIsSpokenOnceAPassAndOneWithdrawalEndsIt();
    void withdrawalOfUnlistedKeyChangesNothing();
    void muteEmptiesTheListAndSilencesPasses();
    void raisesWhileMutedAreSpokenOnceVoiceIsBack();
    void singlePromptPlaysWhileMuted();
    void textsWithoutBarAreIgnored();
    void emptyKeyPlaysTheGenericWarning();
    void hungPlayerIsKilledAndLaterPromptsStillPlay();
    void playerHoldsNoneOfOurSockets();
    void cleanupTestCase();

private:
    // Recreated for each test by init. calls() returns the recorded play invocations and
    // clipDirectory() the folder the clip paths start with.
    CoreTest::StubPlayer *stub = nullptr;
    BroadcastAlarm *player = nullptr;
    // Builds the expected record of one play call: each argument in brackets, namely the volume
    // flag, the gain and the clip path. Example: clip("deviceNearP.wav", "0.5") is [-v][0.5]
    // followed by the bracketed clip directory plus file name.
    QString clip(const QString &file, const QString &gain = QStringLiteral("3")) const
    {
        return QStringLiteral("[-v][%1][%2%3]").arg(gain, stub->clipDirectory(), file);
    }
};

// Where one key contains another's word, the row names say which rule must be tried first. A key
// with "高减速" also contains "高" but must get the slow-down clip. The last rows check that a
// neighbour's name made of an alarm word does not pick a clip.
void VoicePlayerTest::keysPickClipsInTableOrder_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("clip");
    // Keys are UTF-8 Chinese text, while clip names are plain ASCII.
    auto row = [](const char *name, const char *key, const char *clip) {
        QTest::newRow(name) << QString::fromUtf8(key) << QString::fromLatin1(clip);
    };
    row("inward slow-down", "向内减速告警", "deviceNearP.wav");
    row("inward stop", "向内停止告警", "deviceNearA.wav");
    row("outward slow-down", "向外减速", "deviceFarP.wav");
    row("outward stop", "向外停止告警", "deviceFarA.wav");
    row("limiter high slow-down before high", "起升\n高减速\n限制器告警", "deviceHighP.wav");
    row("limiter high", "起升\n高\n限制器告警", "deviceHighA.wav");
    row("limiter low slow-down", "起升\n低减速\n限制器告警", "deviceLowP.wav");
    row("hoist down alarm", "起升向下告警", "deviceLowA.wav");
    row("level", "塔身\n水平度\n分析告警", "devicePitchA.wav");
    row("plumb", "塔身\n垂直度\n分析告警", "deviceRollA.wav");
    row("moment pre-alarm", "力矩预警", "deviceTorqueP.wav");
    row("moment overload", "力矩超载告警", "deviceTorqueA.wav");
    row("weight pre-alarm", "重量预警", "deviceTorqueP.wav");
    row("moment word", "整机\n力矩\n限制器告警", "deviceTorqueA.wav");
    row("left slow-down before left", "塔身\n左减速\n限制器告警", "deviceTurnLeftP.wav");
    row("left", "塔身\n左\n限制器告警", "deviceTurnLeftA.wav");
    row("right slow-down", "回转右告警", "deviceTurnRightP.wav");
    row("right by its single character", "警告右转障碍", "deviceTurnRightA.wav");
    row("wind pre-alarm", "风速预警", "deviceWindSpeedP.wav");
    row("wind", "整机\n风速\n限制器告警", "deviceWindSpeedA.wav");
    // This key names weight but not in the form of the weight pre-alarm row, so no table entry
    // matches and the generic warning plays.
    row("90% weight has no clip of its own", "起升\n90%重量\n限制器告警", "warningwav.wav");
    row("empty key", "", "warningwav.wav");
    row("anti-collision lost", "防碰撞系统失效", "deviceCollisionLostA.wav");
    // The neighbour's name is no alarm word.
    row("neighbour offline named by a word", "周边塔机高左1离线", "warningwav.wav");
    row("slewing alarm naming a neighbour by a word", "回转距离进人高左1塔机\n回转区还有7.33米",
        "warningwav.wav");
    row("structure alarm naming a neighbour by a word", "\n大臂到风1塔吊后臂\n0.63米",
        "warningwav.wav");
}

void VoicePlayerTest::keysPickClipsInTableOrder()
{
    QFETCH(QString, key);
    QFETCH(QString, clip);
    QCOMPARE(VoicePrompt::clipFor(key), clip);
}

void VoicePlayerTest::gainIsWrittenShortAndFallsBackToThree_data()
{
    QTest::addColumn<double>("gain");
    QTest::addColumn<QString>("argument");
    QTest::newRow("3") << 3.0 << "3";
    QTest::newRow("0.5") << 0.5 << "0.5";
    QTest::newRow("2.25") << 2.25 << "2.25";
    QTest::newRow("six significant digits") << 1.23456789 << "1.23457";
    QTest::newRow("zero") << 0.0 << "3";
    QTest::newRow("negative") << -2.0 << "3";
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "3";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "3";
}

void VoicePlayerTest::gainIsWrittenShortAndFallsBackToThree()
{
    QFETCH(double, gain);
    QFETCH(QString, argument);
    QCOMPARE(VoicePrompt::gainArgument(gain), argument);
}

// QtTest calls init before every test function, data-driven ones included, so each test starts
// with an empty key list and no recorded calls. On the first run both pointers are null and
// deleting them does nothing.
void VoicePlayerTest::init()
{
    delete player;
    delete stub;
    stub = new CoreTest::StubPlayer;
    player = new BroadcastAlarm;
    player->setPassInterval(24 * 3600 * 1000); // passes are run by hand
    // A five-second limit on a hung player; only the hang test lowers it.
    player->setPlayTimeout(5000);
}

// playVoiceSingle plays at once without a pass. The three calls show gain 3 by default, 0.5 after
// setVoiceEnlarge(0.5), and 3 again after a NaN gain.
void VoicePlayerTest::playsWithArgumentListAndGain()
{
    player->playVoiceSingle(QStringLiteral("向内减速告警|1"));
    player->setVoiceEnlarge(0.5);
    player->playVoiceSingle(QStringLiteral("向内减速告警|1"));
    player->setVoiceEnlarge(std::numeric_limits<double>::quiet_NaN());
    player->playVoiceSingle(QStringLiteral("向内减速告警|1"));
    QCOMPARE(stub->calls(), (QStringList{clip("deviceNearP.wav"), clip("deviceNearP.wav", "0.5"),
                                         clip("deviceNearP.wav")}));
}

// The key is the text before the bar: a flag of 1 with true raises it, and a flag of 0 with false
// withdraws it. Raising the same key twice keeps one entry in first-raise order, so one pass plays
// the high slow-down clip and then the left clip, each once.
void VoicePlayerTest::repeatedRaiseIsSpokenOnceAPassAndOneWithdrawalEndsIt()
{
    const QString raised = QStringLiteral("起升\n高减速\n限制器告警|1");
    player->playVoiceAlarm(raised, true);
    player->playVoiceAlarm(QStringLiteral("塔身\n左\n限制器告警|1"), true);
    player->playVoiceAlarm(raised, true);
    QCOMPARE(player->activeKeys(), (QList<QString>{QStringLiteral("起升\n高减速\n限制器告警"),
                                                   QStringLiteral("塔身\n左\n限制器告警")}));

    player->onPlaying();
    QCOMPARE(stub->calls(), (QStringList{clip("deviceHighP.wav"), clip("deviceTurnLeftA.wav")}));

    // One withdrawal removes the key even though it was raised twice, so the next pass plays only
    // the left clip.
    player->playVoiceAlarm(QStringLiteral("起升\n高减速\n限制器告警|0"), false);
    QCOMPARE(player->activeKeys(), QList<QString>{QStringLiteral("塔身\n左\n限制器告警")});
    // Dropping the first pass's records makes the comparison cover only the second pass.
    stub->clear();
    player->onPlaying();
    QCOMPARE(stub->calls(), QStringList{clip("deviceTurnLeftA.wav")});
}

void VoicePlayerTest::withdrawalOfUnlistedKeyChangesNothing()
{
    player->playVoiceAlarm(QStringLiteral("a|1"), true);
    // Withdrawing a key that was never raised leaves the list as it was.
    player->playVoiceAlarm(QStringLiteral("b|0"), false);
    QCOMPARE(player->activeKeys(), QList<QString>{QStringLiteral("a")});
}

void VoicePlayerTest::muteEmptiesTheListAndSilencesPasses()
{
    player->playVoiceAlarm(QStringLiteral("风速告警|1"), true);
    // standAlarm(false) mutes and also empties the list, so unmuting later leaves nothing to
    // speak.
    player->standAlarm(false);
    QVERIFY(player->activeKeys().isEmpty());
    player->standAlarm(true);
    player->onPlaying();
    QVERIFY(stub->calls().isEmpty());
}

void VoicePlayerTest::raisesWhileMutedAreSpokenOnceVoiceIsBack()
{
    // Unlike the previous test, a key raised after muting is kept. Passes stay silent while muted,
    // and the first pass after standAlarm(true) plays it.
    player->standAlarm(false);
    player->playVoiceAlarm(QStringLiteral("风速告警|1"), true);
    player->onPlaying();
    QVERIFY(stub->calls().isEmpty());
    player->standAlarm(true);
    player->onPlaying();
    QCOMPARE(stub->calls(), QStringList{clip("deviceWindSpeedA.wav")});
}

void VoicePlayerTest::singlePromptPlaysWhileMuted()
{
    player->standAlarm(false);
    // A single prompt ignores the mute.
    player->playVoiceSingle(QStringLiteral("起升向上预警|1"));
    QCOMPARE(stub->calls(), QStringList{clip("deviceHighP.wav")});
}

void VoicePlayerTest::textsWithoutBarAreIgnored()
{
    // Without a bar, neither call records a key or plays anything.
    player->playVoiceAlarm(QStringLiteral("风速告警"), true);
    player->playVoiceSingle(QStringLiteral("风速告警"));
    QVERIFY(player->activeKeys().isEmpty());
    QVERIFY(stub->calls().isEmpty());
}

void VoicePlayerTest::emptyKeyPlaysTheGenericWarning()
{
    // An empty key is an ordinary list entry: it stays until withdrawn, and each pass plays the
    // generic warning for it, so two passes give two calls.
    player->playVoiceAlarm(QStringLiteral("|1"), true);
    player->onPlaying();
    player->onPlaying();
    QCOMPARE(stub->calls(), (QStringList{clip("warningwav.wav"), clip("warningwav.wav")}));
    player->playVoiceAlarm(QStringLiteral("|0"), false);
    QVERIFY(player->activeKeys().isEmpty());
}

void VoicePlayerTest::hungPlayerIsKilledAndLaterPromptsStillPlay()
{
    // The stand-in hangs for 20 s; a player that waited for it would block this thread (and
    // every later prompt) that long instead of the 300 ms time-out.
    player->setPlayTimeout(300);
    qputenv("CRANE_PLAY_SLEEP", "20");
    QElapsedTimer clock;
    clock.start();
    player->playVoiceSingle(QStringLiteral("风速告警|1"));
    const qint64 blocked = clock.elapsed();
    qunsetenv("CRANE_PLAY_SLEEP");
    QVERIFY2(blocked >= 300, qPrintable(QString::number(blocked)));
    QVERIFY2(blocked < 10000, qPrintable(QStringLiteral("blocked for %1 ms").arg(blocked)));
    player->playVoiceSingle(QStringLiteral("力矩告警|1"));
    // The hung call is still recorded, and the next prompt plays normally.
    QCOMPARE(stub->calls(), (QStringList{clip("deviceWindSpeedA.wav"), clip("deviceTorqueA.wav")}));
}

// The player must not keep the screen's bus connection open: a prompt still playing when the
// screen dies would hold its broker session, and its last will would not go out.
void VoicePlayerTest::playerHoldsNoneOfOurSockets()
{
    // The client keeps a live socket open in this process while the prompt plays, so any such
    // socket the player held would appear in its listing.
    REQUIRE_ISOLATED_NETWORK();
    QMQTT::Client bus(QHostAddress::LocalHost, 1883);
    bus.setClientId(QStringLiteral("voice-player-test"));
    bus.connectToHost();
    // QTRY_VERIFY spins the event loop until the connection is up or its time-out ends.
    QTRY_VERIFY(bus.isConnectedToHost());

    const QString listing = QDir::current().filePath(QStringLiteral("play-descriptors.txt"));
    qputenv("CRANE_PLAY_DESCRIPTORS", QFile::encodeName(listing));
    player->playVoiceSingle(QStringLiteral("风速告警|1"));
    qunsetenv("CRANE_PLAY_DESCRIPTORS");
    // Disconnecting only after the prompt keeps the socket open for the whole call.
    bus.disconnectFromHost();

    QFile file(listing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList held = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // Fewer than three lines means the listing was not written as expected, since the standard
    // channels alone make three.
    QVERIFY2(held.size() >= 3, qPrintable(held.join(' '))); // its standard channels
    for (const QString &target : held)
        QVERIFY2(!target.startsWith(QLatin1String("socket:")), qPrintable(held.join(' ')));
}

void VoicePlayerTest::cleanupTestCase()
{
    // Frees the pair made by the last init.
    delete player;
    delete stub;
}

CRANE_TEST_GUILESS_MAIN(VoicePlayerTest)
#include "tst_voiceplayer.moc"
