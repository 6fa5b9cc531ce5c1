/*
 * Checks what the crane screens show once recorded bus messages arrive. It uses the running host
 * and the test broker, and reads the text properties of named QML items and the lists behind the
 * alarm pop-ups and records. Messages go out through TestSupport::publishOnBus and reach the
 * screen asynchronously, so the first check after each publish polls with a QTRY macro. All slots
 * share the one host that initTestCase starts, so each slot sees the state the slots before it
 * left: the alarm slots end the alarms they raise, and the silence slots put back the timers they
 * change.
 */
#include "broadcastalarm.h"
#include "busobserver.h"
#include "globalpara.h"
#include "myshowimage.h"
#include "networkisolation.h"
#include "qmlapi.h"
#include "screenmessages.h"
#include "starthost.h"

#include <testmain.h>

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlProperty>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using ScreenMessages::fixture;

// The host with the real bridge and the test's broker: what the screens say after recorded
// messages arrive, read from the QML items, and the host's window and image channels.
class ScreenTextTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest runs these slots in the order declared, on one shared host. For example, the last
    // slot reads the 3000 ms silence interval that the slot before it restores on leaving.
    void windowIsFullScreenPortraitAndKeepsItsSize();
    void imageChannelServesTheLastPictureForAnyId();
    void liveDataReachesTheOperatingScreen();
    void alarmsReachPopupsBottomLineAndRecords();
    void endOfAnAlarmNotShownChangesNothing();
    void sensorStatusReachesTheDeviceStatusPage();
    void liveValuesGoMissingWhileTheAcquisitionUnitIsSilent();
    void liveValuesGoMissingWhenOnlyTheLiveDataStop();
    void cleanupTestCase();

private:
    QQuickItem *item(const QString &objectName) const;
    QString textOf(const QString &objectName, const QString &childName = QString()) const;
    QStringList popupTexts(int level) const;

    // Owns the running screen program for the whole run; root points into its QML tree and is not
    // owned.
    std::unique_ptr<Mywidget> host;
    QQuickItem *root = nullptr;
};

// Runs REQUIRE_ISOLATED_NETWORK before anything is published, then starts the one host all slots
// share; root stays valid until cleanupTestCase resets host.
void ScreenTextTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    host = ScreenMessages::startHost();
    QVERIFY(host);
    root = host->widget()->rootObject();
}

// Searches the whole QML tree under root by objectName and gives null when no item has that name.
QQuickItem *ScreenTextTest::item(const QString &objectName) const
{
    return root->findChild<QQuickItem *>(objectName);
}

// Gives the marker "<missing>" rather than an empty string when an item is absent, so a failed
// comparison prints a value that cannot be mistaken for a blank field.
QString ScreenTextTest::textOf(const QString &objectName, const QString &childName) const
{
    QQuickItem *found = item(objectName);
    // Only narrows to the child when the outer item exists, so a missing outer name also ends as
    // "<missing>".
    if (found && !childName.isEmpty())
        found = found->findChild<QQuickItem *>(childName);
    return found ? found->property("text").toString() : QStringLiteral("<missing>");
}

// Calls the QML function visibleTexts on the pop-up item with the level; if the call does not
// succeed, texts stays invalid and the result is an empty list.
QStringList ScreenTextTest::popupTexts(int level) const
{
    QVariant texts;
    QMetaObject::invokeMethod(item(QStringLiteral("alarmWidgetShow")), "visibleTexts",
                              Q_RETURN_ARG(QVariant, texts), Q_ARG(QVariant, level));
    return texts.toStringList();
}

// The window keeps its full 800 x 1280 portrait size at the origin even after QmlApi records
// another size and position; the calls are expected only to change the GlobalPara values that the
// checks read back.
void ScreenTextTest::windowIsFullScreenPortraitAndKeepsItsSize()
{
    QQuickWidget *window = host->widget();
    QCOMPARE(window->size(), QSize(800, 1280));
    QCOMPARE(root->width(), 800.0);
    QCOMPARE(root->height(), 1280.0);
    QmlApi *api = root->findChild<QmlApi *>();
    QVERIFY(api);
    api->setWidgetSize(400, 640);
    api->setWidgeMove(12, 34);
    QCOMPARE(GlobalPara::widgetW, 400);
    QCOMPARE(GlobalPara::widgetH, 640);
    QCOMPARE(GlobalPara::moveX, 12);
    QCOMPARE(GlobalPara::moveY, 34);
    // Lets the event loop run for 1.2 s, so a resize or move acting on the new values would have
    // happened before the window is checked again.
    QTest::qWait(1200);
    QCOMPARE(window->size(), QSize(800, 1280));
    QCOMPARE(window->pos(), QPoint(0, 0));
    // Puts the recorded values back to the real geometry, since GlobalPara is shared with the
    // slots after this one.
    api->setWidgetSize(800, 1280);
    api->setWidgeMove(0, 0);
}

