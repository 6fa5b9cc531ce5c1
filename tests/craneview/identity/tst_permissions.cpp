// The password levels of the bridge: the administrator password from the settings file, the
// installer code of the hour on an injected clock, the levels that only ever come from the
// check, and a log that never holds what was typed.
#include "../settings/settingstestsupport.h"
#include "config.h"
#include "logcapture.h"
#include "networkisolation.h"
#include "permissionlevels.h"
#include "qmlapi.h"

#include <testmain.h>

#include <QJSValue>
#include <QQmlEngine>

// Each test gets a new QmlApi from init, and that bridge's clock reads the member now, so a test
// moves time by assigning to now before it calls checkPassword.
class PermissionsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultAdministratorPasswordGivesLevelTwo();
    void installerCodeHoldsForItsHourOnly();
    void levelIsNeverLowered();
    void changedPasswordSettingRefusesTheOldOne();
    void levelsCannotBeRaisedFromQml_data();
    void levelsCannotBeRaisedFromQml();
    void logNeverHoldsTheTypedText();

private:
    // Created in init and deleted in cleanup, so a level reached in one test is never seen by the
    // next.
    QmlApi *api = nullptr;
    // The same test object runs every test and init does not reset this value, so tests derive
    // installer codes from now instead of fixed texts and work from whatever hour earlier tests
    // left.
    QDateTime now{QDate(2024, 5, 17), QTime(9, 15)};
};

void PermissionsTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    // No "password" group: the default holds.
    SettingsTest::writeSettingsFile();
}

void PermissionsTest::init()
{
    api = new QmlApi;
    // The lambda reads now on every call, so later assignments to now take effect at the next
    // check without rebuilding the bridge.
    api->setLocalClock([this] { return now; });
}

void PermissionsTest::cleanup()
{
    delete api;
    api = nullptr;
}

void PermissionsTest::defaultAdministratorPasswordGivesLevelTwo()
{
    QCOMPARE(api->getCurrentPersonPermisson(), 0);
    // An empty text, the default password with its last character missing, and a short text are
    // all refused with 0, and the level stays 0.
    QCOMPARE(api->checkPassword(QString()), 0);
    QCOMPARE(api->checkPassword(QStringLiteral("mipolr583")), 0);
    QCOMPARE(api->checkPassword(QStringLiteral("1")), 0);
    QCOMPARE(api->getCurrentPersonPermisson(), 0);
    // Only the exact text gives 2, and the current level follows the result.
    QCOMPARE(api->checkPassword(QStringLiteral("mipolr5836")), 2);
    QCOMPARE(api->getCurrentPersonPermisson(), 2);
}

void PermissionsTest::installerCodeHoldsForItsHourOnly()
{
    // Run in declaration order this starts at 9:15; the code of that hour is taken at 9:45, still
    // the same hour, and refused at 10:45.
    const QString code = PermissionLevels::installerCode(now);
    now = now.addSecs(30 * 60);
    QCOMPARE(api->checkPassword(code), 3);
    QCOMPARE(api->getCurrentPersonPermisson(), 3);
    // The next hour has another code.
    now = now.addSecs(3600);
    QCOMPARE(api->checkPassword(code), 0);
    QCOMPARE(api->checkPassword(PermissionLevels::installerCode(now)), 3);
}

void PermissionsTest::levelIsNeverLowered()
{
    QCOMPARE(api->checkPassword(PermissionLevels::installerCode(now)), 3);
    // A refusal returns 0 but leaves level 3 in place; only a later success changes the level,
    // even to a lower one.
    QCOMPARE(api->checkPassword(QStringLiteral("wrong")), 0);
    QCOMPARE(api->getCurrentPersonPermisson(), 3);
    // Each successful entry sets its own level.
    QCOMPARE(api->checkPassword(QStringLiteral("mipolr5836")), 2);
    QCOMPARE(api->getCurrentPersonPermisson(), 2);
}

