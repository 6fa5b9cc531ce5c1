// Texts from outside the program: repeated keys refused before Qt's parser sees them.
#include <jsontext.h>
#include <refusedfacetexts.h>

#include <QtTest>

#include <malloc.h>
#include <testmain.h>

using JsonText::Screening;

// This lets Screening serve as a column type in data-driven rows.
Q_DECLARE_METATYPE(JsonText::Screening)

class JsonTextTest : public QObject
{
    Q_OBJECT
private slots:
    void screensTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Screening>("expected");
        // Where the reader stopped: just past a repeated key; -1 where it does not matter.
        QTest::addColumn<qint64>("offset");

        // Keys clash only within one object, so sibling and nested objects may reuse them.
        QTest::newRow("plain object")
            << QByteArray(R"({"a":1,"b":[1,2],"c":{"a":2}})") << Screening::Accepted << -1LL;
        QTest::newRow("same keys in sibling objects")
            << QByteArray(R"({"alarm":[{"level":1},{"level":2}]})") << Screening::Accepted << -1LL;
        QTest::newRow("same key inside and outside a nested object")
            << QByteArray(R"({"id":1,"company":{"id":"CO1","department":{"id":"DE1"}}})")
            << Screening::Accepted << -1LL;
        QTest::newRow("array at the top")
            << QByteArray("[{\"a\":1},{\"a\":1}]") << Screening::Accepted << -1LL;
        // The screening does not judge this number and leaves it for Qt to decide.
        QTest::newRow("number beyond 64-bit integers is left to Qt")
            << QByteArray(R"({"type":9600000000000000000})") << Screening::Accepted << -1LL;
        // Offsets count bytes from 0: the second "" key closes at byte 10, so the reader stops at
        // 11.
        QTest::newRow("the leaking form")
            << QByteArray(R"({"":[{}],"":[]})") << Screening::RepeatedKey << 11LL;
        // The second "timestamp" spans bytes 31 to 41, which gives offset 42.
        QTest::newRow("repeated key at the top")
            << QByteArray(R"({"timestamp":1,"upload":"data","timestamp":2})")
            << Screening::RepeatedKey << 42LL;
        QTest::newRow("repeated key in an array element")
            << QByteArray(R"({"tower":[{"gantry":[{"travel":1,"travel":{"x":[1]}}]}]})")
            << Screening::RepeatedKey << 41LL;
        QTest::newRow("repeated key after a closed nested object")
            << QByteArray(R"({"a":{"b":1},"c":2,"a":3})") << Screening::RepeatedKey << 22LL;
        QTest::newRow("the same key written with an escape")
            << QByteArray(R"({"abc":1,"a\u0062c":2})") << Screening::RepeatedKey << 19LL;
        // Offsets are in UTF-8 bytes: each Chinese character takes three, so the second key's
        // closing quote is byte 19 and the offset is 20.
        QTest::newRow("Chinese key")
            << QByteArray("{\"主题\":1,\"主题\":2}") << Screening::RepeatedKey << 20LL;
        // The text breaks off after 20 bytes, so the offset is its length.
        QTest::newRow("not JSON") << QByteArray("{\"command\":\"Qrcode\",") << Screening::Malformed
                                  << 20LL;
        QTest::newRow("empty") << QByteArray() << Screening::Malformed << 0LL;
        // 2000 levels exceed the depth limit even though the brackets balance.
        QTest::newRow("nested past the limit")
            << QByteArray(2000, '[') + QByteArray(2000, ']') << Screening::TooDeep << -1LL;
        // A million unclosed brackets must come back TooDeep rather than end the process.
        QTest::newRow("a million brackets do not exhaust the stack")
            << QByteArray(1000000, '[') << Screening::TooDeep << -1LL;
    }

    void screensTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(Screening, expected);
        QFETCH(qint64, offset);
        JsonText::Refusal refusal;
        // Every refusal must carry a reason, and the offset is checked only where the row gives
        // one.
        QCOMPARE(JsonText::screen(text, &refusal), expected);
        if (expected != Screening::Accepted)
            QVERIFY(!refusal.reason.isEmpty());
        if (offset >= 0)
            QCOMPARE(refusal.offset, offset);
    }

    void parsesWhatQtAccepts()
    {
        JsonText::Refusal refusal;
        const auto object =
            JsonText::parseObject(R"({"upload":"data","tower":[{"rotation":1.5}]})", &refusal);
        QVERIFY2(object, qPrintable(refusal.reason));
        QCOMPARE(object->value("upload").toString(), QStringLiteral("data"));

        // parse accepts an array at the top, while parseObject refuses it with offset -1, since no
        // position is at fault.
        const auto array = JsonText::parse("[1,2]", &refusal);
        QVERIFY(array && array->isArray());
        QVERIFY(!JsonText::parseObject("[1,2]", &refusal));
        QCOMPARE(refusal.reason, QStringLiteral("not a JSON object"));
        QCOMPARE(refusal.offset, -1);
        // Accepted by the screening, refused by Qt (no object or array at the top): Qt has the
        // last word, and its reason and offset are given.
        QVERIFY(!JsonText::parse("\"text\"", &refusal));
        QCOMPARE(refusal.reason, QStringLiteral("illegal value"));
        QCOMPARE(refusal.offset, 1);
        // This text holds no repeated key, yet it is still refused.
        QVERIFY(!JsonText::parse(R"({"a":1e400})", &refusal));
        // The repeated key is refused with the screening's own reason rather than Qt's.
        QVERIFY(!JsonText::parse(R"({"a":1,"a":2})", &refusal));
        QCOMPARE(refusal.reason, QStringLiteral("an object repeats a key"));
    }

    // Refusals are logged: whatever the text held (photos, identity card numbers, even as
    // keys), the reason names none of it.
    void refusalsHoldNothingOfTheText_data()
    {
        QTest::addColumn<QByteArray>("text");
        for (const TestSupport::RefusedFaceText &refused : TestSupport::refusedFaceTexts())
            QTest::newRow(refused.name) << refused.text;
    }

    void refusalsHoldNothingOfTheText()
    {
        QFETCH(QByteArray, text);
        // Each row must hold the identity number, or the checks below would prove nothing.
        QVERIFY(text.contains(TestSupport::refusedTextIdentity));
        JsonText::Refusal refusal;
        QVERIFY(!JsonText::parseObject(text, &refusal));
        QVERIFY(!refusal.reason.isEmpty());
        // The offset points inside the text or just past its end.
        QVERIFY(refusal.offset > 0 && refusal.offset <= text.size());
        QVERIFY2(!refusal.reason.contains(QString::fromLatin1(TestSupport::refusedTextIdentity)),
                 qPrintable(refusal.reason));
        QVERIFY2(!refusal.reason.contains(QLatin1String("base64")), qPrintable(refusal.reason));
        QVERIFY2(!refusal.reason.contains(QLatin1String("张三")), qPrintable(refusal.reason));
    }

    // The fault itself: Qt 5.15 loses 80 to 275 bytes on every such text. Single-threaded, so
    // the heap in use only moves with what the loop allocates.
    void hostileTextsDoNotGrowTheHeap()
    {
        const QByteArray hostile = R"({"":[{}],"":[]})";
        for (int i = 0; i < 100; ++i) // warm up Qt's and the allocator's caches
            JsonText::parse(hostile);
        // uordblks is glibc's count of heap bytes allocated and still in use.
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < 20000; ++i)
            JsonText::parse(hostile);
        const size_t after = mallinfo2().uordblks;
        const qint64 growth = qint64(after) - qint64(before);
        // 64 KiB over 20000 parses allows about 3 bytes a parse.
        QVERIFY2(growth < 64 * 1024,
                 qPrintable(QStringLiteral("heap grew by %1 bytes").arg(growth)));
    }
};

CRANE_TEST_GUILESS_MAIN(JsonTextTest)
#include "tst_jsontext.moc"
