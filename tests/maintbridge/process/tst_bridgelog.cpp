/*
 * Checks the bridge's log handler against a real file. init deletes the file and records the
 * current Qt handler. Each test then installs BridgeLog's handler, logs through qDebug, qWarning
 * or qCritical, puts the recorded handler back, and only then reads the file and checks it.
 */
#include "tarnmain.h"

#include <testmain.h>

#include <QFile>
#include <QtTest>

// The bridge's log handler: the file form and the size limit.
class BridgeLogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void appendsAtTheLimitAndStartsAnewPastIt();
    void writesEachLevelInItsForm();

private:
    QByteArray fileContent() const;
    QtMessageHandler m_testHandler = nullptr;
};

void BridgeLogTest::init()
{
    QFile::remove(QString::fromLatin1(BridgeLog::fileName));
    // qInstallMessageHandler returns the handler it replaces. Installing null and then
    // reinstalling what came back reads the current handler without changing it.
    m_testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(m_testHandler);
}

void BridgeLogTest::cleanup()
{
    qInstallMessageHandler(m_testHandler);
}

QByteArray BridgeLogTest::fileContent() const
{
    QFile file(QString::fromLatin1(BridgeLog::fileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BridgeLogTest::appendsAtTheLimitAndStartsAnewPastIt()
{
    // The limit is pinned at 10485760 bytes (10 MiB), and the file is sized to exactly that. A
    // file exactly at the limit must still be appended to.
    QCOMPARE(BridgeLog::sizeLimit, qint64(10485760));
    {
        // The file is closed at the end of this scope, before the handler opens it.
        QFile file(QString::fromLatin1(BridgeLog::fileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(BridgeLog::sizeLimit));
    }
    BridgeLog::install();
    qDebug("at the limit");
    QFile file(QString::fromLatin1(BridgeLog::fileName));
    // A size above the limit shows the message was appended to the full file rather than starting
    // a new one.
    const qint64 grown = file.size();
    qInstallMessageHandler(m_testHandler);
    QVERIFY(grown > BridgeLog::sizeLimit);

    // The file is now past the limit, so this message must start a new file holding only its own
    // line.
    BridgeLog::install();
    qDebug("past the limit");
    qInstallMessageHandler(m_testHandler);
    const QByteArray content = fileContent();
    QVERIFY2(content.size() < 200, content.left(200).constData());
    QVERIFY(content.contains(": Debug: past the limit (file:"));
    QCOMPARE(content.count('\n'), 1);
}

void BridgeLogTest::writesEachLevelInItsForm()
{
    BridgeLog::install();
    qDebug("first");
    qWarning("second");
    qCritical("third");
    qInstallMessageHandler(m_testHandler);
    // Each of the three lines ends in a newline, so split gives a fourth, empty element.
    const QList<QByteArray> lines = fileContent().split('\n');
    QCOMPARE(lines.size(), 4);
    const QRegularExpression form(QStringLiteral(
        R"(^\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3}\]: (\w+): (\w+) \(file:.*, line:\d+, func: .*\)$)"));
    const QStringList expected{QStringLiteral("Debug first"), QStringLiteral("Warning second"),
                               QStringLiteral("Critical third")};
    for (int i = 0; i < 3; ++i) {
        const QRegularExpressionMatch match = form.match(QString::fromUtf8(lines.at(i)));
        QVERIFY2(match.hasMatch(), lines.at(i).constData());
        QCOMPARE(match.captured(1) + QLatin1Char(' ') + match.captured(2), expected.at(i));
    }
}

CRANE_TEST_GUILESS_MAIN(BridgeLogTest)
#include "tst_bridgelog.moc"
