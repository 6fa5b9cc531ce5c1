/*
 * Gives the QML layer read and write access to the bridge's published state. Each property is a
 * member with a getter that returns it by value and a setter that assigns it, takes a local copy
 * of what was stored and emits the matching changed signal with that copy. Setters never compare
 * with the old value and keep no state beyond their own member, so they need no call order. Other
 * handlers of the class feed them, for example the registration code through setregReginfo and
 * settowerOtherRemind.
 */
#include "qmlapi.h"

// Property accessors: every setter stores and notifies, also for an equal value.

QVector<QString> QmlApi::getmqttMessage() const
{
    // Getters return by value; Qt containers, strings and images are implicitly shared, so the
    // copy costs a reference count until either side writes to it.
    return m_mqttMessage;
}

// The argument may be the member itself, as in setmqttMessage(getmqttMessage()); assigning a
// shared container to itself is harmless, and the signal still fires.
void QmlApi::setmqttMessage(const QVector<QString> &value)
{
    m_mqttMessage = value;
    // The signal carries this local copy, not the member. A slot that calls the setter again
    // during emission therefore does not change the value that later slots receive.
    const auto stored = m_mqttMessage;
    emit mqttMessageChanged(stored);
}

QVector<QString> QmlApi::gettowerData() const
{
    return m_towerData;
}

void QmlApi::settowerData(const QVector<QString> &value)
{
    // Nothing stops a listener from calling this setter back from towerDataChanged over a direct
    // connection. Because no equality check breaks the loop, such a listener would re-enter
    // emission without end, so listeners must not do that.
    m_towerData = value;
    const auto stored = m_towerData;
    emit towerDataChanged(stored);
}

QString QmlApi::gettowerAlarm() const
{
    return m_towerAlarm;
}

void QmlApi::settowerAlarm(const QString &value)
{
    m_towerAlarm = value;
    const auto stored = m_towerAlarm;
    emit towerAlarmChanged(stored);
}

QString QmlApi::gettowerViolation() const
{
    return m_towerViolation;
}

void QmlApi::settowerViolation(const QString &value)
{
    m_towerViolation = value;
    const auto stored = m_towerViolation;
    emit towerViolationChanged(stored);
}

QString QmlApi::gettowerRemind() const
{
    return m_towerRemind;
}

void QmlApi::settowerRemind(const QString &value)
{
    m_towerRemind = value;
    const auto stored = m_towerRemind;
    emit towerRemindChanged(stored);
}

QString QmlApi::gettowerOtherRemind() const
{
    return m_towerOtherRemind;
}

void QmlApi::settowerOtherRemind(const QString &value)
{
    // cmdParseReginfo writes the missing-identity text here with a "|1" suffix when the identity
    // report gave no entry, and with "|0" otherwise. The flag after the last '|' reaches listeners
    // unchanged.
    m_towerOtherRemind = value;
    const auto stored = m_towerOtherRemind;
    emit towerOtherRemindChanged(stored);
}

QString QmlApi::gettowerRecord() const
{
    return m_towerRecord;
}

void QmlApi::settowerRecord(const QString &value)
{
    m_towerRecord = value;
    const auto stored = m_towerRecord;
    emit towerRecordChanged(stored);
}

QString QmlApi::gettowerFault() const
{
    return m_towerFault;
}

void QmlApi::settowerFault(const QString &value)
{
    m_towerFault = value;
    const auto stored = m_towerFault;
    emit towerFaultChanged(stored);
}

QVector<QString> QmlApi::gettowerSoftAlarm() const
{
    return m_towerSoftAlarm;
}

void QmlApi::settowerSoftAlarm(const QVector<QString> &value)
{
    m_towerSoftAlarm = value;
    const auto stored = m_towerSoftAlarm;
    emit towerSoftAlarmChanged(stored);
}

QVector<bool> QmlApi::gettowerSensorStatus() const
{
    return m_towerSensorStatus;
}

