#pragma once

#include "qmlapirecords.h"
#include "timestampgate.h"
#include "towerdata.h"
#include "vicinityattitudemanager.h"
#include "vicinityattributemanager.h"

#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class BroadcastAlarm;
class CollisionWatch;
class Config;
class MqttThread;
class Myjson;
class PTZContrlPos3D;
class PtzManualControl;
class QThread;
class QTimer;
class QueryAPI;
class Rtsp;

// The one object through which the QML user interface reaches the rest of the program: it
// owns the bus thread and the worker objects, turns bus messages into properties and offers
// the operations QML calls. Its members are spread over one source file per theme.
//
// Property pattern: the property m_x keeps its value in the member m_x; setx() always stores
// and always emits xChanged (no equality test); QML handlers read the value through the
// signal's parameter name, so those names are interface.
class QmlApi : public QObject
{
    Q_OBJECT
    // clang-format off
    Q_PROPERTY(QVector<QString> m_mqttMessage READ getmqttMessage WRITE setmqttMessage NOTIFY mqttMessageChanged)
    Q_PROPERTY(QVector<QString> m_towerData READ gettowerData WRITE settowerData NOTIFY towerDataChanged)
    Q_PROPERTY(QString m_towerAlarm READ gettowerAlarm WRITE settowerAlarm NOTIFY towerAlarmChanged)
    Q_PROPERTY(QString m_towerViolation READ gettowerViolation WRITE settowerViolation NOTIFY towerViolationChanged)
    Q_PROPERTY(QString m_towerRemind READ gettowerRemind WRITE settowerRemind NOTIFY towerRemindChanged)
    Q_PROPERTY(QString m_towerOtherRemind READ gettowerOtherRemind WRITE settowerOtherRemind NOTIFY towerOtherRemindChanged)
    Q_PROPERTY(QString m_towerRecord READ gettowerRecord WRITE settowerRecord NOTIFY towerRecordChanged)
    Q_PROPERTY(QString m_towerFault READ gettowerFault WRITE settowerFault NOTIFY towerFaultChanged)
    Q_PROPERTY(QVector<QString> m_towerSoftAlarm READ gettowerSoftAlarm WRITE settowerSoftAlarm NOTIFY towerSoftAlarmChanged)
    Q_PROPERTY(QVector<bool> m_towerSensorStatus READ gettowerSensorStatus WRITE settowerSensorStatus NOTIFY towerSensorStatusChanged)
    Q_PROPERTY(QVector<QString> m_towerPLCStatus READ gettowerPLCStatus WRITE settowerPLCStatus NOTIFY towerPLCStatusChanged)
    Q_PROPERTY(QVector<QString> m_configWorkset READ getconfigWorkset WRITE setconfigWorkset NOTIFY configWorksetChanged)
    Q_PROPERTY(QVector<bool> m_configScreen READ getconfigScreen WRITE setconfigScreen NOTIFY configScreenChanged)
    Q_PROPERTY(QVector<QString> m_configCollide READ getconfigCollide WRITE setconfigCollide NOTIFY configCollideChanged)
    Q_PROPERTY(QVector<QString> m_configWall READ getconfigWall WRITE setconfigWall NOTIFY configWallChanged)
    Q_PROPERTY(QVector<QString> m_configMoment READ getconfigMoment WRITE setconfigMoment NOTIFY configMomentChanged)
    Q_PROPERTY(QVector<QString> m_configGeneric READ getconfigGeneric WRITE setconfigGeneric NOTIFY configGenericChanged)
    Q_PROPERTY(QVector<QString> m_configAlarm READ getconfigAlarm WRITE setconfigAlarm NOTIFY configAlarmChanged)
    Q_PROPERTY(QVector<QString> m_towerWeightCalibration READ gettowerWeightCalibration WRITE settowerWeightCalibration NOTIFY towerWeightCalibrationChanged)
    Q_PROPERTY(QVector<QString> m_towerHeightCalibration READ gettowerHeightCalibration WRITE settowerHeightCalibration NOTIFY towerHeightCalibrationChanged)
    Q_PROPERTY(QVector<QString> m_towerRotationCalibration READ gettowerRotationCalibration WRITE settowerRotationCalibration NOTIFY towerRotationCalibrationChanged)
    Q_PROPERTY(QVector<QString> m_towerTravelCalibration READ gettowerTravelCalibration WRITE settowerTravelCalibration NOTIFY towerTravelCalibrationChanged)
    Q_PROPERTY(QVector<QString> m_towerAngleCalibration READ gettowerAngleCalibration WRITE settowerAngleCalibration NOTIFY towerAngleCalibrationChanged)
    Q_PROPERTY(QVector<QString> m_towerTimeCalibration READ gettowerTimeCalibration WRITE settowerTimeCalibration NOTIFY towerTimeCalibrationChanged)
    Q_PROPERTY(QVector<QString> m_towerPersonMsgList READ gettowerPersonMsgList WRITE settowerPersonMsgList NOTIFY towerPersonMsgListChanged)
    Q_PROPERTY(QImage m_towerPersonIcon READ gettowerPersonIcon WRITE settowerPersonIcon NOTIFY towerPersonIconChanged)
    Q_PROPERTY(QVector<QString> m_towerPersonGetMsg READ gettowerPersonGetMsg WRITE settowerPersonGetMsg NOTIFY towerPersonGetMsgChanged)
    Q_PROPERTY(QVector<QString> m_towerCurrentPersonMsg READ gettowerCurrentPersonMsg WRITE settowerCurrentPersonMsg NOTIFY towerCurrentPersonMsgChanged)
    Q_PROPERTY(QImage m_towerCurrentPersonIcon READ gettowerCurrentPersonIcon WRITE settowerCurrentPersonIcon NOTIFY towerCurrentPersonIconChanged)
    Q_PROPERTY(QVector<QString> m_regExsistMsg READ getregExsistMsg WRITE setregExsistMsg NOTIFY regExsistMsgChanged)
    Q_PROPERTY(QVector<QString> m_regType READ getregType WRITE setregType NOTIFY regTypeChanged)
    Q_PROPERTY(QVector<QString> m_regCompany READ getregCompany WRITE setregCompany NOTIFY regCompanyChanged)
    Q_PROPERTY(QVector<QString> m_regDepartment READ getregDepartment WRITE setregDepartment NOTIFY regDepartmentChanged)
    Q_PROPERTY(QVector<QString> m_regProject READ getregProject WRITE setregProject NOTIFY regProjectChanged)
    Q_PROPERTY(QVector<QString> m_regVendor READ getregVendor WRITE setregVendor NOTIFY regVendorChanged)
    Q_PROPERTY(QVector<QString> m_regOwner READ getregOwner WRITE setregOwner NOTIFY regOwnerChanged)
    Q_PROPERTY(QString m_regDuid READ getregDuid WRITE setregDuid NOTIFY regDuidChanged)
    Q_PROPERTY(QVector<QString> m_regDevMsg READ getregDevMsg WRITE setregDevMsg NOTIFY regDevMsgChanged)
    Q_PROPERTY(QVector<QString> m_regReginfo READ getregReginfo WRITE setregReginfo NOTIFY regReginfoChanged)
    Q_PROPERTY(QVector<QString> m_gsmData READ getgsmData WRITE setgsmData NOTIFY gsmDataChanged)
    Q_PROPERTY(QVector<QString> m_camerStatusSignal READ getcamerStatusSignal WRITE setcamerStatusSignal NOTIFY camerStatusSignalChanged)
    Q_PROPERTY(int m_errorToQml READ geterrorToQml WRITE seterrorToQml NOTIFY errorToQmlChanged)
    Q_PROPERTY(int m_reconnectToQml READ getreconnectToQml WRITE setreconnectToQml NOTIFY reconnectToQmlChanged)
    Q_PROPERTY(int m_videoWaitingToQml READ getvideoWaitingToQml WRITE setvideoWaitingToQml NOTIFY videoWaitingToQmlChanged)
    Q_PROPERTY(QString m_videoBackError READ getvideoBackError WRITE setvideoBackError NOTIFY videoBackErrorChanged)
    Q_PROPERTY(QImage m_videoImageDisplayGantry READ getvideoImageDisplayGantry WRITE setvideoImageDisplayGantry NOTIFY videoImageDisplayGantryChanged)
    Q_PROPERTY(QImage m_videoImageDisplayWorkroom READ getvideoImageDisplayWorkroom WRITE setvideoImageDisplayWorkroom NOTIFY videoImageDisplayWorkroomChanged)
    Q_PROPERTY(QImage m_videoImageDisplayFace READ getvideoImageDisplayFace WRITE setvideoImageDisplayFace NOTIFY videoImageDisplayFaceChanged)
    Q_PROPERTY(QImage m_videoImageDisplayBack READ getvideoImageDisplayBack WRITE setvideoImageDisplayBack NOTIFY videoImageDisplayBackChanged)
    Q_PROPERTY(QVector<QString> m_videoRtsp READ getvideoRtsp WRITE setvideoRtsp NOTIFY videoRtspChanged)
    Q_PROPERTY(QString m_videoBackPlayer READ getvideoBackPlayer WRITE setvideoBackPlayer NOTIFY videoBackPlayerChanged)
    Q_PROPERTY(QVector<double> m_autoFalowCalibration READ getautoFalowCalibration WRITE setautoFalowCalibration NOTIFY autoFalowCalibrationChanged)
    Q_PROPERTY(QVector<QString> m_towerCollideList READ gettowerCollideList WRITE settowerCollideList NOTIFY towerCollideListChanged)
    Q_PROPERTY(QVector<QString> m_towerCollideCurrentData READ gettowerCollideCurrentData WRITE settowerCollideCurrentData NOTIFY towerCollideCurrentDataChanged)
    Q_PROPERTY(QVector<QString> m_towerCollideListStatus READ gettowerCollideListStatus WRITE settowerCollideListStatus NOTIFY towerCollideListStatusChanged)
    Q_PROPERTY(QVector<QString> m_dbRecvQueryDataToUI READ getdbRecvQueryDataToUI WRITE setdbRecvQueryDataToUI NOTIFY dbRecvQueryDataToUIChanged)
    Q_PROPERTY(QImage m_qrcodeIcon READ getqrcodeIcon WRITE setqrcodeIcon NOTIFY qrcodeIconChanged)
    // clang-format on

public:
    explicit QmlApi(QObject *parent = nullptr);
    ~QmlApi() override;

