// The qrservice program on the test's broker: requests in, PNG pictures out, the will.
#include <busobserver.h>
#include <networkisolation.h>

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <qrencode.h>

#include <memory>

using TestSupport::BusObserver;
using TestSupport::ObservedMessage;
using TestSupport::publishOnBus;

namespace {

const QString requestTopic = QStringLiteral("Local/Qrcode/Tx");
const QString replyTopic = QStringLiteral("Local/Qrcode/Rx");
const QByteArray lastWill =
    R"({"version":"0.1.0","timestamp":"0","upload":"status","status":[{"object":"QRCODE", "status":"offline"}]})";

QByteArray request(const QString &code, const QString &command = QStringLiteral("Qrcode"))
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("version"), QStringLiteral("0.1.0")},
                           {QStringLiteral("timestamp"), qint64(1765700000000)},
                           {QStringLiteral("command"), command},
                           {QStringLiteral("qrcode"), QJsonObject{{QStringLiteral("code"), code}}}})
        .toJson(QJsonDocument::Compact);
}

// The picture of a reply, or a null image with the reason in `why`.
QImage pictureOf(const QByteArray &reply, QString *why)
{
    const QJsonObject object = QJsonDocument::fromJson(reply).object();
    const QString prefix = QStringLiteral("data:image/png;base64,");
    const QString url =
        object.value(QLatin1String("qrcode")).toObject().value(QLatin1String("base64")).toString();
    if (!url.startsWith(prefix)) {
        *why = QStringLiteral("no PNG data URL in ") + QString::fromUtf8(reply.left(200));
        return {};
    }
    const QByteArray png = QByteArray::fromBase64(url.mid(prefix.size()).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    QImage image;
    if (!image.loadFromData(png, "PNG"))
        *why = QStringLiteral("not a PNG file");
    return image;
}

struct Symbol
{
    int width = 0;
    QByteArray modules;
};

Symbol encode(const QString &code)
{
    std::unique_ptr<QRcode, decltype(&QRcode_free)> encoded(
        QRcode_encodeString(code.toUtf8().constData(), 2, QR_ECLEVEL_Q, QR_MODE_8, 1),
        &QRcode_free);
    if (!encoded)
        return {};
    return {encoded->width, QByteArray(reinterpret_cast<const char *>(encoded->data),
                                       encoded->width * encoded->width)};
}

bool isBlack(QRgb pixel)
{
    return qRed(pixel) == 0 && qGreen(pixel) == 0 && qBlue(pixel) == 0 && qAlpha(pixel) == 255;
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255 &&
           qAlpha(pixel) == 255;
}

// Compares the picture with the encoder's modules at the centre of every module; with
// whole-pixel modules every pixel of the module must have its colour.
QString compareModules(const QImage &image, const Symbol &symbol)
{
    const double size = 100.0 / symbol.width;
    const bool wholePixels = 100 % symbol.width == 0;
    for (int row = 0; row < symbol.width; ++row) {
        for (int column = 0; column < symbol.width; ++column) {
            const bool dark = symbol.modules.at(row * symbol.width + column) & 1;
            QList<QPoint> points{QPoint(int((column + 0.5) * size), int((row + 0.5) * size))};
            if (wholePixels) {
                points.clear();
                for (int y = int(row * size); y < int((row + 1) * size); ++y)
                    for (int x = int(column * size); x < int((column + 1) * size); ++x)
                        points << QPoint(x, y);
            }
            for (const QPoint &point : points) {
                const QRgb pixel = image.pixel(point);
                if (dark ? !isBlack(pixel) : !isWhite(pixel))
                    return QStringLiteral("module %1,%2 (pixel %3,%4) should be %5")
                        .arg(row)
                        .arg(column)
                        .arg(point.x())
                        .arg(point.y())
                        .arg(dark ? QStringLiteral("black") : QStringLiteral("white"));
            }
        }
    }
    return {};
}

} // namespace

class QrServiceTest : public QObject
{
    Q_OBJECT

    QProcess m_service;
    std::unique_ptr<BusObserver> m_bus;

    // Replies that arrive within a while after the given request.
    QList<ObservedMessage> repliesTo(const QByteArray &payload, const QString &topic, int expected)
    {
        m_bus->clear();
        if (!publishOnBus(topic, payload))
            return {};
        if (expected > 0)
            m_bus->waitForCount(replyTopic, expected, 10000);
        QTest::qWait(300);
        return m_bus->messagesOn(replyTopic);
    }

private slots:
    void initTestCase()
    {
        REQUIRE_ISOLATED_NETWORK();
        m_bus = std::make_unique<BusObserver>(1883);
        QVERIFY(m_bus->isConnected());
        m_service.setProcessChannelMode(QProcess::ForwardedChannels);
        m_service.start(QStringLiteral(QRSERVICE_PROGRAM), QStringList());
        QVERIFY(m_service.waitForStarted(5000));

        // Ready once a request is answered; then let stray answers to the probes settle.
        bool answered = false;
        for (int attempt = 0; attempt < 20 && !answered; ++attempt) {
            QVERIFY(publishOnBus(requestTopic, request(QStringLiteral("probe"))));
            answered = m_bus->waitForTopic(replyTopic, 500);
        }
        QVERIFY(answered);
        QTest::qWait(500);
    }

