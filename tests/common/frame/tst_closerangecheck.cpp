// The check that decides whether child processes are set up with close_range, run as a
// toolchain would run it: the child-process library is configured and built on its own, with the
// headers of this machine and with those of a toolchain that lacks a part of what it uses.
#include <testmain.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString closeRangeDir = QStringLiteral(CRANE_SOURCE_DIR "/tests/common/frame/closerange");

// Runs a command to its end; its output goes into `output`.
bool run(const QString &program, const QStringList &arguments, QByteArray &output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(170000))
        return false;
    output += process.readAll();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class CloseRangeCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void closeRangeIsUsedOnlyWhereTheHeadersHaveAllItNeeds_data()
    {
        QTest::addColumn<QString>("includeDir"); // searched before the system's headers
        QTest::addColumn<bool>("used");
        QTest::newRow("this toolchain") << QString() << true;
        QTest::newRow("kernel headers 5.10: no CLOSE_RANGE_CLOEXEC")
            << closeRangeDir + QStringLiteral("/kernel-headers-5.10") << false;
    }

    void closeRangeIsUsedOnlyWhereTheHeadersHaveAllItNeeds()
    {
        QFETCH(QString, includeDir);
        QFETCH(bool, used);
        QTemporaryDir build;
        QVERIFY(build.isValid());
        const QString flags = includeDir.isEmpty() ? QString() : QStringLiteral("-I") + includeDir;
        QByteArray output;
        QVERIFY2(
            run(QStringLiteral(CMAKE_COMMAND),
                {QStringLiteral("-S"), closeRangeDir + QStringLiteral("/project"),
                 QStringLiteral("-B"), build.path(), QStringLiteral("-G"), QStringLiteral("Ninja"),
                 QStringLiteral("-DCRANE_SOURCE_DIR=" CRANE_SOURCE_DIR),
                 QStringLiteral("-DCMAKE_C_FLAGS=") + flags,
                 QStringLiteral("-DCMAKE_CXX_FLAGS=") + flags},
                output),
            output.constData());
        const QByteArray verdict = used ? "close_range: used" : "close_range: not used";
        QVERIFY2(output.contains(verdict), output.constData());
        // And the library builds so.
        QVERIFY2(
            run(QStringLiteral(CMAKE_COMMAND), {QStringLiteral("--build"), build.path()}, output),
            output.constData());
    }
};

CRANE_TEST_GUILESS_MAIN(CloseRangeCheckTest)
#include "tst_closerangecheck.moc"