    // Property accessors (C++ only; QML reaches the values through the Changed signals).
    QVector<QString> getmqttMessage() const;
    void setmqttMessage(const QVector<QString> &value);
    QVector<QString> gettowerData() const;
    void settowerData(const QVector<QString> &value);
    QString gettowerAlarm() const;
    void settowerAlarm(const QString &value);
    QString gettowerViolation() const;
    void settowerViolation(const QString &value);
    QString gettowerRemind() const;
    void settowerRemind(const QString &value);
    QString gettowerOtherRemind() const;
    void settowerOtherRemind(const QString &value);
    QString gettowerRecord() const;
    void settowerRecord(const QString &value);
    QString gettowerFault() const;
    void settowerFault(const QString &value);
    QVector<QString> gettowerSoftAlarm() const;
    void settowerSoftAlarm(const QVector<QString> &value);
    QVector<bool> gettowerSensorStatus() const;
    void settowerSensorStatus(const QVector<bool> &value);
    QVector<QString> gettowerPLCStatus() const;
    void settowerPLCStatus(const QVector<QString> &value);
    QVector<QString> getconfigWorkset() const;
    void setconfigWorkset(const QVector<QString> &value);
    QVector<bool> getconfigScreen() const;
    void setconfigScreen(const QVector<bool> &value);
    QVector<QString> getconfigCollide() const;
    void setconfigCollide(const QVector<QString> &value);
    QVector<QString> getconfigWall() const;
    void setconfigWall(const QVector<QString> &value);
    QVector<QString> getconfigMoment() const;
    void setconfigMoment(const QVector<QString> &value);
    QVector<QString> getconfigGeneric() const;
    void setconfigGeneric(const QVector<QString> &value);
    QVector<QString> getconfigAlarm() const;
    void setconfigAlarm(const QVector<QString> &value);
    QVector<QString> gettowerWeightCalibration() const;
    void settowerWeightCalibration(const QVector<QString> &value);
    QVector<QString> gettowerHeightCalibration() const;
    void settowerHeightCalibration(const QVector<QString> &value);
    QVector<QString> gettowerRotationCalibration() const;
    void settowerRotationCalibration(const QVector<QString> &value);
    QVector<QString> gettowerTravelCalibration() const;
    void settowerTravelCalibration(const QVector<QString> &value);
    QVector<QString> gettowerAngleCalibration() const;
    void settowerAngleCalibration(const QVector<QString> &value);
    QVector<QString> gettowerTimeCalibration() const;
    void settowerTimeCalibration(const QVector<QString> &value);
    QVector<QString> gettowerPersonMsgList() const;
    void settowerPersonMsgList(const QVector<QString> &value);
    QImage gettowerPersonIcon() const;
    void settowerPersonIcon(const QImage &value);
    QVector<QString> gettowerPersonGetMsg() const;
    void settowerPersonGetMsg(const QVector<QString> &value);
    QVector<QString> gettowerCurrentPersonMsg() const;
    void settowerCurrentPersonMsg(const QVector<QString> &value);
    QImage gettowerCurrentPersonIcon() const;
    void settowerCurrentPersonIcon(const QImage &value);
    QVector<QString> getregExsistMsg() const;
    void setregExsistMsg(const QVector<QString> &value);
    QVector<QString> getregType() const;
    void setregType(const QVector<QString> &value);
    QVector<QString> getregCompany() const;
    void setregCompany(const QVector<QString> &value);
    QVector<QString> getregDepartment() const;
    void setregDepartment(const QVector<QString> &value);
    QVector<QString> getregProject() const;
    void setregProject(const QVector<QString> &value);
    QVector<QString> getregVendor() const;
    void setregVendor(const QVector<QString> &value);
    QVector<QString> getregOwner() const;
    void setregOwner(const QVector<QString> &value);
    QString getregDuid() const;
    void setregDuid(const QString &value);
    QVector<QString> getregDevMsg() const;
    void setregDevMsg(const QVector<QString> &value);
    QVector<QString> getregReginfo() const;
    void setregReginfo(const QVector<QString> &value);
    QVector<QString> getgsmData() const;
    void setgsmData(const QVector<QString> &value);
    QVector<QString> getcamerStatusSignal() const;
    void setcamerStatusSignal(const QVector<QString> &value);
    int geterrorToQml() const;
    void seterrorToQml(int value);
    int getreconnectToQml() const;
    void setreconnectToQml(int value);
    int getvideoWaitingToQml() const;
    void setvideoWaitingToQml(int value);
    QString getvideoBackError() const;
    void setvideoBackError(const QString &value);
    QImage getvideoImageDisplayGantry() const;
    void setvideoImageDisplayGantry(const QImage &value);
    QImage getvideoImageDisplayWorkroom() const;
    void setvideoImageDisplayWorkroom(const QImage &value);
    QImage getvideoImageDisplayFace() const;
    void setvideoImageDisplayFace(const QImage &value);
    QImage getvideoImageDisplayBack() const;
    void setvideoImageDisplayBack(const QImage &value);
    QVector<QString> getvideoRtsp() const;
    void setvideoRtsp(const QVector<QString> &value);
    QString getvideoBackPlayer() const;
    void setvideoBackPlayer(const QString &value);
    QVector<double> getautoFalowCalibration() const;
    void setautoFalowCalibration(const QVector<double> &value);
    QVector<QString> gettowerCollideList() const;
    void settowerCollideList(const QVector<QString> &value);
    QVector<QString> gettowerCollideCurrentData() const;
    void settowerCollideCurrentData(const QVector<QString> &value);
    QVector<QString> gettowerCollideListStatus() const;
    void settowerCollideListStatus(const QVector<QString> &value);
    QVector<QString> getdbRecvQueryDataToUI() const;
    void setdbRecvQueryDataToUI(const QVector<QString> &value);
    QImage getqrcodeIcon() const;
    void setqrcodeIcon(const QImage &value);
    // Test seams: the device-status clear interval (11,000 ms) and the bridge's own record of
    // the last messages taken.
    void setSensorClearInterval(int milliseconds);
    int sensorClearInterval() const;
    const TowerData &currentRecord() const { return currentTowerData; }
    // Test seams: the workers the bridge wires, to watch that wiring from outside.
    QueryAPI *historyDecoder() const { return historyQuery; }
    PTZContrlPos3D *autoFollowWorker() const { return camerFront; }
    Rtsp *scanWorker() const { return cameraRtsp; }
    PtzManualControl *manualPtzWorker() const { return cameraPtz; }
    MqttThread *busThread() const { return mqttApi; }
    BroadcastAlarm *voicePlayer() const { return playAlarm; }
    // Test seams of the camera timers: the scan retry after a failed discovery (30 s), the
    // auto-follow resume after a manual move (30 s) and the face camera's silence (30 s).
    void setScanRetryInterval(int milliseconds);
    void setAutoFollowResumeInterval(int milliseconds);
    void setFaceStatusTimeout(int milliseconds);
    // Test seam of the installer code: the local clock it is derived from.
    void setLocalClock(std::function<QDateTime()> clock);
    // Test seam: how long a registration request waits for its answer (16 polls of 2 s).
    void setRegistrationAnswerWindow(int milliseconds);
    // Test seam: the anti-collision watch (its silence time-out, 6,000 ms).
    CollisionWatch *collisionWatch() const { return m_collisionWatch; }

public slots:
    // Live data and history (display theme).
    void uiQueryCmd(QString uicmd);
    void dbQueryData(QVector<QString> dbDataList);