void QmlApi::settowerSensorStatus(const QVector<bool> &value)
{
    // The vector is stored as given; its length is not checked here, so listeners must handle any
    // size, including empty.
    m_towerSensorStatus = value;
    const auto stored = m_towerSensorStatus;
    emit towerSensorStatusChanged(stored);
}

QVector<QString> QmlApi::gettowerPLCStatus() const
{
    return m_towerPLCStatus;
}

void QmlApi::settowerPLCStatus(const QVector<QString> &value)
{
    m_towerPLCStatus = value;
    const auto stored = m_towerPLCStatus;
    emit towerPLCStatusChanged(stored);
}

QVector<QString> QmlApi::getconfigWorkset() const
{
    return m_configWorkset;
}

void QmlApi::setconfigWorkset(const QVector<QString> &value)
{
    m_configWorkset = value;
    const auto stored = m_configWorkset;
    emit configWorksetChanged(stored);
}

QVector<bool> QmlApi::getconfigScreen() const
{
    return m_configScreen;
}

void QmlApi::setconfigScreen(const QVector<bool> &value)
{
    m_configScreen = value;
    const auto stored = m_configScreen;
    emit configScreenChanged(stored);
}

QVector<QString> QmlApi::getconfigCollide() const
{
    return m_configCollide;
}

void QmlApi::setconfigCollide(const QVector<QString> &value)
{
    m_configCollide = value;
    const auto stored = m_configCollide;
    emit configCollideChanged(stored);
}

QVector<QString> QmlApi::getconfigWall() const
{
    return m_configWall;
}

void QmlApi::setconfigWall(const QVector<QString> &value)
{
    m_configWall = value;
    const auto stored = m_configWall;
    emit configWallChanged(stored);
}

QVector<QString> QmlApi::getconfigMoment() const
{
    return m_configMoment;
}

void QmlApi::setconfigMoment(const QVector<QString> &value)
{
    m_configMoment = value;
    const auto stored = m_configMoment;
    emit configMomentChanged(stored);
}

QVector<QString> QmlApi::getconfigGeneric() const
{
    return m_configGeneric;
}

void QmlApi::setconfigGeneric(const QVector<QString> &value)
{
    m_configGeneric = value;
    const auto stored = m_configGeneric;
    emit configGenericChanged(stored);
}

QVector<QString> QmlApi::getconfigAlarm() const
{
    return m_configAlarm;
}

void QmlApi::setconfigAlarm(const QVector<QString> &value)
{
    m_configAlarm = value;
    const auto stored = m_configAlarm;
    emit configAlarmChanged(stored);
}

QVector<QString> QmlApi::gettowerWeightCalibration() const
{
    return m_towerWeightCalibration;
}

void QmlApi::settowerWeightCalibration(const QVector<QString> &value)
{
    m_towerWeightCalibration = value;
    const auto stored = m_towerWeightCalibration;
    emit towerWeightCalibrationChanged(stored);
}

QVector<QString> QmlApi::gettowerHeightCalibration() const
{
    return m_towerHeightCalibration;
}

void QmlApi::settowerHeightCalibration(const QVector<QString> &value)
{
    m_towerHeightCalibration = value;
    const auto stored = m_towerHeightCalibration;
    emit towerHeightCalibrationChanged(stored);
}

QVector<QString> QmlApi::gettowerRotationCalibration() const
{
    return m_towerRotationCalibration;
}

void QmlApi::settowerRotationCalibration(const QVector<QString> &value)
{
    m_towerRotationCalibration = value;
    const auto stored = m_towerRotationCalibration;
    emit towerRotationCalibrationChanged(stored);
}

QVector<QString> QmlApi::gettowerTravelCalibration() const
{
    return m_towerTravelCalibration;
}

void QmlApi::settowerTravelCalibration(const QVector<QString> &value)
{
    m_towerTravelCalibration = value;
    const auto stored = m_towerTravelCalibration;
    emit towerTravelCalibrationChanged(stored);
}

QVector<QString> QmlApi::gettowerAngleCalibration() const
{
    return m_towerAngleCalibration;
}

