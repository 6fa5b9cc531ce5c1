// The qrservice program on the test's broker: requests in, PNG pictures out, the will.
#include <busobserver.h>
#include <networkisolation.h>

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <qrencode.h>
#include <testmain.h>

#include <algorithm>
#include <memory>
#include <optional>

using TestSupport::BusObserver;
using TestSupport::ObservedMessage;
using TestSupport::publishOnBus;

namespace {

const QString requestTopic = QStringLiteral("Local/Qrcode/Tx");
const QString replyTopic = QStringLiteral("Local/Qrcode/Rx");
// The exact bytes expected as the service's will; they are compared byte for byte, so spacing
// matters.
const QByteArray lastWill =
    R"({"version":"0.1.0","timestamp":"0","upload":"status","status":[{"object":"QRCODE", "status":"offline"}]})";

// A well-formed request with a fixed timestamp; the command parameter lets data rows send a wrong
// or lower-case command with otherwise valid contents.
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
    // The reply must carry qrcode.base64 as a PNG data URL; anything else is reported together
    // with up to 200 bytes of the reply.
    if (!url.startsWith(prefix)) {
        *why = QStringLiteral("no PNG data URL in ") + QString::fromUtf8(reply.left(200));
        return {};
    }
    // Decoding aborts on any invalid base64 character and gives an empty array, which loadFromData
    // then rejects.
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
    // Version 2 is the least version asked for, at level Q with an 8-bit hint and case kept; the
    // encoder may choose a larger version, as the 29-module row shows. The unique_ptr frees the
    // symbol with QRcode_free on every return.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> encoded(
        QRcode_encodeString(code.toUtf8().constData(), 2, QR_ECLEVEL_Q, QR_MODE_8, 1),
        &QRcode_free);
    // If encoding fails, the result has width 0 and no modules.
    if (!encoded)
        return {};
    // Width×width bytes, one per module, row by row.
    return {encoded->width, QByteArray(reinterpret_cast<const char *>(encoded->data),
                                       encoded->width * encoded->width)};
}

