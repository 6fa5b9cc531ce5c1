// Every program's bus reader against the real program: a face-recognition text it refuses is
// logged by topic and length, and nothing the text held (identity card number, photo) reaches
// the program's output or log file; nor does the refusal leave further lines.
#include <busobserver.h>
#include <networkisolation.h>
#include <refusedfacetexts.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <testmain.h>

namespace {

// The worker a supervising program forked (0 when there is none).
pid_t workerOf(qint64 supervisor)
{
    // Under Linux, this file lists the thread's child process ids, separated by spaces.
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(supervisor));
    // The pid is checked first, so no path is opened for zero or a negative pid; an unreadable
    // file gives 0.
    if (supervisor <= 0 || !children.open(QIODevice::ReadOnly))
        return 0;
    // Only the first child is taken, and empty contents give 0 through toLongLong.
    return pid_t(children.readAll().trimmed().split(' ').value(0).toLongLong());
}

} // namespace

class RefusedTextLogsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedTextsLeaveOnlyTheirTopicAndLength_data();
    void refusedTextsLeaveOnlyTheirTopicAndLength();
};

void RefusedTextLogsTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
}

void RefusedTextLogsTest::refusedTextsLeaveOnlyTheirTopicAndLength_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("logFile"); // besides the program's output
    QTest::addColumn<QByteArray>("text");
    // A line the reader wrote for such a text besides the refusal, which it must not.
    QTest::addColumn<QByteArray>("noLine");

    // The rows reuse the refused texts by index.
    const QList<TestSupport::RefusedFaceText> texts = TestSupport::refusedFaceTexts();
    QTest::newRow("craneview, operator list")
        << QStringLiteral(CRANEVIEW_PROGRAM) << QStringLiteral("Local/Authentication/Tx")
        << QStringLiteral("tower_log.txt") << texts.at(0).text << QByteArray("personlist data:");
    QTest::newRow("craneview, operator at the controls")
        << QStringLiteral(CRANEVIEW_PROGRAM) << QStringLiteral("Local/Authentication")
        << QStringLiteral("tower_log.txt") << texts.at(1).text << QByteArray();
    QTest::newRow("craneview, calibration")
        << QStringLiteral(CRANEVIEW_PROGRAM) << QStringLiteral("Local/Calibration")
        << QStringLiteral("tower_log.txt") << texts.at(2).text << QByteArray("calibration data:");
    QTest::newRow("craneview, neighbour list")
        << QStringLiteral(CRANEVIEW_PROGRAM) << QStringLiteral("Local/Vicinity/Attribute/TEXT")
        << QStringLiteral("tower_log.txt") << texts.at(3).text
        << QByteArray("current collide list is empty");
    // Programs with no log file are checked through their output alone.
    QTest::newRow("collisiond, identity")
        << QStringLiteral(COLLISIOND_PROGRAM) << QStringLiteral("Local/IdentityInfo") << QString()
        << texts.at(0).text << QByteArray();
    QTest::newRow("alarmuplink, identity")
        << QStringLiteral(ALARMUPLINK_PROGRAM) << QStringLiteral("Local/IdentityInfo") << QString()
        << texts.at(2).text << QByteArray();
    QTest::newRow("maintbridge, device id")
        << QStringLiteral(MAINTBRIDGE_PROGRAM) << QStringLiteral("Local/DUID")
        << QStringLiteral("vorndebugapp_log.txt") << texts.at(0).text
        << QByteArray("can not get duid");
    QTest::newRow("maintbridge, screen status")
        << QStringLiteral(MAINTBRIDGE_PROGRAM) << QStringLiteral("Local/KOSA/Status")
        << QStringLiteral("vorndebugapp_log.txt") << texts.at(3).text << QByteArray();
    QTest::newRow("qrservice, request")
        << QStringLiteral(QRSERVICE_PROGRAM) << QStringLiteral("Local/Qrcode/Tx") << QString()
        << texts.at(1).text << QByteArray();
}

void RefusedTextLogsTest::refusedTextsLeaveOnlyTheirTopicAndLength()
{
    QFETCH(QString, program);
    QFETCH(QString, topic);
    QFETCH(QString, logFile);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, noLine);

    // Retained, so that the program finds it whenever it subscribes.
    QVERIFY(TestSupport::publishOnBus(topic, text, 1, true));
    // When the test leaves, however it ends, the retained text is replaced with an empty one, so
    // later rows do not receive it.
    const auto clear = qScopeGuard([&topic] { TestSupport::publishOnBus(topic, {}, 1, true); });

    // Each row runs the program in a fresh folder under the working directory, which holds its
    // settings and its log file.
    QTemporaryDir folder(QDir::current().filePath(QStringLiteral("program-XXXXXX")));
    QVERIFY(folder.isValid());
    QFile settings(folder.filePath(QStringLiteral("user_config.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // The server settings point at loopback, port 22222.
    settings.write("[server]\nip=127.0.0.1\nport=22222\n");
    settings.close();

    QProcess process;
    QByteArray output;
    process.setWorkingDirectory(folder.path());
    // Standard output and standard error are merged, so one buffer gathers every line.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CRANE_PLATFORM_HOST"), QStringLiteral("127.0.0.1"));
    // The offscreen platform and the software Quick backend let GUI programs run without a
    // display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    process.setProcessEnvironment(environment);
    // output grows as the program writes, and readyRead is delivered while qWaitFor runs the event
    // loop.
    connect(&process, &QProcess::readyRead, this, [&] { output += process.readAll(); });
    process.start(program, QStringList());
    QVERIFY(process.waitForStarted(5000));
    const auto stop = qScopeGuard([&process] {
        // The supervisor first, so that it forks no new worker.
        const pid_t worker = workerOf(process.processId());
        process.kill();
        process.waitForFinished(5000);
        if (worker > 0)
            ::kill(worker, SIGKILL);
    });

    // The prefix ends where the parser's reason begins, so it matches whatever the reason is.
    const QByteArray refusal = "bus text refused on \"" + topic.toUtf8() +
                               "\": " + QByteArray::number(text.size()) + " bytes, ";
    // The program has up to 30 seconds to log the refusal; on failure the last 3000 bytes of
    // output are shown.
    QVERIFY2(QTest::qWaitFor([&] { return output.contains(refusal); }, 30000),
             output.right(3000).constData());

    QByteArray logged = output;
    if (!logFile.isEmpty()) {
        QFile log(folder.filePath(logFile));
        QVERIFY(log.open(QIODevice::ReadOnly));
        logged += log.readAll();
        // Output and log file together must hold the prefix exactly twice.
        QVERIFY2(logged.count(refusal) == 2, logged.right(3000).constData());
    }
    // Neither the identity number, the photo piece nor an embedded image marker may appear in the
    // output or the log file.
    QVERIFY2(!logged.contains(TestSupport::refusedTextIdentity), logged.right(3000).constData());
    QVERIFY2(!logged.contains(TestSupport::refusedTextPhotoPiece), logged.right(3000).constData());
    QVERIFY2(!logged.contains("base64,"), logged.right(3000).constData());
    if (!noLine.isEmpty())
        QVERIFY2(!logged.contains(noLine), logged.right(3000).constData());
}

CRANE_TEST_GUILESS_MAIN(RefusedTextLogsTest)
#include "tst_refusedtextlogs.moc"