// The provider serves whatever picture was last set on the channel, whatever id or size is asked,
// and setImage emits callQmlRefeshImg once per picture.
void ScreenTextTest::imageChannelServesTheLastPictureForAnyId()
{
    MyShowImage *channel = host->imageChannel(QStringLiteral("QrcodeImage"));
    QVERIFY(channel);
    auto *provider = static_cast<QQuickImageProvider *>(
        host->widget()->engine()->imageProvider(QStringLiteral("QrcodeImage")));
    QVERIFY(provider);
    QSize size;
    // Nothing has been set yet, so any id gives a null image.
    QVERIFY(provider->requestImage(QStringLiteral("123"), &size, QSize()).isNull());

    QSignalSpy refreshed(channel, &MyShowImage::callQmlRefeshImg);
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    channel->setImage(picture);
    QCOMPARE(refreshed.count(), 1);
    // The 10 x 10 request does not scale the answer: the 40 x 40 red picture comes back equal, and
    // so does the picture for any other id.
    QCOMPARE(provider->requestImage(QStringLiteral("0.25"), &size, QSize(10, 10)), picture);
    QCOMPARE(provider->requestImage(QStringLiteral("anything"), &size, QSize()), picture);
    // The host registers eight image channels by name; this count changes when one is added or
    // removed.
    QCOMPARE(Mywidget::imageChannelNames.size(), 8);
}

// One recorded live-data message fills each operating-screen field with its formatted value. Only
// the first check waits, up to 5 s; the rest read the same update at once.
void ScreenTextTest::liveDataReachesTheOperatingScreen()
{
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Data"),
                                      fixture(QStringLiteral("live-data.json"))));
    QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("loadField"), QStringLiteral("valueText")),
                              QStringLiteral("12.3"), 5000);
    QCOMPARE(textOf(QStringLiteral("slewingField"), QStringLiteral("valueText")),
             QStringLiteral("45"));
    QCOMPARE(textOf(QStringLiteral("travelField"), QStringLiteral("valueText")),
             QStringLiteral("30.00"));
    QCOMPARE(textOf(QStringLiteral("momentField"), QStringLiteral("valueText")),
             QStringLiteral("62"));
    QCOMPARE(textOf(QStringLiteral("cycleField"), QStringLiteral("valueText")),
             QStringLiteral("87"));
    QCOMPARE(textOf(QStringLiteral("windField"), QStringLiteral("valueText")), QStringLiteral("4"));
    // loadText carries the same load with a suffix and has no valueText child, so it is read
    // directly.
    QCOMPARE(textOf(QStringLiteral("loadText")), QStringLiteral("12.3t"));
}

