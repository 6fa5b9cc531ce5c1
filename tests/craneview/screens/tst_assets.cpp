/*
 * Checks what the build makes for the screens: each `_data` function lists the rows and its
 * partner test checks one row at a time. Voice clips are read from CRANE_VOICE_OUTPUT_DIR and must
 * carry a WAVE header and more than half a second of data. Font family names are matched by
 * fc-match under the build's fontconfig file and must resolve to Noto Sans CJK SC, bold only where
 * the row says so. Pictures are loaded from the Qt resources and must have their exact pixel size.
 */
#include <testmain.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QtEndian>
#include <QtTest>

// What the build makes for the screens: the voice clips the player looks up, the device
// font names, and the pictures at the sizes the screens draw them.
class AssetsTest : public QObject
{
    Q_OBJECT

private slots:
    void voiceClipIsAPlayableWave_data();
    void voiceClipIsAPlayableWave();
    void deviceFontNameMapsToNotoSansCjk_data();
    void deviceFontNameMapsToNotoSansCjk();
    void pictureHasItsScreenSize_data();
    void pictureHasItsScreenSize();
};

void AssetsTest::voiceClipIsAPlayableWave_data()
{
    QTest::addColumn<QString>("name");
    // Each name is both the row tag and the clip's base name: the test opens `<name>.wav` in the
    // voice output directory.
    for (const char *name :
         {"deviceNearP",      "deviceNearA",      "deviceFarP",           "deviceFarA",
          "deviceHighP",      "deviceHighA",      "deviceLowP",           "deviceLowA",
          "devicePitchA",     "deviceRollA",      "deviceTorqueP",        "deviceTorqueA",
          "deviceTurnLeftP",  "deviceTurnLeftA",  "deviceTurnRightP",     "deviceTurnRightA",
          "deviceWindSpeedP", "deviceWindSpeedA", "deviceCollisionLostA", "warningwav"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void AssetsTest::voiceClipIsAPlayableWave()
{
    QFETCH(QString, name);
    QFile clip(QStringLiteral(CRANE_VOICE_OUTPUT_DIR "/") + name + QStringLiteral(".wav"));
    QVERIFY2(clip.open(QIODevice::ReadOnly), qPrintable(clip.fileName()));
    const QByteArray bytes = clip.readAll();
    // Requiring more than 44 bytes rejects a file that is only the 44-byte canonical WAVE header,
    // and keeps the reads at offsets 8 and 28 below inside the data.
    QVERIFY(bytes.size() > 44);
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    QCOMPARE(bytes.mid(8, 4), QByteArray("WAVE"));
    // The byte rate is the little-endian 32-bit field at offset 28 of the canonical header;
    // qFromLittleEndian reads it through a pointer that need not be aligned.
    const quint32 byteRate = qFromLittleEndian<quint32>(bytes.constData() + 28);
    // A zero byte rate would make the length check below divide by zero. Worked example: 16 kHz
    // mono 16-bit gives 32000 bytes/s, so the clip needs more than 44 + 16000 bytes.
    QVERIFY(byteRate > 0);
    // Spoken words, not silence or a stub: at least half a second of sound.
    QVERIFY2(double(bytes.size() - 44) / byteRate > 0.5, "clip too short");
}

void AssetsTest::deviceFontNameMapsToNotoSansCjk_data()
{
    QTest::addColumn<QString>("family");
    // `bold` is whether the style fc-match reports contains "Bold"; Medium is expected to match a
    // style without it.
    QTest::addColumn<bool>("bold");
    QTest::newRow("NotoSansHans-Regular") << "NotoSansHans-Regular" << false;
    QTest::newRow("NotoSansHans-Medium") << "NotoSansHans-Medium" << false;
    QTest::newRow("NotoSansHans-Bold") << "NotoSansHans-Bold" << true;
    QTest::newRow("MicrosoftYaHei") << "MicrosoftYaHei" << false;
    QTest::newRow("MicrosoftYaHei-Bold") << "MicrosoftYaHei-Bold" << true;
}

void AssetsTest::deviceFontNameMapsToNotoSansCjk()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QProcess match;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The rest of the system environment is kept, so PATH still finds fc-match; only the
    // fontconfig file is replaced by the build's.
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), QStringLiteral(CRANE_FONTCONFIG_FILE));
    match.setProcessEnvironment(environment);
    // A "-" in fontconfig's pattern syntax starts a size; the name is one family here.
    const QString pattern = QString(family).replace(QLatin1Char('-'), QStringLiteral("\\-"));
    match.start(QStringLiteral("fc-match"),
                {QStringLiteral("-f"), QStringLiteral("%{family}|%{style}"), pattern});
    // This fails if fc-match does not start or does not finish within 10 s. Its exit code is not
    // checked: only its output is judged.
    QVERIFY(match.waitForFinished(10000));
    const QString answer = QString::fromUtf8(match.readAllStandardOutput());
    QVERIFY2(answer.contains(QStringLiteral("Noto Sans CJK SC")), qPrintable(answer));
    QCOMPARE(answer.section(QLatin1Char('|'), 1).contains(QStringLiteral("Bold")), bold);
}

