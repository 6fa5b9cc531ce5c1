// The screen's keep-alive setting that craneview and collisiond share: a value that is no
// keep-alive (none would turn the keep-alive off, and collisiond's window with it) gives the
// default.
#include <busframe.h>
#include <testmain.h>

#include <QtTest>

class ScreenKeepAliveTest : public QObject
{
    Q_OBJECT
private slots:
    void readsWholeSecondsElseTheDefault_data();
    void readsWholeSecondsElseTheDefault();
};

void ScreenKeepAliveTest::readsWholeSecondsElseTheDefault_data()
{
    QTest::addColumn<QByteArray>("value"); // null: not set
    QTest::addColumn<int>("seconds");
    QTest::newRow("not set") << QByteArray() << 60;
    QTest::newRow("5") << QByteArray("5") << 5;
    QTest::newRow("largest") << QByteArray("65535") << 65535;
    QTest::newRow("zero") << QByteArray("0") << 60;
    QTest::newRow("negative") << QByteArray("-5") << 60;
    QTest::newRow("too large") << QByteArray("65536") << 60;
    QTest::newRow("not a number") << QByteArray("five") << 60;
}

void ScreenKeepAliveTest::readsWholeSecondsElseTheDefault()
{
    QFETCH(QByteArray, value);
    QFETCH(int, seconds);
    if (value.isNull()) {
        qunsetenv("CRANE_SCREEN_KEEPALIVE_S");
    } else {
        qputenv("CRANE_SCREEN_KEEPALIVE_S", value);
        if (seconds == 60)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("is not a keep-alive in whole seconds"));
    }
    QCOMPARE(screenKeepAliveSeconds(), seconds);
}

CRANE_TEST_GUILESS_MAIN(ScreenKeepAliveTest)
#include "tst_screenkeepalive.moc"