void ScreenTextTest::alarmsReachPopupsBottomLineAndRecords()
{
    // Raises the three recorded levels, one message each, before any check.
    for (int level = 1; level <= 3; ++level)
        QVERIFY(
            TestSupport::publishOnBus(QStringLiteral("Local/Alarm"),
                                      fixture(QStringLiteral("alarm-level%1.json").arg(level))));
    // Waits on the last level published; the other two are then compared without waiting.
    QTRY_COMPARE_WITH_TIMEOUT(popupTexts(3), QStringList{QStringLiteral("风速预警")}, 5000);
    // The pop-up keeps the line breaks of the alarm text, while the record row checked below shows
    // the same text without them.
    QCOMPARE(popupTexts(1), QStringList{QStringLiteral("起升\n高减速\n限制器告警.！！")});
    QCOMPARE(popupTexts(2), QStringList{QStringLiteral("力矩告警")});
    // The bottom line shows one alarm with a trigger suffix, here the level-3 one.
    QCOMPARE(textOf(QStringLiteral("bottomLineText")), QStringLiteral("风速预警------触发"));

    // The same fixture with false as its second argument; the test expects it to clear the level-1
    // pop-up, so it stands for that alarm's end.
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Alarm"),
                                      fixture(QStringLiteral("alarm-level1.json"), false)));
    QTRY_COMPARE_WITH_TIMEOUT(popupTexts(1), QStringList(), 5000);
    QCOMPARE(popupTexts(2), QStringList{QStringLiteral("力矩告警")});
    // The alarm and the reminder are still active: the line shows the newer of them.
    QCOMPARE(textOf(QStringLiteral("bottomLineText")), QStringLiteral("风速预警------触发"));

    // The alarm records list sits inside deviceItem; rowAt(0) is taken as the newest row, which
    // after this end is the level-1 end.
    QQuickItem *records =
        item(QStringLiteral("deviceItem"))->findChild<QQuickItem *>(QStringLiteral("alarmList"));
    QVERIFY(records);
    QVariant newest;
    QMetaObject::invokeMethod(records, "rowAt", Q_RETURN_ARG(QVariant, newest), Q_ARG(QVariant, 0));
    const QVariantMap row = newest.toMap();
    // Only the tail is compared, so whatever the row puts before the two spaces is not checked; on
    // failure the whole row text is printed.
    QVERIFY2(row.value(QStringLiteral("mtext"))
                 .toString()
                 .endsWith(QStringLiteral("  起升高减速限制器告警.！！------停止")),
             qPrintable(row.value(QStringLiteral("mtext")).toString()));
    QCOMPARE(row.value(QStringLiteral("mcolor")).toString(), QStringLiteral("#FF0000"));

    // Ending levels 2 and 3 leaves no alarm active, and the bottom line falls back to N/A.
    for (const QString &name :
         {QStringLiteral("alarm-level2.json"), QStringLiteral("alarm-level3.json")})
        QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Alarm"), fixture(name, false)));
    QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("bottomLineText")), QStringLiteral("N/A"),
                              5000);
}

// An end of an alarm the screen does not show changes nothing there: no record row, no voice, no
// pop-up, nothing on the bottom line. Such an end comes for an alarm that began before the
// screen started (collisiond sends a screen started anew the ends it may have missed) or that
// ended already. An end after its raise adds its one row.
void ScreenTextTest::endOfAnAlarmNotShownChangesNothing()
{
    QmlApi *api = root->findChild<QmlApi *>();
    QVERIFY(api);
    QQuickItem *records =
        item(QStringLiteral("deviceItem"))->findChild<QQuickItem *>(QStringLiteral("alarmList"));
    QVERIFY(records);
    // Reads the records list's count on each call, so each check sees the rows as they are then.
    const auto rows = [records] { return records->property("count").toInt(); };
    const QString detail = QStringLiteral("回转距离进人T9塔机\n回转区还有3.50米");
    // The text the screen shows for it, as the bridge hands it on.
    QString shown;
    // Builds a one-element threshold alarm at level 25 stamped with the current time, so each
    // publish is a fresh message for the same alarm; triggered chooses a raise or an end.
    const auto publishCollision = [&detail](bool triggered) {
        const QJsonObject element{
            {"kind", "threshold"}, {"detail", detail}, {"level", 25}, {"triggered", triggered}};
        return TestSupport::publishOnBus(
            QStringLiteral("Local/Alarm"),
            QJsonDocument(QJsonObject{{"version", "0.1.0"},
                                      {"timestamp", double(QDateTime::currentMSecsSinceEpoch())},
                                      {"upload", "alarm"},
                                      {"alarm", QJsonArray{element}}})
                .toJson(QJsonDocument::Compact));
    };
    // Counts every value the bridge sets, raises and ends alike; this count is how the test knows
    // an end was handled even when nothing visible changes.
    QSignalSpy alarms(api, &QmlApi::towerAlarmChanged);
    // The shell takes each value as the bridge sets it; the voice player takes it on its own
    // thread, after.
    const auto handled = [&alarms](int count) {
        // Waits up to 5 s until at least count values have come; counts add up over the whole
        // slot.
        return QTest::qWaitFor([&] { return alarms.count() >= count; }, 5000);
    };
    // True while the voice player holds the shown text among its active keys.
    const auto spoken = [api, &shown] { return api->voicePlayer()->activeKeys().contains(shown); };

    // A reminder stands meanwhile.
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Alarm"),
                                      fixture(QStringLiteral("alarm-level3.json"))));
    QTRY_COMPARE_WITH_TIMEOUT(popupTexts(3), QStringList{QStringLiteral("风速预警")}, 5000);
    // The row count with only the reminder standing, the base for the row checks below.
    const int before = rows();
    // Checks that the end left the screen as it was: the expected rows, no level-2 pop-up, the
    // reminder still on pop-up 3 and on the bottom line, and no voice within 5 s.
    const auto unchanged = [&](int expectedRows) {
        QCOMPARE(rows(), expectedRows);
        QCOMPARE(popupTexts(2), QStringList());
        QCOMPARE(popupTexts(3), QStringList{QStringLiteral("风速预警")});
        QCOMPARE(textOf(QStringLiteral("bottomLineText")), QStringLiteral("风速预警------触发"));
        QTRY_VERIFY_WITH_TIMEOUT(!spoken(), 5000);
    };

    // Never begun here.
    QVERIFY(publishCollision(false));
    // An end alone still produces one value, the first in the count.
    QVERIFY(handled(1));
    // The value is the text followed by "|0"; chopping those two characters leaves the text as the
    // screen shows it. For example, a value "X|0" becomes "X".
    shown = alarms.first().first().toString().chopped(int(qstrlen("|0")));
    // The crane name must survive, a sign that the right alarm was read.
    QVERIFY2(shown.contains(QStringLiteral("T9")), qPrintable(shown));
    unchanged(before);

    // Raised and ended: one row each.
    QVERIFY(publishCollision(true));
    // The raise lands in pop-up 2, adds one row and is spoken.
    QTRY_COMPARE_WITH_TIMEOUT(popupTexts(2), QStringList{shown}, 5000);
    QCOMPARE(rows(), before + 1);
    QTRY_VERIFY_WITH_TIMEOUT(spoken(), 5000);
    QVERIFY(publishCollision(false));
    // Raise and end make three values in all; the end adds the second row and takes the pop-up,
    // line and voice back to the reminder alone.
    QVERIFY(handled(3));
    unchanged(before + 2);

    // Ended already.
    QVERIFY(publishCollision(false));
    // A second end of the same alarm makes a fourth value and adds no row.
    QVERIFY(handled(4));
    unchanged(before + 2);

    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Alarm"),
                                      fixture(QStringLiteral("alarm-level3.json"), false)));
    // Ends the reminder, so the slots after this one see no level-3 pop-up.
    QTRY_COMPARE_WITH_TIMEOUT(popupTexts(3), QStringList(), 5000);
}

