// The camera addresses the players get and the picture texts the bus carries, without a
// broker or a camera.
#include "cameraurls.h"
#include "picturetext.h"

#include <testmain.h>

#include <QBuffer>
#include <QPainter>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

namespace {

// No character of this login needs encoding, so the expected addresses can be written out
// literally.
const CameraUrls::Login login{QStringLiteral("admin"), QStringLiteral("pw")};

// Dark blue with the top-left quarter yellow (50 by 50 for a 100 by 100 picture), so a round trip
// that lost or moved pixels would not compare equal.
QImage testPicture(const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(0x21, 0x30, 0x53));
    QPainter painter(&picture);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::yellow);
    return picture;
}

// Returns Base64 with no data-URL header, so the test rows can build texts both with a header and
// without one.
QByteArray encoded(const QImage &picture, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes.toBase64();
}

} // namespace

class CameraRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void liveStreamsFollowTheCameraConfiguration_data();
    void liveStreamsFollowTheCameraConfiguration();
    void streamsGoToPort554OfTheCameraHost_data();
    void streamsGoToPort554OfTheCameraHost();
    void loginIsPercentEncodedAndNeverLogged();
    void playbackCarriesTheTimesAsTwoQueryItems();
    void pictureTextRoundTripKeepsTheSize();
    void pictureTextReadsEitherHeaderOrBareBase64_data();
    void pictureTextReadsEitherHeaderOrBareBase64();
};

void CameraRulesTest::liveStreamsFollowTheCameraConfiguration_data()
{
    // hosts lists the expected stream hosts in the order the addresses must come.
    QTest::addColumn<QString>("configType");
    QTest::addColumn<QStringList>("hosts");
    // The hook camera comes before the winch camera; "loadhook&" and the empty text are not known
    // types and give no address at all.
    QTest::newRow("both, hook first")
        << "loadhook&wingear" << QStringList{"127.0.0.2", "127.0.0.3"};
    QTest::newRow("hook only") << "loadhook" << QStringList{"127.0.0.2"};
    QTest::newRow("winch only") << "wingear" << QStringList{"127.0.0.3"};
    QTest::newRow("no camera") << "nouse" << QStringList{};
    QTest::newRow("unknown text") << "loadhook&" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void CameraRulesTest::liveStreamsFollowTheCameraConfiguration()
{
    QFETCH(QString, configType);
    QFETCH(QStringList, hosts);
    const QVector<QString> urls = CameraUrls::live(configType, QStringLiteral("127.0.0.2"),
                                                   QStringLiteral("127.0.0.3"), login);
    QCOMPARE(urls.size(), hosts.size());
    for (int i = 0; i < hosts.size(); ++i)
        QCOMPARE(urls.at(i), QStringLiteral("rtsp://admin:pw@%1:554/Streaming/Channels/101"
                                            "?transportmode=unicast&profile=Profile_1")
                                 .arg(hosts.at(i)));
}

void CameraRulesTest::streamsGoToPort554OfTheCameraHost_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    // The scheme, the path and the ONVIF port are all dropped, and an IPv6 host keeps its
    // brackets.
    QTest::newRow("bare host") << "127.0.0.1"
                               << "127.0.0.1";
    QTest::newRow("ONVIF port dropped") << "127.0.0.1:8080"
                                        << "127.0.0.1";
    QTest::newRow("with scheme") << "http://127.0.0.1:8080/"
                                 << "127.0.0.1";
    QTest::newRow("IPv6") << "[::1]:8080"
                          << "[::1]";
}

void CameraRulesTest::streamsGoToPort554OfTheCameraHost()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    const QVector<QString> urls =
        CameraUrls::live(QStringLiteral("loadhook"), address, QString(), login);
    QCOMPARE(urls.size(), 1);
    QVERIFY2(urls.first().startsWith(QStringLiteral("rtsp://admin:pw@%1:554/").arg(host)),
             qPrintable(urls.first()));
}