void QmlApi::settowerAngleCalibration(const QVector<QString> &value)
{
    m_towerAngleCalibration = value;
    const auto stored = m_towerAngleCalibration;
    emit towerAngleCalibrationChanged(stored);
}

QVector<QString> QmlApi::gettowerTimeCalibration() const
{
    return m_towerTimeCalibration;
}

void QmlApi::settowerTimeCalibration(const QVector<QString> &value)
{
    m_towerTimeCalibration = value;
    const auto stored = m_towerTimeCalibration;
    emit towerTimeCalibrationChanged(stored);
}

QVector<QString> QmlApi::gettowerPersonMsgList() const
{
    return m_towerPersonMsgList;
}

void QmlApi::settowerPersonMsgList(const QVector<QString> &value)
{
    m_towerPersonMsgList = value;
    const auto stored = m_towerPersonMsgList;
    emit towerPersonMsgListChanged(stored);
}

QImage QmlApi::gettowerPersonIcon() const
{
    // Copying a QImage shares its pixel data, so a caller that draws on the returned image
    // detaches its own copy and leaves the stored one untouched.
    return m_towerPersonIcon;
}

void QmlApi::settowerPersonIcon(const QImage &value)
{
    // An image the caller keeps and later modifies is detached on that write, so the stored icon
    // stays as it was at this call.
    m_towerPersonIcon = value;
    const auto stored = m_towerPersonIcon;
    emit towerPersonIconChanged(stored);
}

QVector<QString> QmlApi::gettowerPersonGetMsg() const
{
    return m_towerPersonGetMsg;
}

void QmlApi::settowerPersonGetMsg(const QVector<QString> &value)
{
    m_towerPersonGetMsg = value;
    const auto stored = m_towerPersonGetMsg;
    emit towerPersonGetMsgChanged(stored);
}

QVector<QString> QmlApi::gettowerCurrentPersonMsg() const
{
    return m_towerCurrentPersonMsg;
}

void QmlApi::settowerCurrentPersonMsg(const QVector<QString> &value)
{
    m_towerCurrentPersonMsg = value;
    const auto stored = m_towerCurrentPersonMsg;
    emit towerCurrentPersonMsgChanged(stored);
}

QImage QmlApi::gettowerCurrentPersonIcon() const
{
    return m_towerCurrentPersonIcon;
}

void QmlApi::settowerCurrentPersonIcon(const QImage &value)
{
    m_towerCurrentPersonIcon = value;
    const auto stored = m_towerCurrentPersonIcon;
    emit towerCurrentPersonIconChanged(stored);
}

QVector<QString> QmlApi::getregExsistMsg() const
{
    return m_regExsistMsg;
}

void QmlApi::setregExsistMsg(const QVector<QString> &value)
{
    m_regExsistMsg = value;
    const auto stored = m_regExsistMsg;
    emit regExsistMsgChanged(stored);
}

QVector<QString> QmlApi::getregType() const
{
    return m_regType;
}

void QmlApi::setregType(const QVector<QString> &value)
{
    m_regType = value;
    const auto stored = m_regType;
    emit regTypeChanged(stored);
}

QVector<QString> QmlApi::getregCompany() const
{
    return m_regCompany;
}

void QmlApi::setregCompany(const QVector<QString> &value)
{
    m_regCompany = value;
    const auto stored = m_regCompany;
    emit regCompanyChanged(stored);
}

QVector<QString> QmlApi::getregDepartment() const
{
    return m_regDepartment;
}

void QmlApi::setregDepartment(const QVector<QString> &value)
{
    m_regDepartment = value;
    const auto stored = m_regDepartment;
    emit regDepartmentChanged(stored);
}

QVector<QString> QmlApi::getregProject() const
{
    return m_regProject;
}

void QmlApi::setregProject(const QVector<QString> &value)
{
    m_regProject = value;
    const auto stored = m_regProject;
    emit regProjectChanged(stored);
}

QVector<QString> QmlApi::getregVendor() const
{
    return m_regVendor;
}