    // Voice alarms.
    void standAlarmVoices(bool status);
    void setVoiceEnlarge(double enlarge);

    // Settings, registration, operators (settings theme).
    bool readConfig();
    // Stores what the screens may store: the hook camera's auto-follow calibration. Every other
    // group and key (passwords, logins, addresses) is refused and logged.
    bool writeConfig(QString gruop, QString name, double value);
    QString getConfigType();
    QString getHeightZero();
    // The height reference new hoist limits are written for: that of the work set last sent
    // until the keeper reports a work set again, else the one reported.
    QString getLimitHeightZero();
    QString getTowerType();
    QString getDevIp();
    bool getFaceVideoStatus();
    void setJackingStatus(bool status);
    int getCurrentPersonPermisson();
    int getCurrentPersonFacePermisson();
    // The password dialog's one check: the administrator password, then the installer code of
    // this hour; raises the password level and returns it (2 or 3), or 0 when neither matches.
    int checkPassword(QString text);

    // Device registration (registration theme).
    void regDeviceRequest();
    void regFroceDeviceRequest();
    void regDevice(QString regMessage);
    void regCfmDeviceInfo(const QJsonValue &reginfo);
    void getRegInfoCash();
    bool getRegFunishStatus();
    void setRegStatus(bool status);
    QVector<QString> getRegMsg(QString kind, QString parent);
    QString regCheckId(QString kind, QString label);
    QVector<QString> getRegType(QString kind, QJsonValue value);
    QVector<QString> getRegCompany(QJsonValue value);
    QVector<QString> getRegDepartment(QJsonValue value);
    QVector<QString> getRegProject(QJsonValue value);
    QVector<QString> getRegVendor(QJsonValue value);
    QVector<QString> getRegOwner(QJsonValue value);
    void AnalyseType(int code);

