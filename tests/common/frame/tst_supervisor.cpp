#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestSupervisor : public QObject
{
    Q_OBJECT
private slots:
    void normalEndReturnsTheWorkersCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("zero") << 0 << QByteArray("0");
        QTest::newRow("three") << 3 << QByteArray("3");
        QTest::newRow("255 prints as a signed byte") << 255 << QByteArray("-1");
    }

    void normalEndReturnsTheWorkersCode()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, printed);
        QProcess probe;
        probe.start(QStringLiteral(FRAME_PROBE), {QStringLiteral("exit"), QString::number(code)});
        QVERIFY(probe.waitForFinished(10000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), code);
        QCOMPARE(probe.readAllStandardOutput(),
                 "tarn_main terminated normally , exit code: " + printed + "\n");
    }

    void workerKilledBySignalIsStartedAgain()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("crashed"));
        QProcess probe;
        probe.start(QStringLiteral(FRAME_PROBE), {QStringLiteral("crash-once"), marker});
        QVERIFY(probe.waitForFinished(10000));
        QVERIFY(QFile::exists(marker));
        QCOMPARE(probe.exitCode(), 0);
        QCOMPARE(probe.readAllStandardOutput(),
                 QByteArray("tarn_main terminated abnormally , reboot now...\n"
                            "tarn_main terminated normally , exit code: 0\n"));
    }
};

QTEST_GUILESS_MAIN(TestSupervisor)
#include "tst_supervisor.moc"