void QmlApi::setregVendor(const QVector<QString> &value)
{
    m_regVendor = value;
    const auto stored = m_regVendor;
    emit regVendorChanged(stored);
}

QVector<QString> QmlApi::getregOwner() const
{
    return m_regOwner;
}

void QmlApi::setregOwner(const QVector<QString> &value)
{
    m_regOwner = value;
    const auto stored = m_regOwner;
    emit regOwnerChanged(stored);
}

QString QmlApi::getregDuid() const
{
    return m_regDuid;
}

void QmlApi::setregDuid(const QString &value)
{
    m_regDuid = value;
    const auto stored = m_regDuid;
    emit regDuidChanged(stored);
}

QVector<QString> QmlApi::getregDevMsg() const
{
    return m_regDevMsg;
}

void QmlApi::setregDevMsg(const QVector<QString> &value)
{
    m_regDevMsg = value;
    const auto stored = m_regDevMsg;
    emit regDevMsgChanged(stored);
}

QVector<QString> QmlApi::getregReginfo() const
{
    return m_regReginfo;
}

void QmlApi::setregReginfo(const QVector<QString> &value)
{
    // Three feeders send different shapes. getRegInfoCash always sends ten entries in a fixed
    // order, getRegHead sends the list built from a relay answer, and cmdParseReginfo sends only
    // non-empty entries. For example, a report with just a company and a type code gives three
    // entries: the company, then "type|…" and "contrl|…". Listeners cannot rely on position alone.
    m_regReginfo = value;
    const auto stored = m_regReginfo;
    emit regReginfoChanged(stored);
}

QVector<QString> QmlApi::getgsmData() const
{
    return m_gsmData;
}

void QmlApi::setgsmData(const QVector<QString> &value)
{
    m_gsmData = value;
    const auto stored = m_gsmData;
    emit gsmDataChanged(stored);
}

QVector<QString> QmlApi::getcamerStatusSignal() const
{
    return m_camerStatusSignal;
}

void QmlApi::setcamerStatusSignal(const QVector<QString> &value)
{
    m_camerStatusSignal = value;
    const auto stored = m_camerStatusSignal;
    emit camerStatusSignalChanged(stored);
}

int QmlApi::geterrorToQml() const
{
    return m_errorToQml;
}

void QmlApi::seterrorToQml(int value)
{
    // The int properties also notify on repeats: calling seterrorToQml(0) twice emits
    // errorToQmlChanged(0) twice.
    m_errorToQml = value;
    const auto stored = m_errorToQml;
    emit errorToQmlChanged(stored);
}

int QmlApi::getreconnectToQml() const
{
    return m_reconnectToQml;
}

void QmlApi::setreconnectToQml(int value)
{
    m_reconnectToQml = value;
    const auto stored = m_reconnectToQml;
    emit reconnectToQmlChanged(stored);
}

int QmlApi::getvideoWaitingToQml() const
{
    return m_videoWaitingToQml;
}

void QmlApi::setvideoWaitingToQml(int value)
{
    m_videoWaitingToQml = value;
    const auto stored = m_videoWaitingToQml;
    emit videoWaitingToQmlChanged(stored);
}

QString QmlApi::getvideoBackError() const
{
    return m_videoBackError;
}

void QmlApi::setvideoBackError(const QString &value)
{
    // An empty string is stored and emitted like any other value; this setter gives it no special
    // meaning.
    m_videoBackError = value;
    const auto stored = m_videoBackError;
    emit videoBackErrorChanged(stored);
}

QImage QmlApi::getvideoImageDisplayGantry() const
{
    return m_videoImageDisplayGantry;
}

void QmlApi::setvideoImageDisplayGantry(const QImage &value)
{
    // The four display images are independent members, so updating one camera image never emits
    // another's signal.
    m_videoImageDisplayGantry = value;
    const auto stored = m_videoImageDisplayGantry;
    emit videoImageDisplayGantryChanged(stored);
}