    // Operators and the face-recognition service (operators theme).
    bool personRegReport();
    bool personRegReq();
    bool personRegFlush();
    bool personRegCancel();
    bool personRegCfm(QString personmsg);
    bool personAuthDel(int uuid);
    bool personAuthMod(QString personmsg);
    bool getPersonMsg(int index);
    QString getPersonAuthStatus();
    void getReadAutoFalowCalibration();
    bool setAutoFallowCalibrationData(QString data);
    bool sendRateData(QString values);
    bool readRateconfig();
    void sendCalRequest();
    bool writeOperation(QString mainpage, QString subpage, QString funcpage, QString operation);

    // Work set, load chart, calibration, time delays, alarm limits, masking, camera mount.
    bool writeConfigWorkset(QString values);
    bool writeConfigTorque(QString values);
    void setTowerType(bool status);
    bool writeCalibration(QString key, QString point);
    bool deleteCalibration(QString key, QString point);
    bool clearCalibration(QString key);
    bool writeTimeCalibration(QString values);
    bool writeAlarm(QString name, int level, QString object, QString property, QString comparison,
                    double value);
    bool clearAlarm();
    bool writeConfigScreen(QString key, bool masked);
    bool writeConfigVideoPostion(QString values);

    // Neighbour list editing (vicinity theme).
    bool setAllCollideListPostion(QString row, double x, double y);
    bool setSingleCollidePostiom(QString row, double x, double y);
    bool writeCollideList();
    bool setAllCollideClear();

