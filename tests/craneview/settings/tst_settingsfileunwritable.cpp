// A settings file that cannot be written: the bridge starts with the defaults and says so when
// a value is not stored, instead of reporting success.
#include "networkisolation.h"
#include "qmlapi.h"

#include <testmain.h>

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

class SettingsFileUnwritableTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void valuesThatCannotBeStoredAreReportedAsSuch();

private:
    QmlApi *api = nullptr;
};

void SettingsFileUnwritableTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    // A folder where the file should be: nothing can be read from or written to it.
    QVERIFY(QDir().mkdir(QStringLiteral("user_config.ini")));
    api = new QmlApi;
}

void SettingsFileUnwritableTest::cleanupTestCase()
{
    delete api;
}

void SettingsFileUnwritableTest::valuesThatCannotBeStoredAreReportedAsSuch()
{
    QSignalSpy toWorker(api, &QmlApi::autoFallowCalibrationSignal);
    QVERIFY(api->readConfig());
    QCOMPARE(toWorker.at(0).at(0).value<QVector<double>>(),
             (QVector<double>{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.0, 10.0}));
    QVERIFY(!api->writeConfig(QStringLiteral("autoFallowCalibration"), QStringLiteral("H50"), 0.3));
    QVERIFY(QFileInfo(QStringLiteral("user_config.ini")).isDir());
}

CRANE_TEST_MAIN(SettingsFileUnwritableTest)
#include "tst_settingsfileunwritable.moc"