QImage QmlApi::getvideoImageDisplayWorkroom() const
{
    return m_videoImageDisplayWorkroom;
}

void QmlApi::setvideoImageDisplayWorkroom(const QImage &value)
{
    m_videoImageDisplayWorkroom = value;
    const auto stored = m_videoImageDisplayWorkroom;
    emit videoImageDisplayWorkroomChanged(stored);
}

QImage QmlApi::getvideoImageDisplayFace() const
{
    return m_videoImageDisplayFace;
}

void QmlApi::setvideoImageDisplayFace(const QImage &value)
{
    m_videoImageDisplayFace = value;
    const auto stored = m_videoImageDisplayFace;
    emit videoImageDisplayFaceChanged(stored);
}

QImage QmlApi::getvideoImageDisplayBack() const
{
    return m_videoImageDisplayBack;
}

void QmlApi::setvideoImageDisplayBack(const QImage &value)
{
    m_videoImageDisplayBack = value;
    const auto stored = m_videoImageDisplayBack;
    emit videoImageDisplayBackChanged(stored);
}

QVector<QString> QmlApi::getvideoRtsp() const
{
    return m_videoRtsp;
}

void QmlApi::setvideoRtsp(const QVector<QString> &value)
{
    m_videoRtsp = value;
    const auto stored = m_videoRtsp;
    emit videoRtspChanged(stored);
}

QString QmlApi::getvideoBackPlayer() const
{
    return m_videoBackPlayer;
}

void QmlApi::setvideoBackPlayer(const QString &value)
{
    m_videoBackPlayer = value;
    const auto stored = m_videoBackPlayer;
    emit videoBackPlayerChanged(stored);
}

QVector<double> QmlApi::getautoFalowCalibration() const
{
    return m_autoFalowCalibration;
}

void QmlApi::setautoFalowCalibration(const QVector<double> &value)
{
    // getReadAutoFalowCalibration passes videoCalibration, which readConfig fills with eight
    // doubles in the order H50, H100, H150, H200, H250, H300, X, topH. With none of those keys in
    // the INI file, the defaults give [0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.0, 10.0].
    m_autoFalowCalibration = value;
    const auto stored = m_autoFalowCalibration;
    emit autoFalowCalibrationChanged(stored);
}

QVector<QString> QmlApi::gettowerCollideList() const
{
    return m_towerCollideList;
}

void QmlApi::settowerCollideList(const QVector<QString> &value)
{
    m_towerCollideList = value;
    const auto stored = m_towerCollideList;
    emit towerCollideListChanged(stored);
}

QVector<QString> QmlApi::gettowerCollideCurrentData() const
{
    return m_towerCollideCurrentData;
}

void QmlApi::settowerCollideCurrentData(const QVector<QString> &value)
{
    m_towerCollideCurrentData = value;
    const auto stored = m_towerCollideCurrentData;
    emit towerCollideCurrentDataChanged(stored);
}

QVector<QString> QmlApi::gettowerCollideListStatus() const
{
    return m_towerCollideListStatus;
}

void QmlApi::settowerCollideListStatus(const QVector<QString> &value)
{
    m_towerCollideListStatus = value;
    const auto stored = m_towerCollideListStatus;
    emit towerCollideListStatusChanged(stored);
}

QVector<QString> QmlApi::getdbRecvQueryDataToUI() const
{
    return m_dbRecvQueryDataToUI;
}

void QmlApi::setdbRecvQueryDataToUI(const QVector<QString> &value)
{
    // The query result is forwarded whole; an empty vector still emits, so listeners can tell that
    // a query returned nothing.
    m_dbRecvQueryDataToUI = value;
    const auto stored = m_dbRecvQueryDataToUI;
    emit dbRecvQueryDataToUIChanged(stored);
}

QImage QmlApi::getqrcodeIcon() const
{
    return m_qrcodeIcon;
}

void QmlApi::setqrcodeIcon(const QImage &value)
{
    m_qrcodeIcon = value;
    const auto stored = m_qrcodeIcon;
    emit qrcodeIconChanged(stored);
}