    // Cameras (camera theme).
    bool getPTZUri(QString videoip);
    void contrlPTZUp(int);
    void contrlPTZDown(int);
    void contrlPTZLeft(int);
    void contrlPTZRight(int);
    void contrlPTZLeftUp(int);
    void contrlPTZLeftDown(int);
    void contrlPTZRightUp(int);
    void contrlPTZRightDown(int);
    void contrlPTZZoomAdd(int);
    void contrlPTZZoomSub(int);
    void contrlPTZStop(int);
    void returnPTZ(int);
    void setAutoFallow(bool status);
    bool getAutoFallow();
    void rtspInit();
    void videoBackPlayer(QString start, QString end);
    bool setVideoShow(int channels);
    bool getHoistVideoStatus(QString type);
    void setHoistVideoStatus(QString type, bool status);
    void getPTZUI();
    void setWidgetSize(int w, int h);
    void setWidgeMove(int x, int y);
    void createQrcode(QString text);
    void getGrabFullScreen();
    void contrlCheckDev(int, int code, float speed);
    void contrlAbsoluteCheckDev(int, double x, double y, double z);
    void autoContrlAbsoluteCheckDev(int dev, double x, double y, double z);
    void contrlAbsoluteZoomAdd(int dev);
    void contrlAbsoluteZoomSub(int dev);
    QString statusToString(int status);
    bool cofigIp();
    void stopVideoplayer();

signals:
    // Property change signals.
    void mqttMessageChanged(const QVector<QString> &currentMeaData);
    void towerDataChanged(const QVector<QString> &currentData);
    void towerAlarmChanged(const QString &currentAlarm);
    void towerViolationChanged(const QString &currentViolation);
    void towerRemindChanged(const QString &currentRemind);
    void towerOtherRemindChanged(const QString &currentRemind);
    void towerRecordChanged(const QString &currentRecord);
    void towerFaultChanged(const QString &currentFault);
    void towerSoftAlarmChanged(const QVector<QString> &alarmStr);
    void towerSensorStatusChanged(const QVector<bool> &status);
    void towerPLCStatusChanged(const QVector<QString> &status);
    void configWorksetChanged(const QVector<QString> &config);
    void configScreenChanged(const QVector<bool> &config);
    void configCollideChanged(const QVector<QString> &config);
    void configWallChanged(const QVector<QString> &config);
    void configMomentChanged(const QVector<QString> &config);
    void configGenericChanged(const QVector<QString> &config);
    void configAlarmChanged(const QVector<QString> &config);
    void towerWeightCalibrationChanged(const QVector<QString> &config);
    void towerHeightCalibrationChanged(const QVector<QString> &config);
    void towerRotationCalibrationChanged(const QVector<QString> &config);
    void towerTravelCalibrationChanged(const QVector<QString> &config);
    void towerAngleCalibrationChanged(const QVector<QString> &config);
    void towerTimeCalibrationChanged(const QVector<QString> &config);
    void towerPersonMsgListChanged(const QVector<QString> &personName);
    void towerPersonIconChanged(const QImage &image);
    void towerPersonGetMsgChanged(const QVector<QString> &personMsgChoose);
    void towerCurrentPersonMsgChanged(const QVector<QString> &currnetPersonMsg);
    void towerCurrentPersonIconChanged(const QImage &image);
    void regExsistMsgChanged(const QVector<QString> &regMsg);
    void regTypeChanged(const QVector<QString> &regType);
    void regCompanyChanged(const QVector<QString> &regCompany);
    void regDepartmentChanged(const QVector<QString> &regDeparetment);
    void regProjectChanged(const QVector<QString> &regProject);
    void regVendorChanged(const QVector<QString> &regVendor);
    void regOwnerChanged(const QVector<QString> &regOwner);
    void regDuidChanged(const QString &duid);
    void regDevMsgChanged(const QVector<QString> &devMsg);
    void regReginfoChanged(const QVector<QString> &regInfo);
    void gsmDataChanged(const QVector<QString> &gsm);
    void camerStatusSignalChanged(const QVector<QString> &status);
    void errorToQmlChanged(int devError);
    void reconnectToQmlChanged(int devReconnect);
    void videoWaitingToQmlChanged(int devWait);
    void videoBackErrorChanged(const QString &msg);
    void videoImageDisplayGantryChanged(const QImage &image);
    void videoImageDisplayWorkroomChanged(const QImage &image);
    void videoImageDisplayFaceChanged(const QImage &image);
    void videoImageDisplayBackChanged(const QImage &image);
    void videoRtspChanged(const QVector<QString> &rtsp);
    void videoBackPlayerChanged(const QString &rtsp);
    void autoFalowCalibrationChanged(const QVector<double> &data);
    void towerCollideListChanged(const QVector<QString> &collideList);
    void towerCollideCurrentDataChanged(const QVector<QString> &collideData);
    void towerCollideListStatusChanged(const QVector<QString> &collideStatus);
    void dbRecvQueryDataToUIChanged(const QVector<QString> &dbDataList);
    void qrcodeIconChanged(const QImage &image);
    // The program's one road to the bus: a key of the publish table and the text.
    void mqttCalibraionSignal(QString type, QString msg);
    // To the history decoder.
    void uiSendQueryCmdToHistoryModeSignal(QString cmd);
    void historyLanguageSignal(QString lang);
    // To the hook auto-follow worker.
    void autoFallowSignal(QString ip, double posx, double posy, double posz, double targetHeight,
                          double targetTravel, double enlargement);
    void returnAutoFallowPointSignal(QString ip);
    void autoFallowCalibrationSignal(QVector<double> data);
    void autoFallowChangedCalibrationSignal(QString data);
    // To the ONVIF scan worker.
    void getRtspSignals(QString videoip);
    // To the hand-made PTZ moves' worker.
    void ptzContinuousMoveSignal(QString address, int command, float speed);
    void ptzAbsoluteMoveSignal(QString address, double pan, double tilt, double zoom,
                               QString failureNote);
    // To the voice player.
    void playAlarmSignal(QString text, bool triggered);
    void playAlarmSingleSignal(QString text);
    void standAlarmSignal(bool status);
    void voiceEnlargeSignal(double enlarge);

private slots:
    // Live data.
    void towerData(QVector<QString> temp);
    void gettowerData(QVector<QString> currentData);
    void towerSoftAlarm(QVector<QString> temp);
    void towerAlarm(QString temp);
    void getmqttMessage(QVector<QString> msg);