bool isBlack(QRgb pixel)
{
    // Exact colours with full alpha are required: a grey or blended pixel counts as neither black
    // nor white.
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
    // The picture is taken as 100×100 with module 0 at pixel 0 and no border. Width 25 gives 4.0
    // pixels per module, so all 16 pixels of each module are checked. Width 29 gives about 3.45,
    // so only the centre is checked: module column 1 is sampled at int(1.5×3.45)=5.
    const double size = 100.0 / symbol.width;
    const bool wholePixels = 100 % symbol.width == 0;
    for (int row = 0; row < symbol.width; ++row) {
        for (int column = 0; column < symbol.width; ++column) {
            // Bit 0 of the encoder's byte marks a dark module.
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
    // Created in initTestCase against the broker on port 1883.
    std::unique_ptr<BusObserver> m_bus;
    QStringList m_answeredCodes; // every code sent so far that the service answers
    // Counts up so each repliesTo() call sends a marker code that no earlier reply can match.
    int m_marker = 0;

    // True when the reply's picture is the symbol of `code`.
    static bool isReplyTo(const ObservedMessage &reply, const QString &code)
    {
        QString why;
        const QImage picture = pictureOf(reply.payload, &why);
        // A null picture fails at once; otherwise the picture must match the encoder's symbol for
        // code, module by module.
        return !picture.isNull() && compareModules(picture, encode(code)).isEmpty();
    }

    // Sends a request and waits for the reply that carries its symbol; earlier requests'
    // replies arriving late are passed over.
    std::optional<ObservedMessage> answerTo(const QString &code)
    {
        // Returns nullopt if the publish fails or no matching reply comes within 10 s.
        if (!publishOnBus(requestTopic, request(code)))
            return std::nullopt;
        // Recorded before waiting, so that if this reply arrives late, repliesTo() later treats it
        // as stray.
        m_answeredCodes << code;
        std::optional<ObservedMessage> answer;
        m_bus->waitFor(
            [&](const ObservedMessage &m) {
                if (m.topic != replyTopic || !isReplyTo(m, code))
                    return false;
                // Copied out of the predicate so the caller gets the matching message itself, not
                // just true.
                answer = m;
                return true;
            },
            10000);
        return answer;
    }

    // The replies a message caused: requests are handled in order, so once the answer to a
    // request published after it is in, every reply to the message is too. Replies to earlier
    // requests do not count.
    std::optional<QList<ObservedMessage>> repliesTo(const QByteArray &payload, const QString &topic)
    {
        // Cleared first so only replies arriving after this call are scanned.
        m_bus->clear();
        if (!publishOnBus(topic, payload))
            return std::nullopt;
        // For example, the third call sends "marker-3".
        const QString marker = QStringLiteral("marker-%1").arg(++m_marker);
        if (!answerTo(marker))
            return std::nullopt;
        QList<ObservedMessage> caused;
        for (const ObservedMessage &reply : m_bus->messagesOn(replyTopic)) {
            // Replies after the marker's are never looked at, since everything the payload caused
            // has arrived before it.
            if (isReplyTo(reply, marker))
                break;
            // Each reply is decoded against every code sent so far, and one matching any of them
            // is a late answer to an earlier request. The marker is in m_answeredCodes too, but
            // its reply has already ended the loop.
            const bool stray =
                std::any_of(m_answeredCodes.cbegin(), m_answeredCodes.cend(),
                            [&reply](const QString &code) { return isReplyTo(reply, code); });
            if (!stray)
                caused << reply;
        }
        return caused;
    }

private slots:
    void initTestCase()
    {
        REQUIRE_ISOLATED_NETWORK();
        m_bus = std::make_unique<BusObserver>(1883);
        QVERIFY(m_bus->isConnected());
        // The service's output appears in the test's own output.
        m_service.setProcessChannelMode(QProcess::ForwardedChannels);
        m_service.start(QStringLiteral(QRSERVICE_PROGRAM), QStringList());
        QVERIFY(m_service.waitForStarted(5000));

        // Ready once a request is answered.
        bool answered = false;
        // Up to 20 probes of 500 ms each, about 10 s, for the service to subscribe and answer.
        // Each probe is recorded so its late reply later counts as stray.
        for (int attempt = 0; attempt < 20 && !answered; ++attempt) {
            const QString probe = QStringLiteral("probe-%1").arg(attempt);
            QVERIFY(publishOnBus(requestTopic, request(probe)));
            m_answeredCodes << probe;
            // Any reply on the reply topic counts as ready, even one to an earlier probe.
            answered = m_bus->waitForTopic(replyTopic, 500);
        }
        QVERIFY(answered);
    }

    void cleanupTestCase()
    {
        // The service may already be dead, because leavesItsWillWhenKilled kills it.
        if (m_service.state() != QProcess::NotRunning) {
            m_service.kill();
            m_service.waitForFinished(5000);
        }
    }

    void answersWithThePictureOfTheEncodedText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("width");

        // The width is the module count per side: 25 for version 2 and 29 for version 3.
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
        // Checked first, so a wrong size points at the encoder rather than at the service.
        QCOMPARE(symbol.width, width);

        const std::optional<ObservedMessage> answer = answerTo(code);
        QVERIFY(answer);
        QCOMPARE(answer->qos, 1);
        QVERIFY(!answer->retained);

        const QJsonObject reply = QJsonDocument::fromJson(answer->payload).object();
        QCOMPARE(reply.value(QLatin1String("upload")).toString(), QStringLiteral("Qrcode"));
        QCOMPARE(reply.value(QLatin1String("version")).toString(), QStringLiteral("0.1.0"));
        // A timestamp written as text reads as 0 here and fails the check.
        QVERIFY(reply.value(QLatin1String("timestamp")).toDouble() > 1.7e12);
        // The reply must be indented JSON with the qrcode member first, not compact JSON.
        QVERIFY(answer->payload.startsWith("{\n    \"qrcode\": {\n"));

        QString why;
        const QImage picture = pictureOf(answer->payload, &why);
        QVERIFY2(!picture.isNull(), qPrintable(why));
        // compareModules maps modules onto exactly 100×100 pixels, so the size must match first.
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
        m_answeredCodes << first << second;
        int firstAt = -1;
        int secondAt = -1;
        // The predicate rescans every reply each time any message arrives, noting the first index
        // at which each code's picture appears. The test then passes only if first's reply came
        // earlier than second's.
        QVERIFY(m_bus->waitFor(
            [&](const ObservedMessage &) {
                const QList<ObservedMessage> replies = m_bus->messagesOn(replyTopic);
                for (int i = 0; i < replies.size(); ++i) {
                    if (firstAt < 0 && isReplyTo(replies.at(i), first))
                        firstAt = i;
                    if (secondAt < 0 && isReplyTo(replies.at(i), second))
                        secondAt = i;
                }
                return firstAt >= 0 && secondAt >= 0;
            },
            10000));
        QVERIFY(firstAt < secondAt);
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
        // With a duplicated member, the service must answer neither value.
        QTest::newRow("a member repeated")
            << requestTopic
            << QByteArray(R"({"command":"Qrcode","qrcode":{"code":"a"},"qrcode":{"code":"b"}})");
        // The service's subscription must match the topic exactly: neither a deeper nor a
        // shallower topic gets an answer.
        QTest::newRow("a valid request on a sub-topic")
            << requestTopic + QStringLiteral("/more") << request(QStringLiteral("x"));
        QTest::newRow("a valid request on the parent topic")
            << QStringLiteral("Local/Qrcode") << request(QStringLiteral("x"));
    }

    void ignoresOtherCommandsAndTopics()
    {
        QFETCH(QString, topic);
        QFETCH(QByteArray, payload);
        // Only stray replies may come before the marker's answer; anything else was caused by this
        // payload.
        const auto replies = repliesTo(payload, topic);
        QVERIFY(replies);
        QCOMPARE(replies->size(), 0);
    }

    void textsWithoutSymbolGetNoAnswerAndTheServiceGoesOn_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("empty code") << request(QString());
        QTest::newRow("no code member") << QByteArray(R"({"command":"Qrcode","qrcode":{}})");
        // 4000 characters exceed the largest symbol, so no picture can be made.
        QTest::newRow("more than the largest symbol holds")
            << request(QString(4000, QLatin1Char('x')));
    }

    // The answer to the request sent after it shows the service went on.
    void textsWithoutSymbolGetNoAnswerAndTheServiceGoesOn()
    {
        QFETCH(QByteArray, payload);
        const auto replies = repliesTo(payload, requestTopic);
        QVERIFY(replies);
        QCOMPARE(replies->size(), 0);
        // The process is still running after the failed text, and the marker's answer already
        // showed it keeps handling requests.
        QCOMPARE(m_service.state(), QProcess::Running);
    }

    // Last: the service is killed.
    void leavesItsWillWhenKilled()
    {
        // QtTest runs the slots in declaration order, so this last slot can kill the service
        // without affecting the others.
        m_bus->clear();
        m_service.kill();
        QVERIFY(m_service.waitForFinished(5000));
        // The will is expected on the request topic within 5 s of the kill.
        QVERIFY(m_bus->waitForTopic(requestTopic, 5000));
        const ObservedMessage will = m_bus->messagesOn(requestTopic).first();
        // The first message on that topic after the clear must equal lastWill byte for byte.
        QCOMPARE(will.payload, lastWill);
        QCOMPARE(will.qos, 1);
        QVERIFY(!will.retained);
    }
};

CRANE_TEST_GUILESS_MAIN(QrServiceTest)
#include "tst_qrservice.moc"