void PermissionsTest::changedPasswordSettingRefusesTheOldOne()
{
    // The shared Config instance is written, and the existing bridge refuses the old password on
    // its very next check, so the setting is read at check time.
    QVERIFY(Config::get_instance()->writeValue(QStringLiteral("password"), QStringLiteral("admin"),
                                               QStringLiteral("Kr4n-Hk7")));
    QCOMPARE(api->checkPassword(QStringLiteral("mipolr5836")), 0);
    QCOMPARE(api->getCurrentPersonPermisson(), 0);
    QCOMPARE(api->checkPassword(QStringLiteral("Kr4n-Hk7")), 2);
    // An emptied setting opens nothing with an empty text.
    QVERIFY(Config::get_instance()->writeValue(QStringLiteral("password"), QStringLiteral("admin"),
                                               QString()));
    // A bridge built after the setting was emptied must not accept an empty text as a match for
    // the empty setting.
    QmlApi fresh;
    QCOMPARE(fresh.checkPassword(QString()), 0);
    QCOMPARE(fresh.getCurrentPersonPermisson(), 0);
    // Writes the default back so the later tests in this file, which use the default password,
    // still get level 2.
    QVERIFY(Config::get_instance()->writeValue(QStringLiteral("password"), QStringLiteral("admin"),
                                               PermissionLevels::defaultAdminPassword()));
}

void PermissionsTest::levelsCannotBeRaisedFromQml_data()
{
    // A member QML must not see at all (empty for one it sees but that must refuse), and the
    // call a screen would make.
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QString>("call");
    QTest::newRow("administrator level")
        << QByteArray("getAdminPermission()") << QStringLiteral("api.getAdminPermission()");
    QTest::newRow("installer level")
        << QByteArray("getExportPermission()") << QStringLiteral("api.getExportPermission()");
    QTest::newRow("installer code")
        << QByteArray("getExportPassd()") << QStringLiteral("api.getExportPassd()");
    QTest::newRow("administrator password through the settings writer")
        << QByteArray() << QStringLiteral("api.writeConfig('password', 'admin', 1234)");
}

void PermissionsTest::levelsCannotBeRaisedFromQml()
{
    QFETCH(QByteArray, member);
    QFETCH(QString, call);
    // A named member must be missing from the meta-object and must not be callable by name through
    // invokeMethod.
    if (!member.isEmpty()) {
        QCOMPARE(api->metaObject()->indexOfMethod(member.constData()), -1);
        // invokeMethod takes a bare name, so the parameter list is cut off: "getAdminPermission()"
        // becomes "getAdminPermission".
        const QByteArray name = member.left(member.indexOf('('));
        QVERIFY(!QMetaObject::invokeMethod(api, name.constData()));
    }
    {
        QQmlEngine engine;
        // The engine is destroyed at the end of this block, and CppOwnership keeps it from
        // deleting api, which cleanup deletes.
        QQmlEngine::setObjectOwnership(api, QQmlEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("api"), engine.newQObject(api));
        const QJSValue result = engine.evaluate(call);
        // A call to a member QML cannot see evaluates to an error; the settings-writer row must
        // instead return false.
        QVERIFY2(result.isError() || (result.isBool() && !result.toBool()),
                 qPrintable(result.toString()));
    }
    QCOMPARE(api->getCurrentPersonPermisson(), 0);
    // The text the writeConfig row tried to store must still be refused afterwards.
    QCOMPARE(api->checkPassword(QStringLiteral("1234")), 0);
    QCOMPARE(api->getCurrentPersonPermisson(), 0);
    // The check itself must stay callable by its full signature, so hiding the raising members
    // leaves the normal way in open.
    QVERIFY(api->metaObject()->indexOfMethod("checkPassword(QString)") >= 0);
}

void PermissionsTest::logNeverHoldsTheTypedText()
{
    // Collects log messages while this object lives.
    LogCapture log;
    const QString code = PermissionLevels::installerCode(now);
    api->checkPassword(QStringLiteral("mipolr5836"));
    api->checkPassword(QStringLiteral("Wr0ng#Typed"));
    api->checkPassword(code);
    QVERIFY(LogCapture::contains(QStringLiteral("password accepted: level 2")));
    QVERIFY(LogCapture::contains(QStringLiteral("password refused")));
    for (const QString &line : LogCapture::messages()) {
        QVERIFY2(!line.contains(QLatin1String("mipolr5836")), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("Wr0ng#Typed")), qPrintable(line));
        // The installer code is looked for only in lines about passwords, while the two typed
        // texts must appear in no line at all.
        if (line.contains(QLatin1String("password")))
            QVERIFY2(!line.contains(code), qPrintable(line));
    }
}

CRANE_TEST_MAIN(PermissionsTest)

#include "tst_permissions.moc"