    // Cellular link.
    void gsmData(QString msg);

    // Bus messages handed to the dispatcher.
    void getTowerStatus(QString msg);
    void getTowerVeskStatus(QString msg);
    void getTowerPLCVeskStatus(QString msg);
    void getTowerCalibration(QString msg);
    void getTowerTimeDelay(QString msg);
    void getTowerConfigWorkset(QString msg);
    void getTowerConfigScreen(QString msg);
    void getTowerConfigCollide(QString msg);
    void getTowerConfigWall(QString msg);
    void getTowerConfigMoment(QString msg);
    void getTowerConfigGeneric(QString msg);
    void getTowerConfigLimiter(QString msg);
    void devIP(QString msg);
    void devDuid(QString msg);
    void getTowerRegisterInfo(QString msg);
    void gettowerConfigAlarm(QString msg);
    void getTowerQrcodeIcon(QString msg);
    void getGenericSlot(QString type, QString msg);

    // Device status.
    void clearSensorStatus();

    // Registration and operators (settings theme).
    void getRegHead(QString msg);
    void getAuthListRegMsg(QString msg);
    void getCurrentAuthRegMsg(QString msg);
    void getAuthStatus(QString msg);

    // Neighbour crane lists (vicinity theme).
    void getCollideListProperty(QString collidemsg);
    void getCollideListData(QString collidemsg);
    void getCollideListStatus(QString collidemsg);
    void testSimulator();

