#include "qmlapi.h"

#include "broadcastalarm.h"
#include "collisionwatch.h"
#include "config.h"
#include "history/querytower.h"
#include "identitylog.h"
#include "myjson.h"
#include "ptzmanualcontrol.h"
#include "registration.h"
#include "rtsp.h"
#include "video.h"

#include "mqttthread.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

namespace {
constexpr int restartInterval = 10000;
constexpr int cameraStatusInterval = 5000;
constexpr int sensorClearDefaultInterval = 11000;
constexpr unsigned long workerStopWait = 15000;
constexpr unsigned long scanStopWait = 3000;
constexpr int autoFollowResumeInterval = 30000;
constexpr int scanRetryInterval = 30000;
constexpr int faceSilenceInterval = 30000;

void stopWorkerThread(QThread *thread)
{
    if (!thread)
        return;
    thread->quit();
    if (!thread->wait(workerStopWait))
        qWarning() << "worker thread did not end in time:" << thread->objectName();
}
} // namespace

QmlApi::QmlApi(QObject *parent)
    : QObject(parent)
{
    // The workers' lists cross threads in queued signals.
    qRegisterMetaType<QVector<QString>>("QVector<QString>");
    qRegisterMetaType<QVector<double>>("QVector<double>");
    qRegisterMetaType<QVector<bool>>("QVector<bool>");

    mqttApi = new MqttThread(nullptr);
    cameraRtsp = new Rtsp;
    rtspThread = new QThread;
    rtspThread->setObjectName(QStringLiteral("ONVIF scan"));
    jsonAnalyze = new Myjson;
    myJsonThread = new QThread;
    myJsonThread->setObjectName(QStringLiteral("live-data decoder"));
    playAlarm = new BroadcastAlarm;
    playAlarmThread = new QThread;
    playAlarmThread->setObjectName(QStringLiteral("voice player"));
    currnetTowerType = QStringLiteral("平头");
    historyQuery = new QueryTower;
    camerFront = new PTZContrlPos3D(nullptr);
    cameraPtz = new PtzManualControl;
    autoFallowThread = new QThread;
    autoFallowThread->setObjectName(QStringLiteral("hook auto-follow"));

    if (!mqttApi->isRunning())
        mqttApi->start();

    connect(mqttApi, &MqttThread::mqttAlarmMsgSignal, this, &QmlApi::towerAlarm);
    connect(this, &QmlApi::mqttCalibraionSignal, mqttApi, &MqttThread::onRegDevice);
    connect(mqttApi, &MqttThread::mqttDevSignal, this, &QmlApi::devIP);
    connect(mqttApi, &MqttThread::mqttUUIDSignal, this, &QmlApi::devDuid);
    connect(mqttApi, &MqttThread::mqttStatusSignal, this, &QmlApi::getTowerStatus);
    connect(mqttApi, &MqttThread::mqttGsmMsgSignal, this, &QmlApi::gsmData);
    connect(mqttApi, &MqttThread::mqttRegMsgSignal, this, &QmlApi::getRegHead);
    connect(mqttApi, &MqttThread::mqttIDSignal, this, &QmlApi::getTowerRegisterInfo);
    connect(mqttApi, &MqttThread::mqttQueryHistorySignal, historyQuery, &QueryAPI::recvQueryDBData);
    connect(historyQuery, &QueryAPI::sendQueryCommandSignal, this, &QmlApi::mqttCalibraionSignal);
    connect(this, &QmlApi::uiSendQueryCmdToHistoryModeSignal, historyQuery,
            &QueryAPI::recvUIQueryCommand);
    connect(this, &QmlApi::historyLanguageSignal, historyQuery, &QueryAPI::recvUILanguage);
    connect(historyQuery, &QueryAPI::recvQueryDataSignal, this, &QmlApi::dbQueryData);
    connect(mqttApi, &MqttThread::mqttQrcodeSignal, this, &QmlApi::getTowerQrcodeIcon);
    connect(mqttApi, &MqttThread::mqttGenericSignal, this, &QmlApi::getGenericSlot);
    connect(mqttApi, &MqttThread::mqttTowerVideoNewImageSignal, this, &QmlApi::drewFaceImage);
    connect(mqttApi, &MqttThread::mqttTowerVeskStatusSignal, this, &QmlApi::getTowerVeskStatus);
    connect(mqttApi, &MqttThread::mqttTowerPLCVeskStatusSignal, this,
            &QmlApi::getTowerPLCVeskStatus);
    connect(mqttApi, &MqttThread::mqttTowerCalibrationSignal, this, &QmlApi::getTowerCalibration);
    connect(mqttApi, &MqttThread::mqttTowerTimeDelaySignal, this, &QmlApi::getTowerTimeDelay);
    connect(mqttApi, &MqttThread::mqttTowerCfWorksetSignal, this, &QmlApi::getTowerConfigWorkset);
    connect(mqttApi, &MqttThread::mqttTowerCfCollideSignal, this, &QmlApi::getTowerConfigCollide);
    connect(mqttApi, &MqttThread::mqttTowerCfLimiterSignal, this, &QmlApi::getTowerConfigLimiter);
    connect(mqttApi, &MqttThread::mqttTowerCfScreenSignal, this, &QmlApi::getTowerConfigScreen);
    connect(mqttApi, &MqttThread::mqttTowerCfWallSignal, this, &QmlApi::getTowerConfigWall);
    connect(mqttApi, &MqttThread::mqttTowerCfTorqueSignal, this, &QmlApi::getTowerConfigMoment);
    connect(mqttApi, &MqttThread::mqttTowerCfGenericSignal, this, &QmlApi::getTowerConfigGeneric);
    connect(mqttApi, &MqttThread::mqttTowerCfAlarmSignal, this, &QmlApi::gettowerConfigAlarm);
    connect(mqttApi, &MqttThread::mqttTowerAuthListSignal, this, &QmlApi::getAuthListRegMsg);
    connect(mqttApi, &MqttThread::mqttTowerCurrentAuthSignal, this, &QmlApi::getCurrentAuthRegMsg);
    connect(mqttApi, &MqttThread::mqttAuthStatusSignal, this, &QmlApi::getAuthStatus);
    connect(mqttApi, &MqttThread::mqttTowerCollideListPropertySignal, this,
            &QmlApi::getCollideListProperty);
    connect(mqttApi, &MqttThread::mqttTowerCollideListCurrentDataSignal, this,
            &QmlApi::getCollideListData);
    connect(mqttApi, &MqttThread::mqttTowerCollideListStatusSignal, this,
            &QmlApi::getCollideListStatus);

    configIni = Config::get_instance();

    // The auto-follow worker is wired before the settings are read, so it takes the
    // calibration values of the settings file in its own thread before any live data.
    camerFront->moveToThread(autoFallowThread);
    connect(autoFallowThread, &QThread::finished, camerFront, &QObject::deleteLater);
    autoFallowThread->start();
    // Direct: the worker keeps only the newest aim (live data comes ten times a second, a
    // move to an unreachable camera can take fifteen).
    connect(this, &QmlApi::autoFallowSignal, camerFront, &PTZContrlPos3D::setNewestAim,
            Qt::DirectConnection);
    connect(this, &QmlApi::returnAutoFallowPointSignal, camerFront,
            &PTZContrlPos3D::returnAutoFallowPoint);
    connect(this, &QmlApi::autoFallowCalibrationSignal, camerFront,
            &PTZContrlPos3D::getAutoCalibration);
    connect(this, &QmlApi::autoFallowChangedCalibrationSignal, camerFront,
            &PTZContrlPos3D::getCurrentCalibration);
    // Hand-made moves share the auto-follow thread: one queue, so a stop sent as auto-follow
    // resumes reaches the camera before the next aim.
    cameraPtz->moveToThread(autoFallowThread);
    connect(autoFallowThread, &QThread::finished, cameraPtz, &QObject::deleteLater);
    connect(this, &QmlApi::ptzContinuousMoveSignal, cameraPtz, &PtzManualControl::continuousMove);
    connect(this, &QmlApi::ptzAbsoluteMoveSignal, cameraPtz, &PtzManualControl::absoluteMove);
    startAutoFallowTimer = new QTimer(this);
    startAutoFallowTimer->setInterval(autoFollowResumeInterval);
    connect(startAutoFallowTimer, &QTimer::timeout, this, &QmlApi::startAutoFallow);
    scanRetryTimer = new QTimer(this);
    scanRetryTimer->setSingleShot(true);
    scanRetryTimer->setInterval(scanRetryInterval);
    connect(scanRetryTimer, &QTimer::timeout, this, [this] { getPTZUri(cVideoStatus.ballip); });
    regAnswerTimer = new QTimer(this);
    regAnswerTimer->setSingleShot(true);
    regAnswerTimer->setInterval(Registration::answerWindow);
    connect(regAnswerTimer, &QTimer::timeout, this, [this] {
        if (pendingRegEchoes > 0)
            qCDebug(lcIdentity) << "registration requests left unanswered:" << pendingRegEchoes;
        pendingRegEchoes = 0;
    });
    faceStatusTimer = new QTimer(this);
    faceStatusTimer->setSingleShot(true);
    faceStatusTimer->setInterval(faceSilenceInterval);
    connect(faceStatusTimer, &QTimer::timeout, this, &QmlApi::faceFramesStopped);
    // The camera report is retained: a broker restarted without it, or a will published over
    // it, must get it again.
    connect(mqttApi, &MqttThread::mqttConnectedSignal, this, &QmlApi::cameraBusConnected);

    readConfig();

    cameraRtsp->moveToThread(rtspThread);
    connect(rtspThread, &QThread::finished, cameraRtsp, &QObject::deleteLater);
    rtspThread->start();
    connect(this, &QmlApi::getRtspSignals, cameraRtsp, &Rtsp::getPTZUri);
    connect(cameraRtsp, &Rtsp::rtspSignal, this, &QmlApi::getPTZip);

    getPTZUri(cVideoStatus.ballip);

    jsonAnalyze->moveToThread(myJsonThread);
    connect(myJsonThread, &QThread::finished, jsonAnalyze, &QObject::deleteLater);
    myJsonThread->start();
    connect(mqttApi, &MqttThread::mqttMessageSignal, jsonAnalyze, &Myjson::myStringToJson);
    connect(jsonAnalyze, &Myjson::currentDataSignal, this, &QmlApi::towerData);
    connect(jsonAnalyze, &Myjson::currentAlarmSignal, this, &QmlApi::towerSoftAlarm);

    playAlarm->moveToThread(playAlarmThread);
    connect(playAlarmThread, &QThread::finished, playAlarm, &QObject::deleteLater);
    playAlarmThread->start();
    connect(this, &QmlApi::playAlarmSignal, playAlarm, &BroadcastAlarm::playVoiceAlarm);
    connect(this, &QmlApi::playAlarmSingleSignal, playAlarm, &BroadcastAlarm::playVoiceSingle);
    connect(this, &QmlApi::standAlarmSignal, playAlarm, &BroadcastAlarm::standAlarm);
    connect(this, &QmlApi::voiceEnlargeSignal, playAlarm, &BroadcastAlarm::setVoiceEnlarge);
    emit voiceEnlargeSignal(cVideoStatus.enlarge);

    auto *restartTimer = new QTimer(this);
    connect(restartTimer, &QTimer::timeout, this, &QmlApi::restart);
    restartTimer->start(restartInterval);

    auto *cameraStatusTimer = new QTimer(this);
    connect(cameraStatusTimer, &QTimer::timeout, this, &QmlApi::cameraStatusChanged);
    cameraStatusTimer->start(cameraStatusInterval);

    sensorClearTimer = new QTimer(this);
    connect(sensorClearTimer, &QTimer::timeout, this, &QmlApi::clearSensorStatus);
    sensorClearTimer->start(sensorClearDefaultInterval);

    m_collisionWatch = new CollisionWatch(CollisionWatch::defaultSilenceTimeout, this);
    connect(m_collisionWatch, &CollisionWatch::alarmElement, this, &QmlApi::showAlarmElement);
    connect(m_collisionWatch, &CollisionWatch::shownStatusChanged, this,
            &QmlApi::settowerCollideListStatus);
}

