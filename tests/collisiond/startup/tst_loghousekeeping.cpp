/*
 * Tests log housekeeping. isExpiredLogFile judges a file's age against a given moment, and
 * removeOldLogFiles deletes the expired text files of one folder and returns how many it removed.
 * formatLogLine builds one log line from level, time, source file, line number and message. Both
 * housekeeping calls take the current time as an argument, so the tests move the clock forward
 * instead of ageing files.
 */
#include "loghousekeeping.h"

#include <testmain.h>

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// The file is new, so only a clock moved forward makes it old.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("line\r\n");
}

} // namespace

class LogHousekeepingTest : public QObject
{
    Q_OBJECT
private slots:
    void keepsSevenDays_data();
    void keepsSevenDays();
    void removesOnlyOldTextFilesOfTheFolder();
    void missingFolderIsNothingToDo();
    void formatsLogLine();
};

void LogHousekeepingTest::keepsSevenDays_data()
{
    // A fixed moment keeps the boundary rows independent of the real clock.
    const QDateTime now(QDate(2026, 12, 14), QTime(8, 0));
    QTest::addColumn<QDateTime>("created");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("expired");
    // The seven-day limit is inclusive: exactly seven days is kept, and one millisecond more
    // expires.
    QTest::newRow("exactly seven days") << now.addDays(-7) << now << false;
    QTest::newRow("a millisecond more") << now.addDays(-7).addMSecs(-1) << now << true;
    QTest::newRow("yesterday") << now.addDays(-1) << now << false;
}

void LogHousekeepingTest::keepsSevenDays()
{
    QFETCH(QDateTime, created);
    QFETCH(QDateTime, now);
    QFETCH(bool, expired);
    QCOMPARE(isExpiredLogFile(created, now), expired);
}

void LogHousekeepingTest::removesOnlyOldTextFilesOfTheFolder()
{
    // The paths are relative, so the folder is made in the working directory.
    QVERIFY(QDir().mkpath(QStringLiteral("log/sub")));
    touch(QStringLiteral("log/2026-12-01.txt"));
    touch(QStringLiteral("log/OLD.TXT"));
    touch(QStringLiteral("log/keep.log"));
    touch(QStringLiteral("log/.hidden.txt"));
    touch(QStringLiteral("log/sub/nested.txt"));

    // Nothing is old yet.
    QCOMPARE(removeOldLogFiles(QDir(QStringLiteral("log")), QDateTime::currentDateTime()), 0);

    // Eight days on, the two text files of the folder itself go.
    const QDateTime later = QDateTime::currentDateTime().addDays(8);
    // The two removed files are 2026-12-01.txt and OLD.TXT, so the extension match ignores case.
    // keep.log, the hidden .hidden.txt and sub/nested.txt stay, so subfolders are not entered.
    QCOMPARE(removeOldLogFiles(QDir(QStringLiteral("log")), later), 2);
    QVERIFY(!QFile::exists(QStringLiteral("log/2026-12-01.txt")));
    QVERIFY(!QFile::exists(QStringLiteral("log/OLD.TXT")));
    QVERIFY(QFile::exists(QStringLiteral("log/keep.log")));
    QVERIFY(QFile::exists(QStringLiteral("log/.hidden.txt")));
    QVERIFY(QFile::exists(QStringLiteral("log/sub/nested.txt")));
}

void LogHousekeepingTest::missingFolderIsNothingToDo()
{
    // A folder that does not exist removes nothing and returns 0.
    QCOMPARE(removeOldLogFiles(QDir(QStringLiteral("no-such-folder")),
                               QDateTime::currentDateTime().addDays(30)),
             0);
}

void LogHousekeepingTest::formatsLogLine()
{
    const QDateTime time(QDate(2026, 12, 14), QTime(8, 1, 2, 345));
    // The expected form is the date, the time with milliseconds, the level in brackets, two
    // spaces, then file<line>: message.
    QCOMPARE(formatLogLine(QtWarningMsg, time, "jcjj.cpp", 42, QStringLiteral("text")),
             QStringLiteral("2026-12-14 08:01:02.345 [Warning]  jcjj.cpp<42>: text"));
}

CRANE_TEST_GUILESS_MAIN(LogHousekeepingTest)
#include "tst_loghousekeeping.moc"
