// The bridge's property table as QML sees it: names, types, NOTIFY signals and the parameter
// names that QML handlers read, and setters that always notify.
#include "coretestsupport.h"
#include "loopbackcameras.h"
#include "networkisolation.h"
#include "qmlapi.h"

#include <testmain.h>

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>

namespace {
// One expected property of the bridge as QML sees it. All four strings are compared exactly with
// what moc recorded, so a rename or retype on the bridge side fails here.
struct PropertyRow
{
    const char *name;
    const char *type;
    // Name of the NOTIFY signal. The signal must carry exactly one argument.
    const char *notify;
    // Name of that single argument, which QML handlers use to read the new value. Several rows
    // share one, such as "config" or "image", so a name need not be unique across signals.
    const char *parameter;
};

// Rows are in the order the properties are declared on the bridge. propertiesMatchTheTableInOrder
// pairs row i with the i-th own property, so moving a Q_PROPERTY line fails that test even when
// nothing else changed.
const QList<PropertyRow> &propertyTable()
{
    // A function-local static is built once, on the first call, and reused by every later call in
    // the loops below.
    static const QList<PropertyRow> rows =
        QList<PropertyRow>()
        << PropertyRow{"m_mqttMessage", "QVector<QString>", "mqttMessageChanged", "currentMeaData"}
        << PropertyRow{"m_towerData", "QVector<QString>", "towerDataChanged", "currentData"}
        << PropertyRow{"m_towerAlarm", "QString", "towerAlarmChanged", "currentAlarm"}
        << PropertyRow{"m_towerViolation", "QString", "towerViolationChanged", "currentViolation"}
        << PropertyRow{"m_towerRemind", "QString", "towerRemindChanged", "currentRemind"}
        << PropertyRow{"m_towerOtherRemind", "QString", "towerOtherRemindChanged", "currentRemind"}
        << PropertyRow{"m_towerRecord", "QString", "towerRecordChanged", "currentRecord"}
        << PropertyRow{"m_towerFault", "QString", "towerFaultChanged", "currentFault"}
        << PropertyRow{"m_towerSoftAlarm", "QVector<QString>", "towerSoftAlarmChanged", "alarmStr"}
        << PropertyRow{"m_towerSensorStatus", "QVector<bool>", "towerSensorStatusChanged", "status"}
        << PropertyRow{"m_towerPLCStatus", "QVector<QString>", "towerPLCStatusChanged", "status"}
        << PropertyRow{"m_configWorkset", "QVector<QString>", "configWorksetChanged", "config"}
        << PropertyRow{"m_configScreen", "QVector<bool>", "configScreenChanged", "config"}
        << PropertyRow{"m_configCollide", "QVector<QString>", "configCollideChanged", "config"}
        << PropertyRow{"m_configWall", "QVector<QString>", "configWallChanged", "config"}
        << PropertyRow{"m_configMoment", "QVector<QString>", "configMomentChanged", "config"}
        << PropertyRow{"m_configGeneric", "QVector<QString>", "configGenericChanged", "config"}
        << PropertyRow{"m_configAlarm", "QVector<QString>", "configAlarmChanged", "config"}
        << PropertyRow{"m_towerWeightCalibration", "QVector<QString>",
                       "towerWeightCalibrationChanged", "config"}
        << PropertyRow{"m_towerHeightCalibration", "QVector<QString>",
                       "towerHeightCalibrationChanged", "config"}
        << PropertyRow{"m_towerRotationCalibration", "QVector<QString>",
                       "towerRotationCalibrationChanged", "config"}
        << PropertyRow{"m_towerTravelCalibration", "QVector<QString>",
                       "towerTravelCalibrationChanged", "config"}
        << PropertyRow{"m_towerAngleCalibration", "QVector<QString>",
                       "towerAngleCalibrationChanged", "config"}
        << PropertyRow{"m_towerTimeCalibration", "QVector<QString>", "towerTimeCalibrationChanged",
                       "config"}
        << PropertyRow{"m_towerPersonMsgList", "QVector<QString>", "towerPersonMsgListChanged",
                       "personName"}
        << PropertyRow{"m_towerPersonIcon", "QImage", "towerPersonIconChanged", "image"}
        << PropertyRow{"m_towerPersonGetMsg", "QVector<QString>", "towerPersonGetMsgChanged",
                       "personMsgChoose"}
        << PropertyRow{"m_towerCurrentPersonMsg", "QVector<QString>",
                       "towerCurrentPersonMsgChanged", "currnetPersonMsg"}
        << PropertyRow{"m_towerCurrentPersonIcon", "QImage", "towerCurrentPersonIconChanged",
                       "image"}
        << PropertyRow{"m_regExsistMsg", "QVector<QString>", "regExsistMsgChanged", "regMsg"}
        << PropertyRow{"m_regType", "QVector<QString>", "regTypeChanged", "regType"}
        << PropertyRow{"m_regCompany", "QVector<QString>", "regCompanyChanged", "regCompany"}
        << PropertyRow{"m_regDepartment", "QVector<QString>", "regDepartmentChanged",
                       "regDeparetment"}
        << PropertyRow{"m_regProject", "QVector<QString>", "regProjectChanged", "regProject"}
        << PropertyRow{"m_regVendor", "QVector<QString>", "regVendorChanged", "regVendor"}
        << PropertyRow{"m_regOwner", "QVector<QString>", "regOwnerChanged", "regOwner"}
        << PropertyRow{"m_regDuid", "QString", "regDuidChanged", "duid"}
        << PropertyRow{"m_regDevMsg", "QVector<QString>", "regDevMsgChanged", "devMsg"}
        << PropertyRow{"m_regReginfo", "QVector<QString>", "regReginfoChanged", "regInfo"}
        << PropertyRow{"m_gsmData", "QVector<QString>", "gsmDataChanged", "gsm"}
        << PropertyRow{"m_camerStatusSignal", "QVector<QString>", "camerStatusSignalChanged",
                       "status"}
        << PropertyRow{"m_errorToQml", "int", "errorToQmlChanged", "devError"}
        << PropertyRow{"m_reconnectToQml", "int", "reconnectToQmlChanged", "devReconnect"}
        << PropertyRow{"m_videoWaitingToQml", "int", "videoWaitingToQmlChanged", "devWait"}
        << PropertyRow{"m_videoBackError", "QString", "videoBackErrorChanged", "msg"}
        << PropertyRow{"m_videoImageDisplayGantry", "QImage", "videoImageDisplayGantryChanged",
                       "image"}
        << PropertyRow{"m_videoImageDisplayWorkroom", "QImage", "videoImageDisplayWorkroomChanged",
                       "image"}
        << PropertyRow{"m_videoImageDisplayFace", "QImage", "videoImageDisplayFaceChanged", "image"}
        << PropertyRow{"m_videoImageDisplayBack", "QImage", "videoImageDisplayBackChanged", "image"}
        << PropertyRow{"m_videoRtsp", "QVector<QString>", "videoRtspChanged", "rtsp"}
        << PropertyRow{"m_videoBackPlayer", "QString", "videoBackPlayerChanged", "rtsp"}
        << PropertyRow{"m_autoFalowCalibration", "QVector<double>", "autoFalowCalibrationChanged",
                       "data"}
        << PropertyRow{"m_towerCollideList", "QVector<QString>", "towerCollideListChanged",
                       "collideList"}
        << PropertyRow{"m_towerCollideCurrentData", "QVector<QString>",
                       "towerCollideCurrentDataChanged", "collideData"}
        << PropertyRow{"m_towerCollideListStatus", "QVector<QString>",
                       "towerCollideListStatusChanged", "collideStatus"}
        << PropertyRow{"m_dbRecvQueryDataToUI", "QVector<QString>", "dbRecvQueryDataToUIChanged",
                       "dbDataList"}
        << PropertyRow{"m_qrcodeIcon", "QImage", "qrcodeIconChanged", "image"};
    return rows;
}
} // namespace

class PropertyTableTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void propertiesMatchTheTableInOrder();
    void settersNotifyEvenForEqualValues();
    void handlerSeesTheValueStoredAtEmit();

private:
    // Created once for the whole case and shared by all three tests, so values written by one test
    // are what the next one reads. It is deleted in cleanupTestCase.
    QmlApi *api = nullptr;
};

void PropertyTableTest::initTestCase()
{
    // Both preparations come before the bridge is constructed, so whatever they arrange is already
    // in place while its constructor runs.
    REQUIRE_ISOLATED_NETWORK();
    TestSupport::keepCamerasOnLoopback();
    api = new QmlApi;
}

void PropertyTableTest::cleanupTestCase()
{
    delete api;
}

void PropertyTableTest::propertiesMatchTheTableInOrder()
{
    const QMetaObject *meta = api->metaObject();
    // propertyOffset is the index of the first property declared by the bridge's own class,
    // skipping inherited ones such as objectName. Counting from it keeps QObject's properties out
    // of the comparison.
    const int first = meta->propertyOffset();
    // A count mismatch stops the test here, before the loop could index past the table or the
    // meta-object.
    QCOMPARE(meta->propertyCount() - first, propertyTable().size());

    for (int i = 0; i < propertyTable().size(); ++i) {
        const PropertyRow &row = propertyTable().at(i);
        const QMetaProperty property = meta->property(first + i);
        // QCOMPARE on two const char pointers compares the text, not the addresses.
        QCOMPARE(property.name(), row.name);
        QCOMPARE(property.typeName(), row.type);
        QVERIFY2(property.isReadable() && property.isWritable(), row.name);
        // Every property must be plain read/write, with no CONSTANT, FINAL or RESET, so QML can
        // both bind to it and assign it.
        QVERIFY2(!property.isConstant() && !property.isFinal() && !property.isResettable(),
                 row.name);
        QVERIFY2(property.hasNotifySignal(), row.name);
        const QMetaMethod notify = property.notifySignal();
        QCOMPARE(notify.name(), QByteArray(row.notify));
        QCOMPARE(notify.parameterCount(), 1);
        // value(0) yields an empty array when the list is empty, so a signal without parameters
        // fails the comparison instead of reading out of range.
        QCOMPARE(notify.parameterNames().value(0), QByteArray(row.parameter));
        // The argument type must equal the property type, so the handler receives the same kind of
        // value the property holds.
        QCOMPARE(notify.parameterTypes().value(0), QByteArray(row.type));
    }
}