QmlApi::~QmlApi()
{
    // A discovery keeps the scan thread for up to its whole receive time-out: end it first, so
    // it winds down while the other workers stop.
    cameraRtsp->cancel();
    if (mqttApi) {
        mqttApi->stop();
        delete mqttApi;
        mqttApi = nullptr;
    }
    // The workers end with the bridge (each is deleted in its own thread as that thread
    // finishes), so a torn-down scene leaves no worker that still plays prompts, steers the
    // camera or feeds a dead object.
    stopWorkerThread(myJsonThread);
    stopWorkerThread(playAlarmThread);
    stopWorkerThread(autoFallowThread);
    delete myJsonThread;
    delete playAlarmThread;
    delete autoFallowThread;
    // A cancelled discovery still waits for the device table while a move holds it, and for
    // the pause after a camera's answer: a scan that outlasts that ends on its own, and its
    // thread and worker go with it.
    rtspThread->quit();
    if (rtspThread->wait(scanStopWait)) {
        delete rtspThread;
    } else {
        qDebug() << "ONVIF scan still running: its thread ends after the discovery";
        QThread *thread = rtspThread;
        connect(thread, &QThread::finished, thread, [thread] {
            thread->wait(); // finished comes just before the thread is marked stopped
            thread->deleteLater();
        });
    }
    // The history decoder lives in the GUI thread.
    delete historyQuery;
    historyQuery = nullptr;
}

void QmlApi::setSensorClearInterval(int milliseconds)
{
    sensorClearTimer->start(milliseconds);
}

int QmlApi::sensorClearInterval() const
{
    return sensorClearTimer->interval();
}

void QmlApi::restart() {}

void QmlApi::configRead() {}

void QmlApi::configWrite() {}