    // Cameras (camera theme).
    void getPTZip(bool dev);
    void startAutoFallow();
    void cameraStatusChanged();
    void drewFaceImage(QImage image);
    void geterrorToQml(int value);
    void getreconnectToQml(int value);
    void getvideoWaitingToQml(int value);
    void cameraBusConnected();
    void faceFramesStopped();

    void restart();

private:
    // Where a text handed to the dispatcher came from: status reports of the data-acquisition
    // unit are the only sign of life of that unit; those of the anti-collision daemon are the
    // only sign of life of the anti-collision function.
    enum class MessageSource { Other, AcquisitionStatus, AntiCollisionStatus };

    // `topic` names where the text came from in the log line of a refused text; false when
    // the text was refused.
    bool stringToJson(const QString &topic, QString &msg,
                      MessageSource source = MessageSource::Other);

    // Alarms and device status.
    void alarmInit();
    void cmdParseAlarm(QJsonValue &value);
    void cmdParseStatus(QJsonValue &value);
    void cmdParseStatus(QJsonValue &value, MessageSource source);
    void sensorStatusChanged();
    void cmdParseDuid(QJsonValue &value);
    void cmdParseSysteminfo(QJsonValue &value);
    void cmdParseCollideStatus(QJsonValue &value);
    // The current-data list of the neighbours' attitudes held, in the order of the crane list.
    QVector<QString> currentCollideData() const;
    // One alarm element raised by the bridge itself, shown and spoken like those of the bus.
    void showAlarmElement(const QJsonObject &element);

    // Settings, registration and operators.
    void cmdParseConfigWorkset(QJsonValue &value);
    void cmdParseConfigScreen(QJsonValue &value);
    void cmdParseCalibration(QJsonValue &value);
    void cmdParseTimeCalibration(QJsonValue &value);
    void cmdParseMoment(QJsonValue &value);
    void cmdParseOtherGeneric(QJsonValue &value);
    void cmdParseConfigAlarm(QJsonValue &value);
    void cmdParseReginfo(QJsonValue &value);
    void cmdParseCurrentPerson(QJsonValue &value);
    void cmdParsePersonList(QJsonValue &value);
    void cmdParsePersonPicture(QJsonValue &value);

    // Cameras.
    void cmParseQrcode(const QJsonValue &value);
    void cmdParseCameraCfg(const QJsonValue &value);
    void cmdParseCameraCtl(const QJsonValue &value);
    // Picture helpers: a picture as a PNG data URL, and a picture from a data URL or bare
    // Base64 text (null when there is none).
    QString _imageToBase64String(const QImage &image);
    QImage base64StringQimage(QString &text);

    // Arms the echo of the relay's answer to a registration request just sent.
    void expectRegistrationAnswer();
    // Sends one of the face service's commands without a payload, logged under `label`.
    void sendAuthenticationCommand(const QString &command, const char *label);
    // Password levels: raised only through checkPassword, never from QML.
    void getAdminPermission();
    void getExportPermission();
    QString getExportPassd();
    // Sets the live stream list when it differs from the one set last (or none was set).
    void setLiveStreams(bool onlyWhenChanged);

    // Stores one setting of the INI file; a value that is no finite number is refused.
    bool storeSetting(const QString &group, const QString &key, double value);
    // Publishes a settings command under its key, or logs the refused input and sends nothing.
    bool publishCommand(const QString &type, const std::optional<QString> &text, const char *what,
                        const QString &input);
    // Sets the site position of the crane a list row names; false when it names none.
    bool setCollidePosition(const QString &row, double x, double y, bool firstMatchOnly);

    double findWightRate(double &travel);
    void configRead();
    void configWrite();