// One status message for unit 1 sets each row of the device status page; in the fixture the
// trolley row reports a different state from the other three.
void ScreenTextTest::sensorStatusReachesTheDeviceStatusPage()
{
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/NOVU/1/Status"),
                                      fixture(QStringLiteral("sensor-status.json"))));
    QTRY_COMPARE_WITH_TIMEOUT(
        textOf(QStringLiteral("acquisitionRow"), QStringLiteral("statusText")),
        QStringLiteral("已连接"), 5000);
    QCOMPARE(textOf(QStringLiteral("heightRow"), QStringLiteral("statusText")),
             QStringLiteral("已连接"));
    QCOMPARE(textOf(QStringLiteral("trolleyRow"), QStringLiteral("statusText")),
             QStringLiteral("已断开"));
    QCOMPARE(textOf(QStringLiteral("windRow"), QStringLiteral("statusText")),
             QStringLiteral("已连接"));
}

// The live values blank while the acquisition unit is silent. No status message is published here,
// so shortening the sensor clear interval to 300 ms turns the acquisition row to its disconnected
// text, and every live value then reads N/A. One fresh live-data message brings the values back.
void ScreenTextTest::liveValuesGoMissingWhileTheAcquisitionUnitIsSilent()
{
    const auto load = [this] {
        return textOf(QStringLiteral("loadField"), QStringLiteral("valueText"));
    };
    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Data"),
                                      fixture(QStringLiteral("live-data.json"))));
    QTRY_COMPARE_WITH_TIMEOUT(load(), QStringLiteral("12.3"), 5000);

    // Only the unit's silence may blank the values here, not that of its live data.
    QVERIFY(QQmlProperty::write(root, QStringLiteral("liveDataSilenceInterval"), 600000));
    // Puts 3000 ms back when the slot returns, passed or failed; the next slot checks this value
    // first.
    const auto serviceSilence = qScopeGuard(
        [this] { QQmlProperty::write(root, QStringLiteral("liveDataSilenceInterval"), 3000); });
    QmlApi *api = root->findChild<QmlApi *>();
    QVERIFY(api);
    api->setSensorClearInterval(300);
    QTRY_COMPARE_WITH_TIMEOUT(
        textOf(QStringLiteral("acquisitionRow"), QStringLiteral("statusText")),
        QStringLiteral("已断开"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(load(), QStringLiteral("N/A"), 5000);
    QCOMPARE(textOf(QStringLiteral("slewingField"), QStringLiteral("valueText")),
             QStringLiteral("N/A"));
    QCOMPARE(textOf(QStringLiteral("travelField"), QStringLiteral("valueText")),
             QStringLiteral("N/A"));
    QCOMPARE(textOf(QStringLiteral("heightField"), QStringLiteral("valueText")),
             QStringLiteral("N/A"));
    // A long clear interval again before new data, so the unit is not cleared once more while the
    // value is awaited.
    api->setSensorClearInterval(11000);

    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Data"),
                                      fixture(QStringLiteral("live-data.json"))));
    QTRY_COMPARE_WITH_TIMEOUT(load(), QStringLiteral("12.3"), 5000);
}

