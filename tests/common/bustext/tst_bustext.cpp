// Refused bus texts in the log: one line by topic, length and the parser's reason, never the
// text, and no more than ten a minute.
#include <bustext.h>
#include <logcapture.h>
#include <refusedfacetexts.h>
#include <testmain.h>

#include <QtTest>

class BusTextTest : public QObject
{
    Q_OBJECT
private slots:
    void refusedTextsAreLoggedWithoutTheirContent_data()
    {
        QTest::addColumn<QByteArray>("text");
        for (const TestSupport::RefusedFaceText &refused : TestSupport::refusedFaceTexts())
            QTest::newRow(refused.name) << refused.text;
    }

    void refusedTextsAreLoggedWithoutTheirContent()
    {
        QFETCH(QByteArray, text);
        LogCapture log;
        const QString topic = QStringLiteral("Local/Authentication/Tx");
        // Each row is a text that parseObject refuses.
        QVERIFY(!BusText::parseObject(topic, text));

        // Each refused text gives exactly one log line.
        QCOMPARE(LogCapture::messages().size(), 1);
        const QString line = LogCapture::messages().constFirst();
        // The line opens with the quoted topic and the byte count, with the parser's reason after
        // them.
        const QString start = QStringLiteral("bus text refused on \"Local/Authentication/Tx\": %1 "
                                             "bytes, ")
                                  .arg(text.size());
        QVERIFY2(line.startsWith(start), qPrintable(line));
        // Where the parser stopped is given as " at offset N" at the very end of the line.
        QVERIFY2(line.contains(QRegularExpression(QStringLiteral(" at offset \\d+$"))),
                 qPrintable(line));
        QVERIFY2(!line.contains(QString::fromLatin1(TestSupport::refusedTextIdentity)),
                 qPrintable(line));
        QVERIFY2(!line.contains(QString::fromLatin1(TestSupport::refusedTextPhotoPiece)),
                 qPrintable(line));
        // Not even the marker of an embedded image may appear in the line.
        QVERIFY2(!line.contains(QLatin1String("base64")), qPrintable(line));
    }

    void acceptedTextsAreNotLogged()
    {
        LogCapture log;
        // Accepted texts log nothing, and parse accepts an array where parseObject would not.
        QVERIFY(BusText::parseObject(QStringLiteral("Local/Data"), R"({"upload":"data"})"));
        QVERIFY(BusText::parse(QStringLiteral("Local/Data"), "[1]"));
        QVERIFY(LogCapture::messages().isEmpty());
        QVERIFY(!BusText::parseObject(QStringLiteral("Local/Data"), "[1]"));
        // A text that parses but is not an object is refused with no offset in the line.
        QCOMPARE(LogCapture::messages(),
                 QStringList{QStringLiteral(
                     "bus text refused on \"Local/Data\": 3 bytes, not a JSON object")});
    }

    void tenRefusalsAMinuteAreLoggedAndTheRestCounted()
    {
        BusText::RefusalThrottle throttle;
        const qint64 start = 5000;
        // linesPerMinute refusals within ten milliseconds are all logged, and none are counted.
        for (int i = 0; i < BusText::RefusalThrottle::linesPerMinute; ++i) {
            const BusText::RefusalThrottle::Decision decision = throttle.take(start + i);
            QVERIFY(decision.logged);
            QCOMPARE(decision.unlogged, 0);
        }
        // These 25 refusals still fall in the minute that began at start, so they are only
        // counted.
        for (int i = 0; i < 25; ++i)
            QVERIFY(!throttle.take(start + 59999).logged);
        // The first refusal of the next minute is logged with the count of those not logged.
        BusText::RefusalThrottle::Decision next = throttle.take(start + 60000);
        QVERIFY(next.logged);
        QCOMPARE(next.unlogged, 25);
        // The second line of the new minute has nothing counted to report.
        next = throttle.take(start + 60001);
        QVERIFY(next.logged);
        QCOMPARE(next.unlogged, 0);
        // A minute starts at the first refusal after a quiet spell, not on a fixed grid.
        for (int i = 0; i < 20; ++i)
            throttle.take(start + 60002);
        // Of the 20 refusals at start + 60002, 8 fill the minute begun at start + 60000, which had
        // already logged two, and 12 are counted. The next refusal, long after, opens a minute and
        // reports those 12.
        next = throttle.take(start + 500000);
        QVERIFY(next.logged);
        QCOMPARE(next.unlogged, 12);
        // Nine more refusals at the last millisecond of the minute begun at start + 500000 make
        // ten logged lines, so the eleventh is not logged.
        for (int i = 1; i < BusText::RefusalThrottle::linesPerMinute; ++i)
            QVERIFY(throttle.take(start + 500000 + 59999).logged);
        QVERIFY(!throttle.take(start + 500000 + 59999).logged);
    }

    void countedRefusalsAreToldWithTheNextLine()
    {
        const JsonText::Refusal refusal{QStringLiteral("an object repeats a key"), 11};
        // With nothing counted the line ends at the offset; a nonzero count adds a parenthesis
        // with it.
        QCOMPARE(BusText::refusalLine(QStringLiteral("Local/Alarm"), 15, refusal, 0),
                 QStringLiteral("bus text refused on \"Local/Alarm\": 15 bytes, an object "
                                "repeats a key at offset 11"));
        QCOMPARE(BusText::refusalLine(QStringLiteral("Local/Alarm"), 15, refusal, 1234),
                 QStringLiteral("bus text refused on \"Local/Alarm\": 15 bytes, an object "
                                "repeats a key at offset 11 (1234 more refused since the last "
                                "such line)"));
    }
};

CRANE_TEST_GUILESS_MAIN(BusTextTest)
#include "tst_bustext.moc"
