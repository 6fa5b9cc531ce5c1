// The test main's hand-over of other threads' messages to the test's thread, with QtTest's own
// logger: runs of this program in a child process are read whole.
#include "testmain.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Names the environment variable that tells a run of this program which child it is; main reads
// the same name, and when it is unset the program runs TestMainTest, which starts the children.
const QString childVariable = QStringLiteral("CRANE_TESTMAIN_CHILD");

// The defaults describe a child that never finished: not finished, a crash exit and exit code -1,
// with no lines.
struct ChildOutcome
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QStringList lines;
};

// Runs this program again as the child `name`, with the QtTest arguments given.
ChildOutcome runChild(const QString &name, const QStringList &arguments)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childVariable, name);
    child.setProcessEnvironment(environment);
    // Standard error is merged into the output, so a message written straight to standard error,
    // as a fatal one from another thread is, is read with the rest.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    ChildOutcome outcome;
    // A child still running after two minutes is killed, and the default outcome is returned, so
    // the caller's QVERIFY(run.finished) fails.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return outcome;
    }
    outcome.finished = true;
    outcome.status = child.exitStatus();
    outcome.exitCode = child.exitCode();
    outcome.lines = QString::fromLocal8Bit(child.readAll()).split(QLatin1Char('\n'));
    return outcome;
}

} // namespace

// A worker logs without pause while the test thread goes through many short rows, each ending
// while the worker may be logging.
class FloodRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Logs every 20 microseconds until m_stop is set; m_count is written only after the loop,
        // and cleanupTestCase reads it after join(), which orders the write before the read.
        m_worker = std::thread([this] {
            int count = 0;
            while (!m_stop.load()) {
                qDebug("worker message %d", count++);
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            m_count = count;
        });
    }
    void cleanupTestCase()
    {
        m_stop = true;
        m_worker.join();
        // Logged on the test thread, so worker messages still queued are taken and logged before
        // it; the parent compares this number with the worker lines it saw.
        qInfo("the worker logged %d messages", m_count);
    }
    void rows_data()
    {
        QTest::addColumn<int>("row");
        // Many short rows make many row ends fall while the worker is logging.
        for (int row = 0; row < 60000; ++row)
            QTest::addRow("row %d", row) << row;
    }
    void rows()
    {
        QFETCH(int, row);
        QVERIFY(row >= 0);
        // On even rows the posted take runs here; on odd rows the queued messages wait for the
        // next event handling or message of the test thread.
        if (row % 2 == 0)
            QCoreApplication::processEvents();
    }

private:
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    int m_count = 0;
};

class FatalRun : public QObject
{
    Q_OBJECT
private slots:
    void workerGivesUp()
    {
        // The handler writes this at once to standard error, since it ends the process, before
        // join() returns.
        std::thread([] { qFatal("the worker gives up"); }).join();
    }
};

class TestMainTest : public QObject
{
    Q_OBJECT
private slots:
    void everyMessageOfAWorkerIsLoggedOnceInOrderWhileRowsEnd();
    void messageOfAnotherThreadIsMatchedAsExpected_data();
    void messageOfAnotherThreadIsMatchedAsExpected();
    void fatalMessageOfAnotherThreadIsWrittenAtOnce();
};

void TestMainTest::everyMessageOfAWorkerIsLoggedOnceInOrderWhileRowsEnd()
{
    // Without a bound every message goes all the way through QtTest's logger.
    const ChildOutcome run = runChild(QStringLiteral("flood"), {"-maxwarnings", "0"});
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);

    // Through QtTest's logger, so labelled with the function the test thread was in.
    const QRegularExpression workerLine(
        QStringLiteral(R"(^QDEBUG : FloodRun::\w+\(.*\) worker message (\d+)$)"));
    const QRegularExpression countLine(
        QStringLiteral(R"(^QINFO  : FloodRun::cleanupTestCase\(\) the worker logged (\d+) )"));
    int expected = 0;
    int logged = -1;
    for (const QString &line : run.lines) {
        const QRegularExpressionMatch worker = workerLine.match(line);
        if (worker.hasMatch()) {
            QVERIFY2(logged < 0, "a worker message after the test thread's own, logged later");
            QCOMPARE(worker.captured(1).toInt(), expected);
            ++expected;
            continue;
        }
        // A worker message not in QtTest's format was written by some path other than QtTest's
        // logger.
        QVERIFY2(!line.contains(QLatin1String("worker message")), qPrintable(line));
        const QRegularExpressionMatch count = countLine.match(line);
        if (count.hasMatch())
            logged = count.captured(1).toInt();
    }
    QCOMPARE(expected, logged);
    QVERIFY(logged > 0);
}

void TestMainTest::messageOfAnotherThreadIsMatchedAsExpected_data()
{
    // One row takes the message explicitly, the other lets qWait(0) run the posted take.
    QTest::addColumn<bool>("takenByTheTest");
    QTest::newRow("taken by the test") << true;
    QTest::newRow("taken when events are handled") << false;
}

void TestMainTest::messageOfAnotherThreadIsMatchedAsExpected()
{
    QFETCH(bool, takenByTheTest);
    // The expectation is set first: the message is matched only when it is logged on the test
    // thread, and it must be before the test function ends.
    QTest::ignoreMessage(QtWarningMsg, "a worker's warning");
    // join() makes sure the warning is queued before the take.
    std::thread([] { qWarning("a worker's warning"); }).join();
    if (takenByTheTest)
        TestSupport::takeThreadMessages();
    else
        QTest::qWait(0);
}

// A fatal message ends the process before the test thread could take it.
void TestMainTest::fatalMessageOfAnotherThreadIsWrittenAtOnce()
{
    // With QtTest's crash handler off, the abort shows as a crash exit, and the message must
    // appear exactly once in the output.
    const ChildOutcome run = runChild(QStringLiteral("fatal"), {"-nocrashhandler"});
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::CrashExit);
    QVERIFY2(run.lines.filter(QStringLiteral("the worker gives up")).size() == 1,
             qPrintable(run.lines.join(QLatin1Char('\n'))));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString child = qEnvironmentVariable("CRANE_TESTMAIN_CHILD");
    if (child == QLatin1String("flood")) {
        FloodRun run;
        return TestSupport::execTests(&run, argc, argv);
    }
    if (child == QLatin1String("fatal")) {
        FatalRun run;
        return TestSupport::execTests(&run, argc, argv);
    }
    TestMainTest test;
    return TestSupport::execTests(&test, argc, argv);
}

#include "tst_testmain.moc"
