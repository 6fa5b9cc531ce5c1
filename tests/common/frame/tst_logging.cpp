/*
 * Tests of the two log line formats, of the size limit in LogFile::append, and of both installed
 * message handlers. The handlers run in frame_probe, a separate process, because installing one
 * changes how this process logs. Each probe runs in its own temporary directory, which is also
 * where tower_log.txt is written. The checks then compare its standard output with what it wrote
 * to the file.
 */
#include "debugfilelog.h"
#include "logfile.h"
#include "towerlog.h"

#include <testmain.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Starts frame_probe with the given arguments in workingDirectory and waits up to ten seconds for
// it to end. It returns the non-empty lines of its standard output and stores the raw bytes in
// standardOutput. Whether the probe finished is not checked; an unfinished run shows up as missing
// lines.
QStringList runProbe(const QStringList &arguments, const QString &workingDirectory,
                     QByteArray *standardOutput)
{
    QProcess probe;
    probe.setWorkingDirectory(workingDirectory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The local 8-bit codec must play no part: Chinese texts survive under LANG=C.
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(FRAME_PROBE), arguments);
    probe.waitForFinished(10000);
    *standardOutput = probe.readAllStandardOutput();
    // The output is decoded as UTF-8 whatever the locale, so the Chinese text only matches if the
    // handler wrote UTF-8.
    return QString::fromUtf8(*standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestLogging : public QObject
{
    Q_OBJECT
private slots:
    void towerLineHasTimestampThenLevel_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        // The stamp is 25 characters wide, which is the offset used to cut bodies from logged
        // lines further down.
        const QString stamp = QStringLiteral("[2021/06/01 08:00:00.123]");
        // Only the Debug level gets a blank after the message; the other levels end at the text.
        QTest::newRow("debug keeps a trailing blank") << int(QtDebugMsg) << stamp + "Debug: x ";
        QTest::newRow("warning") << int(QtWarningMsg) << stamp + "Warning: x";
        QTest::newRow("critical") << int(QtCriticalMsg) << stamp + "Critical: x";
        QTest::newRow("fatal") << int(QtFatalMsg) << stamp + "Fatal: x";
        QTest::newRow("info") << int(QtInfoMsg) << stamp + "Info: x";
    }

    void towerLineHasTimestampThenLevel()
    {
        QFETCH(int, type);
        QFETCH(QString, expected);
        const QDateTime when(QDate(2021, 6, 1), QTime(8, 0, 0, 123));
        QCOMPARE(TowerLog::formatLine(QtMsgType(type), QStringLiteral("x"), when), expected);
    }

    void debugFileLineCarriesTheContext_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("level");
        QTest::newRow("debug") << int(QtDebugMsg) << "Debug";
        QTest::newRow("warning") << int(QtWarningMsg) << "Warning";
        QTest::newRow("critical") << int(QtCriticalMsg) << "Critical";
        QTest::newRow("fatal") << int(QtFatalMsg) << "Fatal";
    }

    void debugFileLineCarriesTheContext()
    {
        QFETCH(int, type);
        QFETCH(QString, level);
        // The arguments are file, line, function and category; the expected line shows the first
        // three and no category.
        const QMessageLogContext context("dial.cpp", 42, "void dial()", "default");
        QCOMPARE(
            DebugFileLog::formatLine(QtMsgType(type), context, QStringLiteral("up"),
                                     QStringLiteral("[t]")),
            QStringLiteral("[t]: %1: up (file:dial.cpp, line:42, func: void dial())").arg(level));
        const QMessageLogContext empty;
        QCOMPARE(DebugFileLog::formatLine(QtMsgType(type), empty, QStringLiteral("up"),
                                          QStringLiteral("[t]")),
                 QStringLiteral("[t]: %1: up (file:, line:0, func: )").arg(level));
    }

    void towerHandlerWritesFileAndStandardOutputInUtf8()
    {
        QTemporaryDir dir;
        QByteArray output;
        const QStringList printed = runProbe({QStringLiteral("towerlog")}, dir.path(), &output);
        const QStringList logged = fileLines(dir.filePath(QStringLiteral("tower_log.txt")));
        // Five lines, one for each call in the probe's logOnePerLevel, in call order.
        QCOMPARE(logged.size(), 5);
        // The first five lines on standard output must match the file line for line.
        QCOMPARE(printed.mid(0, 5), logged);
        const QRegularExpression stamp(
            QStringLiteral("^\\[\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}\\]"));
        QStringList bodies;
        for (const QString &line : logged) {
            QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
            // Drops the 25-character stamp so the bodies can be compared exactly.
            bodies << line.mid(25);
        }
        // The last body shows the Chinese text logged through a stream: quoted, with the Debug
        // trailing blank.
        QCOMPARE(bodies, (QStringList{QStringLiteral("Debug: plain debug "),
                                      QStringLiteral("Info: some info"),
                                      QStringLiteral("Warning: a warning"),
                                      QStringLiteral("Critical: a critical"),
                                      QStringLiteral("Debug: \"力矩预警\" ")}));
    }

    void unwritableLogStillReachesStandardOutput()
    {
        QTemporaryDir dir;
        // A folder where the file should be: the file cannot be opened, even by root.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("tower_log.txt")));
        QByteArray output;
        const QStringList printed = runProbe({QStringLiteral("towerlog")}, dir.path(), &output);
        // At least five lines, so extra output from the failed open does not fail the test; what
        // matters is that the messages still arrive.
        QVERIFY(printed.size() >= 5);
        QVERIFY(printed.first().endsWith(QLatin1String("Debug: plain debug ")));
    }

    void oversizedLogIsStartedAgain_data()
    {
        QTest::addColumn<qint64>("existingSize");
        QTest::addColumn<bool>("kept");
        // These rows sit on either side of TowerLog::sizeLimit; if that constant changes, they
        // must change with it.
        QTest::newRow("exactly at the limit is kept") << qint64(104857600) << true;
        QTest::newRow("one byte over is deleted") << qint64(104857601) << false;
    }

    void oversizedLogIsStartedAgain()
    {
        QFETCH(qint64, existingSize);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tower_log.txt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize on a new file only sets the size, so a 100 MiB file is cheap to make.
            QVERIFY(file.resize(existingSize)); // sparse: costs no disk
        }
        const QString line = QStringLiteral("next line");
        LogFile::append(path, TowerLog::sizeLimit, line);
        // One newline per line: "next line" is 9 ASCII characters, so 10 bytes. A kept file grows
        // to existingSize + 10; a deleted one holds only those 10 bytes.
        const qint64 lineSize = line.size() + 1;
        QCOMPARE(QFileInfo(path).size(), kept ? existingSize + lineSize : lineSize);
    }

    void debugFileHandlerUsesItsOwnFileAndLimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dialoxu_log.txt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte over the 102400 limit given to the probe, so the handler has to start this
            // file again.
            QVERIFY(file.resize(102401));
        }
        QByteArray output;
        runProbe({QStringLiteral("debugfilelog"), path, QStringLiteral("102400")}, dir.path(),
                 &output);
        const QStringList logged = fileLines(path);
        QCOMPARE(logged.size(), 5);
        QVERIFY(logged.at(0).contains(QLatin1String(": Debug: plain debug (file:")));
        QVERIFY(logged.at(2).contains(QLatin1String(": Warning: a warning (file:")));
        QVERIFY(logged.at(4).contains(QStringLiteral("力矩预警")));
    }
};

CRANE_TEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
