// The language switcher as QML would reach it, and the empty table model.
#include "clanguage.h"
#include "findatalist.h"

#include <testmain.h>

#include <QCoreApplication>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class HostClassesTest : public QObject
{
    Q_OBJECT

private slots:
    void languageSwitcherOffersItselfToQml();
    void languageChangeLoadsTheFileOfTheLanguage_data();
    void languageChangeLoadsTheFileOfTheLanguage();
    void tableModelIsEmpty();
};

// Builds the switcher on a fresh engine and checks that it set itself as the root context property
// myLanguage, which is the name the QML expressions below use to reach strTag and
// requestChangedLanguage.
void HostClassesTest::languageSwitcherOffersItselfToQml()
{
    QQmlEngine engine;
    CLanguage language(&engine);
    QCOMPARE(engine.rootContext()->contextProperty(QStringLiteral("myLanguage")).value<QObject *>(),
             &language);

    // The spy is attached before anything is evaluated, so the later count holds only the change
    // made through QML.
    QSignalSpy changed(&language, &CLanguage::strTagChanged);
    // Appending strTag to a literal is the pattern a retranslating binding uses; the result equals
    // the bare literal, so strTag starts with no text.
    QQmlExpression tag(engine.rootContext(), nullptr,
                       QStringLiteral("\"说明\" + myLanguage.strTag"));
    QCOMPARE(tag.evaluate().toString(), QStringLiteral("说明"));

    // QtTest fails the slot if no matching warning arrives, so this also asserts that the missing
    // language file is reported.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("language file not loaded")));
    QQmlExpression call(engine.rootContext(), nullptr,
                        QStringLiteral("myLanguage.requestChangedLanguage(1)"));
    call.evaluate();
    // On failure, the QML error text becomes the test's message.
    QVERIFY2(!call.hasError(), qPrintable(call.error().toString()));
    QCOMPARE(changed.count(), 1);
    // One strTagChanged is emitted even though no file loaded, and strTag still has no text
    // afterwards.
    QCOMPARE(language.strTag(), QString());
}

void HostClassesTest::languageChangeLoadsTheFileOfTheLanguage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::newRow("Chinese") << int(CLanguage::LANGUAGE_CH) << QStringLiteral("language_ch.ts");
    QTest::newRow("English") << int(CLanguage::LANGUAGE_EN) << QStringLiteral("en.ts");
    // A value past the listed languages (LANHUAGE_NUM) falls back to the same file as English.
    QTest::newRow("any other value") << int(CLanguage::LANHUAGE_NUM) << QStringLiteral("en.ts");
}

void HostClassesTest::languageChangeLoadsTheFileOfTheLanguage()
{
    QFETCH(int, type);
    QFETCH(QString, file);
    // translationFile is static, so the mapping is checked without an engine or a switcher.
    QCOMPARE(CLanguage::translationFile(CLanguage::LANGUAGE_TYPE(type)), file);

    // Neither file exists in the working directory: the change still installs the (empty)
    // translator, says so in the log and tells the bindings.
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // The working directory is restored before the comparison, because a failing QCOMPARE returns
    // at once and would leave later tests running inside the temporary directory.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(directory.path());
    QQmlEngine engine;
    CLanguage language(&engine);
    QSignalSpy changed(&language, &CLanguage::strTagChanged);
    // The file name is escaped because its '.' would otherwise match any character in the pattern.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(file)));
    language.requestChangedLanguage(CLanguage::LANGUAGE_TYPE(type));
    QDir::setCurrent(previous);
    QCOMPARE(changed.count(), 1);
}

void HostClassesTest::tableModelIsEmpty()
{
    finDataList model;
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    // No row 0 exists, so even index(0, 0) comes back invalid.
    QVERIFY(!model.index(0, 0).isValid());
    QVERIFY(!model.parent(QModelIndex()).isValid());
    QVERIFY(!model.data(QModelIndex()).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
    QVERIFY(!model.hasChildren());
}

CRANE_TEST_MAIN(HostClassesTest)
#include "tst_hostclasses.moc"