    void cleanupTestCase()
    {
        if (m_service.state() != QProcess::NotRunning) {
            m_service.kill();
            m_service.waitForFinished(5000);
        }
    }

    void answersWithThePictureOfTheEncodedText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("width");

        QTest::newRow("short text: version 2, 4-pixel modules") << "TC0042" << 25;
        QTest::newRow("text needing version 3") << "https://example.invalid/TC42" << 29;
        QTest::newRow("digits and letters are segmented by the encoder")
            << "0123456789ABCDEFabcdef" << 25;
        QTest::newRow("Chinese text in UTF-8") << "塔机编号TC0042" << 25;
    }

    void answersWithThePictureOfTheEncodedText()
    {
        QFETCH(QString, code);
        QFETCH(int, width);
        const Symbol symbol = encode(code);
        QCOMPARE(symbol.width, width);

        const QList<ObservedMessage> replies = repliesTo(request(code), requestTopic, 1);
        QCOMPARE(replies.size(), 1);
        QCOMPARE(replies.first().qos, 1);
        QVERIFY(!replies.first().retained);

        const QJsonObject reply = QJsonDocument::fromJson(replies.first().payload).object();
        QCOMPARE(reply.value(QLatin1String("upload")).toString(), QStringLiteral("Qrcode"));
        QCOMPARE(reply.value(QLatin1String("version")).toString(), QStringLiteral("0.1.0"));
        QVERIFY(reply.value(QLatin1String("timestamp")).toDouble() > 1.7e12);
        QVERIFY(replies.first().payload.startsWith("{\n    \"qrcode\": {\n"));

        QString why;
        const QImage picture = pictureOf(replies.first().payload, &why);
        QVERIFY2(!picture.isNull(), qPrintable(why));
        QCOMPARE(picture.size(), QSize(100, 100));
        const QString mismatch = compareModules(picture, symbol);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void answersTwoRequestsInOrder()
    {
        m_bus->clear();
        const QString first = QStringLiteral("first");
        const QString second = QStringLiteral("second request, a longer one");
        QVERIFY(publishOnBus(requestTopic, request(first)));
        QVERIFY(publishOnBus(requestTopic, request(second)));
        QVERIFY(m_bus->waitForCount(replyTopic, 2, 10000));
        const QList<ObservedMessage> replies = m_bus->messagesOn(replyTopic);
        QString why;
        QCOMPARE(compareModules(pictureOf(replies.at(0).payload, &why), encode(first)), QString());
        QCOMPARE(compareModules(pictureOf(replies.at(1).payload, &why), encode(second)), QString());
    }

    void ignoresOtherCommandsAndTopics_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QByteArray>("payload");

        QTest::newRow("command in lower case")
            << requestTopic << request(QStringLiteral("x"), QStringLiteral("qrcode"));
        QTest::newRow("another command")
            << requestTopic << request(QStringLiteral("x"), QStringLiteral("GetHistory"));
        QTest::newRow("no command") << requestTopic << QByteArray(R"({"qrcode":{"code":"x"}})");
        QTest::newRow("not JSON") << requestTopic << QByteArray("{\"command\":\"Qrcode\",");
        QTest::newRow("a valid request on a sub-topic")
            << requestTopic + QStringLiteral("/more") << request(QStringLiteral("x"));
        QTest::newRow("a valid request on the parent topic")
            << QStringLiteral("Local/Qrcode") << request(QStringLiteral("x"));
    }

    void ignoresOtherCommandsAndTopics()
    {
        QFETCH(QString, topic);
        QFETCH(QByteArray, payload);
        QCOMPARE(repliesTo(payload, topic, 0).size(), 0);
    }

    void textsWithoutSymbolGetNoAnswerAndTheServiceGoesOn_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("empty code") << request(QString());
        QTest::newRow("no code member") << QByteArray(R"({"command":"Qrcode","qrcode":{}})");
        QTest::newRow("more than the largest symbol holds")
            << request(QString(4000, QLatin1Char('x')));
    }

    void textsWithoutSymbolGetNoAnswerAndTheServiceGoesOn()
    {
        QFETCH(QByteArray, payload);
        QCOMPARE(repliesTo(payload, requestTopic, 0).size(), 0);
        QCOMPARE(m_service.state(), QProcess::Running);
        QCOMPARE(repliesTo(request(QStringLiteral("still here")), requestTopic, 1).size(), 1);
    }

    // Last: the service is killed.
    void leavesItsWillWhenKilled()
    {
        m_bus->clear();
        m_service.kill();
        QVERIFY(m_service.waitForFinished(5000));
        QVERIFY(m_bus->waitForTopic(requestTopic, 5000));
        const ObservedMessage will = m_bus->messagesOn(requestTopic).first();
        QCOMPARE(will.payload, lastWill);
        QCOMPARE(will.qos, 1);
        QVERIFY(!will.retained);
    }
};

QTEST_GUILESS_MAIN(QrServiceTest)
#include "tst_qrservice.moc"
