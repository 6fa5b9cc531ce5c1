// The id rule every program applies before an id becomes a topic level.
#include <testmain.h>
#include <topiclevel.h>

#include <QtTest>

class TopicLevelTest : public QObject
{
    Q_OBJECT
private slots:
    void refusesIdsThatReshapeATopic_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("usable");
        // Only an empty id, or one holding '/', '+' or '#', is unusable; other characters, Chinese
        // included, pass.
        QTest::newRow("plain") << "DEV-0042" << true;
        QTest::newRow("Chinese") << "塔机42" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("level separator") << "TC/42" << false;
        QTest::newRow("single-level wildcard") << "TC+42" << false;
        QTest::newRow("wildcard alone") << "+" << false;
        QTest::newRow("multi-level wildcard") << "TC#" << false;
    }

    void refusesIdsThatReshapeATopic()
    {
        QFETCH(QString, id);
        QFETCH(bool, usable);
        QCOMPARE(TopicLevel::isUsable(id), usable);
        if (!usable)
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QStringLiteral("device id refused: id \"%1\" is empty "
                                                           "or holds '/', '+' or '#'")
                                                .arg(id)));
        // "CO1" passes, so an id list with one unusable id makes accept false, and the warning
        // names only that id.
        QCOMPARE(TopicLevel::accept(QStringLiteral("device id"), {QStringLiteral("CO1"), id}),
                 usable);
    }
};

CRANE_TEST_GUILESS_MAIN(TopicLevelTest)
#include "tst_topiclevel.moc"
