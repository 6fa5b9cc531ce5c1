/*
 * Tests for the Config singleton, which keeps its values in user_config.ini: a default for an
 * absent file, a write that reads back and lands in the file, one instance across threads, and a
 * failed save. The slots share that one file and run in the order written, so the first must find
 * no file, and the last removes the file the second created. The launcher gives the program a
 * fresh directory, not each slot.
 */
#include "config.h"

#include <testmain.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtConcurrent>
#include <QtTest>

// Config works on "./user_config.ini" of the working directory; the test launcher gives every
// test a fresh one.
class TestConfig : public QObject
{
    Q_OBJECT
private slots:
    void absentFileGivesEveryReaderItsDefault()
    {
        // This slot has to run before any write, or the file would already exist and the defaults
        // would not be tested.
        QVERIFY(!QFile::exists(QStringLiteral("user_config.ini")));
        Config *config = Config::get_instance();
        QCOMPARE(
            config->readValue(QStringLiteral("voice"), QStringLiteral("enlarge"), 3.0).toDouble(),
            3.0);
        QCOMPARE(
            config->readValue(QStringLiteral("autoFallowCalibration"), QStringLiteral("topH"), 10.0)
                .toDouble(),
            10.0);
        QCOMPARE(config->readValue(QStringLiteral("server"), QStringLiteral("port"), 22222).toInt(),
                 22222);
    }

    void writtenValueReadsBackAndReachesTheFile()
    {
        Config *config = Config::get_instance();
        QVERIFY(config->writeValue(QStringLiteral("voice"), QStringLiteral("enlarge"), 4.5));
        QCOMPARE(
            config->readValue(QStringLiteral("voice"), QStringLiteral("enlarge"), 3.0).toDouble(),
            4.5);
        QFile file(QStringLiteral("user_config.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // The file must hold the group header directly followed by the key line; the check is on
        // the raw bytes, not on a reread value.
        QVERIFY2(content.contains("[voice]\nenlarge=4.5"), content.constData());
        // The written group must also show up among the groups that getHead() returns.
        QVERIFY(config->getHead().contains(QStringLiteral("voice")));
    }

    void everyThreadGetsTheSameInstance()
    {
        QList<QFuture<Config *>> calls;
        // Sixteen calls from pool threads race for the first creation; a single pointer in the set
        // shows they all got one instance.
        for (int i = 0; i < 16; ++i)
            calls << QtConcurrent::run([] { return Config::get_instance(); });
        QSet<Config *> seen;
        for (auto &call : calls)
            seen.insert(call.result());
        QCOMPARE(seen.size(), 1);
        // The instance the threads saw is also the one the main thread gets.
        QCOMPARE(*seen.begin(), Config::get_instance());
    }

    void writeThatCannotReachTheDiskReportsFailure()
    {
        Config *config = Config::get_instance();
        // The remove succeeds only because the earlier write slot left the file behind.
        QVERIFY(QFile::remove(QStringLiteral("user_config.ini")));
        // A folder in the file's place: the settings cannot be saved, even by root.
        QVERIFY(QDir::current().mkdir(QStringLiteral("user_config.ini")));
        // The write reports failure when the path is a directory.
        QVERIFY(!config->writeValue(QStringLiteral("voice"), QStringLiteral("enlarge"), 5.0));
        QVERIFY(QDir::current().rmdir(QStringLiteral("user_config.ini")));
    }
};

CRANE_TEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