void AssetsTest::pictureHasItsScreenSize_data()
{
    // The path is relative to `:/content/pictureSource/` in the resources linked into the test.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("start-up background") << "default_bg.png" << QSize(800, 1280);
    QTest::newRow("bottom line icon") << "alarmIcon/footer_warn.png" << QSize(36, 36);
    QTest::newRow("fault pop-up icon") << "alarmIcon/pop_pic_bj.png" << QSize(90, 90);
    QTest::newRow("alarm pop-up icon") << "alarmIcon/pop_pic_jg.png" << QSize(90, 90);
    QTest::newRow("reminder pop-up icon") << "alarmIcon/pop_pic_wz.png" << QSize(90, 90);
    QTest::newRow("toast icon") << "otherIcon/popup_correct.png" << QSize(28, 28);
    QTest::newRow("title line") << "systemSetIcon/navline.png" << QSize(773, 12);
    // Nine settings tiles are all 70 x 70, and each row is tagged with the tile's base name.
    for (const char *tile : {"set_gongkuang", "set_tsbd", "set_kzdbd", "set_fpz", "set_xnq",
                             "set_fcpb", "set_ddsz", "set_sbxxlr", "set_ryxxlr"})
        QTest::newRow(tile) << QStringLiteral("systemSetIcon/%1.png").arg(QLatin1String(tile))
                            << QSize(70, 70);
    QTest::newRow("back arrow") << "systemSetIcon/top_return.png" << QSize(13, 23);
    QTest::newRow("calibration tips") << "systemSetIcon/tips.png" << QSize(50, 50);
    QTest::newRow("record dot") << "systemSetIcon/bluedot.png" << QSize(16, 16);
    QTest::newRow("field minus") << "systemSetIcon/reduce.png" << QSize(44, 44);
    QTest::newRow("field plus") << "systemSetIcon/add.png" << QSize(44, 44);
    QTest::newRow("column add") << "systemSetIcon/jiahao.png" << QSize(20, 20);
    QTest::newRow("column remove") << "systemSetIcon/jianhao.png" << QSize(20, 20);
    // Four half-width bars are all 382 x 64.
    for (const char *half :
         {"pingbi-left-pingbi", "pingbi-left-nor", "pingbi-right-jiechu", "pingbi-right-nor"})
        QTest::newRow(half) << QStringLiteral("systemSetIcon/%1.png").arg(QLatin1String(half))
                            << QSize(382, 64);
    QTest::newRow("4G card signal") << "icon/net_big_5.png" << QSize(168, 93);
    QTest::newRow("4G top icon") << "mainWindowIcon/top_net_0.png" << QSize(64, 32);
    QTest::newRow("empty camera view") << "mainWindowIcon/home-defaultpic.png" << QSize(770, 433);
    QTest::newRow("empty face camera") << "home-defaultpic.png" << QSize(600, 450);
    QTest::newRow("operator photo") << "systemSetIcon/xxlr_driver.png" << QSize(180, 235);
    QTest::newRow("operator photo frame") << "systemSetIcon/xxlr_driver_bg.png" << QSize(267, 267);
    QTest::newRow("zoom button") << "mainWindowIcon/player/video_zoomin.png" << QSize(60, 66);
    QTest::newRow("trolley") << "mainWindowIcon/home_towerroll.png" << QSize(25, 5);
    QTest::newRow("rope") << "mainWindowIcon/home_towerline.png" << QSize(21, 271);
    QTest::newRow("hook") << "mainWindowIcon/home_towerhook.png" << QSize(26, 24);
    QTest::newRow("planform jib") << "mainWindowIcon/planform/home_pic_dongbi.png"
                                  << QSize(213, 15);
    QTest::newRow("planform zoom")
        << "mainWindowIcon/planform/home_pic_zoomup.png" << QSize(42, 42);
    QTest::newRow("luffing rope") << "mainWindowIcon/swing_vorn/swing_lifter.png" << QSize(21, 271);
}

void AssetsTest::pictureHasItsScreenSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    // QImage gives a null image when the resource is missing or cannot be decoded; the next check
    // reports the path in that case.
    const QImage picture(QStringLiteral(":/content/pictureSource/") + path);
    QVERIFY2(!picture.isNull(), qPrintable(path));
    // QCOMPARE on QSize prints both sizes when they differ.
    QCOMPARE(picture.size(), size);
}

CRANE_TEST_GUILESS_MAIN(AssetsTest)

#include "tst_assets.moc"