// The unit keeps reporting itself alive every 2 s while its live data stop: the values go
// missing after 3 s without live data, whatever the status says, and come back with them.
void ScreenTextTest::liveValuesGoMissingWhenOnlyTheLiveDataStop()
{
    // Relies on the guard in the slot before having put the interval back to 3000 ms.
    QCOMPARE(QQmlProperty::read(root, QStringLiteral("liveDataSilenceInterval")).toInt(), 3000);
    QQuickItem *loadValue =
        item(QStringLiteral("loadField"))->findChild<QQuickItem *>(QStringLiteral("valueText"));
    QVERIFY(loadValue);
    // Holds the value item itself rather than looking it up by name each time, so the spy below
    // watches this same object.
    const auto load = [loadValue] { return loadValue->property("text").toString(); };
    const auto state = [this](const char *row) {
        return textOf(QLatin1String(row), QStringLiteral("statusText"));
    };

    // Status repeats every 2 s for the whole slot, on the stack; live data repeat every 100 ms and
    // sit in a unique_ptr so they can be stopped mid-slot.
    ScreenMessages::RepeatedMessage status(QStringLiteral("Local/NOVU/1/Status"),
                                           QStringLiteral("sensor-status.json"), 2000);
    auto liveData = std::make_unique<ScreenMessages::RepeatedMessage>(
        QStringLiteral("Local/Data"), QStringLiteral("live-data.json"), 100);
    QTRY_COMPARE_WITH_TIMEOUT(load(), QStringLiteral("12.3"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(state("acquisitionRow"), QStringLiteral("已连接"), 5000);

    // Well past the silence while live data keep coming: the values never go missing.
    QSignalSpy shown(loadValue, SIGNAL(textChanged(QString)));
    const int before = liveData->sent();
    // 45 more messages at 100 ms each take at least 4.5 s, well past the 3 s silence interval.
    QTRY_VERIFY_WITH_TIMEOUT(liveData->sent() >= before + 45, 20000);
    QCOMPARE(shown.count(), 0);

    // Destroying the repeater stops the live data, while the status messages keep coming.
    liveData.reset();
    QTRY_COMPARE_WITH_TIMEOUT(load(), QStringLiteral("N/A"), 10000);
    // Exactly one change, to N/A: the text did not flicker on the way.
    QCOMPARE(shown.count(), 1);
    // The acquisition row still shows the state the status messages give, so the blanking came
    // from the live-data silence alone.
    QCOMPARE(state("acquisitionRow"), QStringLiteral("已连接"));
    for (const char *field : {"slewingField", "travelField", "heightField", "momentField"})
        QCOMPARE(textOf(QLatin1String(field), QStringLiteral("valueText")), QStringLiteral("N/A"));

    QVERIFY(TestSupport::publishOnBus(QStringLiteral("Local/Data"),
                                      fixture(QStringLiteral("live-data.json"))));
    QTRY_COMPARE_WITH_TIMEOUT(load(), QStringLiteral("12.3"), 5000);
}

void ScreenTextTest::cleanupTestCase()
{
    // Destroys the host after the last slot, which also makes root dangle from here on.
    host.reset();
}

CRANE_TEST_MAIN(ScreenTextTest)

#include "tst_screentexts.moc"