void CameraRulesTest::loginIsPercentEncodedAndNeverLogged()
{
    // The user holds ':', and the password holds '@', ':', '/' and '#'.
    const CameraUrls::Login odd{QStringLiteral("op:er"), QStringLiteral("p@ss:w/rd#1")};
    const QString url =
        CameraUrls::live(QStringLiteral("loadhook"), QStringLiteral("127.0.0.1"), {}, odd).first();
    // The ':' is encoded (%3A) in the user but not in the password, where '@', '/' and '#' become
    // %40, %2F and %23.
    QVERIFY2(url.startsWith(QStringLiteral("rtsp://op%3Aer:p%40ss:w%2Frd%231@127.0.0.1:554/")),
             qPrintable(url));
    // The player takes the login back apart exactly.
    QCOMPARE(QUrl(url).userName(), odd.user);
    QCOMPARE(QUrl(url).password(), odd.password);
    QCOMPARE(QUrl(url).host(), QStringLiteral("127.0.0.1"));

    const QString shown = CameraUrls::withoutPassword(url);
    // Neither the encoded nor the plain password is left, while the host, port and path stay.
    QVERIFY2(!shown.contains(QStringLiteral("p%40ss")) && !shown.contains(odd.password),
             qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("127.0.0.1:554/Streaming/Channels/101")));
}

void CameraRulesTest::playbackCarriesTheTimesAsTwoQueryItems()
{
    // The ONVIF port 8080 is dropped, and playback goes to tracks/101 on port 554.
    QCOMPARE(CameraUrls::playback(QStringLiteral("127.0.0.1:8080"),
                                  QStringLiteral("20210906t054153z"),
                                  QStringLiteral("20210913t054153z"), login),
             QStringLiteral("rtsp://admin:pw@127.0.0.1:554/Streaming/tracks/101"
                            "?starttime=20210906t054153z&end-time=20210913t054153z"));
    // An untouched slider gives an empty start; it stays an empty item.
    QVERIFY(CameraUrls::playback(QStringLiteral("127.0.0.1"), QString(),
                                 QStringLiteral("20210913t054153z"), login)
                .endsWith(QStringLiteral("?starttime=&end-time=20210913t054153z")));
    // Text with query delimiters cannot add items of its own.
    const QUrl url(CameraUrls::playback(
        QStringLiteral("127.0.0.1"), QStringLiteral("1&profile=x#y"), QStringLiteral("2"), login));
    const QUrlQuery query(url);
    // Two items only: the whole text stays the starttime value, decoded, and its '#' does not
    // start a fragment.
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
    QCOMPARE(query.queryItemValue(QStringLiteral("starttime"), QUrl::FullyDecoded),
             QStringLiteral("1&profile=x#y"));
    QVERIFY(url.fragment().isEmpty());
}

void CameraRulesTest::pictureTextRoundTripKeepsTheSize()
{
    const QImage picture = testPicture(QSize(100, 100));
    // PNG as a one-line data URL.
    const QString text = PictureText::toDataUrl(picture);
    QVERIFY(text.startsWith(QStringLiteral("data:image/png;base64,")));
    QVERIFY(!text.contains(QLatin1Char('\n')));
    const QImage back = PictureText::fromDataUrl(text);
    QCOMPARE(back.size(), picture.size());
    // The loaded picture is converted first, because it may come back in another format while its
    // pixels stay equal.
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), picture);
    // A null picture gives an empty text.
    QVERIFY(PictureText::toDataUrl(QImage()).isEmpty());
}

void CameraRulesTest::pictureTextReadsEitherHeaderOrBareBase64_data()
{
    const QImage picture = testPicture(QSize(40, 30));
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    // JPEG loses detail, so each row is checked only for its size, not its pixels.
    QTest::newRow("png header") << "data:image/png;base64," +
                                       QString::fromLatin1(encoded(picture, "PNG"))
                                << QSize(40, 30);
    QTest::newRow("jpeg header") << "data:image/jpeg;base64," +
                                        QString::fromLatin1(encoded(picture, "JPG"))
                                 << QSize(40, 30);
    QTest::newRow("bare Base64") << QString::fromLatin1(encoded(picture, "PNG")) << QSize(40, 30);
    // A header with nothing after it, Base64 that is not a picture, text that is not Base64, and
    // the empty text: each of these must give a null picture.
    QTest::newRow("header only") << QStringLiteral("data:image/png;base64,") << QSize();
    QTest::newRow("not a picture") << QStringLiteral("data:image/png;base64,aGVsbG8=") << QSize();
    QTest::newRow("not Base64") << QStringLiteral("***") << QSize();
    QTest::newRow("empty") << QString() << QSize();
}

void CameraRulesTest::pictureTextReadsEitherHeaderOrBareBase64()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    const QImage picture = PictureText::fromDataUrl(text);
    // An invalid size marks a row that must give a null picture.
    if (size.isValid())
        QCOMPARE(picture.size(), size);
    else
        QVERIFY(picture.isNull());
}

CRANE_TEST_MAIN(CameraRulesTest)
#include "tst_camerarules.moc"
