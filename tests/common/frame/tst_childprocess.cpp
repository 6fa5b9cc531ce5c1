// The programs' child processes: they inherit none of our descriptors but the standard ones,
// and a program that cannot be started is still reported so.
#include <childprocess.h>

#include <QtTest>

#include <fcntl.h>
#include <testmain.h>
#include <unistd.h>

class ChildProcessTest : public QObject
{
    Q_OBJECT
private slots:
    void inheritsOnlyTheStandardDescriptors();
    void programThatCannotStartIsReported();
};

void ChildProcessTest::inheritsOnlyTheStandardDescriptors()
{
    // A descriptor opened without close-on-exec, as libraries outside Qt open theirs.
    const int file = ::open("/dev/zero", O_RDONLY);
    QVERIFY(file > 2);
    auto closeFile = qScopeGuard([file] { ::close(file); });

    ChildProcess child;
    child.start(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("readlink /proc/$$/fd/%1 || echo none").arg(file)});
    QVERIFY(child.waitForFinished(5000));
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("none"));
    // Ours stays open.
    QVERIFY(::fcntl(file, F_GETFD) >= 0);
}

void ChildProcessTest::programThatCannotStartIsReported()
{
    ChildProcess child;
    child.start(QStringLiteral("/nonexistent/program"), QStringList());
    QVERIFY(!child.waitForStarted(5000));
    QCOMPARE(child.error(), QProcess::FailedToStart);
}

CRANE_TEST_GUILESS_MAIN(ChildProcessTest)
#include "tst_childprocess.moc"