// The current value is written back twice unchanged, and both writes must emit. A setter that
// skips the signal for an equal value fails here. Example: a QString property holding "" must give
// two emissions, each carrying "".
void PropertyTableTest::settersNotifyEvenForEqualValues()
{
    const QMetaObject *meta = api->metaObject();
    // Walks the bridge's own properties rather than the table; the previous test ties the two
    // together.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // A fresh spy per property counts only that property's signal.
        QSignalSpy spy(api, property.notifySignal());
        const QVariant value = property.read(api);
        QVERIFY(property.write(api, value));
        QVERIFY(property.write(api, value));
        QVERIFY2(spy.count() == 2, property.name());
        // at(1) is the second emission and at(0) its only argument, which must equal the value
        // that was read.
        QCOMPARE(spy.at(1).at(0), value);
    }
}

// Two handlers sit on one signal, and the first sets a new value from inside its own handler. This
// shows that each emission keeps the argument it was started with.
void PropertyTableTest::handlerSeesTheValueStoredAtEmit()
{
    QStringList seen;
    QObject context;
    // Connections made with a context object are removed when that object is destroyed at the end
    // of this function. That keeps these lambdas from firing during later tests on the shared
    // bridge.
    connect(api, &QmlApi::towerAlarmChanged, &context, [&](const QString &currentAlarm) {
        // Only the outer emission re-enters the setter. The nested one carries "second|1" and so
        // does not set again, which ends the recursion.
        if (currentAlarm == QLatin1String("first|1"))
            api->settowerAlarm(QStringLiteral("second|1"));
        seen.append(currentAlarm);
    });
    connect(api, &QmlApi::towerAlarmChanged, &context,
            [&](const QString &currentAlarm) { seen.append(currentAlarm); });
    api->settowerAlarm(QStringLiteral("first|1"));
    // Trace: setting "first|1" calls the first handler, which sets "second|1". That nested
    // emission runs both handlers, appending "second|1" twice. Back in the outer call, the first
    // handler appends its own argument, still "first|1", and then the second handler appends
    // "first|1".
    QCOMPARE(seen, (QStringList{"second|1", "second|1", "first|1", "first|1"}));
    // The stored value is the one from the nested set, even though the outer emission finished
    // last.
    QCOMPARE(api->gettowerAlarm(), QStringLiteral("second|1"));
}

CRANE_TEST_MAIN(PropertyTableTest)
#include "tst_propertytable.moc"
