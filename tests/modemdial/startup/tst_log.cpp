/*
 * Tests Mydebug as the process-wide Qt message handler. Each test installs
 * Mydebug::myMessageOutput over a fresh instance and a removed dialoxu_log.txt in the working
 * directory, logs through qDebug, qWarning or qCritical, and reads the file back. lineForm builds
 * an anchored pattern for one written line: a bracketed millisecond timestamp, the level, the
 * text, and a file, line and func suffix. cleanup restores the previous handler, then deletes the
 * instance and expects the static Mydebug::mydebug to be null afterwards.
 */
#include "mydebug.h"

#include <testmain.h>

#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

namespace {
const QString logName = QStringLiteral("dialoxu_log.txt");

QByteArray readLog()
{
    QFile file(logName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "[yyyy/MM/dd hh:mm:ss.zzz]: Debug: text (file:..., line:N, func: ...)"
QRegularExpression lineForm(const QString &level, const QString &text)
{
    // The text is escaped so that characters such as '.' or '(' in a message match literally; the
    // level is inserted as it is.
    return QRegularExpression(
        QStringLiteral("^\\[\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\]: %1: %2 "
                       "\\(file:[^,]*, line:\\d+, func: [^)]*\\)$")
            .arg(level, QRegularExpression::escape(text)));
}
} // namespace

class LogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesEachLevelInItsForm_data();
    void writesEachLevelInItsForm();
    void restartsTheFileOnlyPastTheLimit_data();
    void restartsTheFileOnlyPastTheLimit();
    void lineFromAnotherThreadReachesListenerInMainThread();

private:
    Mydebug *log = nullptr;
    QtMessageHandler previous = nullptr;
};

void LogTest::init()
{
    QFile::remove(logName);
    log = new Mydebug();
    // Installed after construction and removed in cleanup before deletion, so no message reaches
    // the handler while no instance exists.
    previous = qInstallMessageHandler(Mydebug::myMessageOutput);
}

void LogTest::cleanup()
{
    qInstallMessageHandler(previous);
    delete log;
    log = nullptr;
    // Deleting the instance must clear the static pointer.
    QCOMPARE(Mydebug::mydebug, nullptr);
}

void LogTest::writesEachLevelInItsForm_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("level");

    QTest::newRow("debug") << int(QtDebugMsg) << "Debug";
    QTest::newRow("warning") << int(QtWarningMsg) << "Warning";
    QTest::newRow("critical") << int(QtCriticalMsg) << "Critical";
}

void LogTest::writesEachLevelInItsForm()
{
    QFETCH(int, type);
    QFETCH(QString, level);

    const QString text = QStringLiteral("path: /dev/ttyUSB2");
    switch (QtMsgType(type)) {
    case QtWarningMsg:
        qWarning().noquote() << text;
        break;
    case QtCriticalMsg:
        qCritical().noquote() << text;
        break;
    default:
        qDebug().noquote() << text;
    }
    const QString written = QString::fromUtf8(readLog());
    // Each message is written as one line ending in a newline; chopped(1) removes it before the
    // anchored match.
    QVERIFY2(written.endsWith(QLatin1Char('\n')), qPrintable(written));
    QVERIFY2(lineForm(level, text).match(written.chopped(1)).hasMatch(), qPrintable(written));
}

void LogTest::restartsTheFileOnlyPastTheLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("restarted");

    // A file of exactly 102400 bytes is still appended to, and only 102401 bytes starts it afresh,
    // so the limit is strictly greater-than.
    QTest::newRow("exactly 102400 bytes: appended") << 102400 << false;
    QTest::newRow("102401 bytes: restarted") << 102401 << true;
    QTest::newRow("small: appended") << 10 << false;
}

void LogTest::restartsTheFileOnlyPastTheLimit()
{
    QFETCH(int, size);
    QFETCH(bool, restarted);

    const QByteArray old(size, 'x');
    {
        QFile file(logName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), qint64(size));
    }
    qDebug().noquote() << "signal: 4";

    const QByteArray written = readLog();
    // After a restart the old bytes are gone and the file holds only the new line; otherwise the
    // new line begins at offset size.
    QCOMPARE(written.startsWith(old), !restarted);
    const QString added = QString::fromUtf8(restarted ? written : written.mid(size));
    QVERIFY2(lineForm(QStringLiteral("Debug"), QStringLiteral("signal: 4"))
                 .match(added.chopped(1))
                 .hasMatch(),
             qPrintable(added));
}

void LogTest::lineFromAnotherThreadReachesListenerInMainThread()
{
    QStringList heard;
    QThread *heardIn = nullptr;
    connect(log, &Mydebug::deliverMsgSignal, this, [&](const QString &line) {
        heard.append(line);
        heardIn = QThread::currentThread();
    });

    // The line is logged from a separate thread, yet heardIn must be the main thread. The listener
    // is therefore reached through the main event loop, which QTRY_COMPARE spins.
    QThread *modemThread = QThread::create([] { qDebug().noquote() << "find path is error"; });
    modemThread->start();
    QVERIFY(modemThread->wait(5000));
    delete modemThread;

    QTRY_COMPARE(heard.size(), 1);
    QCOMPARE(heardIn, QThread::currentThread());
    QVERIFY(lineForm(QStringLiteral("Debug"), QStringLiteral("find path is error"))
                .match(heard.first())
                .hasMatch());
    // The file holds exactly the line that was signalled, plus one newline.
    QCOMPARE(readLog(), heard.first().toUtf8() + '\n');
}

CRANE_TEST_GUILESS_MAIN(LogTest)
#include "tst_log.moc"
