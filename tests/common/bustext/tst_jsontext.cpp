// Texts from outside the program: repeated keys refused before Qt's parser sees them.
#include <jsontext.h>

#include <QtTest>

#include <malloc.h>

using JsonText::Screening;

Q_DECLARE_METATYPE(JsonText::Screening)

class JsonTextTest : public QObject
{
    Q_OBJECT
private slots:
    void screensTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Screening>("expected");
        QTest::addColumn<QString>("detail");

        QTest::newRow("plain object")
            << QByteArray(R"({"a":1,"b":[1,2],"c":{"a":2}})") << Screening::Accepted << QString();
        QTest::newRow("same keys in sibling objects")
            << QByteArray(R"({"alarm":[{"level":1},{"level":2}]})") << Screening::Accepted
            << QString();
        QTest::newRow("same key inside and outside a nested object")
            << QByteArray(R"({"id":1,"company":{"id":"CO1","department":{"id":"DE1"}}})")
            << Screening::Accepted << QString();
        QTest::newRow("array at the top")
            << QByteArray("[{\"a\":1},{\"a\":1}]") << Screening::Accepted << QString();
        QTest::newRow("number beyond 64-bit integers is left to Qt")
            << QByteArray(R"({"type":9600000000000000000})") << Screening::Accepted << QString();
        QTest::newRow("the leaking form")
            << QByteArray(R"({"":[{}],"":[]})") << Screening::RepeatedKey << QString();
        QTest::newRow("repeated key at the top")
            << QByteArray(R"({"timestamp":1,"upload":"data","timestamp":2})")
            << Screening::RepeatedKey << QStringLiteral("timestamp");
        QTest::newRow("repeated key in an array element")
            << QByteArray(R"({"tower":[{"gantry":[{"travel":1,"travel":{"x":[1]}}]}]})")
            << Screening::RepeatedKey << QStringLiteral("travel");
        QTest::newRow("repeated key after a closed nested object")
            << QByteArray(R"({"a":{"b":1},"c":2,"a":3})") << Screening::RepeatedKey
            << QStringLiteral("a");
        QTest::newRow("the same key written with an escape")
            << QByteArray(R"({"abc":1,"a\u0062c":2})") << Screening::RepeatedKey
            << QStringLiteral("abc");
        QTest::newRow("Chinese key") << QByteArray("{\"主题\":1,\"主题\":2}")
                                     << Screening::RepeatedKey << QStringLiteral("主题");
        QTest::newRow("not JSON") << QByteArray("{\"command\":\"Qrcode\",") << Screening::Malformed
                                  << QString();
        QTest::newRow("empty") << QByteArray() << Screening::Malformed << QString();
        QTest::newRow("nested past the limit")
            << QByteArray(2000, '[') + QByteArray(2000, ']') << Screening::TooDeep << QString();
        QTest::newRow("a million brackets do not exhaust the stack")
            << QByteArray(1000000, '[') << Screening::TooDeep << QString();
    }

    void screensTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(Screening, expected);
        QFETCH(QString, detail);
        QString why;
        QCOMPARE(JsonText::screen(text, &why), expected);
        if (!detail.isEmpty())
            QVERIFY2(why.contains(QLatin1Char('"') + detail + QLatin1Char('"')), qPrintable(why));
    }

    void parsesWhatQtAccepts()
    {
        QString why;
        const auto object =
            JsonText::parseObject(R"({"upload":"data","tower":[{"rotation":1.5}]})", &why);
        QVERIFY2(object, qPrintable(why));
        QCOMPARE(object->value("upload").toString(), QStringLiteral("data"));

        const auto array = JsonText::parse("[1,2]", &why);
        QVERIFY(array && array->isArray());
        QVERIFY(!JsonText::parseObject("[1,2]", &why));
        QCOMPARE(why, QStringLiteral("not a JSON object"));
        // Refused by Qt, accepted by the screening: Qt has the last word.
        QVERIFY(!JsonText::parse(R"({"a":1e400})", &why));
        QVERIFY(!JsonText::parse(R"({"a":1,"a":2})", &why));
        QCOMPARE(why, QStringLiteral("repeats the key \"a\""));
    }

    // The fault itself: Qt 5.15 loses 80 to 275 bytes on every such text. Single-threaded, so
    // the heap in use only moves with what the loop allocates.
    void hostileTextsDoNotGrowTheHeap()
    {
        const QByteArray hostile = R"({"":[{}],"":[]})";
        for (int i = 0; i < 100; ++i) // warm up Qt's and the allocator's caches
            JsonText::parse(hostile);
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < 20000; ++i)
            JsonText::parse(hostile);
        const size_t after = mallinfo2().uordblks;
        const qint64 growth = qint64(after) - qint64(before);
        QVERIFY2(growth < 64 * 1024,
                 qPrintable(QStringLiteral("heap grew by %1 bytes").arg(growth)));
    }
};

QTEST_GUILESS_MAIN(JsonTextTest)
#include "tst_jsontext.moc"