    MqttThread *mqttApi = nullptr;
    TowerData currentTowerData;
    Config *configIni = nullptr;
    Rtsp *cameraRtsp = nullptr;
    QThread *rtspThread = nullptr;
    PersonMsg personMsgBuffer;
    int currentPermission = 0;
    int currentFacePermission = 0;
    QList<PersonMsg> personmsgList;
    QString personAuthStatus;
    VideoStatus cVideoStatus;
    QVector<double> videoCalibration;
    QTimer *startAutoFallowTimer = nullptr;
    Myjson *jsonAnalyze = nullptr;
    QThread *myJsonThread = nullptr;
    BroadcastAlarm *playAlarm = nullptr;
    QThread *playAlarmThread = nullptr;
    QString currnetTowerType;
    // Height reference of the work set last sent, until the keeper's next work-set report.
    QString sentHeightZero;
    QString currentDevIP;
    QMap<QString, QString> typeMap;
    QMap<QString, QString> sourceMap;
    QMap<QString, QString> kindMap;
    QMap<int, QString> leveMap;
    QueryAPI *historyQuery = nullptr;
    bool jackingStatus = false;
    double towerTopLen = 10.0;
    PTZContrlPos3D *camerFront = nullptr;
    QThread *autoFallowThread = nullptr;
    PtzManualControl *cameraPtz = nullptr;
    QTimer *scanRetryTimer = nullptr;
    QTimer *faceStatusTimer = nullptr;
    bool liveStreamsSet = false;
    double tempCamera1Zoom = 0.0;
    double tempCamera2Zoom = 0.0;
    double posx1 = 0.0;
    double posy1 = 0.0;
    double posx2 = 0.0;
    double posy2 = 0.0;
    bool regMsgError = false;
    bool regStatus = false;
    RegInfoCash regInfocash;
    QString regDevType;
    QString regDevContrl;
    QJsonValue regValue;
    QJsonValue regExsitValue;
    QJsonValue regTypeJsonValue;
    QJsonValue regCompayJsonValue;
    QJsonValue regDepartmentJsonValue;
    QJsonValue regProjectJsonValue;
    QJsonValue regVendorJsonValue;
    QJsonValue regOwnerJsonValue;
    // Registration requests not answered yet: the answer to each may have its identity echoed,
    // until the form has given up polling for it.
    int pendingRegEchoes = 0;
    QTimer *regAnswerTimer = nullptr;
    std::function<QDateTime()> localClock = [] { return QDateTime::currentDateTime(); };
    SensorStatus cSensorStatus;
    QTimer *sensorClearTimer = nullptr;
    CollisionWatch *m_collisionWatch = nullptr;
    QString currentVNUIPage;
    qint64 timeT = 0;
    QVector<QString> tempMomentMsg;
    // Neighbour crane lists: the own crane with its neighbours, and the neighbours' attitudes,
    // as the anti-collision daemon last reported them.
    VicinityAttributeManager collideManagerProperty{std::string()};
    VicinityAttitudeManager collideManagerData{std::string()};

    // Property members, in the order of the property table.
    QVector<QString> m_mqttMessage;
    QVector<QString> m_towerData;
    QString m_towerAlarm;
    QString m_towerViolation;
    QString m_towerRemind;
    QString m_towerOtherRemind;
    QString m_towerRecord;
    QString m_towerFault;
    QVector<QString> m_towerSoftAlarm;
    QVector<bool> m_towerSensorStatus;
    QVector<QString> m_towerPLCStatus;
    QVector<QString> m_configWorkset;
    QVector<bool> m_configScreen;
    QVector<QString> m_configCollide;
    QVector<QString> m_configWall;
    QVector<QString> m_configMoment;
    QVector<QString> m_configGeneric;
    QVector<QString> m_configAlarm;
    QVector<QString> m_towerWeightCalibration;
    QVector<QString> m_towerHeightCalibration;
    QVector<QString> m_towerRotationCalibration;
    QVector<QString> m_towerTravelCalibration;
    QVector<QString> m_towerAngleCalibration;
    QVector<QString> m_towerTimeCalibration;
    QVector<QString> m_towerPersonMsgList;
    QImage m_towerPersonIcon;
    QVector<QString> m_towerPersonGetMsg;
    QVector<QString> m_towerCurrentPersonMsg;
    QImage m_towerCurrentPersonIcon;
    QVector<QString> m_regExsistMsg;
    QVector<QString> m_regType;
    QVector<QString> m_regCompany;
    QVector<QString> m_regDepartment;
    QVector<QString> m_regProject;
    QVector<QString> m_regVendor;
    QVector<QString> m_regOwner;
    QString m_regDuid;
    QVector<QString> m_regDevMsg;
    QVector<QString> m_regReginfo;
    QVector<QString> m_gsmData;
    QVector<QString> m_camerStatusSignal;
    int m_errorToQml = 0;
    int m_reconnectToQml = 0;
    int m_videoWaitingToQml = 0;
    QString m_videoBackError;
    QImage m_videoImageDisplayGantry;
    QImage m_videoImageDisplayWorkroom;
    QImage m_videoImageDisplayFace;
    QImage m_videoImageDisplayBack;
    QVector<QString> m_videoRtsp;
    QString m_videoBackPlayer;
    QVector<double> m_autoFalowCalibration;
    QVector<QString> m_towerCollideList;
    QVector<QString> m_towerCollideCurrentData;
    QVector<QString> m_towerCollideListStatus;
    QVector<QString> m_dbRecvQueryDataToUI;
    QImage m_qrcodeIcon;
    // The cellular report's own ordering check.
    TimestampGate gsmGate{TimestampGate::Equal::Accepted};
    // The camera pair (hook, face) last reported on "Local/KOSA/Status" by
    // cameraStatusChanged; -1 sends the next report whatever the pair.
    int lastCameraStatusPair = -1;
};
